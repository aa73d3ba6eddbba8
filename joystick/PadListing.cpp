// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/PadListing.h"

#include <SDL.h>

#include <string>

#include "joystick/SdlJoystick.h"

namespace korvane::joystick {

namespace {

// Prints a plain-text description of each device SDL lists, working directly on the calling
// thread. ListPads starts SDL's joysticks, has ListOne open, describe and close one device at a
// time, then stops SDL and checks that the output was written. ListOne prefers the game controller
// API and falls back to a numbered joystick; the small helpers turn capability bits and flags into
// text.
std::string Text(std::string_view view) {
  return std::string(view);
}

// Bit n of padAxes or padButtons stands for control n: with padAxes at binary 101, axes 0 and 2
// are named. The shift binds tighter than the &, so each test looks at a single bit.
std::string Controls(const JoyCaps& caps) {
  std::string text;
  auto add = [&](std::string_view name) {
    if (!text.empty()) text += ", ";
    text += name;
  };
  for (unsigned a = 0; a < kPadAxes; ++a)
    if (caps.padAxes >> a & 1u) add(PadAxisName(caps.padMake, a));
  for (unsigned b = 0; b < kPadButtons; ++b)
    if (caps.padButtons >> b & 1u) add(PadButtonName(caps.padMake, b));
  return text;
}

std::string Sensors(SDL_GameController* pad) {
  std::string text;
  const struct {
    SDL_SensorType type;
    const char* name;
  } sensors[] = {
      {SDL_SENSOR_ACCEL, "accelerometer"},         {SDL_SENSOR_GYRO, "gyroscope"},
      {SDL_SENSOR_ACCEL_L, "left accelerometer"},  {SDL_SENSOR_GYRO_L, "left gyroscope"},
      {SDL_SENSOR_ACCEL_R, "right accelerometer"}, {SDL_SENSOR_GYRO_R, "right gyroscope"}};
  for (const auto& sensor : sensors) {
    // A null pad skips every sensor, which gives "none".
    if (!pad || !SDL_GameControllerHasSensor(pad, sensor.type)) continue;
    if (!text.empty()) text += ", ";
    text += sensor.name;
  }
  return text.empty() ? "none" : text;
}

const char* YesNo(bool yes) {
  return yes ? "yes" : "no";
}

void ListOne(std::FILE* out, int index) {
  JoyCaps caps;
  SDL_GameController* pad = nullptr;
  SDL_Joystick* stick = nullptr;
  if (SDL_IsGameController(index)) {
    pad = SDL_GameControllerOpen(index);
    stick = pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
  }
  // Also reached when SDL knows the device as a pad but could not open it; it is then listed as a
  // numbered joystick.
  if (!stick) stick = SDL_JoystickOpen(index);
  // The name comes from the index, not from an open handle, so a device that cannot be opened is
  // still listed. Numbers are printed from 1, while SDL counts from 0.
  std::fprintf(out, "%d. %s\n", index + 1,
               SDL_JoystickNameForIndex(index) ? SDL_JoystickNameForIndex(index) : "Joystick");
  if (!stick) {
    std::fprintf(out, "   cannot be opened: %s\n", SDL_GetError());
    return;
  }
  FillIdentity(stick, caps);
  std::fprintf(out, "   GUID: %s\n", caps.szGuid);
  if (pad) {
    FillPadCaps(pad, caps);
    std::fprintf(out, "   make: %s\n", Text(PadMakeName(caps.padMake)).c_str());
    std::fprintf(out, "   opens as: pad (controls by name)\n");
    std::fprintf(out, "   controls: %s\n", Controls(caps).c_str());
    std::fprintf(out, "   sensors: %s\n", Sensors(pad).c_str());
    std::fprintf(out, "   touchpads: %d\n", SDL_GameControllerGetNumTouchpads(pad));
    std::fprintf(out, "   rumble: %s (triggers: %s)\n", YesNo(SDL_GameControllerHasRumble(pad)),
                 YesNo(SDL_GameControllerHasRumbleTriggers(pad)));
    std::fprintf(out, "   LED: %s\n", YesNo(SDL_GameControllerHasLED(pad)));
    // stick was borrowed from the pad and goes with it, so this path must not call
    // SDL_JoystickClose as the numbered one does.
    SDL_GameControllerClose(pad);
    return;
  }
  std::fprintf(out, "   make: %s\n", Text(PadMakeName(PadMake::None)).c_str());
  std::fprintf(out, "   opens as: numbered joystick\n");
  std::fprintf(out, "   controls: %d axes, %d buttons, %d hats\n", SDL_JoystickNumAxes(stick),
               SDL_JoystickNumButtons(stick), SDL_JoystickNumHats(stick));
  std::fprintf(out, "   sensors: none\n   touchpads: 0\n");
  std::fprintf(out, "   rumble: %s (triggers: %s)\n", YesNo(SDL_JoystickHasRumble(stick)),
               YesNo(SDL_JoystickHasRumbleTriggers(stick)));
  std::fprintf(out, "   LED: %s\n", YesNo(SDL_JoystickHasLED(stick)));
  SDL_JoystickClose(stick);
}

}  // namespace

int ListPads(std::FILE* out, const std::string& padMappings) {
  if (!StartSdlJoysticks(padMappings)) {
    std::fprintf(stderr, "korvane: joysticks cannot be read: %s\n", SDL_GetError());
    return 1;
  }
  const int count = SDL_NumJoysticks();
  // A negative count, SDL's error value, prints the same line as zero, and the loop below then
  // runs no turn.
  if (count <= 0) std::fputs("No joystick or pad is connected.\n", out);
  for (int index = 0; index < count; ++index) ListOne(out, index);
  // Balances the successful start above; the early return needs no stop because nothing was
  // started.
  StopSdlJoysticks();
  // Output may still sit in the stdio buffer, so a full disk can show up only at the flush. ferror
  // catches a write that failed earlier, even if this flush succeeds.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("korvane: write error\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace korvane::joystick
