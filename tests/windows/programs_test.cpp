// SPDX-License-Identifier: GPL-3.0-or-later
// korvane.exe and korvane-defs.exe run as a console runs them, with no display: the
// command line's answers and the outputs of the recording driver. (The rig's end on
// Ctrl+C is rig_ctrl_c.py's: only a terminal's Ctrl+C reaches a program under Wine.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WinProgramRun.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::RunProgram;

// A path of the build machine as Wine's Z: drive shows it.
std::string OnZ(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

const std::string kKorvane = "\"" + OnZ(KORVANE_PROGRAM) + "\"";
const std::string kDefs = "\"" + OnZ(KORVANE_DEFS) + "\"";

// The program's lines as it wrote them: a console program's text ends its lines in CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableA("KVREC_DEVICES", "Korvane Recorder 1|Korvane Recorder 2");
    test::WriteFile(settings, "[Controllers]\r\n1=SLIDER Modulation 176 1 L B 0 T 127\r\n");
  }
  test::TempDir dir;
  std::filesystem::path settings = dir / "korvane.ini";
};

TEST_F(Programs, VersionAndHelpNeedNoDisplay) {
  const auto version = RunProgram(kKorvane + " --version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("korvane " KORVANE_VERSION "\r\n", 0), 0u) << version.out;
  const auto help = RunProgram(kKorvane + " --help");
  EXPECT_EQ(help.code, 0);
  for (const char* words : {"--no-window", "--list-outputs", "one of Windows' MIDI outputs",
                            "Ctrl+C, Ctrl+Break or the console's close", "%APPDATA%\\Korvane"})
    EXPECT_NE(help.out.find(words), std::string::npos) << words;
  EXPECT_EQ(help.out.find("JACK"), std::string::npos);
  const auto wrong = RunProgram(kKorvane + " --no-window --bogus");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("unknown option --bogus"), std::string::npos) << wrong.err;
}

TEST_F(Programs, ListOutputsPrintsTheDriversDevices) {
  const auto listed = RunProgram(kKorvane + " --list-outputs");
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, Lines({"Korvane Recorder 1", "Korvane Recorder 2"}));
  EXPECT_EQ(listed.err, "");  // no system is missing: there is no JACK or ALSA to miss
}

TEST_F(Programs, ListPadsSaysWhenThereIsNone) {
  const auto listed = RunProgram(kKorvane + " --list-pads");
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, Lines({"No joystick or pad is connected."}));
}

// Names are read whole from the command line, whatever the system's code page holds: a
// device's name and a settings file's folder in Cyrillic.
TEST_F(Programs, NamesOnTheCommandLineAreReadWhole) {
  SetEnvironmentVariableA("KVREC_DEVICES", "Korvane Recorder 1|Клавиши");
  const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"Настройки");
  std::filesystem::create_directory(folder);
  const std::filesystem::path log = dir / "driver.log";
  test::WriteFile(folder / "korvane.ini", "[Controllers]\r\n");
  SetEnvironmentVariableW(L"KVREC_LOG", log.wstring().c_str());
  const auto u8 = [](const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
  };
  test::WinProgram rig(kKorvane + " --no-window --settings \"" + u8(folder / "korvane.ini") +
                       "\" --output \"Клавиши\"");
  ASSERT_TRUE(rig.started());
  for (int i = 0; i < 200 && test::ReadFile(log).empty() && rig.running(); ++i) Sleep(50);
  EXPECT_EQ(test::ReadFile(log), "1 open\n") << rig.err();
  const auto wrong = RunProgram(kKorvane + " --no-window --output \"Пианино\"");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("no such output: Пианино"), std::string::npos) << wrong.err;
  SetEnvironmentVariableA("KVREC_LOG", nullptr);
}

TEST_F(Programs, KorvaneDefsChecksAFile) {
  const auto checked = RunProgram(kDefs + " \"" + settings.string() + "\"");
  EXPECT_EQ(checked.code, 0) << checked.err;
  EXPECT_NE(checked.out.find("Modulation"), std::string::npos) << checked.out;
  const auto missing = RunProgram(kDefs + " \"" + (dir / "none.ini").string() + "\"");
  EXPECT_NE(missing.code, 0);
}

}  // namespace
}  // namespace korvane
