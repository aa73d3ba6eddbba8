// SPDX-License-Identifier: GPL-3.0-or-later
// The multimedia services the program uses: MIDI output devices and the capture of
// joystick 1. Shaped after the classic multimedia calls so that the engine and the
// window read like the operations they perform; one real implementation sits on
// libjack, alsa-lib and SDL2, and the tests use a recording double.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// Result of every operation: 0 is success, anything else a failure.
using MMResult = std::uint32_t;

constexpr MMResult MMSYSERR_NOERROR = 0;
constexpr MMResult MMSYSERR_ERROR = 1;        // unspecified error
constexpr MMResult MMSYSERR_BADDEVICEID = 2;  // device identifier out of range
constexpr MMResult MMSYSERR_NOTENABLED = 3;   // driver failed to enable
constexpr MMResult MMSYSERR_ALLOCATED = 4;    // device already allocated
constexpr MMResult MMSYSERR_INVALHANDLE = 5;  // invalid handle
constexpr MMResult MMSYSERR_NODRIVER = 6;     // no device driver present
constexpr MMResult MMSYSERR_NOMEM = 7;        // out of memory
constexpr MMResult MMSYSERR_INVALPARAM = 11;  // invalid parameter
constexpr MMResult MIDIERR_NOTREADY = 67;     // the output is busy: try the message again
constexpr MMResult MIDIERR_NODEVICE = 68;     // the device has gone away
// Korvane's own, after the classic MIDI codes: the built-in synth's two ways to fail.
constexpr MMResult MIDIERR_NOSOUNDFONT = 72;  // its soundfont is missing or unreadable
constexpr MMResult MIDIERR_NOAUDIO = 73;      // no audio output could be opened

constexpr MMResult JOYERR_NOERROR = 0;
constexpr MMResult JOYERR_PARMS = 165;      // bad joystick identifier or window
constexpr MMResult JOYERR_NOCANDO = 166;    // capture not possible
constexpr MMResult JOYERR_UNPLUGGED = 167;  // no joystick connected

// Handle of an open MIDI output; 0 means none is open.
using MidiOutHandle = std::uintptr_t;

// Size of a device's product name field, as the device capabilities give it.
constexpr std::size_t MAXPNAMELEN = 32;

struct MidiOutCaps {
  // NUL-terminated when shorter than the field; may fill all 32 characters.
  char szPname[MAXPNAMELEN] = {};
};

// The three joystick messages and their parameters.
constexpr unsigned MM_JOY1MOVE = 0x3A0;        // lParam: x in bits 0-15, y in bits 16-31
constexpr unsigned MM_JOY1BUTTONDOWN = 0x3B5;  // wParam: changed bits and button state
constexpr unsigned MM_JOY1BUTTONUP = 0x3B7;
constexpr std::uint32_t JOY_BUTTON1 = 0x0001;
constexpr std::uint32_t JOY_BUTTON2 = 0x0002;
constexpr std::uint32_t JOY_BUTTON1CHG = 0x0100;
constexpr std::uint32_t JOY_BUTTON2CHG = 0x0200;
constexpr unsigned JOYSTICKID1 = 0;

// Korvane's own message for every input beyond the first two axes and buttons: axes from
// the third on, buttons from the third on, and each hat's four directions as buttons.
// wParam: the input's kind in bits 8-15 and its number from 0 in bits 0-7 (axis 2 is the
// third; a hat direction is hat * 4 + direction, Up, Right, Down, Left). lParam: an
// axis's position 0 to 65535, or 1 for a press and 0 for a release. It goes out by the
// same rules as the three above: a movement farther than the threshold from the axis's
// last told position, at most once per period while it goes on; every press and release
// at once, in order, releases of one read before its presses.
constexpr unsigned MM_JOYINPUT = 0x3C0;
constexpr std::uint32_t JOYINPUT_AXIS = 0;
constexpr std::uint32_t JOYINPUT_BUTTON = 1;
constexpr std::uint32_t JOYINPUT_HATDIRECTION = 2;
constexpr std::uint32_t JoyInputParam(std::uint32_t kind, unsigned index) {
  return kind << 8 | (index & 0xFF);
}
// The inputs the capture reports: as many as the engine has slots for.
constexpr unsigned kJoyInputAxes = 8;
constexpr unsigned kJoyInputButtons = 32;
constexpr unsigned kJoyInputHats = 4;

// What the joystick test window shows of one joystick.
constexpr unsigned kMaxJoyAxes = 6;
constexpr unsigned kMaxJoyButtons = 32;
constexpr unsigned kMaxJoyHats = kJoyInputHats;

// SDL's GUID of a joystick as 32 hex digits: the same for the same model wherever it
// is plugged in.
constexpr std::size_t kJoyGuidLength = 33;

struct JoyCaps {
  char szPname[MAXPNAMELEN] = {};  // NUL-terminated when shorter than the field
  unsigned wNumAxes = 0;           // at most kMaxJoyAxes are reported
  unsigned wNumButtons = 0;        // at most kMaxJoyButtons are reported
  unsigned wNumHats = 0;
  char szGuid[kJoyGuidLength] = {};  // NUL-terminated
};

struct JoyInfoEx {
  std::uint16_t axes[kMaxJoyAxes] = {};  // positions 0 to 65535, 32768 at rest
  std::uint32_t dwButtons = 0;           // bit n: button n + 1 is down
  std::uint8_t hats[kMaxJoyHats] = {};   // each as SDL gives it: Up 1, Right 2, Down 4, Left 8
};

// Identifies a native window. It changes when the window is recreated.
using WindowHandle = std::uintptr_t;

// A window as the joystick capture sees it. The capture is bound to the handle the
// window had when it was requested: once the window's handle differs (it was
// recreated), nothing more is posted to it until the capture is requested again.
class JoyWindow {
 public:
  virtual WindowHandle windowHandle() const = 0;
  // Delivers a joystick message. The capture calls it from the event loop of the thread
  // that requested the capture, never from inside another call to the services, so the
  // window may handle the message within the call.
  virtual void postJoyMessage(unsigned message, std::uint32_t wParam, std::uint32_t lParam) = 0;

 protected:
  ~JoyWindow() = default;
};

class MultimediaServices {
 public:
  virtual ~MultimediaServices() = default;

  // MIDI output. Device identifiers are 0 to midiOutGetNumDevs() - 1, stable for the run.
  virtual unsigned midiOutGetNumDevs() = 0;
  virtual MMResult midiOutGetDevCaps(unsigned deviceId, MidiOutCaps& caps) = 0;
  virtual MMResult midiOutOpen(MidiOutHandle* handle, unsigned deviceId) = 0;
  // message: status in bits 0-7, data bytes in bits 8-15 and 16-23. Non-zero when the
  // output did not take it; the same call may be made again at once.
  virtual MMResult midiOutShortMsg(MidiOutHandle handle, std::uint32_t message) = 0;
  virtual MMResult midiOutReset(MidiOutHandle handle) = 0;
  // The handle is not used again afterwards, whatever the result.
  virtual MMResult midiOutClose(MidiOutHandle handle) = 0;
  // Writes a NUL-terminated text of at most size - 1 characters; non-zero when the
  // code has no text.
  virtual MMResult midiOutGetErrorText(MMResult code, char* text, std::size_t size) = 0;

  // Joystick capture of the joystick numbered joyId now (0 to joyGetNumDevs() - 1). While
  // held, the window receives MM_JOY1MOVE when the stick moved farther than the threshold,
  // MM_JOY1BUTTONDOWN/UP when button 1 or 2 changed, and MM_JOYINPUT for the other inputs.
  // The capture follows that joystick, by its GUID and name, when it is unplugged and
  // plugged in again, wherever it then sits in the list; releases and thresholds name it
  // by the joyId it was requested with.
  virtual MMResult joySetCapture(JoyWindow& window, unsigned joyId, unsigned periodMs,
                                 bool changedOnly) = 0;
  virtual MMResult joySetThreshold(unsigned joyId, unsigned threshold) = 0;
  // Harmless when no capture is held.
  virtual MMResult joyReleaseCapture(unsigned joyId) = 0;

  // Joysticks connected now, numbered 0 to joyGetNumDevs() - 1, for looking at them;
  // reading them never disturbs a capture.
  virtual unsigned joyGetNumDevs() = 0;
  virtual MMResult joyGetDevCaps(unsigned joyId, JoyCaps& caps) = 0;
  virtual MMResult joyGetPosEx(unsigned joyId, JoyInfoEx& info) = 0;
};

}  // namespace korvane
