// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/SystemServices.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "joystick/JoystickCapture.h"
#include "joystick/JoystickList.h"
#include "midi/AlsaMidiOutput.h"
#include "midi/DeviceNames.h"
#include "midi/FluidSynthOutput.h"
#include "midi/JackMidiOutput.h"
#include "settings/PrivateProfile.h"

namespace korvane {

namespace {

using namespace midi;
using namespace joystick;

// How long a reset waits for room in a full output buffer before it gives up.
constexpr std::chrono::milliseconds kResetBound{100};

enum class Api { Alsa, Jack, Virtual, Synth };

struct Device {
  Api api;
  std::string address;  // the RtMidi name or the JACK port name; empty for our own outputs
  std::string entry;    // the text of the list
};

// Our virtual port: the same messages on each system that has it open. JACK, which can
// refuse, is asked first, so that a refused message has gone nowhere yet; a system that
// reports a failure is dropped, and the port lives as long as one system remains.
class FanOutPort final : public MidiPort {
 public:
  std::vector<std::unique_ptr<MidiPort>> ports;

  MMResult send(const MidiBytes& message) noexcept override {
    MMResult last = MIDIERR_NODEVICE;
    bool taken = false;
    for (auto it = ports.begin(); it != ports.end();) {
      last = (*it)->send(message);
      if (last == MIDIERR_NOTREADY && !taken) return last;
      if (last == MMSYSERR_NOERROR) taken = true;
      it = (last == MMSYSERR_NOERROR || last == MIDIERR_NOTREADY) ? it + 1 : ports.erase(it);
    }
    return taken ? MMSYSERR_NOERROR : last;
  }
};

struct OpenOutput {
  std::unique_ptr<MidiPort> port;
  RunningStatus running;
};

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
             "no longer there.";
    default:
      return nullptr;
  }
}

// The built-in synth's failures, with what the last failed open found.
std::string SynthErrorText(MMResult code, const std::string& why) {
  // A code other than this one falls through to the audio sentence, so the caller must pass one of
  // the two synth codes.
  if (code == MIDIERR_NOSOUNDFONT)
    return "The built-in synth has no soundfont: " +
           (why.empty() ? std::string("none was found") : why) +
           ". Install timgm6mb-soundfont, or name a soundfont file under [Synth] SoundFont= in "
           "korvane.ini.";
  return "No audio output could be opened: " +
         (why.empty() ? std::string("no JACK server, PulseAudio server or ALSA device") : why) +
         ".";
}

class SystemServices final : public MultimediaServices {
 public:
  explicit SystemServices(std::filesystem::path settingsFile)
      : settingsFile_(std::move(settingsFile)) {}

  unsigned midiOutGetNumDevs() override {
    try {
      return static_cast<unsigned>(devices().size());
    } catch (...) {
      return 0;
    }
  }

  MMResult midiOutGetDevCaps(unsigned deviceId, MidiOutCaps& caps) override {
    try {
      const auto& list = devices();
      if (deviceId >= list.size()) return MMSYSERR_BADDEVICEID;
      FillCaps(list[deviceId].entry, caps);
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  MMResult midiOutOpen(MidiOutHandle* handle, unsigned deviceId) override {
    try {
      if (!handle) return MMSYSERR_INVALPARAM;
      const auto& list = devices();
      if (deviceId >= list.size()) return MMSYSERR_BADDEVICEID;
      MMResult result = MMSYSERR_ERROR;
      std::unique_ptr<MidiPort> port = openPort(list[deviceId], result);
      if (!port) return result;
      const MidiOutHandle opened = nextHandle_++;
      outputs_[opened].port = std::move(port);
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
    const auto it = outputs_.find(handle);
    if (it == outputs_.end()) return MMSYSERR_INVALHANDLE;
    return send(it->second, message);
  }

  MMResult midiOutReset(MidiOutHandle handle) override {
    const auto it = outputs_.find(handle);
    if (it == outputs_.end()) return MMSYSERR_INVALHANDLE;
    OpenOutput& out = it->second;
    // All Notes Off and Sustain off on every channel; each message waits, within the
    // bound, for room that the next audio cycles make.
    const auto deadline = std::chrono::steady_clock::now() + kResetBound;
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
      for (const std::uint32_t controller : {123u, 64u}) {
        const std::uint32_t word = (0xB0 | channel) | controller << 8;
        MMResult result;
        while ((result = send(out, word)) == MIDIERR_NOTREADY &&
               std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (result != MMSYSERR_NOERROR) return result;
      }
    }
    MMResult result;
    while ((result = out.port->silence()) == MIDIERR_NOTREADY &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (result != MMSYSERR_NOERROR) return result;
    out.running.clear();  // the output starts afresh: a data byte needs a status again
    return MMSYSERR_NOERROR;
  }

  MMResult midiOutClose(MidiOutHandle handle) override {
    const auto it = outputs_.find(handle);
    if (it == outputs_.end()) return MMSYSERR_INVALHANDLE;
    outputs_.erase(it);  // the port's own destructor closes it in a safe order
    return MMSYSERR_NOERROR;
  }

  MMResult midiOutGetErrorText(MMResult code, char* text, std::size_t size) override {
    try {
      const bool synth = code == MIDIERR_NOSOUNDFONT || code == MIDIERR_NOAUDIO;
      const char* known = ErrorText(code);
      if ((!synth && !known) || !text || size == 0) return MMSYSERR_INVALPARAM;
      std::snprintf(text, size, "%s", synth ? SynthErrorText(code, synthWhy_).c_str() : known);
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  // Capture, threshold and feedback go to capture_; counting, capabilities and positions go to
  // joysticks_.
  MMResult joySetCapture(JoyWindow& window, unsigned joyId, unsigned periodMs,
                         bool changedOnly) override {
    try {
      return capture_.setCapture(window, joyId, periodMs, changedOnly);
    } catch (...) {
      return JOYERR_NOCANDO;
    }
  }

  MMResult joySetThreshold(unsigned joyId, unsigned threshold) override {
    return capture_.setThreshold(joyId, threshold);
  }

  MMResult joyReleaseCapture(unsigned joyId) override { return capture_.release(joyId); }

  unsigned joyGetNumDevs() override { return joysticks_.count(); }
  MMResult joyGetDevCaps(unsigned joyId, JoyCaps& caps) override {
    return joysticks_.caps(joyId, caps);
  }
  MMResult joyGetPosEx(unsigned joyId, JoyInfoEx& info) override {
    return joysticks_.position(joyId, info);
  }

 private:
  static MMResult send(OpenOutput& out, std::uint32_t word) noexcept {
    MidiBytes bytes;
    if (const MMResult cut = out.running.cut(word, bytes); cut != MMSYSERR_NOERROR) return cut;
    const MMResult result = out.port->send(bytes);
    if (result == MMSYSERR_NOERROR) out.running.sent(bytes);
    return result;
  }

  const std::vector<Device>& devices() {
    if (listed_) return devices_;
    listed_ = true;
    std::vector<Device> list;
    bool alsa = false;
    for (const std::string& name : AlsaMidiDestinations(alsa))
      list.push_back({Api::Alsa, name, EntryName(WithoutAlsaNumbers(name), kAlsaSuffix)});
    bool jack = false;
    for (const std::string& name : JackMidiDestinations(jack))
      list.push_back({Api::Jack, name, EntryName(name, kJackSuffix)});
    if (alsa || jack) list.push_back({Api::Virtual, {}, std::string(kVirtualEntry)});
    list.push_back({Api::Synth, {}, std::string(kSynthEntry)});  // needs no MIDI system
    devices_ = std::move(list);
    return devices_;
  }

  std::unique_ptr<MidiPort> openPort(const Device& device, MMResult& result) {
    switch (device.api) {
      case Api::Alsa:
        return AlsaMidiOutput::open(device.address, result);
      case Api::Jack:
        return JackMidiOutput::open(device.address, result);
      case Api::Synth:
        return FluidSynthOutput::open(soundFont(), FluidSynthOutput::Audio::Desktop, result,
                                      synthWhy_);
      case Api::Virtual:
        break;
    }
    auto fan = std::make_unique<FanOutPort>();
    if (auto jack = JackMidiOutput::open({}, result)) fan->ports.push_back(std::move(jack));
    if (auto alsa = AlsaMidiOutput::open({}, result)) fan->ports.push_back(std::move(alsa));
    if (fan->ports.empty()) {
      result = MIDIERR_NODEVICE;
      return nullptr;
    }
    result = MMSYSERR_NOERROR;
    return fan;
  }

  // [Synth] SoundFont= in the settings file, read at each open; relative to the file's
  // folder. Debian's General MIDI soundfont when the key is absent or empty.
  std::filesystem::path soundFont() const {
    std::filesystem::path chosen;
    if (!settingsFile_.empty())
      chosen = PrivateProfile(settingsFile_).getString("Synth", "SoundFont", "", 4096);
    if (chosen.empty()) return DefaultSoundFont();
    // With settings in /etc/korvane/korvane.ini, "gm/a.sf2" becomes /etc/korvane/gm/a.sf2, while
    // "/srv/a.sf2" replaces the folder.
    return settingsFile_.parent_path() / chosen;  // an absolute path stays as it is
  }

  std::filesystem::path settingsFile_;
  std::string synthWhy_;  // what the built-in synth's last failed open found
  bool listed_ = false;
  std::vector<Device> devices_;
  std::map<MidiOutHandle, OpenOutput> outputs_;
  MidiOutHandle nextHandle_ = 1;  // never reused, so a stale handle is never someone else's
  JoystickCapture capture_;       // before the list, which reads through its thread
  JoystickList joysticks_{capture_};
};

}  // namespace

// The MIDI device list is still empty on return. The first call that needs it reads the systems on
// its own thread and may take longer.
std::unique_ptr<MultimediaServices> CreateSystemServices(
    const std::filesystem::path& settingsFile) {
  return std::make_unique<SystemServices>(settingsFile);
}

}  // namespace korvane
