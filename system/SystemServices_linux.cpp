// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/SystemServices.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "midi/AlsaMidiOutput.h"
#include "midi/DeviceNames.h"
#include "midi/FluidSynthOutput.h"
#include "midi/JackMidiOutput.h"
#include "midi/OutputErrors.h"
#include "midi/SynthSound.h"
#include "settings/PrivateProfile.h"
#include "settings/SynthSettings.h"
#include "system/InputKeeper.h"
#include "system/OpenHandles.h"
#include "system/OutputKeeper.h"
#include "system/SystemServicesBase.h"

namespace korvane {

namespace {

using namespace midi;

// How long a reset waits for room in a full output buffer before it gives up.
constexpr std::chrono::milliseconds kResetBound{100};

const char* ErrorText(MMResult code) {
  switch (code) {
    case MMSYSERR_NOERROR:
      return "The MIDI operation succeeded.";
    case MMSYSERR_ERROR:
      return "The MIDI system reported an error (the ALSA sequencer refused the operation).";
    case MMSYSERR_BADDEVICEID:
      return "There is no MIDI output device with this number.";
    case MMSYSERR_NOTENABLED:
      return "The MIDI output could not be set up: its port could not be created or activated.";
    case MMSYSERR_ALLOCATED:
      return "The MIDI output device is already in use.";
    case MMSYSERR_INVALHANDLE:
      return "The MIDI output is not open.";
    case MMSYSERR_NODRIVER:
      return "No MIDI system is available: no ALSA sequencer and no JACK server.";
    case MMSYSERR_NOMEM:
      return "There is not enough memory for the MIDI output.";
    case MMSYSERR_INVALPARAM:
      return "The message is not a MIDI short message (SysEx, a stray data byte, or no running "
             "status).";
    case MIDIERR_NOTREADY:
      return "The MIDI output is busy: its buffer is full. Try again.";
    case MIDIERR_NODEVICE:
      return "The MIDI device has gone away: the JACK server stopped, or the destination port is "
             "no longer there. Korvane connects again when it is back.";
    case KVERR_JACK_NOSERVER:
      return "No JACK server is running. Start one (for instance with QjackCtl), or on a "
             "PipeWire desktop start Korvane with pw-jack.";
    case KVERR_JACK_SERVER:
      return "The JACK server did not answer: it may be starting, stopping or stuck.";
    case KVERR_JACK_VERSION:
      return "The JACK server speaks another protocol version than Korvane's JACK library: "
             "install matching JACK packages.";
    case KVERR_JACK_SHM:
      return "JACK's shared memory could not be opened: is the server run by another user?";
    case KVERR_JACK_CLIENT:
      return "The JACK server refused Korvane as a client.";
    case KVERR_JACK_PORT:
      return "The JACK server refused to create Korvane's output port.";
    case KVERR_JACK_ACTIVATE:
      return "The JACK server refused to run Korvane's client.";
    case KVERR_JACK_CONNECT:
      return "The JACK server refused to connect Korvane to the destination port.";
    case KVERR_NODESTINATION:
      return "The destination port is not there: its program was closed, or renamed the port.";
    case KVERR_ALSA_NOSEQ:
      return "There is no ALSA sequencer: /dev/snd/seq is missing or not accessible (load the "
             "snd-seq module, or join the audio group).";
    case KVERR_ALSA_DRIVER:
      return "The ALSA sequencer refused the operation.";
    case KVERR_ALSA_SYSTEM:
      return "The ALSA sequencer device could not be opened.";
    case KVERR_ALSA_OTHER:
      return "The ALSA output failed.";
    default:
      return nullptr;
  }
}

// Where an input's words differ from an output's.
const char* InputErrorText(MMResult code) {
  switch (code) {
    case MMSYSERR_BADDEVICEID:
      return "There is no MIDI input device with this number.";
    case MMSYSERR_NOTENABLED:
      return "The MIDI input could not be set up: its port could not be created.";
    case MMSYSERR_ALLOCATED:
      return "The MIDI source admits no one else: another program holds it.";
    case MMSYSERR_INVALHANDLE:
      return "The MIDI input is not open.";
    case MIDIERR_NODEVICE:
      return "The MIDI source has gone away: the JACK server stopped, or the source port is no "
             "longer there. Korvane listens again when it is back.";
    case KVERR_JACK_PORT:
      return "The JACK server refused to create Korvane's input port.";
    case KVERR_JACK_CONNECT:
      return "The JACK server refused to connect the source to Korvane.";
    case KVERR_NODESTINATION:
      return "The source port is not there: its program was closed, or renamed the port.";
    case KVERR_ALSA_OTHER:
      return "The ALSA input failed.";
    default:
      return nullptr;
  }
}

// The built-in synth's failures, with what the last failed open found.
std::string SynthErrorText(MMResult code, const std::string& why) {
  if (code == MIDIERR_NOSOUNDFONT)
    return "The built-in synth has no soundfont: " +
           (why.empty() ? std::string("none was found") : why) +
           ". Install timgm6mb-soundfont, or name a soundfont file under [Synth] SoundFont= in "
           "korvane.ini.";
  return "No audio output could be opened: " +
         (why.empty() ? std::string("no JACK server, PulseAudio server or ALSA device") : why) +
         ".";
}

class SystemServices final : public SystemServicesBase {
 public:
  explicit SystemServices(std::filesystem::path settingsFile)
      : SystemServicesBase(settingsFile), settingsFile_(std::move(settingsFile)) {}
  ~SystemServices() override {
    // Inputs still open stop reading before anything they feed goes.
    for (const std::shared_ptr<KeptInput>& input : inputs_.takeAll()) {
      input->unwatch();
      inputKeeper_.close(input);
    }
  }

  unsigned midiOutGetNumDevs() override {
    try {
      return static_cast<unsigned>(keeper_.devices().size());
    } catch (...) {
      return 0;
    }
  }

  MMResult midiOutGetDevCaps(unsigned deviceId, MidiOutCaps& caps) override {
    try {
      OutputKeeper::Device d;
      if (!keeper_.device(deviceId, d)) return MMSYSERR_BADDEVICEID;
      FillCaps(d.kind == MidiOutKind::Virtual || d.kind == MidiOutKind::Synth
                   ? EntryOf(d)
                   : EntryName(d.name, Suffix(d.kind)),
               caps);
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  MMResult midiOutGetDevice(unsigned deviceId, MidiOutDevice& device) override {
    try {
      OutputKeeper::Device d;
      if (!keeper_.device(deviceId, d)) return MMSYSERR_BADDEVICEID;
      device.kind = d.kind;
      device.name = d.name;
      device.entry = EntryOf(d);
      device.present = d.present;
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  unsigned midiOutFindDevice(MidiOutKind kind, std::string_view name) override {
    try {
      return keeper_.find(kind, name);
    } catch (...) {
      return kNoMidiDevice;
    }
  }

  std::uint32_t midiOutGetListVersion() override { return keeper_.version(); }
  unsigned midiOutGetSystems() override { return keeper_.systems(); }

  MidiOutState midiOutGetState(MidiOutHandle handle) override {
    const auto* output = outputs_.find(handle);
    return output ? output->state() : MidiOutState::Lost;
  }

  std::string midiOutGetAudioOutput(MidiOutHandle handle) override {
    const KeptOutput* output = outputs_.find(handle);
    const midi::MidiPort* synth = output ? output->synth() : nullptr;
    return synth ? synth->audioOutput() : std::string();
  }

  MMResult midiOutOpen(MidiOutHandle* handle, unsigned deviceId) override {
    try {
      if (!handle) return MMSYSERR_INVALPARAM;
      lastOpen_ = {MMSYSERR_ERROR, {}};
      auto output = keeper_.open(deviceId, lastOpen_);
      if (!output) return lastOpen_.code;
      const MidiOutHandle opened = newHandle();
      outputs_.add(opened, std::move(output));
      *handle = opened;
      return MMSYSERR_NOERROR;
    } catch (const std::bad_alloc&) {
      return MMSYSERR_NOMEM;
    } catch (...) {
      return MMSYSERR_ERROR;
    }
  }

  MMResult midiOutShortMsg(MidiOutHandle handle, std::uint32_t message) override {
    // Nothing here allocates or throws: a lookup, a cut and a ring write.
    auto* output = outputs_.find(handle);
    return output ? output->send(message) : MMSYSERR_INVALHANDLE;
  }

  MMResult midiOutReset(MidiOutHandle handle) override {
    KeptOutput* found = outputs_.find(handle);
    if (!found) return MMSYSERR_INVALHANDLE;
    KeptOutput& out = *found;
    // A lost output has nothing sounding through it: there is nothing to silence.
    if (out.lost()) {
      out.restart();
      return MMSYSERR_NOERROR;
    }
    // All Notes Off and Sustain off on every channel; each message waits, within the
    // bound, for room that the next audio cycles make.
    const auto deadline = std::chrono::steady_clock::now() + kResetBound;
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
      for (const std::uint32_t controller : {123u, 64u}) {
        const std::uint32_t word = (0xB0 | channel) | controller << 8;
        MMResult result;
        while ((result = out.send(word)) == MIDIERR_NOTREADY &&
               std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (result == MIDIERR_NODEVICE && out.lost()) break;  // lost meanwhile
        if (result != MMSYSERR_NOERROR) return result;
      }
    }
    MMResult result;
    while ((result = out.silence()) == MIDIERR_NOTREADY &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (result != MMSYSERR_NOERROR && !out.lost()) return result;
    out.restart();  // the output starts afresh: a data byte needs a status again
    return MMSYSERR_NOERROR;
  }

  MMResult midiOutClose(MidiOutHandle handle) override {
    const std::shared_ptr<KeptOutput> output = outputs_.take(handle);
    if (!output) return MMSYSERR_INVALHANDLE;
    keeper_.close(output);  // the ports' own destructors close them in a safe order
    return MMSYSERR_NOERROR;
  }

  MMResult midiOutGetErrorText(MMResult code, char* text, std::size_t size) override {
    try {
      const bool synth = code == MIDIERR_NOSOUNDFONT || code == MIDIERR_NOAUDIO;
      const char* known = ErrorText(code);
      if ((!synth && !known) || !text || size == 0) return MMSYSERR_INVALPARAM;
      // The words of the cause belong to the last open, when it failed with this code.
      const std::string detail = code == lastOpen_.code ? lastOpen_.detail : std::string();
      if (synth) {
        std::snprintf(text, size, "%s", SynthErrorText(code, detail).c_str());
      } else if (detail.empty()) {
        std::snprintf(text, size, "%s", known);
      } else {
        std::snprintf(text, size, "%s (%s)", known, detail.c_str());
      }
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  unsigned midiInGetNumDevs() override {
    try {
      keeper_.start();
      return static_cast<unsigned>(inputKeeper_.devices().size());
    } catch (...) {
      return 0;
    }
  }

  MMResult midiInGetDevice(unsigned deviceId, MidiInDevice& device) override {
    try {
      keeper_.start();
      InputKeeper::Device d;
      if (!inputKeeper_.device(deviceId, d)) return MMSYSERR_BADDEVICEID;
      device.kind = d.kind;
      device.name = d.name;
      device.entry = InputEntryOf(d);
      device.present = d.present;
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  unsigned midiInFindDevice(MidiInKind kind, std::string_view name) override {
    try {
      keeper_.start();
      return inputKeeper_.find(kind, name);
    } catch (...) {
      return kNoMidiDevice;
    }
  }

  std::uint32_t midiInGetListVersion() override { return inputKeeper_.version(); }

  MMResult midiInOpen(MidiInHandle* handle, unsigned deviceId, MidiInTarget& target) override {
    try {
      if (!handle) return MMSYSERR_INVALPARAM;
      keeper_.start();
      lastOpen_ = {MMSYSERR_ERROR, {}};
      auto input = inputKeeper_.open(deviceId, target, lastOpen_);
      if (!input) return lastOpen_.code;
      const MidiInHandle opened = newHandle();
      inputs_.add(opened, std::move(input));
      *handle = opened;
      return MMSYSERR_NOERROR;
    } catch (const std::bad_alloc&) {
      return MMSYSERR_NOMEM;
    } catch (...) {
      return MMSYSERR_ERROR;
    }
  }

  MMResult midiInClose(MidiInHandle handle) override {
    const std::shared_ptr<KeptInput> input = inputs_.take(handle);
    if (!input) return MMSYSERR_INVALHANDLE;
    input->unwatch();  // on this thread, which watched it: nothing reaches its target now
    inputKeeper_.close(input);
    return MMSYSERR_NOERROR;
  }

  MidiOutState midiInGetState(MidiInHandle handle) override {
    const KeptInput* input = inputs_.find(handle);
    return input ? input->state() : MidiOutState::Lost;
  }

  MMResult midiInGetErrorText(MMResult code, char* text, std::size_t size) override {
    const char* own = InputErrorText(code);
    if (!own) return midiOutGetErrorText(code, text, size);
    if (!text || size == 0) return MMSYSERR_INVALPARAM;
    const std::string detail = code == lastOpen_.code ? lastOpen_.detail : std::string();
    if (detail.empty())
      std::snprintf(text, size, "%s", own);
    else
      std::snprintf(text, size, "%s (%s)", own, detail.c_str());
    return MMSYSERR_NOERROR;
  }

 private:
  static std::string InputEntryOf(const InputKeeper::Device& d) {
    switch (d.kind) {
      case MidiInKind::Virtual:
        return std::string(kVirtualInputEntry);
      case MidiInKind::Alsa:
        return d.name + std::string(kAlsaSuffix);
      default:
        return d.name + std::string(kJackSuffix);
    }
  }
  static std::string_view Suffix(MidiOutKind kind) {
    return kind == MidiOutKind::Alsa ? kAlsaSuffix : kJackSuffix;
  }
  // The list's full text of a device.
  static std::string EntryOf(const OutputKeeper::Device& d) {
    switch (d.kind) {
      case MidiOutKind::Virtual:
        return std::string(kVirtualEntry);
      case MidiOutKind::Synth:
        return d.name;
      default:
        return d.name + std::string(Suffix(d.kind));
    }
  }

  // [Synth] SoundFont= in the settings file, read at each open; relative to the file's
  // folder. Debian's General MIDI soundfont when the key is absent or empty.
  std::filesystem::path soundFont() const {
    std::filesystem::path chosen;
    if (!settingsFile_.empty())
      chosen = PrivateProfile(settingsFile_).getString("Synth", "SoundFont", "", 4096);
    if (chosen.empty()) return DefaultSoundFont();
    return settingsFile_.parent_path() / chosen;  // an absolute path stays as it is
  }

  std::filesystem::path settingsFile_;
  InputKeeper inputKeeper_{clockFeed_};
  midi::OpenResult lastOpen_;  // the last open's result: its code, with the cause's words
  OutputKeeper keeper_{[this](midi::OpenResult& result) -> std::unique_ptr<MidiPort> {
                         auto synth = FluidSynthOutput::open(
                             soundFont(), FluidSynthOutput::Audio::Desktop, result);
                         if (synth)
                           midi::ChooseInstruments(*synth, ReadSynthPrograms(settingsFile_));
                         return synth;
                       },
                       &inputKeeper_};
  OpenHandles<KeptOutput> outputs_;
  OpenHandles<KeptInput> inputs_;
};

}  // namespace

std::unique_ptr<MultimediaServices> CreateSystemServices(
    const std::filesystem::path& settingsFile) {
  return std::make_unique<SystemServices>(settingsFile);
}

}  // namespace korvane
