// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindowSettings.h"

#include <QMessageBox>
#include <QSignalBlocker>

#include <utility>

namespace korvane {

MainWindowSettings::Loaded MainWindowSettings::load(QWidget* parent) {
  EngineHost::Loaded read = host_.load();
  if (host_.unreadable()) {
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Settings not read"),
        QStringLiteral("The settings could not be read from %1: %2\nKorvane starts with its "
                       "defaults and will not save over the file.")
            .arg(QString::fromStdString(file().string()), QString::fromStdString(read.unreadable)),
        QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();  // not blocking the rest of the start
  }
  // The load left in the records what the controls' handlers would; the controls are set
  // to show it without running them again (show).
  return {std::move(read.definitions), std::move(read.output), read.shown};
}

void MainWindowSettings::show(const LoadedSettings& shown) {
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
    chan->setSelectedIndex(s.channel - 1);
    pause->setChecked(s.pauseDown);
    center->setValue(s.centerPosition);
    sens->setValue(s.sensPosition);
    list->setCurrentIndex(s.definition);
  };
  axis(shown.x, c.xRev, c.xChan, c.xPause, c.XCenter, c.XSens, c.XControllers);
  axis(shown.y, c.yRev, c.YChan, c.yPause, c.YCenter, c.YSens, c.YControllers);
  c.b1Chan->setSelectedIndex(shown.b1.channel - 1);
  c.b1Controllers->setCurrentIndex(shown.b1.definition);
  c.b2Chan->setSelectedIndex(shown.b2.channel - 1);
  c.b2Controllers->setCurrentIndex(shown.b2.definition);
}

void MainWindowSettings::save(const std::optional<OutputChoice>& output, QWidget* parent) const {
  const SaveResult result = host_.save(output);
  if (!result.saved) {
    QMessageBox::critical(parent, QStringLiteral("Settings not saved"),
                          QString::fromStdString(result.message));
  }
}

}  // namespace korvane
