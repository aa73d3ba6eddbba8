// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up of every input beyond the main window's: fine steps and dead zone of the
// two main axes, and for each further axis, button and hat direction its definition,
// channel and, for an axis, the same settings as the main window's axes; and every
// input's playing options, the main window's two axes and two buttons included. Every
// control writes straight into the records, as the main window's controls do.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionList.h"
#include "services/JoystickChoice.h"
#include "ui/QuickDefinitions.h"
#include "ui/StatusThrottle.h"

class QComboBox;
class QToolButton;

namespace korvane {

class AxisOptionsFields;

struct SetupContext {
  Records& records;
  QStringList sliders, buttons;     // the definitions' names, as the main window lists them
  std::function<bool()> capturing;  // whether the main window holds the capture
  JoystickChoice& choice;           // the joystick that plays
  std::function<void()> chosen;     // after the user chose another joystick
  std::function<void()> editDefinitions = {};  // opens the definitions window
  // The device that plays as last found (its padMake PadMake::None for a numbered
  // joystick): a pad's controls are shown by their names, and only those it has.
  std::function<JoyCaps()> device = {};
  // After an axis's rate mode was turned on or off: the rate-mode clock follows.
  std::function<void()> rateChanged = {};
  // After the user chose another definition for further axis `axis`, which held `before`:
  // the notes the old one sounds end.
  std::function<void(unsigned axis, const ControllerTemplate& before)> axisChosen = {};
  // Takes the pad's tilt now as the middle of its tilt axes; false when it cannot.
  std::function<bool()> setTiltCentre = {};

  // A choice made in place (a controller, a note...) writes its definition into the
  // settings file, unless a listed one sends the same, then reads the definitions again;
  // the row plays it once the lists hold it.
  std::filesystem::path settingsFile = {};
  std::function<std::vector<ListedDefinition>()> definitions = {};  // as listed now
  std::function<void()> reloadDefinitions = {};
  // The main window's four inputs, by number (0 and 1 its axes, 2 and 3 its buttons):
  // the list entry each plays (-1: none), a choice of another, and its channel (0 to 15).
  // Without them their rows here show no list.
  std::function<int(unsigned main)> mainChoice = {};
  std::function<void(unsigned main, int entry)> chooseMain = {};
  std::function<void(unsigned main, int channel)> setMainChannel = {};
  // Solo (EngineHost::solo): whether input `index` of `kind` alone plays, and the user's
  // toggle of it (on: it alone plays, whichever did before; off: every input plays).
  // Without them the rows have no Solo button.
  std::function<bool(InputKind kind, unsigned index)> soloed = {};
  std::function<void(InputKind kind, unsigned index, bool on)> setSolo = {};
};

class InputSetup : public QTabWidget {
  Q_OBJECT

 public:
  InputSetup(const SetupContext& context, QWidget* parent);

  // The definitions' names after they were read again: the lists refill and show the
  // choices the records hold.
  void setDefinitions(const QStringList& sliders, const QStringList& buttons);
  // A list outside these pages (the main window's) chose another definition for an axis:
  // the axes' playing options follow what they play.
  void followChosenDefinitions();
  // The main window's inputs' rows show what the main window holds now.
  void followMainInputs();
  // The rows' Solo buttons show which input is soloed now (the host ends Solo on a stop).
  void followSolo();

  // What the pages were made with, the definitions' names as they are now.
  const SetupContext& context() const { return context_; }

  // Shows the status texts that changed since they were last shown.
  void showStatus(InputStatusTexts& texts);
  // Shows the row of an input: its page, scrolled to it, its controller list focused (the
  // fine steps box for a main axis). False for a main button: its row is the main window's.
  bool showInput(InputKind kind, unsigned index);

  // The inputs of a kind beyond the main window's, in the groups they are shown in (one
  // group without a title for a numbered joystick).
  struct RowGroup {
    QString title;
    std::vector<unsigned> inputs;
  };
  std::vector<RowGroup> rowGroups(InputKind kind) const;
  QString rowLabel(InputKind kind, unsigned index) const;

  // What an input plays, in words, for the pad's drawing: "FilterCutoff, channel 1".
  QString playsText(InputKind kind, unsigned index) const;

 private:
  // An input's row, for a choice made in its list: a further input, or one of the main
  // window's (main 0 to 3).
  struct Row {
    InputKind kind;
    unsigned index;
    int main = -1;
  };
  // The input's list: "None", the definitions, then what the row can make in place.
  QComboBox* definitionList(const Row& row, const QString& name, QWidget* page);
  void fillList(QComboBox* list, const Row& row);
  void listChosen(QComboBox* list, const Row& row, int item);
  // The row plays entry `entry` of its kind's list.
  void choose(const Row& row, int entry);
  // The definitions were read again: the choices made in place whose definitions the
  // lists now hold are played.
  void resolvePending();
  int entryOf(const Row& row) const;
  void addMainRow(QGridLayout* grid, int row, const Row& input, const QString& name);
  QWidget* mainAxesPage();
  QWidget* furtherAxesPage();
  QWidget* buttonsPage(InputKind kind);
  void addFineAndDeadZone(QGridLayout* grid, int row, int column, const QString& name,
                          ControlSlot& slot);
  // The tilt group's button that takes the pad's tilt now as the middle.
  void addTiltCentre(QGridLayout* grid, int row);
  // An axis's playing options (ui/PlayingOptionsFields), over the columns from `column`.
  AxisOptionsFields* addAxisOptions(QGridLayout* grid, int row, int column, int span,
                                    const QString& name, ControlSlot& slot);
  // A pad button's feedback boxes, greyed out where the pad has none.
  void addFeedback(QGridLayout* grid, int row, const QString& name, FurtherInput& input);
  // The row's Solo button, at `column`; nothing without the context's Solo.
  void addSolo(QGridLayout* grid, int row, int column, InputKind kind, unsigned index,
               const QString& name);
  struct SoloButton {
    QToolButton* button;
    InputKind kind;
    unsigned index;
  };
  std::vector<SoloButton> soloButtons_;

  SetupContext context_;
  JoyCaps device_;  // PadMake::None: numbered inputs
  // A numbered joystick's inputs are those it has; all of them while none is known.
  bool knownShape() const;
  std::array<QLabel*, InputStatusTexts::kCount> statusLabels_{};
  struct Pending {
    Row row;
    DefinitionKind kind;
    int key;
  };
  std::vector<Pending> pending_;  // written, waiting for the lists to hold them
  class ShiftLayerPage* shiftLayer_ = nullptr;
};

// The fields under `root` (spin boxes, lists, sliders) take the mouse wheel only once they
// have the focus (clicked, or reached with Tab): until then the wheel scrolls the page
// they are on, so scrolling past a field never changes it.
void GuardWheel(QWidget* root);

// The name a further input's controls carry: "axis3", "button14", "hat1Left".
QString InputName(InputKind kind, unsigned index);
// The name a pad's control carries on the pad, or the numbered input's ("Axis 3").
QString ControlName(const JoyCaps& device, InputKind kind, unsigned index);
// A hat direction's name ("Up", "Right", "Down", "Left") for its number, hat * 4 + direction.
QString HatDirectionName(unsigned index);

}  // namespace korvane
