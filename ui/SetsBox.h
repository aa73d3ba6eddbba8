// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up window's "Sets" box: the sets, the active one chosen in the list (choosing
// another switches at once), Save, Save as..., Rename..., Delete, Export... and Import...
// (a set in a file of its own, to keep or share), the pad's buttons that
// switch to the next and the previous set, and the one that switches to the set that
// plays. The owner does the work; the box only asks and shows.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>

#include "services/MultimediaServices.h"
#include "settings/SetSettings.h"

class QComboBox;
class QPushButton;

namespace korvane {

class SetsOwner {
 public:
  virtual QStringList setNames() const = 0;
  virtual int activeSet() const = 0;  // -1: none
  virtual void chooseSet(int index) = 0;
  // Each gives why it could not, or an empty text when it did.
  virtual QString saveSet(const QString& name) = 0;  // the set-up as it is now
  virtual QString renameSet(int index, const QString& name) = 0;
  virtual QString deleteSet(int index) = 0;
  virtual SetSwitchButtons switchButtons() const = 0;
  virtual void setSwitchButtons(const SetSwitchButtons& buttons) = 0;
  // Set `index`'s own button; why it could not, or empty.
  virtual QString setSetButton(int index, const std::string& button) = 0;
  virtual std::string setButton(int index) const = 0;
  // Set `index` written into a file of its own; a set read from a file kept and played.
  virtual QString exportSet(int index, const QString& file) = 0;
  virtual QString importSet(const SetupSet& set) = 0;

 protected:
  ~SetsOwner() = default;
};

class SetsBox : public QGroupBox {
  Q_OBJECT

 public:
  // `device` gives the device that plays: the switch lists name its buttons as they are
  // printed on it (Options on a PlayStation pad), and only those it has. Without one, or
  // while none is known, they give the names the settings keep (Pad.Start, Button7).
  SetsBox(SetsOwner& owner, QWidget* parent, std::function<JoyCaps()> device = {});

  // Shows the owner's sets and choices as they are now, for the device as it is now.
  void refresh();

  // What the buttons do once their question was answered; false with the reason shown
  // when the owner could not.
  bool saveAs(const QString& name);
  bool renameActive(const QString& name);
  bool deleteActive();
  // The set that plays into `file`; the first set of `file` among the sets, playing (asked
  // first when a set has its name).
  bool exportActive(const QString& file);
  bool importFrom(const QString& file);

 private:
  bool done(const QString& error);
  void askSaveAs();
  void askRename();
  void askDelete();
  void askExport();
  void askImport();
  void buttonChosen();
  void ownButtonChosen();

  void listSwitchButtons();

  SetsOwner& owner_;
  std::function<JoyCaps()> device_;
  QComboBox* sets_;
  QPushButton* save_;
  QPushButton* saveAs_;
  QPushButton* rename_;
  QPushButton* delete_;
  QPushButton* export_;
  QPushButton* import_;
  QComboBox* next_;
  QComboBox* previous_;
  QComboBox* own_;  // the button of the set that plays
};

}  // namespace korvane
