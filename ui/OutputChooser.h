// SPDX-License-Identifier: GPL-3.0-or-later
// The output list and the output opened through it: the devices after "None" as the
// services list them now (the chosen one kept while its port is away), the open output's
// state followed a few times a second, and the choice the close saves. The list's context
// menu opens the built-in synth's instruments: a General MIDI program for each channel.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "services/MultimediaServices.h"
#include "settings/Settings.h"
#include "ui/Controls.h"

class QComboBox;

namespace korvane {

// The General MIDI name of `program` (0 to 127): "Violin". On channel 10 (`drums`), the
// drum kit's name, or an empty text for a program that names no kit.
QString GeneralMidiName(int program, bool drums = false);

// The built-in synth's instruments, one list per channel, kept in the settings file
// ([Synth] Program1= to Program16=) and, when the synth plays now, sent to it at once.
class InstrumentPicker : public QDialog {
  Q_OBJECT

 public:
  // `send` plays a program change (its short message word) on the synth when it is the
  // open output, and does nothing otherwise.
  InstrumentPicker(std::filesystem::path settingsFile, std::function<void(std::uint32_t)> send,
                   QWidget* parent);
  // Shows what the file keeps now.
  void reload();
  // The list of channel `channel` (1 to 16).
  QComboBox* channelList(int channel) const { return lists_[channel - 1]; }

 private:
  void picked(int channel);

  std::filesystem::path settingsFile_;
  std::function<void(std::uint32_t)> send_;
  std::array<QComboBox*, 16> lists_{};
};

class OutputChooser : public QObject {
  Q_OBJECT

 public:
  // `list` is the window's output list; `open` the window's handle of the open output,
  // which `opener` opens (a device's number in, the open's error code out) and the
  // window closes, and whose state `stateOf` tells. `settingsFile` keeps the built-in
  // synth's instruments.
  OutputChooser(MultimediaServices& services, DropDownList& list, const MidiOutHandle& open,
                std::function<MMResult(unsigned id)> opener, std::function<MidiOutState()> stateOf,
                std::filesystem::path settingsFile, QObject* parent);

  // Lists the devices after "None", choosing the entry of the device chosen now.
  void list() { listAround(chosenDevice()); }
  // From now on, rebuilds the list when devices come or go or the open output's state
  // changes.
  void follow();
  // Rebuilds the list now if it changed, unless the user is reading it.
  void catchUp() { followOnce(); }
  // The device the current entry stands for, or kNoMidiDevice.
  unsigned chosenDevice() const;

  // Opens the device of the current entry. Returns the open's error code (its low 16 bits),
  // 0 when it opened.
  MMResult openChosen();
  // Opens the output the start read from the settings, at once when its port is there,
  // otherwise as soon as it appears (the services keep it); 0 also when there is none.
  MMResult openRemembered(const std::optional<OutputChoice>& remembered);
  // The user chose "None".
  void choseNone();
  // The chosen entry, whole, in the list's hint, with where the built-in synth plays.
  void showChoice();
  // Opens the built-in synth's instruments (the list's context menu does).
  InstrumentPicker& showInstruments();

  // The current entry's text without the not-connected mark.
  QString entryText() const;
  // What the user chose in this run, to be saved; nothing when the list was not touched.
  const std::optional<OutputChoice>& choice() const { return choice_; }

 private:
  void listAround(unsigned current);
  void followOnce();
  bool synthPlays() const;

  MultimediaServices& services_;
  DropDownList& list_;
  const MidiOutHandle& open_;
  std::function<MMResult(unsigned id)> opener_;
  std::function<MidiOutState()> stateOf_;
  QTimer timer_;
  QString hint_;  // the list's own hint, from the layout
  std::uint32_t listVersion_ = 0;
  MidiOutState state_ = MidiOutState::Connected;  // as the list shows it
  std::optional<OutputChoice> choice_;
  std::filesystem::path settingsFile_;
  InstrumentPicker* instruments_ = nullptr;  // made at its first use
};

}  // namespace korvane
