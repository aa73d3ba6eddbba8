// SPDX-License-Identifier: GPL-3.0-or-later
// What every handler test starts from: an output opened on recording services, the records
// the handlers play from and a view that records what they show.
#pragma once

#include <gtest/gtest.h>

#include "StatusRecorder.h"
#include "engine/ControllerTemplate.h"
#include "support/RecordingServices.h"

namespace korvane::test {

struct OpenOutput {
  RecordingServices services;
  StatusRecorder view;
  Records records;
  MidiOutHandle out = 0;

  // Opens the one output, "Synth"; false, with the failure recorded, when it would not open.
  [[nodiscard]] bool open() {
    services.devices = {"Synth"};
    const MMResult result = services.midiOutOpen(&out, 0);
    EXPECT_EQ(result, MMSYSERR_NOERROR);
    return result == MMSYSERR_NOERROR;
  }
};

class OpenOutputTest : public ::testing::Test, protected OpenOutput {
 protected:
  void SetUp() override { ASSERT_TRUE(open()); }
};

}  // namespace korvane::test
