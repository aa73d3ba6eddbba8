// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real korvane-defs on real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
  std::string out;
  int status;
};

class KorvaneDefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-defs-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file(const std::string& content) {
    const auto path = dir_ / "korvane.ini";
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // Standard output, and standard error after "|" when asked for.
  Outcome run(const std::string& args, bool withErrors = false) {
    const std::string command =
        std::string(KORVANE_DEFS) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = ::popen(command.c_str(), "r");
    Outcome r{{}, -1};
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  std::filesystem::path dir_;
};

TEST_F(KorvaneDefsTest, MapPrintsTheThirteenBandsOfTheModulationWheel) {
  const auto path = file("[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n");
  const Outcome r = run("--map 0 " + path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "0 2047 0 -63\n2048 7167 10 -53\n7168 12287 20 -43\n12288 17407 30 -33\n17408 22527 40 -23\n"
      "22528 27647 50 -13\n27648 37375 60 -3\n37376 42495 70 7\n42496 47615 80 17\n47616 52735 90 "
      "27\n"
      "52736 57855 100 37\n57856 62975 110 47\n62976 65535 120 57\n");
}

TEST_F(KorvaneDefsTest, MapFollowsTheAxisSettings) {
  const auto path = file(
      "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n2=SLIDER PB 224 L H B 0 T 16383\n");
  EXPECT_EQ(run("--map 0 --range 0 " + path).out, "0 65535 60 -3\n");
  const std::string reversed = run("--map 0 --reverse --vertical " + path).out;
  EXPECT_EQ(reversed.substr(0, 15), "0 2559 120 57\n2");
  const std::string last = "63488 65535 0 -63\n";
  EXPECT_EQ(reversed.substr(reversed.size() - last.size()), last);
  const std::string centre = run("--map 1 --center 10 " + path).out;
  EXPECT_NE(centre.find("16382 8191\n"),
            std::string::npos);  // the top of a 14-bit curve at centre 10
}

TEST_F(KorvaneDefsTest, MapFollowsTheResponseCurve) {
  const auto path = file("[Controllers]\n1=SLIDER Cutoff 176 74 L B 0 T 127\n");
  // The square: the first value holds the first 9% of the travel instead of 1/128 of it,
  // the last ones pass quickly; every value is still there.
  const std::string expo = run("--map 0 --fine --curve exponential --curve-amount 50 " + path).out;
  EXPECT_EQ(expo.substr(0, 13), "0 5789 0 -64\n");
  EXPECT_EQ(expo.substr(expo.size() - 19), "65279 65535 127 63\n");
  EXPECT_EQ(std::count(expo.begin(), expo.end(), '\n'), 128);
  // The default amount is 50; amount 0 is the straight line.
  EXPECT_EQ(run("--map 0 --fine --curve Exponential " + path).out, expo);
  EXPECT_EQ(run("--map 0 --fine --curve SCurve --curve-amount 0 " + path).out,
            run("--map 0 --fine " + path).out);
  for (const char* bad : {"--curve Cubic", "--curve", "--curve-amount 101", "--curve-amount x"}) {
    const Outcome r = run("--map 0 " + path + " " + bad, true);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out.substr(0, 14), "korvane-defs: ") << bad;
  }
}

TEST_F(KorvaneDefsTest, MapShowsFineStepsAndTheDeadZone) {
  const auto path = file(
      "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n2=SLIDER PB 224 L H B 0 T 16383\n");
  // Fine steps: 128 bands of 512 positions, counted from 64.
  const std::string fine = run("--map 0 --fine " + path).out;
  EXPECT_EQ(fine.substr(0, 26), "0 511 0 -64\n512 1023 1 -63");
  const std::string last = "65024 65535 127 63\n";
  EXPECT_EQ(fine.substr(fine.size() - last.size()), last);
  EXPECT_EQ(std::count(fine.begin(), fine.end(), '\n'), 128);
  // A 14-bit pitch bend rests on 8192 across the zone, and still reaches both ends.
  const std::string zone = run("--map 1 --fine --dead-zone 1000 " + path).out;
  EXPECT_NE(zone.find("\n31768 33771 8192 0\n"), std::string::npos);
  EXPECT_EQ(zone.substr(0, 12), "0 2 0 -8192\n");
  EXPECT_NE(zone.find("65535 16383 8191\n"), std::string::npos);
  // The stepped curve's middle band widens by the zone.
  EXPECT_NE(run("--map 0 --dead-zone 3000 " + path).out.find("\n25116 39954 60 -3\n"),
            std::string::npos);
  for (const char* bad : {"-1", "x", "12x", ""}) {
    const Outcome r = run("--map 0 " + path + " --dead-zone " + std::string(bad), true);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out.substr(0, 45), "korvane-defs: --dead-zone needs a number from") << bad;
  }
}

// The settings take a stored dead zone wider than 32768 as 32768 (the whole travel), and so
// does --dead-zone: the same curve, one band at the centre value, for a stepped and a fine
// axis, however wide.
TEST_F(KorvaneDefsTest, DeadZoneWiderThanTheLimitMapsAsTheLimit) {
  const auto path = file(
      "[Controllers]\n1=SLIDER Modulation 176 1 L B 0 T 127\n2=SLIDER PB 224 L H B 0 T 16383\n");
  const struct {
    std::string axis, whole;
  } axes[] = {{"--map 0", "0 65535 60 -3\n"}, {"--map 1 --fine", "0 65535 8192 0\n"}};
  for (const auto& a : axes) {
    const Outcome limit = run(a.axis + " --dead-zone 32768 " + path);
    EXPECT_EQ(limit.status, 0);
    EXPECT_EQ(limit.out, a.whole) << a.axis;
    EXPECT_NE(run(a.axis + " --dead-zone 32767 " + path).out, a.whole) << a.axis;
    for (const char* wider :
         {"32769", "40000", "65535", "65536", "4294967296", "99999999999999999999999"}) {
      const Outcome r = run(a.axis + " --dead-zone " + wider + " " + path);
      EXPECT_EQ(r.status, 0) << a.axis << " " << wider;
      EXPECT_EQ(r.out, limit.out) << a.axis << " " << wider;
    }
  }
}

TEST_F(KorvaneDefsTest, JsonListsEveryDefinition) {
  const auto path = file(
      "; comment\r\n[controllers]\r\n 2 = BUTTON Sustain 176 64 L B 0 T 127 ; pedal\r\n"
      "1=SLIDER PitchBend 224 L H B=0 T=16383\r\n3=SLIDER Volume 176,7 L\r\n");
  const Outcome r = run("--json " + path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "{\"sliders\": [\n"
      "  "
      "{\"key\":1,\"name\":\"PitchBend\",\"bytes\":[224,0,0],\"byteCount\":3,\"lowSlot\":1,"
      "\"highSlot\":2,"
      "\"bottom\":0,\"top\":16383,\"halfSpan\":8191,\"words\":\"Pitch bend, 14-bit\"},\n"
      "  "
      "{\"key\":3,\"name\":\"Volume\",\"bytes\":[176],\"byteCount\":1,\"lowSlot\":0,\"highSlot\":0,"
      "\"bottom\":0,\"top\":0,\"halfSpan\":0,\"words\":\"Bytes 176\"}\n ],\n"
      " \"buttons\": [\n"
      "  "
      "{\"key\":2,\"name\":\"Sustain\",\"bytes\":[176,64,0],\"byteCount\":3,\"lowSlot\":2,"
      "\"highSlot\":0,"
      "\"bottom\":0,\"top\":127,\"halfSpan\":63,\"words\":\"CC 64 Sustain, 127 / 0\"}\n ],\n"
      " \"warnings\": [\n"
      "  {\"key\":3,\"message\":\"the character \\\",\\\" at column 18 ends the definition: \\\",7 "
      "L\\\" is "
      "ignored\"},\n"
      "  {\"key\":3,\"message\":\"T equals B (0): the SLIDER's value never moves\"},\n"
      "  {\"key\":3,\"message\":\"the value place at the 1st byte stands where a message's "
      "status byte belongs (a SLIDER without L has it there)\"}\n ]}\n");
}

TEST_F(KorvaneDefsTest, JsonEscapesNamesAndKeepsUtf8) {
  const auto path = file("[Controllers]\n1=SLIDER R\xc3\xa9verb\\\x01\xff 1\n");
  const std::string out = run("--json " + path).out;
  EXPECT_NE(out.find("\"name\":\"R\xc3\xa9verb\\\\\\u0001\\u00ff\""), std::string::npos) << out;
}

TEST_F(KorvaneDefsTest, ListingShowsPlacesAndWarnings) {
  const auto path =
      file("[Controllers]\n1=SLIDER Mod14 176 1 H 176 33 L B 0 T 16383\n2=slider x 1\n");
  const Outcome r = run(path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "key 1: SLIDER 0 \"Mod14\"  bytes [176 1 H 176 33 L]  ByteCount 6  B 0 T 16383  "
            "HalfSpan 8191  CC 1 Modulation, 14-bit\n"
            "warning: key 2: keyword \"slider\" must be upper case: the key is passed over\n");
  EXPECT_EQ(run(file("[Other]\nx=1\n")).out, "no definitions\n");
}

// The note-playing kinds: listed after every SLIDER and BUTTON with what they play,
// mapped along the travel, and warned about when they cannot play.
TEST_F(KorvaneDefsTest, ListsAndMapsTheNotePlayingDefinitions) {
  const auto path = file(
      "[Controllers]\n1=SCALE Penta Root D3 Scale MinorPentatonic Octaves 1\n"
      "2=SLIDER Mod 176 1 L B 0 T 127\n3=CHORD Am Root A3 Chord Minor Velocity 90\n"
      "4=NOTE Kick Note C2 Velocity Depth Threshold 50\n5=SHIFT Up Octave 1\n"
      "6=SCALE Ring Scale Major Octaves 1 Pick Angle\n");
  const Outcome r = run(path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "key 2: SLIDER 0 \"Mod\"  bytes [176 1 L]  ByteCount 3  B 0 T 127  HalfSpan 63  "
            "CC 1 Modulation, 7-bit\n"
            "key 1: SLIDER 1 \"Penta\"  SCALE  Scale MinorPentatonic from D3 over 1 octave (6 "
            "degrees), velocity 100, legato\n"
            "key 4: SLIDER 2 \"Kick\"  NOTE  Note C2 (36), velocity from the depth; on an axis "
            "past 50% of its travel\n"
            "key 6: SLIDER 3 \"Ring\"  SCALE  Scale Major from C4 over 1 octave (8 degrees), "
            "velocity 100, legato, by the stick's direction\n"
            "key 3: BUTTON 0 \"Am\"  CHORD  Chord Minor on A3, velocity 90\n"
            "key 4: BUTTON 1 \"Kick\"  NOTE  Note C2 (36), velocity from the depth; on an axis "
            "past 50% of its travel\n"
            "key 5: BUTTON 2 \"Up\"  SHIFT  Shift, +1 octave for the next notes\n");
  // Six degrees along the axis, each an equal share of the travel.
  EXPECT_EQ(run("--map 1 " + path).out,
            "0 10922 50 D3\n10923 21845 53 F3\n21846 32767 55 G3\n32768 43690 57 A3\n"
            "43691 54613 60 C4\n54614 65535 62 D4\n");
  // A dead zone is silence; a reversed trigger counts its depth from the other end.
  EXPECT_NE(run("--map 1 --dead-zone 1000 " + path).out.find("\n31768 33768 -1 Off\n"),
            std::string::npos);
  const std::string trigger = run("--map 2 " + path).out;
  EXPECT_EQ(trigger.rfind("0 32767 -1 Off\n32768 33027 36 C2 velocity 1\n", 0), 0u) << trigger;
  EXPECT_NE(trigger.find(" 65535 36 C2 velocity 127\n"), std::string::npos);
  EXPECT_EQ(run("--map 2 --reverse " + path).out.rfind("0 0 36 C2 velocity 127\n", 0), 0u);
  // By direction: eight sectors round the stick, the root straight up.
  const std::string ring = run("--map 3 " + path).out;
  EXPECT_EQ(ring.substr(0, 12), "0 22 60 C4\n2");
  EXPECT_NE(ring.find("\n338 359 60 C4\n"), std::string::npos) << ring;
  EXPECT_NE(
      run("--json " + path)
          .out.find("{\"key\":3,\"name\":\"Am\",\"mode\":\"CHORD\",\"line\":\"CHORD Am Root A3 "
                    "Chord Minor Velocity 90\",\"plays\":\"Chord Minor on A3, velocity 90\"}"),
      std::string::npos);

  const auto bad = file(
      "[Controllers]\n1=SCALE S Scale Mystery Root C9\n2=CHORD None Intervals\n"
      "3=DEGREE D\n");
  const Outcome strict = run("--strict " + bad);
  EXPECT_EQ(strict.status, 1);
  for (const char* warning : {
           "warning: key 1: scale \"Mystery\" is unknown: Major is played\n",
           "warning: key 1: the range from C9 over 2 octaves reaches note 144: the degrees above "
           "G9 (127) are silent\n",
           "warning: key 2: the chord has no notes: the button plays nothing\n",
       })
    EXPECT_NE(strict.out.find(warning), std::string::npos) << strict.out;
  // With a SCALE in the file, a DEGREE button has a degree to play.
  EXPECT_EQ(strict.out.find("warning: key 3:"), std::string::npos) << strict.out;
}

TEST_F(KorvaneDefsTest, WarnsAboutKeysTheReaderNeverAsksFor) {
  const auto path = file(
      "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\nfoot=BUTTON F 176 4 L T 127\n"
      "1=BUTTON Lost 176 64 L T 127\n");
  EXPECT_EQ(run(path).out,
            "key 1: SLIDER 0 \"Mod\"  bytes [176 1 L]  ByteCount 3  B 0 T 127  HalfSpan 63  "
            "CC 1 Modulation, 7-bit\n"
            "warning: key foot: the key is never read: definitions take the keys 1 to 127, "
            "written without sign or leading zeros\n"
            "warning: key 1: the key is given twice: only its first line is read, this one is "
            "lost\n");
  const std::string json = run("--json " + path).out;
  EXPECT_NE(json.find("{\"key\":\"foot\",\"message\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"key\":1,\"message\":\"the key is given twice"), std::string::npos);
}

TEST_F(KorvaneDefsTest, StrictFailsOnAnyWarning) {
  const std::string clean = "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n";
  const struct {
    std::string content, args;
    int status;
  } cases[] = {
      {clean, "--strict", 0},
      {clean, "--strict --json", 0},
      {clean + "2=BUTTON Hold 176 64 L B 0 T 200\n", "--strict", 1},
      {clean + "2=BUTTON Hold 176 64 L B 0 T 200\n", "--strict --json", 1},
      {clean + "2=BUTTON Hold 176 64 L B 0 T 200\n", "", 0},
      {clean + "0=SLIDER Zero 176 2 L B 0 T 127\n", "--strict", 1},
      {clean + "2=SLIDER Mod 177 1 L B 0 T 127\n", "--strict --map 0", 1},
      {clean, "--strict --map 3", 2},
      {"[Other]\nx=1\n", "--strict", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args + " " + file(c.content)).status, c.status) << c.args << "\n" << c.content;
  }
}

TEST_F(KorvaneDefsTest, BadInputGetsOneLineAndExitCodeTwo) {
  const auto path = file("[Controllers]\n1=SLIDER A 1\n");
  const std::string missing = (dir_ / "missing.ini").string();
  for (const std::string& args :
       {missing, "--frobnicate " + path, "--map 1 " + path, "--map x " + path,
        "--map 0 --center 300 " + path, dir_.string(), std::string(), path + " " + path}) {
    const Outcome r = run(args, true);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out.rfind("korvane-defs: ", 0), 0u) << args << ": " << r.out;
  }
}

TEST_F(KorvaneDefsTest, RefusesWhatIsNotARegularFile) {
  const std::string fifo = (dir_ / "fifo.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/zero")}) {
    const Outcome r = run(path, true);
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_EQ(r.out, "korvane-defs: " + path + ": is not a regular file\n");
  }
}

// Memory stays bounded: a file past 64 MiB (here a sparse one of 1 GB) is refused without
// being read; one of exactly 64 MiB is read.
TEST_F(KorvaneDefsTest, RefusesAFileOverItsSizeWithoutReadingIt) {
  const std::string path = file("[Controllers]\n1=SLIDER A 176 1 L\n");
  std::filesystem::resize_file(path, 1u << 30);
  Outcome r = run(path, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "korvane-defs: " + path +
                       ": is 1073741824 bytes; korvane-defs reads settings files of at most "
                       "67108864 bytes (64 MiB)\n");
  std::filesystem::resize_file(path, 64u << 20);  // NUL bytes after the section
  r = run(path);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("A"), std::string::npos) << r.out.substr(0, 200);
}

TEST_F(KorvaneDefsTest, WarnsAboutLoneCarriageReturns) {
  const auto path = file("[Controllers]\r1=SLIDER Modulation 176 1 L\r2=BUTTON B 1\r\n");
  const std::string warning =
      "2 lone CR line ends, first in line 1: Korvane ends lines only at LF or CR LF, so lines "
      "parted by a CR alone read as one line";
  EXPECT_EQ(run(path).out, "no definitions\nwarning: " + warning + "\n");
  EXPECT_NE(run("--json " + path).out.find("{\"key\":null,\"message\":\"" + warning + "\"}"),
            std::string::npos);
  EXPECT_EQ(run(file("[Controllers]\r\n1=SLIDER M 1\r\n")).out.find("lone CR"), std::string::npos);
}

TEST_F(KorvaneDefsTest, ShowsControlCharactersInWarningsAsEscapes) {
  static constexpr char kText[] = "[Controllers]\n1=SLIDER N\x01\\ 1 x\0y\x1b[2J\n";
  const auto path = file(std::string(kText, sizeof kText - 1));
  EXPECT_EQ(run(path).out,
            "key 1: SLIDER 0 \"N\\x01\\\\\"  bytes [1 0]  ByteCount 2  B 0 T 0  HalfSpan 0  "
            "Bytes 1 0\n"
            "warning: key 1: \"x\" is not a plain decimal number: it reads as 0\n"
            "warning: key 1: the character \"\\x00\" at column 15 ends the definition: "
            "\"\\x00y\\x1B[2J\" is ignored\n"
            "warning: key 1: T equals B (0): the SLIDER's value never moves\n"
            "warning: key 1: the value place at the 1st byte stands where a message's status "
            "byte belongs (a SLIDER without L has it there)\n");
}

// Overlong forms, surrogates, code points beyond U+10FFFF, stray continuation bytes, and
// a sequence cut short: each byte becomes an escape, so the output is pure ASCII here.
TEST_F(KorvaneDefsTest, JsonIsValidUtf8WhateverTheBytes) {
  const auto path =
      file("[Controllers]\n1=SLIDER A\xc0\x80\xed\xa0\x80\xf5\x80\x80\x80\xbf\xe2\x82 1\n");
  const std::string out = run("--json " + path).out;
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << out;
  EXPECT_NE(out.find("\"name\":\"A\\u00c0\\u0080\\u00ed\\u00a0\\u0080\\u00f5\\u0080\\u0080"
                     "\\u0080\\u00bf\\u00e2\\u0082\""),
            std::string::npos)
      << out;
}

TEST_F(KorvaneDefsTest, ArbitraryBytesNeverCrashIt) {
  std::string junk = "[Controllers]\n";
  for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 7919) % 256);
  junk += "\n1=SLIDER";
  EXPECT_EQ(run(file(junk)).status, 0);
}

}  // namespace

// Each SLIDER and BUTTON says what it sends in the words the definitions window uses: the
// note a BUTTON's bytes play by its name.
TEST_F(KorvaneDefsTest, NamesWhatEachDefinitionSends) {
  const struct {
    const char* line;
    const char* words;  // at the end of its listing line
  } cases[] = {
      {"BUTTON Kick 144 62 L B 0 T 100", "  Note D4 (62), velocity 100 / 0\n"},
      {"BUTTON Hat 144 42 L T 90", "  Note F#2 (42), velocity 90 / 0\n"},
      {"BUTTON Organ 192 19", "  Program 19\n"},
      {"SLIDER Bend 224 L H B 0 T 16383", "  Pitch bend, 14-bit\n"},
      {"SLIDER Cutoff 176 74 L B 0 T 127", "  CC 74 Cutoff, 7-bit\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(file(std::string("[Controllers]\n1=") + c.line + "\n"));
    EXPECT_EQ(r.status, 0);
    const std::string ending = c.words;
    EXPECT_TRUE(r.out.size() > ending.size() &&
                r.out.compare(r.out.size() - ending.size(), ending.size(), ending) == 0)
        << c.line << "\n"
        << r.out;
  }
  EXPECT_NE(run("--json " + file("[Controllers]\n1=BUTTON Kick 144 62 L B 0 T 100\n"))
                .out.find("\"words\":\"Note D4 (62), velocity 100 / 0\""),
            std::string::npos);
}

// What the program reads otherwise than written, in every section it reads, is a warning
// that --strict fails on; what it reads as written is none.
TEST_F(KorvaneDefsTest, StrictWarnsAboutTheOtherSectionsValues) {
  const std::string defs =
      "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n2=BUTTON Hold 176 64 L B 0 T 127\n";
  const struct {
    const char* keys;
    const char* warning;  // "" for none
  } cases[] = {
      {"[HorisontalAxis]\nCurve=Exponentail\n",
       "[HorisontalAxis] Curve: \"Exponentail\" is no curve (Linear, Exponential, Logarithmic or "
       "SCurve): it reads as Linear"},
      {"[Pad.RightX]\nShiftChannel=99\n",
       "[Pad.RightX] ShiftChannel: 99 is out of its range: it reads as 16"},
      {"[Button3]\nToggle=abc\n", "[Button3] Toggle: \"abc\" is not a number: it reads as 0"},
      {"[Sets]\nNext=Pad.Nothing\n",
       "[Sets] Next: \"Pad.Nothing\" names no button (Pad.<name> or Button1 to Button32): no "
       "button switches to the next set"},
      {"[HorisontalAxis]\nxChannel=99\n",
       "[HorisontalAxis] xChannel: 99 is out of its range: it reads as 16"},
      {"[VerticalAxis]\nyReverse=2\n",
       "[VerticalAxis] yReverse: 2 is out of its range: it reads as 0"},
      {"[Settings]\nPeriod=5\n", "[Settings] Period: 5 is out of its range: it reads as 10"},
      {"[Settings]\nResolution=5000\n",
       "[Settings] Resolution: 5000 is out of its range: it reads as 1000"},
      {"[Button1]\nb1ControllerID=9\n",
       "[Button1] b1ControllerID: 9 is no entry of the buttons' list (it has 1 entry, counted from "
       "0): the input plays none"},
      {"[Pad.LeftTrigger]\nDeadZone=x\n",
       "[Pad.LeftTrigger] DeadZone: \"x\" is not a number: it reads as 0"},
      {"[HorisontalAxis]\nxChanel=3\n",
       "[HorisontalAxis] xChanel: Korvane reads no such key here: it is passed over"},
      {"[Hat7]\nUpChannel=3\n", "[Hat7]: Korvane has no such input: the section is passed over"},
      {"[Sets]\nActive=Gone\n",
       "[Sets] Active: \"Gone\" names no set: the set-up's own sections play"},
      {"[Set.Live]\nButton=Pad.Nope\nPad.South/Toggle=7\n",
       "[Set.Live] Button: \"Pad.Nope\" names no button (Pad.<name> or Button1 to Button32): no "
       "button switches to this set"},
      {"[Set.Live]\nPad.South/Toggle=7\n",
       "[Set.Live] Pad.South/Toggle: 7 is out of its range: it reads as 1"},
      {"[Set. Live]\nPad.South/Toggle=1\n",
       "[Set. Live]: the set is passed over: A set's name cannot begin or end with a space."},
      {"[Output]\nKind=Midi\n",
       "[Output] Kind: \"Midi\" is no kind of output (JACK, ALSA, Virtual or Synth): no output "
       "opens"},
      {"[Synth]\nProgram10=200\n",
       "[Synth] Program10: \"200\" is no program (0 to 127): the channel starts on the soundfont's "
       "own"},
      {"[Tempo]\nBPM=fast\n", "[Tempo] BPM: \"fast\" is not a tempo: it plays 120"},
      {"[Tempo]\nBPM=2000\n", "[Tempo] BPM: \"2000\" is out of the clock's range: it plays 300"},
      {"[MidiIn]\nKind=USB\nName=Keys\n",
       "[MidiIn] Kind: \"USB\" is no kind of input (ALSA, JACK, Virtual or WinMM): no input "
       "opens"},
      {"[MidiIn]\nKind=JACK\n", "[MidiIn] Kind: no Name says which input: no input opens"},
      {"[MidiIn]\nClock=yes\n", "[MidiIn] Clock: \"yes\" is not a number: it reads as 0"},
      {"[MidiIn]\nChannel=3\n",
       "[MidiIn] Channel: Korvane reads no such key here: it is passed over"},
      {"[PadFeedback]\nRumble=Always\n",
       "[PadFeedback] Rumble: \"Always\" is no name it knows (Notes): the pad does not rumble"},
      {"[PadFeedback]\nLight=Disco\n",
       "[PadFeedback] Light: \"Disco\" is no name it knows (Controller, Notes, Set, Octave or "
       "Shift): the light is left alone"},
      {"[PadFeedback]\nRumbleChannel=99\n",
       "[PadFeedback] RumbleChannel: 99 is out of its range: it reads as 16"},
      {"[PadFeedback]\nLightController=200\n",
       "[PadFeedback] LightController: 200 is out of its range: it reads as 127"},
      {"[PadFeedback]\nLightChannel=x\n",
       "[PadFeedback] LightChannel: \"x\" is not a number: it reads as 0"},
      // Read as written: no warning.
      {"[HorisontalAxis]\nCurve=exponential\nxChannel=16\nxReverse=1\nxControllerID=-1\n", ""},
      {"[Settings]\nResolution=600\nPeriod=50\n", ""},
      {"[Pad.RightX]\nShiftChannel=0\nShiftControllerID=0\nFineSteps=1\n[Pad.South]\nToggle=1\n",
       ""},
      {"[Sets]\nNext=Pad.Start\nPrevious=Button7\nActive=live\n[Set.Live]\nButton=Pad.West\n"
       "Pad.South/Toggle=1\nHorisontalAxis/Curve=SCurve\n",
       ""},
      {"[Synth]\nProgram1=0\nProgram10=127\n[Tempo]\nBPM=93.75\n[Output]\nKind=Synth\nName=x\n",
       ""},
      {"[MidiIn]\nKind=alsa\nName=Keys:0\nClock=1\n[PadFeedback]\nRumble=notes\nRumbleChannel=10\n"
       "Light=Set\nLightController=74\nLightChannel=16\n",
       ""},
      {"[MidiIn]\nKind=\nName=\n[PadFeedback]\nRumble=\nLight=\n", ""},
  };
  for (const auto& c : cases) {
    const std::string path = file(defs + c.keys);
    const Outcome r = run("--strict " + path);
    const std::string warning = c.warning;
    if (warning.empty()) {
      EXPECT_EQ(r.status, 0) << c.keys << r.out;
      EXPECT_EQ(r.out.find("warning:"), std::string::npos) << c.keys << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.keys;
    EXPECT_NE(r.out.find("\nwarning: " + warning + "\n"), std::string::npos) << c.keys << r.out;
    // Without --strict it is only said; JSON names the section and the key.
    EXPECT_EQ(run(path).status, 0);
    EXPECT_NE(run("--json " + path).out.find("{\"section\":\""), std::string::npos) << c.keys;
  }
  // The starter file reads as written throughout.
  const Outcome starter = run(std::string("--strict ") + KORVANE_STARTER_SETTINGS);
  EXPECT_EQ(starter.status, 0) << starter.out;
}
