// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synth rendered offline: FluidSynth with Debian's General MIDI soundfont and
// no audio driver, played through the output the services open, and listened to here.
// Its failures as the services report them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "midi/DeviceNames.h"
#include "midi/FluidSynthOutput.h"
#include "midi/ShortMessage.h"
#include "midi/SynthSound.h"
#include "support/FrequencyBins.h"
#include "support/JackServer.h"
#include "support/TempDir.h"
#include "system/SystemServices.h"

namespace korvane {
namespace {

using midi::FluidSynthOutput;
using midi::MidiBytes;
using test::Likeness;
using test::Spectrum;

constexpr double kRate = FluidSynthOutput::kSampleRate;
constexpr std::size_t kBuffer = 64;  // frames per render, as a JACK period here
constexpr float kSilence = 1e-4f;    // -80 dBFS
constexpr float kNothing = 1e-6f;    // -120 dBFS
constexpr double kTail = 3.5;        // seconds: a loud note's reverb falls below -80 dBFS

std::size_t Frames(double seconds) {
  return static_cast<std::size_t>(seconds * kRate);
}

// An offline synth and what it rendered, left and right mixed.
class Synth {
 public:
  explicit Synth(const std::filesystem::path& soundFont = midi::DefaultSoundFont()) {
    out_ = FluidSynthOutput::open(soundFont, FluidSynthOutput::Audio::None, opened);
  }
  bool ok() const { return out_ != nullptr; }
  FluidSynthOutput& output() { return *out_; }

  // Sends a short message word as the services do: cut with running status, then sent.
  MMResult send(std::uint32_t word) {
    MidiBytes bytes;
    if (const MMResult cut = running_.cut(word, bytes); cut != MMSYSERR_NOERROR) return cut;
    const MMResult sent = out_->send(bytes);
    if (sent == MMSYSERR_NOERROR) running_.sent(bytes);
    return sent;
  }

  // Renders `frames` frames in buffers of kBuffer; returns them.
  std::vector<float> render(std::size_t frames) {
    std::vector<float> mixed;
    float left[kBuffer], right[kBuffer];
    for (std::size_t done = 0; done < frames; done += kBuffer) {
      const std::size_t n = std::min(kBuffer, frames - done);
      out_->render(left, right, n);
      for (std::size_t i = 0; i < n; ++i) {
        mixed.push_back(0.5f * (left[i] + right[i]));
        channelPeak = std::max({channelPeak, std::fabs(left[i]), std::fabs(right[i])});
      }
    }
    return mixed;
  }
  std::vector<float> render(double seconds) { return render(Frames(seconds)); }

  midi::OpenResult opened{MMSYSERR_ERROR, {}};
  float channelPeak = 0;  // of either channel, over everything rendered

 private:
  std::unique_ptr<FluidSynthOutput> out_;
  midi::RunningStatus running_;
};

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (const float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// The strongest frequency, refined between bins.
double StrongestHz(const std::vector<float>& samples) {
  const auto m = Spectrum(samples);
  const auto k = static_cast<std::size_t>(std::max_element(m.begin() + 1, m.end() - 1) - m.begin());
  const double offset = 0.5 * (m[k - 1] - m[k + 1]) / (m[k - 1] - 2 * m[k] + m[k + 1]);
  return (static_cast<double>(k) + offset) * kRate / (2.0 * static_cast<double>(m.size()));
}

std::vector<std::uint32_t> Triad(std::uint32_t velocity) {  // C4 E4 G4 on channel 1
  return {0x3C90 | velocity << 16, 0x4090 | velocity << 16, 0x4390 | velocity << 16};
}

class OfflineSynthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(synth.ok()) << synth.opened.detail << " (scripts/bootstrap installs the soundfont)";
  }
  Synth synth;
};

TEST_F(OfflineSynthTest, SilentBeforeANote) {
  EXPECT_LT(Peak(synth.render(0.5)), kNothing);
}

// Note A4 on channel 1 (program 0): the pitch follows the key and the pitch bend, whose
// range is the standard two semitones.
TEST_F(OfflineSynthTest, ANoteSoundsAtItsPitchAndBendsTwoSemitones) {
  struct Case {
    const char* what;
    std::uint32_t bend;  // pitch bend word sent before the note, 0 for none
    double hz;
  };
  const Case cases[] = {
      {"A4", 0, 440.0},
      {"bent fully up: B4", 0x7F7FE0, 440.0 * std::pow(2.0, 2.0 / 12)},
      {"bent fully down: G4", 0x0000E0, 440.0 * std::pow(2.0, -2.0 / 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Synth fresh;
    ASSERT_TRUE(fresh.ok());
    if (c.bend) {
      ASSERT_EQ(fresh.send(c.bend), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(fresh.send(0x644590), MMSYSERR_NOERROR);  // note on, key 69, velocity 100
    fresh.render(0.05);                                 // past the attack
    const double hz = StrongestHz(fresh.render(Frames(0.4)));
    EXPECT_NEAR(hz, c.hz, c.hz * 0.02);
  }
}

// The note ends, then the reverb's tail: silence within the tail's time.
TEST_F(OfflineSynthTest, ANoteOffDecaysToSilenceWithinTheReverbsTail) {
  ASSERT_EQ(synth.send(0x644590), MMSYSERR_NOERROR);
  EXPECT_GT(Peak(synth.render(0.5)), 0.01f);
  ASSERT_EQ(synth.send(0x004580), MMSYSERR_NOERROR);
  const auto after = synth.render(kTail);
  const std::vector<float> last(after.end() - static_cast<std::ptrdiff_t>(Frames(0.1)),
                                after.end());
  EXPECT_LT(Peak(last), kSilence);
}

// The spectrum of A4 on channel 1 with the piano, against what selects another sound: a
// program change picks another General MIDI instrument, and channel 10 plays drums.
TEST_F(OfflineSynthTest, ProgramChangeAndChannelTenChangeTheSound) {
  const auto spectrumOf = [](std::vector<std::uint32_t> words) {
    Synth fresh;
    EXPECT_TRUE(fresh.ok());
    for (const std::uint32_t word : words) EXPECT_EQ(fresh.send(word), MMSYSERR_NOERROR);
    fresh.render(0.05);
    return Spectrum(fresh.render(Frames(0.4)));
  };
  const auto piano = spectrumOf({0x644590});
  EXPECT_GT(Likeness(piano, spectrumOf({0x644590})), 0.99) << "the same sound twice";
  struct Case {
    const char* what;
    std::vector<std::uint32_t> words;
  };
  const Case cases[] = {
      {"program 20, church organ", {0x13C0, 0x644590}},
      {"channel 10", {0x644599}},
      {"channel 10, whatever its program", {0x13C9, 0x644599}},
  };
  for (const Case& c : cases) {
    const double l = Likeness(piano, spectrumOf(c.words));
    EXPECT_LT(l, 0.8) << c.what;
  }
}

// The services' reset ends with silence(): nothing sounds from the next buffer on, even
// with the sustain pedal down.
TEST_F(OfflineSynthTest, ResetSilencesWithinOneBuffer) {
  ASSERT_EQ(synth.send(0x7F40B0), MMSYSERR_NOERROR);  // sustain on
  for (const std::uint32_t word : {0x7F3C90u, 0x7F4090u, 0x7F4390u, 0x7F3090u})
    ASSERT_EQ(synth.send(word), MMSYSERR_NOERROR);
  EXPECT_GT(Peak(synth.render(0.3)), 0.01f);
  ASSERT_EQ(synth.output().silence(), MMSYSERR_NOERROR);
  EXPECT_LT(Peak(synth.render(kBuffer)), kNothing);
  EXPECT_LT(Peak(synth.render(0.5)), kNothing);
}

// Panic sends Reset All Controllers on every channel: that cuts the notes at once, where a
// note off would let them ring out.
TEST_F(OfflineSynthTest, PanicsResetAllControllersCutsTheNotes) {
  ASSERT_EQ(synth.send(0x7F40B3), MMSYSERR_NOERROR);  // channel 4: the sustain pedal down
  ASSERT_EQ(synth.send(0x7F3093), MMSYSERR_NOERROR);  // and a note
  EXPECT_GT(Peak(synth.render(0.3)), 0.01f);
  for (std::uint32_t c = 0; c < 16; ++c)
    ASSERT_EQ(synth.send(0xB0 | c | 121 << 8), MMSYSERR_NOERROR);
  EXPECT_LT(Peak(synth.render(kBuffer)), kNothing);
}

// Panic's Reset All Controllers on every channel cuts the effects' tails too (a loud
// chord sent fully to the reverb), and once their time has passed the effects come back
// for the notes played after it.
TEST_F(OfflineSynthTest, PanicCutsTheEffectsTailsAndTheyComeBackForTheNextNotes) {
  const auto shortNoteTail = [](Synth& s) {
    s.send(0x643C90);
    s.render(0.1);
    s.send(0x003C80);
    s.render(0.3);
    return test::Energy(s.render(1.0));
  };
  ASSERT_EQ(synth.send(0x7F5BB0), MMSYSERR_NOERROR);  // reverb send 127
  for (const std::uint32_t word : Triad(127)) ASSERT_EQ(synth.send(word), MMSYSERR_NOERROR);
  EXPECT_GT(Peak(synth.render(0.5)), 0.1f);
  for (std::uint32_t c = 0; c < 16; ++c)
    ASSERT_EQ(synth.send(0xB0 | c | 121 << 8), MMSYSERR_NOERROR);
  EXPECT_LT(Peak(synth.render(kBuffer)), kNothing);
  EXPECT_LT(Peak(synth.render(1.0)), kNothing);

  synth.render(midi::SynthSound::kTailSeconds);
  Synth fresh;
  ASSERT_TRUE(fresh.ok());
  ASSERT_EQ(fresh.send(0x7F5BB0), MMSYSERR_NOERROR);
  const double after = shortNoteTail(synth), unheard = shortNoteTail(fresh);
  EXPECT_NEAR(after / unheard, 1, 0.1) << after << " after Panic, " << unheard << " before any";
}

// Running status as on every output: data bytes continue the last channel status, and
// the synth plays what they mean.
TEST_F(OfflineSynthTest, RunningStatusPlaysAsOnEveryOutput) {
  EXPECT_EQ(synth.send(0x6445), MMSYSERR_INVALPARAM) << "no status yet";
  ASSERT_EQ(synth.send(0x644590), MMSYSERR_NOERROR);  // A4 on
  ASSERT_EQ(synth.send(0x6451), MMSYSERR_NOERROR);    // running status: A5 on
  synth.render(0.05);
  const auto both = Spectrum(synth.render(Frames(0.4)));
  const auto at = [&](double hz) { return both[static_cast<std::size_t>(hz / kRate * 16384)]; };
  EXPECT_GT(at(880.0), 0.1 * at(440.0)) << "the second note sounds";
  ASSERT_EQ(synth.send(0x0045), MMSYSERR_NOERROR);  // running status, velocity 0: A4 off
  ASSERT_EQ(synth.send(0x0051), MMSYSERR_NOERROR);  // A5 off
  const auto after = synth.render(kTail);
  EXPECT_LT(Peak({after.end() - static_cast<std::ptrdiff_t>(Frames(0.1)), after.end()}), kSilence);
}

// The level of a hardware General MIDI module: a piano's triad at velocity 100 peaks near
// -12 dBFS; sixteen voices at full velocity on the loudest sounds are held at the
// limiter's ceiling, never at full scale, and once they end the triad is as loud as before.
TEST_F(OfflineSynthTest, PlaysAtAModulesLevelAndSixteenLoudVoicesNeverClip) {
  for (const std::uint32_t word : Triad(100)) ASSERT_EQ(synth.send(word), MMSYSERR_NOERROR);
  synth.render(1.0);
  const double triadDb = 20 * std::log10(synth.channelPeak);
  RecordProperty("triad_peak_dbfs", std::to_string(triadDb));
  EXPECT_NEAR(triadDb, -12, 1.5);

  struct Case {
    const char* what;
    std::uint32_t program;
  };
  const Case cases[] = {
      {"piano", 0}, {"organ", 16}, {"strings", 48}, {"brass", 61}, {"saw lead", 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Synth fresh;
    ASSERT_TRUE(fresh.ok());
    ASSERT_EQ(fresh.send(0xC0 | c.program << 8), MMSYSERR_NOERROR);
    for (std::uint32_t i = 0; i < 16; ++i)  // C2 upwards in minor thirds
      ASSERT_EQ(fresh.send(0x7F0090 | (36 + 3 * i) << 8), MMSYSERR_NOERROR);
    fresh.render(1.5);
    EXPECT_GT(fresh.channelPeak, 0.5f);
    EXPECT_LT(fresh.channelPeak, midi::SynthSound::kCeiling + 1e-3f);
    ASSERT_EQ(fresh.output().silence(), MMSYSERR_NOERROR);
    fresh.render(midi::SynthSound::kTailSeconds + 0.5);  // the limiter lets go meanwhile
    fresh.channelPeak = 0;
    ASSERT_EQ(fresh.send(0x00C0), MMSYSERR_NOERROR);  // the piano again
    for (const std::uint32_t word : Triad(100)) ASSERT_EQ(fresh.send(word), MMSYSERR_NOERROR);
    fresh.render(1.0);
    EXPECT_NEAR(20 * std::log10(fresh.channelPeak), triadDb, 1.0);
  }
}

// What a General MIDI 2 module does with its sound controllers and effect sends: each
// case plays middle C with the controller at 0 and at 127 and measures the two renderings
// the same way; the measures must differ by the factor, up (above 1) or down.
TEST_F(OfflineSynthTest, TheSoundControllersAndTheEffectSendsChangeTheSound) {
  using Measure = double (*)(Synth&);
  const Measure brightness = [](Synth& s) {  // held: the energy above 2 kHz
    s.send(0x643C90);
    s.render(0.1);
    return test::EnergyAbove(Spectrum(s.render(Frames(0.35))), 2000, kRate);
  };
  const Measure onset = [](Synth& s) {  // the first 20 ms
    s.send(0x643C90);
    return test::Energy(s.render(0.02));
  };
  const Measure resonant = [](Synth& s) {  // held: the energy above 2 kHz to that below 1
    s.send(0x643C90);
    s.render(0.1);
    const auto spectrum = Spectrum(s.render(Frames(0.35)));
    return test::EnergyAbove(spectrum, 2000, kRate) /
           (test::EnergyAbove(spectrum, 0, kRate) - test::EnergyAbove(spectrum, 1000, kRate));
  };
  const Measure sustained = [](Synth& s) {  // held, a second on
    s.send(0x643C90);
    s.render(1.0);
    return test::Energy(s.render(0.5));
  };
  const Measure released = [](Synth& s) {  // after its note off
    s.send(0x643C90);
    s.render(0.3);
    s.send(0x003C80);
    s.render(0.05);
    return test::Energy(s.render(0.5));
  };
  const Measure tail = [](Synth& s) {  // a short note's tail, from half a second on
    s.send(0x643C90);
    s.render(0.1);
    s.send(0x003C80);
    s.render(0.5);
    return test::Energy(s.render(1.0));
  };
  const Measure held = [](Synth& s) {  // the held note's whole sound
    s.send(0x643C90);
    s.render(0.1);
    return test::Energy(s.render(0.4));
  };
  struct Case {
    const char* what;
    std::uint32_t controller;
    std::vector<std::uint32_t> first;  // sent before the controller
    Measure measure;
    double factor;
  };
  const Case cases[] = {
      {"74 cutoff: bright at 127, dark at 0", 74, {}, brightness, 100},
      {"71 resonance: a peak at the cutoff", 71, {}, resonant, 5},
      {"73 attack: slower at 127", 73, {}, onset, 0.2},
      {"75 decay: longer at 127", 75, {}, sustained, 2},
      {"72 release: longer at 127", 72, {}, released, 2},
      {"91 reverb send", 91, {}, tail, 2},
      {"93 chorus send", 93, {}, held, 1.1},
  };
  for (const Case& c : cases) {
    double at[2] = {};
    for (const std::uint32_t value : {0u, 127u}) {
      Synth fresh;
      ASSERT_TRUE(fresh.ok());
      for (const std::uint32_t word : c.first) ASSERT_EQ(fresh.send(word), MMSYSERR_NOERROR);
      ASSERT_EQ(fresh.send(0xB0 | c.controller << 8 | value << 16), MMSYSERR_NOERROR);
      at[value ? 1 : 0] = c.measure(fresh);
    }
    const double ratio = at[1] / at[0];
    if (c.factor > 1) {
      EXPECT_GT(ratio, c.factor) << c.what << ": " << at[0] << " at 0, " << at[1] << " at 127";
    } else {
      EXPECT_LT(ratio, c.factor) << c.what << ": " << at[0] << " at 0, " << at[1] << " at 127";
    }
  }
}

// The joystick's side fills the ring while the audio thread empties it: a full ring
// refuses, and everything taken is played in order, without a race.
TEST_F(OfflineSynthTest, ARendererOnAnotherThreadTakesWhatIsSent) {
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    float left[kBuffer], right[kBuffer];
    while (!stop.load()) synth.output().render(left, right, kBuffer);
  });
  int refusals = 0;
  for (int i = 0; i < 20000; ++i) {
    const MidiBytes note{{0x90, static_cast<std::uint8_t>(40 + i / 2 % 40),
                          static_cast<std::uint8_t>(i % 2 ? 0 : 90)},
                         3};
    MMResult result;
    while ((result = synth.output().send(note)) == MIDIERR_NOTREADY) {
      ++refusals;
      std::this_thread::yield();
    }
    ASSERT_EQ(result, MMSYSERR_NOERROR);
  }
  stop = true;
  audio.join();
  ASSERT_EQ(synth.output().silence(), MMSYSERR_NOERROR);
  EXPECT_LT(Peak(synth.render(kBuffer)), kNothing);
}

TEST(SynthSoundFont, AMissingOrUnreadableSoundFontIsAClearError) {
  test::TempDir dir;
  test::WriteFile(dir / "notes.sf2", "this is no soundfont");
  struct Case {
    std::filesystem::path file;
    const char* says;
  };
  const Case cases[] = {
      {dir / "missing.sf2", "is missing"},
      {dir.path(), "is missing"},  // a folder is no file
      {dir / "notes.sf2", "is not a soundfont"},
  };
  for (const Case& c : cases) {
    Synth synth(c.file);
    EXPECT_FALSE(synth.ok());
    EXPECT_EQ(synth.opened.code, MIDIERR_NOSOUNDFONT);
    EXPECT_NE(synth.opened.detail.find(c.file.string()), std::string::npos) << synth.opened.detail;
    EXPECT_NE(synth.opened.detail.find(c.says), std::string::npos) << synth.opened.detail;
  }
}

// ---- Through the services ------------------------------------------------------------

class SynthServicesTest : public ::testing::Test {
 protected:
  // The synth's entry: always there, after every other.
  unsigned synthId() {
    const unsigned count = services->midiOutGetNumDevs();
    EXPECT_GE(count, 1u);
    MidiOutCaps caps;
    EXPECT_EQ(services->midiOutGetDevCaps(count - 1, caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(caps.szPname), midi::kSynthEntry);
    return count - 1;
  }
  std::string errorText(MMResult code) {
    char text[255] = "";
    EXPECT_EQ(services->midiOutGetErrorText(code, text, sizeof text), MMSYSERR_NOERROR);
    return text;
  }

  test::JackServer server;  // named, never started: no JACK server for this process
  test::TempDir dir;
  std::unique_ptr<MultimediaServices> services = CreateSystemServices(dir / "korvane.ini");
};

TEST_F(SynthServicesTest, TheSoundFontKeyIsReadAtOpenAndItsAbsenceExplained) {
  test::WriteFile(dir / "korvane.ini", "[Synth]\nSoundFont=fonts/mine.sf2\n");
  MidiOutHandle out = 0;
  EXPECT_EQ(services->midiOutOpen(&out, synthId()), MIDIERR_NOSOUNDFONT);
  EXPECT_EQ(out, 0u);
  const std::string text = errorText(MIDIERR_NOSOUNDFONT);
  EXPECT_EQ(text.rfind("The built-in synth has no soundfont: ", 0), 0u) << text;
  EXPECT_NE(text.find((dir / "fonts/mine.sf2").string()), std::string::npos) << text;
  EXPECT_NE(text.find("[Synth] SoundFont="), std::string::npos) << text;

  // Read afresh at the next open: an absolute path, then no key (Debian's soundfont; with
  // no audio output here, the open gets as far as the audio).
  test::WriteFile(dir / "korvane.ini", "[Synth]\nSoundFont=" + (dir / "none.sf2").string() + "\n");
  EXPECT_EQ(services->midiOutOpen(&out, synthId()), MIDIERR_NOSOUNDFONT);
  EXPECT_NE(errorText(MIDIERR_NOSOUNDFONT).find((dir / "none.sf2").string()), std::string::npos);
  test::WriteFile(dir / "korvane.ini", "[Synth]\nSoundFont=\n");
  const MMResult result = services->midiOutOpen(&out, synthId());
  EXPECT_NE(result, MIDIERR_NOSOUNDFONT);
  if (result == MMSYSERR_NOERROR) {
    EXPECT_EQ(services->midiOutClose(out), MMSYSERR_NOERROR);
  }
}

// No JACK server, no PulseAudio server (an empty runtime folder), and no sound card: the
// open fails at once with every reason in plain words.
TEST_F(SynthServicesTest, NoAudioOutputIsAClearErrorNotAHang) {
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
  test::TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::unsetenv("PULSE_SERVER");
  MidiOutHandle out = 0;
  EXPECT_EQ(services->midiOutOpen(&out, synthId()), MIDIERR_NOAUDIO);
  const std::string text = errorText(MIDIERR_NOAUDIO);
  EXPECT_EQ(text.rfind("No audio output could be opened: no JACK server runs; no PulseAudio "
                       "server runs; ALSA: ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("no sound card"), std::string::npos) << text;
}

TEST_F(SynthServicesTest, ItsTwoCodesHaveTextsBeforeAnyOpen) {
  EXPECT_NE(errorText(MIDIERR_NOSOUNDFONT).find("timgm6mb-soundfont"), std::string::npos);
  EXPECT_EQ(errorText(MIDIERR_NOAUDIO),
            "No audio output could be opened: no JACK server, PulseAudio server or ALSA device.");
}

}  // namespace
}  // namespace korvane
