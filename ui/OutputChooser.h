// SPDX-License-Identifier: GPL-3.0-or-later
// The output list and the output opened through it: the devices after "None" as the
// services list them now (the chosen one kept while its port is away), the open output's
// state followed a few times a second, and the choice the close saves.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "services/MultimediaServices.h"
#include "settings/Settings.h"
#include "ui/Controls.h"

namespace korvane {

class OutputChooser : public QObject {
  Q_OBJECT

 public:
  // `list` is the window's output list; `open` the window's handle of the open output,
  // which `opener` opens (a device's number in, the open's error code out) and the
  // window closes.
  OutputChooser(MultimediaServices& services, DropDownList& list, const MidiOutHandle& open,
                std::function<MMResult(unsigned id)> opener, QObject* parent);

  // Lists the devices after "None", choosing the entry of the device chosen now.
  void list() { listAround(chosenDevice()); }
  // From now on, rebuilds the list when devices come or go and follows the open output's
  // state (stateChanged).
  void follow();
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

  // The open output's state as last seen, and whether it was ever connected since it opened.
  MidiOutState state() const { return state_; }
  bool everConnected() const { return everConnected_; }
  // The current entry's text without the not-connected mark.
  QString entryText() const;
  // What the user chose in this run, to be saved; nothing when the list was not touched.
  const std::optional<OutputChoice>& choice() const { return choice_; }

 signals:
  void stateChanged(MidiOutState before, MidiOutState now);

 private:
  void listAround(unsigned current);
  void followOnce();
  void opened();

  MultimediaServices& services_;
  DropDownList& list_;
  const MidiOutHandle& open_;
  std::function<MMResult(unsigned id)> opener_;
  QTimer timer_;
  QString hint_;  // the list's own hint, from the layout
  std::uint32_t listVersion_ = 0;
  MidiOutState state_ = MidiOutState::Connected;
  bool everConnected_ = false;
  std::optional<OutputChoice> choice_;
};

}  // namespace korvane
