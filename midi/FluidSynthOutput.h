// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth: FluidSynth with a General MIDI soundfont, so that a fresh machine
// with no synth of its own plays at once.
//
// Audio goes out the way the desktop's does: through JACK when a JACK server runs (the
// ports "synth_left" and "synth_right" of the program's one JACK client, connected to the
// system's playback ports, rendered in that client's process callback), otherwise through
// a PulseAudio server (PipeWire's included), otherwise through ALSA, each by FluidSynth's
// own driver. Messages pass from the user-interface thread to the audio thread through a
// lock-free ring, as on our JACK MIDI output: a send never waits, and the audio thread
// plays every queued message at the start of its next block, then renders the block.
//
// A synth on JACK is gone with its server: it refuses messages from then on, and the
// outputs' keeper opens a new one when a server is back.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "midi/JackClient.h"
#include "midi/MessageRing.h"
#include "midi/MidiPort.h"
#include "midi/OutputErrors.h"
#include "midi/SynthSound.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace korvane::midi {

// Debian's General MIDI soundfont: the first of the places its packages use that holds a
// file, or the first place when none does.
std::filesystem::path DefaultSoundFont();

class FluidSynthOutput final : public MidiPort, private JackProcessor {
 public:
  // Desktop: the audio drivers in the order above. None: no audio driver at all; the
  // caller renders through render(), as the tests do offline.
  enum class Audio { Desktop, None };

  // The rate the synth renders at off JACK; on JACK it is the server's.
  static constexpr double kSampleRate = 48000;

  // Loads `soundFont` and opens the audio. Returns null and sets `result` on failure:
  // MIDIERR_NOSOUNDFONT when the file is missing or no soundfont FluidSynth can read,
  // MIDIERR_NOAUDIO when no driver could be opened, MMSYSERR_NOMEM when FluidSynth could
  // not be set up; its detail then tells what went wrong in plain words.
  static std::unique_ptr<FluidSynthOutput> open(const std::filesystem::path& soundFont, Audio audio,
                                                OpenResult& result);
  ~FluidSynthOutput() override;

  FluidSynthOutput(const FluidSynthOutput&) = delete;
  FluidSynthOutput& operator=(const FluidSynthOutput&) = delete;

  // Queue the message, or for silence() all sound off on every channel: MIDIERR_NOTREADY
  // when the ring is full, MIDIERR_NODEVICE once the JACK server that carried the audio
  // is gone.
  MMResult send(const MidiBytes& message) noexcept override;
  MMResult silence() noexcept override;

  // With Audio::None only: plays the queued messages and renders `frames` frames.
  void render(float* left, float* right, std::size_t frames) noexcept;

  // The audio output in plain words, such as "JACK (ports Korvane:synth_left and
  // synth_right)".
  std::string audioOutput() const override { return audioOutput_; }
  // The JACK server that carried the audio went away.
  bool gone() const noexcept override { return jackLost(); }

 private:
  FluidSynthOutput() = default;
  // FluidSynth's driver's block (PulseAudio, ALSA).
  static int driverBlock(void* self, int frames, int fxCount, float** fx, int outCount,
                         float** out) noexcept;
  // The JACK client's cycle. Not noexcept: see JackProcessor.
  void process(jack_nframes_t frames, jack_nframes_t began) override;
  void play() noexcept;
  bool openAudio(std::string& why);
  bool openJack(std::string& why);
  bool jackLost() const noexcept { return jack_ && jack_->dead(); }

  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_audio_driver_t* driver_ = nullptr;
  MessageRing ring_;
  SynthSound sound_;  // used by the audio thread only, once set up
  // On JACK: the program's client, the two ports, and whether the callback runs us.
  std::shared_ptr<JackClient> jack_;
  jack_port_t* left_ = nullptr;
  jack_port_t* right_ = nullptr;
  bool processing_ = false;
  std::string audioOutput_ = "none";
};

}  // namespace korvane::midi
