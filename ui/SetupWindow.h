// SPDX-License-Identifier: GPL-3.0-or-later
// The joystick set-up window: the choice of the joystick that plays, every connected
// joystick with its name, live bars for its axes and lamps for its buttons, and (given
// the records) the set-up of every input beyond the main window's. Looking changes
// nothing: the capture goes on, and the main window works beside it.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "services/MultimediaServices.h"
#include "ui/InputSetup.h"
#include "ui/SetsBox.h"

class QComboBox;
class QProgressBar;
class QToolButton;

namespace korvane {

class MusicInput;
class MusicInputBox;
class PadDrawing;

class SetupWindow : public QWidget {
  Q_OBJECT

 public:
  // Without a set-up context the window only shows the joysticks.
  SetupWindow(MultimediaServices& services, QWidget* owner, const SetupContext* setup = nullptr);

  // What the window shows now, one line per joystick, for tests: "name: axes ...; buttons
  // ..." and, for a joystick with hats, "; hats ..." (each "centre" or its directions).
  QStringList shownState() const;
  // The set-up of the further inputs; null without a set-up context.
  InputSetup* inputs() const { return inputs_; }

  // The sets' box, a page of its own after the set-up's, made at the first call.
  SetsBox* showSets(SetsOwner& owner);
  // The box of the MIDI input and what the pad answers, on a page of its own, made at the
  // first call; `device` gives the capabilities of the pad that plays.
  MusicInputBox* showMusicInput(MusicInput& music, std::function<JoyCaps()> device);
  SetsBox* sets() const { return sets_; }
  // The records hold another set-up (a set was switched to): the pages show it.
  void setupChanged();

 private:
  struct Row {
    QWidget* box;
    QString name;
    std::vector<QProgressBar*> axes;
    std::vector<QLabel*> buttons;
    std::vector<QLabel*> hats;
    PadDrawing* drawing = nullptr;  // a pad's picture, lit as its lamps
  };

  void poll();
  void rebuild(unsigned count);
  void listDevices();
  void chooseDevice(int item);
  // Learn by moving: the next input moved or pressed on the joystick that plays shows its row.
  void startLearning(bool on);
  void learn();

  MultimediaServices& services_;
  QVBoxLayout* rows_;
  QLabel* noJoystick_;
  QComboBox* device_ = nullptr;
  InputSetup* inputs_ = nullptr;
  SetsBox* sets_ = nullptr;
  MusicInputBox* music_ = nullptr;
  QWidget* musicPage_ = nullptr;  // the page the box sits on, beside the set-up's own
  void remakePages();
  // The joysticks' live view first, the sets last.
  void addOwnPages(InputSetup& pages);
  QWidget* live_ = nullptr;      // the live view's page, with a set-up context
  QWidget* setsPage_ = nullptr;  // the sets' page, once shown
  QToolButton* learn_ = nullptr;
  QLabel* learnStatus_ = nullptr;
  int learnFrom_ = -1;  // the joystick learnt from, -1 while not learning
  JoyCaps learnCaps_;
  JoyInfoEx learnStart_;  // where its inputs were when Learn went down
  JoystickChoice* choice_ = nullptr;
  std::function<void()> chosen_;
  std::vector<Row> shown_;
  QTimer timer_;
  // The set-up's context, and the device its pages were made for: they are made again
  // when the device that plays becomes another kind or make of pad.
  std::unique_ptr<SetupContext> setup_;
  JoyCaps pagesFor_;
  void followDevice();
};

// Opens the owner's set-up window, or brings it to the front when it is open.
void ShowJoystickTest(QWidget* owner, MultimediaServices& services,
                      const SetupContext* setup = nullptr);

}  // namespace korvane
