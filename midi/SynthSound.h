// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth's sound, as a General MIDI 2 module plays: its level, a reverb and a
// chorus, the sound controllers (71 resonance, 72 release, 73 attack, 74 cutoff, 75 decay)
// as modulators, the reverb and chorus sends (91, 93) at their GM2 defaults, and a limiter
// on the way out, so that a triad sounds near -12 dBFS and sixteen loud voices never clip.
//
// Everything here runs on the synth's audio thread once set up: fixed buffers, no
// allocation, no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "midi/MidiPort.h"
#include "midi/ShortMessage.h"

struct _fluid_synth_t;

namespace korvane::midi {

class SynthSound {
 public:
  // The output level: a piano's C major triad at velocity 100 peaks near -12 dBFS.
  static constexpr double kGain = 1.0;
  // The limiter's ceiling (-1 dBFS) and how fast it lets go.
  static constexpr float kCeiling = 0.891f;
  static constexpr double kReleaseSeconds = 0.25;
  // How long the effects' return stays muted after the synth was silenced: the reverb's
  // tail falls below -100 dBFS within it.
  static constexpr double kTailSeconds = 2.5;
  // The reverb send every channel starts with, as General MIDI 2 gives it.
  static constexpr int kReverbSend = 40;

  // Gives a new synth its sound. `sampleRate` is the rate it renders at.
  void setUp(_fluid_synth_t* synth, double sampleRate) noexcept;

  // Plays one message into the synth. A message of length 0 cuts every voice of every
  // channel and the effects' tails at once, as does Reset All Controllers or All Sound Off
  // once every channel has had one (as Panic sends them); System Reset sets the channels
  // back to their starting sound.
  void play(_fluid_synth_t* synth, const MidiBytes& message) noexcept;

  // Renders `frames` frames into `left` and `right`: the voices, the reverb and the chorus,
  // then the limiter.
  int render(_fluid_synth_t* synth, std::size_t frames, float* left, float* right) noexcept;

 private:
  static constexpr std::size_t kChunk = 256;  // frames rendered at a time

  void silenced(int channel) noexcept;
  void startChannels(_fluid_synth_t* synth) noexcept;

  double rate_ = 48000;
  float releaseStep_ = 0;  // per frame, of the way back to 1
  float limiter_ = 1;      // the limiter's gain now
  std::size_t muted_ = 0;  // frames for which the effects' return stays muted
  float wet_ = 1;          // the effects' return now (fades back in after a mute)
  float wetStep_ = 0;      // per frame, while fading in
  std::uint16_t silencedChannels_ = 0;
  std::array<float, kChunk> dry_[2]{};
  std::array<float, kChunk> fx_[4]{};  // reverb left and right, chorus left and right
};

// Starts each channel of a synth just opened on its instrument: a program change for each
// channel (index 0 is channel 1) whose program is 0 to 127, queued like any message.
void ChooseInstruments(MidiPort& synth, const std::array<int, 16>& programs) noexcept;

}  // namespace korvane::midi
