// SPDX-License-Identifier: GPL-3.0-or-later
// A multimedia services double: records every call, and can be told to refuse or fail.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/MultimediaServices.h"

namespace korvane::test {

class RecordingServices : public MultimediaServices {
 public:
  // What the test sets up.
  std::vector<std::string> devices;          // product names, by device identifier
  int refuseMessages = 0;                    // the next N short messages are refused
  bool refuseAllMessages = false;            // every short message is refused as busy
  std::chrono::microseconds refusalStall{};  // each refusal also stalls the caller so long
  std::set<std::uint32_t> rejected;          // words the output can never take
  MMResult openResult = MMSYSERR_NOERROR;    // non-zero: every open fails so
  MMResult resetResult = MMSYSERR_NOERROR;
  MMResult closeResult = MMSYSERR_NOERROR;
  MMResult captureResult = JOYERR_NOERROR;  // non-zero: capture requests are refused
  std::map<MMResult, std::string> errorTexts;
  struct Joystick {
    std::string name;
    unsigned axes = 2, buttons = 2;
    JoyInfoEx state;
    bool capsUnreadable = false;  // its capabilities cannot be read
    unsigned hats = 0;
    std::string guid = {};
    PadMake padMake = PadMake::None;  // a pad: its make and named axes (JoyCaps)
    std::uint16_t padAxes = 0;
    std::uint32_t padButtons = 0;
  };
  std::vector<Joystick> joysticks;  // what the set-up window sees
  // The live list: kinds by device identifier (ALSA where none is given), devices whose port
  // is away, the list's version, the systems reachable and the state of every open output.
  std::vector<MidiOutKind> kinds;
  std::set<unsigned> absent;
  std::uint32_t listVersion = 0;
  unsigned systems = MIDI_SYSTEM_ALSA | MIDI_SYSTEM_JACK;
  MidiOutState outputState = MidiOutState::Connected;
  std::string audioOutput;  // where an open output plays, as the built-in synth says

  // What the code under test did.
  std::vector<std::string> calls;   // every call but the short messages, in order
  std::vector<std::uint32_t> sent;  // short messages the output took, in order
  int offers = 0;                   // short message calls, refused ones included
  std::uint32_t lastOffered = 0;
  std::set<MidiOutHandle> openOutputs;
  JoyWindow* captureWindow = nullptr;
  WindowHandle captureHandle = 0;
  unsigned capturePeriod = 0;
  unsigned threshold = 0;
  PadTilt tiltCentre;  // the last joySetTiltCentre

  // Posts a joystick message to the capturing window, as a held capture would: through
  // `later` (the test's event loop) when set, else at once. Returns false when no capture
  // is held for the window's current handle.
  std::function<void(std::function<void()>)> later;
  bool post(unsigned message, std::uint32_t wParam, std::uint32_t lParam) {
    if (!captureWindow || captureWindow->windowHandle() != captureHandle) return false;
    JoyWindow* const window = captureWindow;
    const auto deliver = [this, window, message, wParam, lParam] {
      if (captureWindow == window) window->postJoyMessage(message, wParam, lParam);
    };
    if (later) {
      later(deliver);
    } else {
      deliver();
    }
    return true;
  }

  // Calls whose text starts with `prefix`.
  int count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }

  unsigned midiOutGetNumDevs() override {
    calls.push_back("midiOutGetNumDevs");
    return static_cast<unsigned>(devices.size());
  }
  MMResult midiOutGetDevCaps(unsigned id, MidiOutCaps& caps) override {
    calls.push_back("midiOutGetDevCaps(" + std::to_string(id) + ")");
    if (id >= devices.size()) return MMSYSERR_BADDEVICEID;
    caps = MidiOutCaps{};
    // No NUL when the name fills all 32 characters, as the field allows.
    std::memcpy(caps.szPname, devices[id].data(), std::min(devices[id].size(), MAXPNAMELEN));
    return MMSYSERR_NOERROR;
  }
  MMResult midiOutGetDevice(unsigned id, MidiOutDevice& device) override {
    if (id >= devices.size()) return MMSYSERR_BADDEVICEID;
    device = MidiOutDevice{};
    device.kind = id < kinds.size() ? kinds[id] : MidiOutKind::Alsa;
    device.name = device.entry = devices[id];
    device.present = absent.count(id) == 0;
    return MMSYSERR_NOERROR;
  }
  std::uint32_t midiOutGetListVersion() override { return listVersion; }
  unsigned midiOutGetSystems() override { return systems; }
  MidiOutState midiOutGetState(MidiOutHandle) override { return outputState; }
  std::string midiOutGetAudioOutput(MidiOutHandle) override { return audioOutput; }
  MMResult midiOutOpen(MidiOutHandle* handle, unsigned id) override {
    calls.push_back("midiOutOpen(" + std::to_string(id) + ")");
    if (openResult != MMSYSERR_NOERROR) return openResult;
    if (id >= devices.size()) return MMSYSERR_BADDEVICEID;
    *handle = 0x100 + id;
    openOutputs.insert(*handle);
    return MMSYSERR_NOERROR;
  }
  MMResult midiOutShortMsg(MidiOutHandle handle, std::uint32_t message) override {
    ++offers;
    lastOffered = message;
    if (!openOutputs.count(handle)) return MMSYSERR_INVALHANDLE;
    if (rejected.count(message)) return MMSYSERR_INVALPARAM;
    if (refuseAllMessages) return MIDIERR_NOTREADY;
    if (refuseMessages > 0) {
      --refuseMessages;
      std::this_thread::sleep_for(refusalStall);
      return MIDIERR_NOTREADY;
    }
    sent.push_back(message);
    return MMSYSERR_NOERROR;
  }
  MMResult midiOutReset(MidiOutHandle handle) override {
    calls.push_back("midiOutReset(" + std::to_string(handle - 0x100) + ")");
    return resetResult;
  }
  MMResult midiOutClose(MidiOutHandle handle) override {
    calls.push_back("midiOutClose(" + std::to_string(handle - 0x100) + ")");
    openOutputs.erase(handle);
    return closeResult;
  }
  MMResult midiOutGetErrorText(MMResult code, char* text, std::size_t size) override {
    const auto it = errorTexts.find(code);
    if (it == errorTexts.end() || size == 0) return MMSYSERR_BADDEVICEID;
    std::snprintf(text, size, "%s", it->second.c_str());
    return MMSYSERR_NOERROR;
  }
  MMResult joySetCapture(JoyWindow& window, unsigned joyId, unsigned period,
                         bool changed) override {
    calls.push_back("joySetCapture(" + std::to_string(window.windowHandle()) + "," +
                    std::to_string(joyId) + "," + std::to_string(period) + "," +
                    (changed ? "1" : "0") + ")");
    if (captureResult != JOYERR_NOERROR) return captureResult;
    captureWindow = &window;
    captureHandle = window.windowHandle();
    capturePeriod = period;
    return JOYERR_NOERROR;
  }
  MMResult joySetThreshold(unsigned joyId, unsigned value) override {
    calls.push_back("joySetThreshold(" + std::to_string(joyId) + "," + std::to_string(value) + ")");
    threshold = value;
    return JOYERR_NOERROR;
  }
  // Kept, not listed in `calls`: the capture's call sequences stay as they were.
  MMResult joySetTiltCentre(unsigned, const PadTilt& centre) override {
    tiltCentre = centre;
    return JOYERR_NOERROR;
  }
  unsigned joyGetNumDevs() override { return static_cast<unsigned>(joysticks.size()); }
  MMResult joyGetDevCaps(unsigned id, JoyCaps& caps) override {
    if (id >= joysticks.size()) return JOYERR_UNPLUGGED;
    if (joysticks[id].capsUnreadable) return JOYERR_PARMS;
    caps = JoyCaps{};
    std::snprintf(caps.szPname, sizeof caps.szPname, "%s", joysticks[id].name.c_str());
    caps.wNumAxes = joysticks[id].axes;
    caps.wNumButtons = joysticks[id].buttons;
    caps.wNumHats = joysticks[id].hats;
    std::snprintf(caps.szGuid, sizeof caps.szGuid, "%s", joysticks[id].guid.c_str());
    caps.padMake = joysticks[id].padMake;
    caps.padAxes = joysticks[id].padAxes;
    caps.padButtons = joysticks[id].padButtons;
    return JOYERR_NOERROR;
  }
  MMResult joyGetPosEx(unsigned id, JoyInfoEx& info) override {
    if (id >= joysticks.size()) return JOYERR_UNPLUGGED;
    info = joysticks[id].state;
    return JOYERR_NOERROR;
  }
  MMResult joyReleaseCapture(unsigned joyId) override {
    calls.push_back("joyReleaseCapture(" + std::to_string(joyId) + ")");
    captureWindow = nullptr;
    return JOYERR_NOERROR;
  }

  // The tempo clock: its requests are recorded, and the test gives the ticks itself.
  std::vector<std::string> clockCalls;  // "begin(0,restart)", "wakeAt(0,480)", "halt", "tap"
  bool recordClockCalls = true;         // false: only the fields below (a test that counts
                                        // allocations)
  ClockTarget* clockTarget = nullptr;
  std::uint32_t clockGeneration = 0;  // of the last begin or wakeAt
  std::int64_t clockWake = -1;        // the last position asked for; -1 after a begin or halt
  std::uint32_t tempo = kDefaultTempo;
  MMResult clockSetTarget(ClockTarget* target) override {
    clockTarget = target;
    return MMSYSERR_NOERROR;
  }
  void clockBegin(std::uint32_t generation, bool restart) override {
    if (recordClockCalls)
      clockCalls.push_back("begin(" + std::to_string(generation) + (restart ? ",restart)" : ")"));
    clockGeneration = generation;
    clockWake = -1;
  }
  void clockWakeAt(std::uint32_t generation, std::int64_t position) override {
    if (recordClockCalls)
      clockCalls.push_back("wakeAt(" + std::to_string(generation) + "," + std::to_string(position) +
                           ")");
    clockGeneration = generation;
    clockWake = position;
  }
  void clockHalt() override {
    if (recordClockCalls) clockCalls.push_back("halt");
    clockWake = -1;
  }
  void clockSetTempo(std::uint32_t centiBpm) override { tempo = LimitedTempo(centiBpm); }
  std::uint32_t clockGetTempo() override { return tempo; }
  void clockTap() override {
    if (recordClockCalls) clockCalls.push_back("tap");
  }
};

}  // namespace korvane::test
