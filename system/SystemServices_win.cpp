// SPDX-License-Identifier: GPL-3.0-or-later
// The services on Windows: the system's own MIDI outputs and inputs through the multimedia
// API (winmm), kept by WinMmKeeper and WinMmInputKeeper, and the joystick through the same
// SDL capture as on Linux.
// JACK, the ALSA sequencer and the built-in synth are not there; nor is a port of our own,
// which winmm cannot make (a loopback driver gives one).
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "midi/DeviceNames.h"
#include "midi/WinMmOutput.h"
#include "system/KeptInput.h"
#include "system/OpenHandles.h"
#include "system/SystemServices.h"
#include "system/SystemServicesBase.h"
#include "system/WinMmInputKeeper.h"
#include "system/WinMmKeeper.h"

namespace korvane {

namespace {

class WindowsServices final : public SystemServicesBase {
 public:
  explicit WindowsServices(const std::filesystem::path& settingsFile)
      : SystemServicesBase(settingsFile) {}
  ~WindowsServices() override {
    // Inputs still open stop listening before anything they feed goes.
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
      WinMmKeeper::Device d;
      if (!keeper_.device(deviceId, d)) return MMSYSERR_BADDEVICEID;
      midi::FillCaps(midi::EntryName(d.name, {}), caps);
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  MMResult midiOutGetDevice(unsigned deviceId, MidiOutDevice& device) override {
    try {
      WinMmKeeper::Device d;
      if (!keeper_.device(deviceId, d)) return MMSYSERR_BADDEVICEID;
      device.kind = MidiOutKind::WinMm;
      device.name = d.name;
      device.entry = d.name;
      device.present = d.present;
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  unsigned midiOutFindDevice(MidiOutKind kind, std::string_view name) override {
    try {
      return kind == MidiOutKind::WinMm ? keeper_.find(name) : kNoMidiDevice;
    } catch (...) {
      return kNoMidiDevice;
    }
  }

  std::uint32_t midiOutGetListVersion() override { return keeper_.version(); }
  unsigned midiOutGetSystems() override { return MIDI_SYSTEM_WINMM; }

  MidiOutState midiOutGetState(MidiOutHandle handle) override {
    const auto* output = outputs_.find(handle);
    return output ? output->state() : MidiOutState::Lost;
  }

  MMResult midiOutOpen(MidiOutHandle* handle, unsigned deviceId) override {
    try {
      if (!handle) return MMSYSERR_INVALPARAM;
      MMResult result = MMSYSERR_ERROR;
      auto output = keeper_.open(deviceId, result);
      if (!output) return result;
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
    // Nothing here allocates or throws: a lookup, a cut and the driver's call.
    auto* output = outputs_.find(handle);
    return output ? output->send(message) : MMSYSERR_INVALHANDLE;
  }

  MMResult midiOutReset(MidiOutHandle handle) override {
    WinMmKept* output = outputs_.find(handle);
    return output ? output->reset() : MMSYSERR_INVALHANDLE;
  }

  MMResult midiOutClose(MidiOutHandle handle) override {
    const std::shared_ptr<WinMmKept> output = outputs_.take(handle);
    if (!output) return MMSYSERR_INVALHANDLE;
    keeper_.close(output);
    return MMSYSERR_NOERROR;
  }

  MMResult midiOutGetErrorText(MMResult code, char* text, std::size_t size) override {
    try {
      if (!text || size == 0) return MMSYSERR_INVALPARAM;
      std::string words = midi::WinMmErrorText(code);
      if (words.empty()) return MMSYSERR_INVALPARAM;
      if (code == MIDIERR_NODEVICE) words += " Korvane opens it again when it is back.";
      std::snprintf(text, size, "%s", words.c_str());
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  // The inputs, kept by name as the outputs are.
  unsigned midiInGetNumDevs() override {
    try {
      return static_cast<unsigned>(inputKeeper_.devices().size());
    } catch (...) {
      return 0;
    }
  }

  MMResult midiInGetDevice(unsigned deviceId, MidiInDevice& device) override {
    try {
      WinMmInputKeeper::Device d;
      if (!inputKeeper_.device(deviceId, d)) return MMSYSERR_BADDEVICEID;
      device.kind = MidiInKind::WinMm;
      device.name = d.name;
      device.entry = d.name;
      device.present = d.present;
      return MMSYSERR_NOERROR;
    } catch (...) {
      return MMSYSERR_NOMEM;
    }
  }

  unsigned midiInFindDevice(MidiInKind kind, std::string_view name) override {
    try {
      return kind == MidiInKind::WinMm ? inputKeeper_.find(name) : kNoMidiDevice;
    } catch (...) {
      return kNoMidiDevice;
    }
  }

  std::uint32_t midiInGetListVersion() override { return inputKeeper_.version(); }

  MMResult midiInOpen(MidiInHandle* handle, unsigned deviceId, MidiInTarget& target) override {
    try {
      if (!handle) return MMSYSERR_INVALPARAM;
      MMResult result = MMSYSERR_ERROR;
      auto input = inputKeeper_.open(deviceId, target, result);
      if (!input) return result;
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

 private:
  WinMmInputKeeper inputKeeper_{clockFeed_};
  WinMmKeeper keeper_;
  OpenHandles<WinMmKept> outputs_;
  OpenHandles<KeptInput> inputs_;
};

}  // namespace

std::unique_ptr<MultimediaServices> CreateSystemServices(
    const std::filesystem::path& settingsFile) {
  return std::make_unique<WindowsServices>(settingsFile);
}

}  // namespace korvane
