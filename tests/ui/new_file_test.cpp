// SPDX-License-Identifier: GPL-3.0-or-later
// What a settings file made anew plays: the sticks in fine steps, as the starter file and a
// pad's triggers have them, kept by the close so that the next start reads the same; a
// file that exists plays as its keys say, and where they say nothing as it always did.
#include "WindowFixture.h"
#include "engine/PlayingOptions.h"

namespace korvane::test {
namespace {

// The value of `key` in `section` of `text`, or "" when it has none.
std::string KeyIn(const std::string& text, const std::string& section, const std::string& key) {
  const std::size_t start = text.find("[" + section + "]\n");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find("\n[", start + 1);
  const std::string body = text.substr(start, end == std::string::npos ? end : end - start);
  const std::size_t at = body.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const std::size_t value = at + key.size() + 2;
  return body.substr(value, body.find('\n', value) - value);
}

struct FileCase {
  const char* what;
  const char* text;  // nullptr: no file
  bool sticksFine;   // the main axes and a numbered joystick's further axes
  // What the close leaves in [HorisontalAxis] FineSteps, [Axis3] FineSteps, [Pad.RightX]
  // FineSteps and [Pad.LeftTrigger] FineSteps.
  const char* written[4];
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.what;
}

class NewFile : public WindowTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(NewFile, SticksPlayFineInANewFileOnly) {
  const FileCase& c = GetParam();
  if (c.text) writeSettings(c.text);
  const std::string before = c.text ? readSettings() : std::string();
  TJoyCntrl& w = open();
  EXPECT_EQ(records.xSlot.FineSteps, c.sticksFine);
  EXPECT_EQ(records.ySlot.FineSteps, c.sticksFine);
  for (unsigned a = 0; a < kNumberedAxisCount - kMainInputs; ++a)
    EXPECT_EQ(records.furtherAxes[a].Slot.FineSteps, c.sticksFine) << "axis " << a + 3;
  w.close();
  const std::string after = readSettings();
  if (c.text) {
    // A file that exists keeps its bytes where nothing changed.
    EXPECT_EQ(KeyIn(after, "HorisontalAxis", "FineSteps"),
              KeyIn(before, "HorisontalAxis", "FineSteps"));
  }
  EXPECT_EQ(KeyIn(after, "HorisontalAxis", "FineSteps"), c.written[0]);
  EXPECT_EQ(KeyIn(after, "VerticalAxis", "FineSteps"), c.written[0]);
  EXPECT_EQ(KeyIn(after, "Axis3", "FineSteps"), c.written[1]);
  EXPECT_EQ(KeyIn(after, "Pad.RightX", "FineSteps"), c.written[2]);
  EXPECT_EQ(KeyIn(after, "Pad.LeftTrigger", "FineSteps"), c.written[3]);
  EXPECT_EQ(KeyIn(after, "Pad.TiltForward", "FineSteps"), "");  // no stick

  // The next start plays what the first did.
  window.reset();
  records = Records{};
  TJoyCntrl& again = open();
  EXPECT_EQ(records.xSlot.FineSteps, c.sticksFine);
  EXPECT_EQ(records.furtherAxes[0].Slot.FineSteps, c.sticksFine);
  again.close();
  EXPECT_EQ(readSettings(), after) << "the second close changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Files, NewFile,
                         ::testing::Values(FileCase{"no file", nullptr, true, {"1", "1", "1", ""}},
                                           FileCase{
                                               "an old file",
                                               "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n\n"
                                               "[HorisontalAxis]\nxControllerID=0\n",
                                               false,
                                               {"", "", "", ""}},
                                           FileCase{"a file that turned them off",
                                                    "[HorisontalAxis]\nFineSteps=0\n"
                                                    "[VerticalAxis]\nFineSteps=0\n",
                                                    false,
                                                    {"0", "", "", ""}},
                                           FileCase{"an empty file", "", false, {"", "", "", ""}}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace korvane::test
