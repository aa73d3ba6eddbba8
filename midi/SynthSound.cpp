// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/SynthSound.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvane::midi {

namespace {

// A controller as a modulator: the controller's value moves a generator by up to
// `amount`. A sound controller is bipolar: 64 plays the soundfont's own sound, 0 and 127
// move it either way.
struct Controller {
  int number;
  int generator;
  double amount;
  bool bipolar;
};

// The sound controllers a General MIDI 2 module answers. Cutoff: four octaves down at 0
// (a dark, closed sound), up to the soundfont's own limit at 127. Resonance: up to 20 dB
// at the cutoff. Attack: from a sixty-fourth of the soundfont's time to sixty-four times
// it; decay and release: from a sixteenth to sixteen times. The chorus send replaces the
// soundfont standard's 20 % at 127 with the whole sound, as the reverb's 91 has room to be.
constexpr Controller kControllers[] = {
    {74, GEN_FILTERFC, 4800, true},      {71, GEN_FILTERQ, 200, true},
    {73, GEN_VOLENVATTACK, 7200, true},  {75, GEN_VOLENVDECAY, 4800, true},
    {72, GEN_VOLENVRELEASE, 4800, true}, {93, GEN_CHORUSSEND, 1000, false},
};

// A hall a little larger than FluidSynth's default room, and a chorus about a quarter of
// FluidSynth's default level: the soundfont's strings send their whole sound to the
// chorus, which at FluidSynth's level sounds far over the dry voice.
constexpr double kRoomSize = 0.5, kDamping = 0.4, kWidth = 0.8, kReverbLevel = 0.7;
constexpr int kChorusVoices = 3;
constexpr double kChorusLevel = 0.3, kChorusSpeed = 0.3, kChorusDepthMs = 8;

constexpr double kFadeInSeconds = 0.05;  // the effects' return, after a mute

void Silence(fluid_synth_t* synth, int channel) {
  fluid_synth_all_notes_off(synth, channel);
  fluid_synth_all_sounds_off(synth, channel);
}

}  // namespace

void SynthSound::setUp(fluid_synth_t* synth, double sampleRate) noexcept {
  rate_ = sampleRate > 0 ? sampleRate : 48000;
  releaseStep_ = static_cast<float>(1 - std::exp(-1 / (kReleaseSeconds * rate_)));
  fluid_synth_set_gain(synth, static_cast<float>(kGain));
  fluid_synth_reverb_on(synth, -1, 1);
  fluid_synth_set_reverb_group_roomsize(synth, -1, kRoomSize);
  fluid_synth_set_reverb_group_damp(synth, -1, kDamping);
  fluid_synth_set_reverb_group_width(synth, -1, kWidth);
  fluid_synth_set_reverb_group_level(synth, -1, kReverbLevel);
  fluid_synth_chorus_on(synth, -1, 1);
  fluid_synth_set_chorus_group_nr(synth, -1, kChorusVoices);
  fluid_synth_set_chorus_group_level(synth, -1, kChorusLevel);
  fluid_synth_set_chorus_group_speed(synth, -1, kChorusSpeed);
  fluid_synth_set_chorus_group_depth(synth, -1, kChorusDepthMs);
  fluid_synth_set_chorus_group_type(synth, -1, FLUID_CHORUS_MOD_SINE);
  for (const Controller& c : kControllers) {
    fluid_mod_t* mod = new_fluid_mod();
    if (!mod) continue;
    fluid_mod_set_source1(mod, c.number,
                          FLUID_MOD_CC | (c.bipolar ? FLUID_MOD_BIPOLAR : FLUID_MOD_UNIPOLAR) |
                              FLUID_MOD_LINEAR | FLUID_MOD_POSITIVE);
    fluid_mod_set_source2(mod, FLUID_MOD_NONE, FLUID_MOD_GC);
    fluid_mod_set_dest(mod, c.generator);
    fluid_mod_set_amount(mod, c.amount);
    fluid_synth_add_default_mod(synth, mod, FLUID_SYNTH_OVERWRITE);
    delete_fluid_mod(mod);
  }
  startChannels(synth);
}

void SynthSound::startChannels(fluid_synth_t* synth) noexcept {
  // FluidSynth starts the sound controllers at 64 and both sends at 0.
  for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(synth, channel, 91, kReverbSend);
}

void SynthSound::silenced(int channel) noexcept {
  if (channel >= 0) silencedChannels_ |= static_cast<std::uint16_t>(1u << channel);
  if (channel >= 0 && silencedChannels_ != 0xFFFF) return;
  // Every channel is silent: so are the effects, whose tails would ring on otherwise.
  silencedChannels_ = 0;
  muted_ = static_cast<std::size_t>(kTailSeconds * rate_);
  wet_ = 0;
  wetStep_ = static_cast<float>(1 / (kFadeInSeconds * rate_));
}

void SynthSound::play(fluid_synth_t* synth, const MidiBytes& r) noexcept {
  if (r.size == 0) {
    Silence(synth, -1);
    silenced(-1);
    return;
  }
  const int channel = r.data[0] & 0x0F, a = r.data[1], b = r.data[2];
  switch (r.data[0] & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, a);
      break;
    case 0x90:  // a velocity of 0 is a note off, as FluidSynth knows
      fluid_synth_noteon(synth, channel, a, b);
      if (b != 0) silencedChannels_ &= static_cast<std::uint16_t>(~(1u << channel));
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, channel, a, b);
      break;
    case 0xB0:
      fluid_synth_cc(synth, channel, a, b);
      // Panic sends Reset All Controllers on every channel: on the synth that makes the
      // sound, it also cuts the sound, which is what a musician pressing Panic wants.
      if (a == 121) Silence(synth, channel);
      if (a == 120 || a == 121) silenced(channel);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, a);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, channel, a);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, channel, a | b << 7);
      break;
    default:  // system messages: only System Reset means something to a synth
      if (r.data[0] == 0xFF) {
        fluid_synth_system_reset(synth);
        startChannels(synth);
        silenced(-1);
      }
      break;
  }
}

int SynthSound::render(fluid_synth_t* synth, std::size_t frames, float* left,
                       float* right) noexcept {
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kChunk, frames - done);
    float* dry[2] = {dry_[0].data(), dry_[1].data()};
    float* fx[4] = {fx_[0].data(), fx_[1].data(), fx_[2].data(), fx_[3].data()};
    for (float* buffer : dry) std::memset(buffer, 0, n * sizeof(float));
    for (float* buffer : fx) std::memset(buffer, 0, n * sizeof(float));
    if (fluid_synth_process(synth, static_cast<int>(n), 4, fx, 2, dry) != FLUID_OK)
      return FLUID_FAILED;
    for (std::size_t i = 0; i < n; ++i) {
      if (muted_ > 0) {
        --muted_;
      } else if (wet_ < 1) {
        wet_ = std::min(1.0f, wet_ + wetStep_);
      }
      const float l = dry[0][i] + wet_ * (fx[0][i] + fx[2][i]);
      const float r = dry[1][i] + wet_ * (fx[1][i] + fx[3][i]);
      // Peaks above the ceiling are held down at once; the level comes back slowly.
      const float peak = std::max(std::fabs(l), std::fabs(r));
      const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
      limiter_ = std::min(allowed, limiter_ + (1 - limiter_) * releaseStep_);
      left[done + i] = l * limiter_;
      right[done + i] = r * limiter_;
    }
    done += n;
  }
  return FLUID_OK;
}

void ChooseInstruments(MidiPort& synth, const std::array<int, 16>& programs) noexcept {
  for (std::size_t channel = 0; channel < programs.size(); ++channel) {
    if (programs[channel] < 0 || programs[channel] > 127) continue;
    synth.send(MidiBytes{{static_cast<std::uint8_t>(0xC0 | channel),
                          static_cast<std::uint8_t>(programs[channel]), 0},
                         2});
  }
}

}  // namespace korvane::midi
