// SPDX-License-Identifier: GPL-3.0-or-later
// The README's five steps, heard: the starter settings, an Xbox-type pad, the window with
// the built-in synth already chosen, Start, the first button's middle C and the left
// stick's bend, FilterCutoff on the Horizontal Control, and the choice kept by the close.
// A JACK client records the synth's audio ports.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <cmath>
#include <string>
#include <vector>

#include "PlayingFixture.h"
#include "support/FrequencyBins.h"
#include "support/JackAudioRecorder.h"
#include "ui/StatusStrip.h"

namespace korvane::test {
namespace {

const QString kBuiltIn = QStringLiteral("Korvane synth (built-in)");

// Chooses `entry` in `list` as a user does: opens it and clicks the entry.
bool ChooseIn(DropDownList& list, const QString& entry) {
  const int index = list.findText(entry);
  EXPECT_GE(index, 0) << entry.toStdString();
  if (index < 0) return false;
  list.showPopup();
  QAbstractItemView* view = list.view();
  if (!QTest::qWaitForWindowExposed(view->window())) return false;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(index, 0)).center());
  return QTest::qWaitFor([&] { return !view->isVisible(); }) && list.currentIndex() == index;
}

// The strongest frequency of a recording between 200 and 350 Hz, to the bin: middle C's
// fundamental, bent or not (its harmonics can be stronger).
double FundamentalHz(const std::vector<float>& samples, double rate) {
  const auto spectrum = Spectrum(samples);
  const double binHz = rate / (2.0 * static_cast<double>(spectrum.size()));
  const auto first = static_cast<std::size_t>(200 / binHz),
             last = static_cast<std::size_t>(350 / binHz);
  std::size_t best = first;
  for (std::size_t k = first; k <= last; ++k)
    if (spectrum[k] > spectrum[best]) best = k;
  return static_cast<double>(best) * binHz;
}

class FiveSteps : public PlayingTest {
 protected:
  FiveSteps() : PlayingTest(ReadFile(KORVANE_STARTER_SETTINGS)) {}

  void SetUp() override {
    PlayingTest::SetUp();
    if (HasFatalFailure()) return;
    recorder_ = std::make_unique<JackAudioRecorder>();
    ASSERT_TRUE(recorder().ok());
    ASSERT_TRUE(pad.attach());  // step 1
    // At rest, by the raw axes of SDL's mapping for this pad (a virtual pad's axes start
    // wherever SDL puts them): the sticks centred, the triggers released.
    for (const int stick : {0, 1, 3, 4}) pad.setAxis(stick, 32768);
    for (const int trigger : {2, 5}) pad.setAxis(trigger, 0);
  }
  // Runs the window's loop a moment (the capture's messages reach the synth), then records.
  std::vector<float> listen(double seconds) {
    RunFor(150);
    return recorder().record(static_cast<std::size_t>(seconds * recorder().sampleRate()));
  }
  static float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (const float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
  }

  JackAudioRecorder& recorder() { return *recorder_; }

  std::unique_ptr<JackAudioRecorder> recorder_;  // a client of the server SetUp starts
  VirtualStick pad{kXbox360Pad};
};

TEST_F(FiveSteps, TheReadmesStepsPlayAsWritten) {
  auto window = std::make_unique<TJoyCntrl>(*services, records, settings);  // step 2
  TJoyCntrl& w = *window;
  w.show();
  ASSERT_TRUE(RunUntil([&] { return ui(w).MidiOut != 0; }, 5000)) << "no output opened";
  EXPECT_EQ(ui(w).OutPuts->currentText(), kBuiltIn) << "the synth is not chosen at the start";
  ASSERT_TRUE(recorder().connectFrom("Korvane:synth_left", "Korvane:synth_right"));

  // Step 3: Start (F5), the first button, the left stick up and down.
  QTest::keyClick(&w, Qt::Key_F5);
  ASSERT_TRUE(ui(w).Capturing) << "F5 did not start";
  EXPECT_LT(Peak(listen(0.2)), 1e-4f)
      << "a sound before any press: " << ui(w).Strip->messageText().toStdString();
  pad.setButton(0, true);
  const std::vector<float> note = listen(0.35);
  EXPECT_GT(Peak(note), 0.03f) << "the first button's note is not heard";
  const double rate = recorder().sampleRate();
  const double c4 = FundamentalHz(note, rate);
  EXPECT_NEAR(c4, 261.6, 4) << "not middle C";
  pad.setY(0);
  const double bent = FundamentalHz(listen(0.35), rate);
  EXPECT_NEAR(std::fabs(std::log2(bent / c4)) * 12, 2, 0.4)
      << "the stick does not bend it two semitones: " << c4 << " Hz, then " << bent << " Hz";
  pad.setY(32768);
  pad.setButton(0, false);
  RunFor(200);

  // Step 4: FilterCutoff in the Horizontal Control: the stick left closes the filter, right
  // opens it. Middle C played at each end, after the last notes' reverb.
  ASSERT_TRUE(ChooseIn(*ui(w).XControllers, QStringLiteral("FilterCutoff")));
  const auto brightness = [&](int x) {  // the energy above 2 kHz
    pad.setX(x);
    RunFor(3000);
    pad.setButton(0, true);
    RunFor(100);
    const double energy = EnergyAbove(Spectrum(listen(0.35)), 2000, rate);
    pad.setButton(0, false);
    return energy;
  };
  const double closed = brightness(0), open = brightness(65535);
  RecordProperty("energy_above_2khz_closed", std::to_string(closed));
  RecordProperty("energy_above_2khz_open", std::to_string(open));
  EXPECT_GT(open, 100 * closed) << closed << " closed, " << open << " open";
  pad.setX(32768);

  // The starter's West button plays a C major triad at velocity 100: a module's level.
  RunFor(3000);
  RunFor(150);
  recorder().listen(1.0f);
  pad.setButton(2, true);
  RunFor(1000);
  const float triad = recorder().peak();  // of either channel
  RecordProperty("triad_peak_dbfs", std::to_string(20 * std::log10(triad)));
  EXPECT_NEAR(20 * std::log10(triad), -12, 2.0);
  pad.setButton(2, false);
  RunFor(100);

  // Step 5: close; the next start has the choice.
  w.close();
  window.reset();
  TJoyCntrl again(*services, records, settings);
  again.show();
  ASSERT_TRUE(RunUntil([&] { return ui(again).MidiOut != 0; }, 5000));
  EXPECT_EQ(ui(again).XControllers->currentText(), QStringLiteral("FilterCutoff"));
  EXPECT_EQ(ui(again).OutPuts->currentText(), kBuiltIn);
}

}  // namespace
}  // namespace korvane::test
