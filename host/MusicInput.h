// SPDX-License-Identifier: GPL-3.0-or-later
// The music that comes in, as both hosts have it: the chosen MIDI input ([MidiIn]), opened
// at the load and kept by the services across restarts, its clock followed by the tempo
// clock where the player chose it, and what it makes the pad do ([PadFeedback]): an
// incoming note rumbles the pad as strongly as its velocity, and the light takes its colour
// from a controller's value or a note's pitch, or shows the state (the set that plays, the
// octave shift, the shift layer) with or without an input. Everything runs on the host's
// thread; the feedback goes to the capture as a press's does (joyFeedback: two atomics and
// the joystick thread's wake-up), so only while a pad is captured.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "host/SetSwitch.h"
#include "services/MultimediaServices.h"
#include "settings/MidiInSettings.h"

namespace korvane {

class MusicInput final : private MidiInTarget {
 public:
  MusicInput(MultimediaServices& services, const Records& records, const SetSwitch& sets)
      : services_(services), records_(records), sets_(sets) {}
  ~MusicInput();
  MusicInput(const MusicInput&) = delete;
  MusicInput& operator=(const MusicInput&) = delete;

  // ---- Settings ----
  // The load: the choices as read, and the input opened (at once, or as soon as its port
  // appears).
  void read(const MidiInSettings& read);
  const MidiInSettings& settings() const { return now_; }
  // The close's writes: what the player changed in the run.
  std::vector<IniDocument::Write> writes() const { return MidiInWrites(read_, now_); }

  // ---- The player's choices ----
  // Listens to `input` from now on (none: to nothing). The open's code (its low 16 bits);
  // 0 also when the input waits for its port.
  MMResult choose(const InputChoice& input);
  // The arpeggios follow the input's clock (while an input is open) or their own tempo.
  void followClock(bool on);
  void setFeedback(const PadFeedbackChoice& feedback);
  MidiInHandle handle() const { return handle_; }
  // The open input's state; Lost when none is open.
  MidiOutState state() const;

  // ---- The pad ----
  // Whether a pad is captured, as `joy`: from its capture on, the light shows the state at
  // once where it is chosen to.
  void playing(bool capturing, unsigned joy);
  // The state the light may show may have changed (a message was played, a set switched
  // to): the light follows, sent only when its colour changes. Cheap, allocation-free.
  void followState();

  // For the tests: how many incoming messages gave feedback.
  std::uint64_t answered() const { return answered_; }

 private:
  using Colour = std::array<std::uint8_t, 3>;
  void midiInMessage(std::uint32_t message, std::int64_t atNs) override;
  void close();
  void followClockNow();
  void show(const Colour& colour);
  bool showsState() const;

  MultimediaServices& services_;
  const Records& records_;
  const SetSwitch& sets_;
  MidiInSettings read_, now_;
  MidiInHandle handle_ = 0;
  bool capturing_ = false;
  unsigned joy_ = 0;
  bool lit_ = false;  // the light shows `shown_` since the capture began
  Colour shown_{};
  std::uint64_t answered_ = 0;
};

// The colours the light takes: a controller's value around the colour wheel from red (0)
// to magenta (127), a note's pitch class in twelve hues, a set by its place, the octave
// shift from red (-4) through green (0) to blue (+4), the shift layer orange (held) or blue.
std::array<std::uint8_t, 3> ControllerColour(int value);
std::array<std::uint8_t, 3> NoteColour(int note);
std::array<std::uint8_t, 3> SetColour(int index);
std::array<std::uint8_t, 3> OctaveColour(int shift);
std::array<std::uint8_t, 3> ShiftColour(bool shifted);
// A note's velocity (1 to 127) as the rumble's strength (1 to 65535).
std::uint16_t RumbleStrength(int velocity);

}  // namespace korvane
