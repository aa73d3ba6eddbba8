// SPDX-License-Identifier: GPL-3.0-or-later
// The multimedia services the program uses: MIDI output devices and the capture of
// a joystick. Shaped after the classic multimedia calls so that the engine and the
// window read like the operations they perform; one real implementation sits on
// libjack, alsa-lib and SDL2, and the tests use a recording double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/MidiInput.h"
#include "services/PadControls.h"
#include "services/TempoClock.h"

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

// Causes of a failed open beyond the classic codes, each with a text of its own, so that
// a failure says why. Kept within the 16 bits the window shows.
constexpr MMResult KVERR_JACK_NOSERVER = 0x200;  // no JACK server runs
constexpr MMResult KVERR_JACK_SERVER = 0x201;    // the server could not be talked to
constexpr MMResult KVERR_JACK_VERSION = 0x202;   // the server speaks another protocol version
constexpr MMResult KVERR_JACK_SHM = 0x203;       // JACK's shared memory could not be opened
constexpr MMResult KVERR_JACK_CLIENT = 0x204;    // the server refused the client
constexpr MMResult KVERR_JACK_PORT = 0x205;      // the server refused our port
constexpr MMResult KVERR_JACK_ACTIVATE = 0x206;  // the server refused to run the client
constexpr MMResult KVERR_JACK_CONNECT = 0x207;   // the server refused the connection
constexpr MMResult KVERR_NODESTINATION = 0x208;  // the destination port is not there
constexpr MMResult KVERR_ALSA_NOSEQ = 0x210;     // no ALSA sequencer device to open
constexpr MMResult KVERR_ALSA_DRIVER = 0x211;    // the sequencer refused an operation
constexpr MMResult KVERR_ALSA_SYSTEM = 0x212;    // the sequencer device could not be opened
constexpr MMResult KVERR_ALSA_OTHER = 0x214;     // any other failure of the ALSA output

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

// What an output device is, beyond its 32-character product name.
enum class MidiOutKind : std::uint8_t {
  Alsa,     // a port of the ALSA sequencer
  Jack,     // a MIDI input of a JACK client
  Virtual,  // our own port, for others to connect to
  Synth,    // the synthesizer built into the program
  WinMm,    // a MIDI output of Windows' multimedia API
};

struct MidiOutDevice {
  MidiOutKind kind = MidiOutKind::Alsa;
  std::string name;     // the full port name, which identifies the device across runs
  std::string entry;    // the full text of its list entry: the name and its kind
  bool present = true;  // the port is there now
};

// The MIDI systems that can be reached now, as midiOutGetSystems gives them.
constexpr unsigned MIDI_SYSTEM_ALSA = 1;
constexpr unsigned MIDI_SYSTEM_JACK = 2;
constexpr unsigned MIDI_SYSTEM_WINMM = 4;  // Windows' multimedia API, alone on Windows

// What became of an open output.
enum class MidiOutState : std::uint8_t {
  Connected,  // messages go to the destination
  Lost,       // the server or the destination is gone: messages are dropped until it is back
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
// The device itself (number 0), lParam 1: the capture opened it (at the capture's start,
// or plugged in again) and tells next where its inputs are, so the position each axis is
// told next is where it rests; 0: it was unplugged, and the releases told after this are
// the end of its playing.
constexpr std::uint32_t JOYINPUT_DEVICE = 3;
constexpr std::uint32_t JoyInputParam(std::uint32_t kind, unsigned index) {
  return kind << 8 | (index & 0xFF);
}
// In an axis's lParam, above its position: another axis of the same read follows, so the
// movements of one read (a stick moved diagonally) can be played as one.
constexpr std::uint32_t JOYINPUT_MORE = 0x10000;
// The inputs the capture reports: as many as the engine has slots for. A numbered
// joystick reports its first kNumberedAxes axes; a pad its kPadAxes named ones.
constexpr unsigned kJoyInputAxes = kPadAxes;
constexpr unsigned kNumberedAxes = 8;
constexpr unsigned kJoyInputButtons = 32;
constexpr unsigned kJoyInputHats = 4;

// What the set-up window shows of one joystick.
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
  // A pad that opens through SDL's game controller API (PadControls.h): its make, and
  // which of the named axes and buttons it has (bit i: axis or button i). Such a pad
  // reports kPadAxes axes and kPadButtons buttons, numbered as PadControls.h names them,
  // and no hats. PadMake::None: a numbered joystick.
  PadMake padMake = PadMake::None;
  std::uint16_t padAxes = 0;
  std::uint32_t padButtons = 0;
  bool rumble = false;  // it can rumble (joyFeedback)
  bool light = false;   // it has a light whose colour can be set
};

// Feedback to the captured device: a short rumble, and its light in a colour.
struct JoyFeedback {
  std::uint16_t rumbleMs = 0;  // 0: no rumble
  bool light = false;          // set the light to red, green, blue
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint16_t rumbleStrength = 0xC000;  // of both motors, 1 to 65535
};

// A pad's tilt in tenths of a degree, -900 to 900: forward (the far edge down) and to
// the side (the right side down), from the gravity its accelerometer measures.
struct PadTilt {
  std::int16_t forward = 0, side = 0;
  bool operator==(const PadTilt&) const = default;
};

struct JoyInfoEx {
  // Positions 0 to 65535, 32768 at rest; a pad's trigger rests at 0. A numbered joystick
  // fills the first kMaxJoyAxes, a pad its kPadAxes named ones (its tilt around its
  // centre, see joySetTiltCentre).
  std::uint16_t axes[kJoyInputAxes] = {};
  std::uint32_t dwButtons = 0;          // bit n: button n + 1 is down
  std::uint8_t hats[kMaxJoyHats] = {};  // each as SDL gives it: Up 1, Right 2, Down 4, Left 8
  PadTilt tilt;                         // a pad's tilt as it is held now, whatever its centre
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

constexpr unsigned kNoMidiDevice = ~0u;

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

  // A list that follows the studio. Device identifiers stay those of the classic calls:
  // a device keeps its identifier for the run, ports that appear get new ones, and a port
  // that goes stays listed as not present. The defaults describe a list built once.
  //
  // Changes whenever a device comes or goes or an open output is lost or connected
  // again; cheap enough to be asked often.
  virtual std::uint32_t midiOutGetListVersion() { return 0; }
  virtual MMResult midiOutGetDevice(unsigned deviceId, MidiOutDevice& device);
  // The identifier of the device of that kind and name; a port not seen yet is added as
  // not present, so that a remembered output can be opened before its port appears.
  // kNoMidiDevice when the services cannot name such a device.
  virtual unsigned midiOutFindDevice(MidiOutKind kind, std::string_view name);
  // MIDI_SYSTEM_ALSA, MIDI_SYSTEM_JACK and MIDI_SYSTEM_WINMM for the systems that can be
  // reached now.
  virtual unsigned midiOutGetSystems() { return MIDI_SYSTEM_ALSA | MIDI_SYSTEM_JACK; }
  // An open output stays open when its server or destination goes: it is Lost, drops
  // messages (midiOutShortMsg gives MIDIERR_NODEVICE) and connects again by name,
  // keeping its handle, when they are back.
  virtual MidiOutState midiOutGetState(MidiOutHandle) { return MidiOutState::Connected; }
  // Where an open output that makes the sound itself (the built-in synth) plays it, in
  // plain words; empty for an output that passes the messages on.
  virtual std::string midiOutGetAudioOutput(MidiOutHandle) { return {}; }

  // MIDI input, kept like the outputs: identifiers stable for the run, a port that goes
  // listed as not present, and an open input that loses its server or source stays open
  // (Lost) and connects again by name when they are back. The defaults have no input.
  virtual unsigned midiInGetNumDevs() { return 0; }
  virtual MMResult midiInGetDevice(unsigned /*deviceId*/, MidiInDevice& /*device*/) {
    return MMSYSERR_BADDEVICEID;
  }
  // As midiOutFindDevice: a source not seen yet is added as not present.
  virtual unsigned midiInFindDevice(MidiInKind /*kind*/, std::string_view /*name*/) {
    return kNoMidiDevice;
  }
  virtual std::uint32_t midiInGetListVersion() { return 0; }
  // Opens input `deviceId` (at once, or as soon as its port appears): its channel messages
  // reach `target` from the event loop of the calling thread; its clock's messages go to
  // the tempo clock while it follows them (clockFollowInput). The codes are the outputs'.
  virtual MMResult midiInOpen(MidiInHandle* /*handle*/, unsigned /*deviceId*/,
                              MidiInTarget& /*target*/) {
    return MMSYSERR_NODRIVER;
  }
  // The handle is not used again afterwards, whatever the result; nothing reaches the
  // target once it returns.
  virtual MMResult midiInClose(MidiInHandle /*handle*/) { return MMSYSERR_INVALHANDLE; }
  virtual MidiOutState midiInGetState(MidiInHandle) { return MidiOutState::Lost; }
  // As midiOutGetErrorText, in the words of an input.
  virtual MMResult midiInGetErrorText(MMResult code, char* text, std::size_t size) {
    return midiOutGetErrorText(code, text, size);
  }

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
  // Why the user's pad mapping file beside the settings was not read (not a regular file,
  // too large, too many mappings), in words; empty when it was read or is not there.
  virtual std::string joyGetPadMappingsRefused() { return {}; }

  // Feedback to the device captured as joyId, asked on the way of a press: it never waits
  // (the joystick thread gives it at once, after what it is doing). JOYERR_NOCANDO when
  // nothing is captured or the services cannot.
  virtual MMResult joyFeedback(unsigned /*joyId*/, const JoyFeedback& /*feedback*/) {
    return JOYERR_NOCANDO;
  }
  // The tilt that plays the middle of the travel of a pad's tilt axes (the pad held as it
  // is played). Kept across captures, as the threshold is, and taken by the capture at
  // once; never waits. JOYERR_NOCANDO when the services have no motion to centre.
  virtual MMResult joySetTiltCentre(unsigned /*joyId*/, const PadTilt& /*centre*/) {
    return JOYERR_NOCANDO;
  }

  // The tempo clock (services/TempoClock.h), on a thread of its own. Its ticks reach
  // `target` (null: nobody) through the event loop of the thread that set it; the calls
  // below never wait. The defaults have no clock: nothing ever ticks.
  virtual MMResult clockSetTarget(ClockTarget* /*target*/) { return MMSYSERR_NOTENABLED; }
  // Ticks are for `generation` from now on, and one comes at once with the position now;
  // `restart` (something starts playing from silence) puts the clock's own position back
  // to 0 first, so that the playing begins on a beat. An incoming clock keeps its place.
  virtual void clockBegin(std::uint32_t /*generation*/, bool /*restart*/) {}
  // A tick when the position reaches `position`; a newer request takes its place.
  virtual void clockWakeAt(std::uint32_t /*generation*/, std::int64_t /*position*/) {}
  // Nothing waits for a tick any more.
  virtual void clockHalt() {}
  // The clock's own tempo, in hundredths of a beat per minute (limited to kMinTempo to
  // kMaxTempo); the position goes on from where it stands.
  virtual void clockSetTempo(std::uint32_t /*centiBpm*/) {}
  virtual std::uint32_t clockGetTempo() { return kDefaultTempo; }
  // A tap of the tempo now: from the second tap on, the taps' pace becomes the tempo.
  virtual void clockTap() {}
  // The clock follows the open MIDI inputs' clock (24 pulses a quarter, Start, Stop and
  // Continue) instead of its own tempo (false): it waits where it stands for the incoming
  // clock's Start or Continue.
  virtual void clockFollowInput(bool /*on*/) {}
};

inline MMResult MultimediaServices::midiOutGetDevice(unsigned deviceId, MidiOutDevice& device) {
  MidiOutCaps caps;
  const MMResult result = midiOutGetDevCaps(deviceId, caps);
  if (result != MMSYSERR_NOERROR) return result;
  std::size_t length = 0;
  while (length < MAXPNAMELEN && caps.szPname[length] != '\0') ++length;
  device = MidiOutDevice{};
  device.name.assign(caps.szPname, length);
  device.entry = device.name;
  return MMSYSERR_NOERROR;
}

inline unsigned MultimediaServices::midiOutFindDevice(MidiOutKind kind, std::string_view name) {
  MidiOutDevice device;
  for (unsigned id = 0, count = midiOutGetNumDevs(); id < count; ++id) {
    if (midiOutGetDevice(id, device) == MMSYSERR_NOERROR && device.kind == kind &&
        device.name == name)
      return id;
  }
  return kNoMidiDevice;
}

}  // namespace korvane
