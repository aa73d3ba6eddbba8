// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowSettings.h"

#include <QMessageBox>
#include <QSignalBlocker>

#include "settings/PrivateProfile.h"

namespace korvane {

MainWindowSettings::Loaded MainWindowSettings::load(ControllerListSink& lists, QWidget* parent) {
  // One read of the file for the definitions and the user's choices.
  const ProfileSnapshot profile = ReadSettingsFile(file_);
  if (profile.unreadable()) {
    // The run goes on with the defaults; the close must not replace what it never read.
    unreadable_ = true;
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Settings not read"),
        QStringLiteral("The settings could not be read from %1: %2\nKorvane starts with its "
                       "defaults and will not save over the file.")
            .arg(QString::fromStdString(file_.string()), QString::fromStdString(profile.reason())),
        QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();  // not blocking the rest of the start
  }
  const DefinitionCounts counts = ReadControllerDefinitions(
      MakeProfileReader(profile), records_.SliderTemplates, records_.ButtonTemplates, lists);
  Loaded loaded;
  loaded.definitions = ListDefinitions(MakeProfileReader(profile));
  // The load leaves in the records what the controls' handlers would; the controls are
  // set to show it without running them again.
  const LoadedSettings shown = LoadSettings(profile, counts, records_);
  gamepadRead_ = ReadGamepadSettings(profile, counts);
  loaded.output = LoadOutputChoice(profile);
  ApplyGamepadSettings(gamepadRead_, records_);
  optionsRead_ = ReadPlayingOptions(profile, counts);
  ApplyPlayingOptions(optionsRead_, records_);
  loaded.joystick = gamepadRead_.joystick;

  JoyCntrlControls& c = controls_;
  const QSignalBlocker blockers[] = {QSignalBlocker(c.Resolution), QSignalBlocker(c.Period),
                                     QSignalBlocker(c.xRev),       QSignalBlocker(c.yRev),
                                     QSignalBlocker(c.xChan),      QSignalBlocker(c.YChan),
                                     QSignalBlocker(c.b1Chan),     QSignalBlocker(c.b2Chan)};
  c.Resolution->setValue(shown.resolution);
  c.Period->setValue(shown.period);
  auto axis = [](const AxisControls& s, QCheckBox* rev, ChannelGroup* chan, SpeedButton* pause,
                 QScrollBar* center, QScrollBar* sens, DropDownList* list) {
    rev->setChecked(s.revChecked);
    chan->setSelectedIndex(s.chanIndex);
    pause->setChecked(s.pauseDown);
    center->setValue(s.centerPosition);
    sens->setValue(s.sensPosition);
    list->setCurrentIndex(s.controllersIndex);
  };
  axis(shown.x, c.xRev, c.xChan, c.xPause, c.XCenter, c.XSens, c.XControllers);
  axis(shown.y, c.yRev, c.YChan, c.yPause, c.YCenter, c.YSens, c.YControllers);
  c.b1Chan->setSelectedIndex(shown.b1.chanIndex);
  c.b1Controllers->setCurrentIndex(shown.b1.controllersIndex);
  c.b2Chan->setSelectedIndex(shown.b2.chanIndex);
  c.b2Controllers->setCurrentIndex(shown.b2.controllersIndex);
  return loaded;
}

void MainWindowSettings::save(const SavedControls& controls, const GamepadSettings& gamepad,
                              const std::optional<OutputChoice>& output, QWidget* parent) const {
  if (unreadable_) return;  // what it could not read it must not replace
  PrivateProfile profile(file_);
  // The gamepad's own keys and the output only where the user changed them, so that an
  // untouched file keeps its bytes; all in the one replacement of the file.
  std::vector<IniDocument::Write> more = GamepadWrites(gamepadRead_, gamepad);
  for (IniDocument::Write& write :
       PlayingOptionWrites(optionsRead_, CurrentPlayingOptions(records_)))
    more.push_back(std::move(write));
  if (output) {
    for (IniDocument::Write& write : OutputChoiceWrites(*output)) more.push_back(std::move(write));
  }
  const SaveResult result = SaveSettings(profile, records_, controls, more);
  if (!result.saved) {
    QMessageBox::critical(parent, QStringLiteral("Settings not saved"),
                          QString::fromStdString(result.message));
  }
}

}  // namespace korvane
