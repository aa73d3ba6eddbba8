// SPDX-License-Identifier: GPL-3.0-or-later
// What the services are alike on every system: the joystick through SDL's capture and its
// list, the tempo clock with its feed from a MIDI input's clock, and the handles of open
// outputs and inputs, numbered from one counter. Each system's services add its outputs
// and inputs on top.
#pragma once

#include <filesystem>

#include "clock/ClockThread.h"
#include "joystick/JoystickCapture.h"
#include "joystick/JoystickList.h"
#include "services/MultimediaServices.h"
#include "system/ClockFeed.h"
#include "system/SystemServices.h"

namespace korvane {

class SystemServicesBase : public MultimediaServices {
 public:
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
  std::string joyGetPadMappingsRefused() override { return capture_.padMappingsRefused(); }
  MMResult joyFeedback(unsigned joyId, const JoyFeedback& feedback) override {
    return capture_.feedback(joyId, feedback);
  }
  MMResult joySetTiltCentre(unsigned joyId, const PadTilt& centre) override {
    return capture_.setTiltCentre(joyId, centre);
  }

  MMResult clockSetTarget(ClockTarget* target) override {
    clock_.setTarget(target);
    return MMSYSERR_NOERROR;
  }
  void clockBegin(std::uint32_t generation, bool restart) override {
    clock_.begin(generation, restart);
  }
  void clockWakeAt(std::uint32_t generation, std::int64_t position) override {
    clock_.wakeAt(generation, position);
  }
  void clockHalt() override { clock_.halt(); }
  void clockSetTempo(std::uint32_t centiBpm) override { clock_.setTempo(centiBpm); }
  std::uint32_t clockGetTempo() override { return clock_.tempo(); }
  void clockTap() override { clock_.tap(); }
  void clockFollowInput(bool on) override { clockFeed_.follow(on); }

 protected:
  // The user's pad mappings beside the settings file, when there is one.
  explicit SystemServicesBase(const std::filesystem::path& settingsFile) {
    if (!settingsFile.empty()) capture_.setPadMappings(PadMappingsFile(settingsFile).string());
  }

  // Never reused, so that a stale handle is never someone else's.
  std::uintptr_t newHandle() { return nextHandle_++; }

  // Made first and gone last: the inputs, which the derived services hold, feed the clock
  // from their own threads.
  clock::ClockThread clock_;
  ClockFeed clockFeed_{clock_};

 private:
  std::uintptr_t nextHandle_ = 1;
  joystick::JoystickCapture capture_;  // before the list, which reads through its thread
  joystick::JoystickList joysticks_{capture_};
};

}  // namespace korvane
