// SPDX-License-Identifier: GPL-3.0-or-later
// Services with nothing behind them but an output that takes every message at once:
// for the fuzzer and the benchmarks, which measure the engine alone.
#pragma once

#include "services/MultimediaServices.h"

namespace korvane::test {

class NullServices : public MultimediaServices {
 public:
  std::uint32_t taken = 0;  // every message word added up, so none can be optimised away

  unsigned midiOutGetNumDevs() override { return 0; }
  MMResult midiOutGetDevCaps(unsigned, MidiOutCaps&) override { return MMSYSERR_BADDEVICEID; }
  MMResult midiOutOpen(MidiOutHandle*, unsigned) override { return MMSYSERR_BADDEVICEID; }
  MMResult midiOutShortMsg(MidiOutHandle, std::uint32_t message) override {
    taken += message;
    return MMSYSERR_NOERROR;
  }
  MMResult midiOutReset(MidiOutHandle) override { return MMSYSERR_NOERROR; }
  MMResult midiOutClose(MidiOutHandle) override { return MMSYSERR_NOERROR; }
  MMResult midiOutGetErrorText(MMResult, char*, std::size_t) override {
    return MMSYSERR_BADDEVICEID;
  }
  MMResult joySetCapture(JoyWindow&, unsigned, unsigned, bool) override { return JOYERR_UNPLUGGED; }
  MMResult joySetThreshold(unsigned, unsigned) override { return JOYERR_NOERROR; }
  MMResult joyReleaseCapture(unsigned) override { return JOYERR_NOERROR; }
  unsigned joyGetNumDevs() override { return 0; }
  MMResult joyGetDevCaps(unsigned, JoyCaps&) override { return JOYERR_UNPLUGGED; }
  MMResult joyGetPosEx(unsigned, JoyInfoEx&) override { return JOYERR_UNPLUGGED; }
};

}  // namespace korvane::test
