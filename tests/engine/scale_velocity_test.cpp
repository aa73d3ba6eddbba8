// SPDX-License-Identifier: GPL-3.0-or-later
// A SCALE's Velocity Push: each note as loud as its input is pushed from rest when it
// starts (a stick's distance from its centre, a trigger's depth); read, written and told
// in words like the other items.
#include <gtest/gtest.h>

#include "OpenOutput.h"
#include "engine/AxisMapping.h"
#include "engine/ButtonEvents.h"
#include "engine/NoteDefinitions.h"
#include "engine/NotePlayer.h"

namespace korvane {
namespace {

constexpr std::uint32_t On(int note, int velocity) {
  return static_cast<std::uint32_t>(0x90 | note << 8 | velocity << 16);
}
constexpr std::uint32_t Off(int note) {
  return static_cast<std::uint32_t>(0x80 | note << 8 | 64 << 16);
}
using Words = std::vector<std::uint32_t>;

ControllerTemplate Play(std::string_view line) {
  ControllerTemplate t;
  std::string_view name;
  EXPECT_EQ(ReadPlayDefinition(line, t, name), PlayMode::Scale) << line;
  return t;
}

TEST(ScaleVelocityDefinition, ReadWrittenAndToldInWords) {
  const struct {
    const char* line;
    int velocity;
    const char* written;  // PlayDefinitionLine
    const char* words;    // in DescribePlay
  } cases[] = {
      {"SCALE S Velocity Push", kPushVelocity,
       "SCALE S Root C4 Scale Major Octaves 2 Velocity Push", "velocity from the push"},
      {"SCALE S Velocity depth Pick Angle", kPushVelocity,
       "SCALE S Root C4 Scale Major Octaves 2 Velocity Push Pick Angle", "velocity from the push"},
      {"SCALE S Velocity 64", 64, "SCALE S Root C4 Scale Major Octaves 2 Velocity 64",
       "velocity 64"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    ControllerTemplate t;
    std::string_view name;
    ASSERT_EQ(ReadPlayDefinition(c.line, t, name, &warnings), PlayMode::Scale);
    EXPECT_TRUE(warnings.empty()) << c.line << ": " << warnings.front();
    EXPECT_EQ(t.Play.Velocity, c.velocity) << c.line;
    EXPECT_EQ(PlayDefinitionLine("S", t), c.written);
    EXPECT_NE(DescribePlay(t).find(c.words), std::string::npos) << DescribePlay(t);
    ControllerTemplate again;
    ReadPlayDefinition(PlayDefinitionLine("S", t), again, name);
    EXPECT_EQ(again.Play, t.Play) << c.line;
  }
  // Push is a SCALE's word: a NOTE keeps Depth, and says so.
  std::vector<std::string> warnings;
  ControllerTemplate note;
  std::string_view name;
  ReadPlayDefinition("NOTE K Velocity Push", note, name, &warnings);
  EXPECT_EQ(note.Play.Velocity, 100);
  EXPECT_EQ(warnings.size(), 1u);
}

class ScaleVelocity : public test::OpenOutputTest {
 protected:
  static constexpr unsigned kAxis = 2;  // a further stick: axes 2 and 3
  ControlSlot& slot() { return records.further(InputKind::Axis, kAxis)->Slot; }
  Words move(std::uint16_t position, unsigned axis = kAxis) {
    services.sent.clear();
    JoyAxisMove(records, services, out, axis, position, view);
    return services.sent;
  }
};

struct Step {
  unsigned axis;
  std::uint16_t position;
  Words sent;
};

struct PushCase {
  const char* what;
  const char* line;
  bool trigger;  // the axis rests at zero
  std::vector<Step> steps;
};

void PrintTo(const PushCase& c, std::ostream* os) {
  *os << c.what;
}

class PushCases : public ScaleVelocity, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushCases, EachNoteIsAsLoudAsItsInputIsPushed) {
  const PushCase& c = GetParam();
  slot().Template = Play(c.line);
  slot().RestsAtZero = c.trigger;
  for (const Step& step : c.steps) {
    EXPECT_EQ(move(step.position, step.axis), step.sent)
        << "axis " << step.axis << " at " << step.position;
  }
  // What it started ends.
  ReleaseHeld(records, services, out, view);
  EXPECT_EQ(ReleaseAxisNotes(records, services, out), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PushCases,
    ::testing::Values(
        // The direction picks the degree, the distance from the centre past the rest circle
        // (half the travel) gives the velocity: 1 just past it, 127 at the edge.
        PushCase{"an angle scale",
                 "SCALE S Octaves 1 Pick Angle Velocity Push",
                 false,
                 {{2, 32768, {}},
                  {3, 0, {On(60, 127)}},
                  {3, 32768, {Off(60)}},
                  {3, 8192, {On(60, 64)}},
                  {3, 32768, {Off(60)}},
                  {3, 16383, {On(60, 1)}},
                  {3, 32768, {Off(60)}},
                  // To the right, then past the edge in a corner: still 127.
                  {2, 65535, {On(64, 126)}},
                  {3, 65535, {Off(64), On(65, 127)}}}},
        // Along the axis: its position picks the degree, the stick's push (with its other
        // axis) the velocity.
        PushCase{"an axis scale on a stick",
                 "SCALE S Octaves 1 Velocity Push",
                 false,
                 {{3, 32768, {}},
                  {2, 0, {On(60, 127)}},
                  {2, 16384, {Off(60), On(64, 64)}},
                  {3, 0, {}},
                  {2, 24576, {Off(64), On(65, 127)}}}},
        // A trigger: its depth from rest picks the degree and gives the velocity.
        PushCase{"a trigger's scale",
                 "SCALE S Octaves 1 Velocity Push",
                 true,
                 {{2, 0, {}},
                  {2, 65535, {On(72, 127)}},
                  {2, 32768, {Off(72), On(67, 64)}},
                  {2, 4000, {Off(67), On(60, 8)}},
                  {2, 0, {Off(60)}}}},
        // A number stays the velocity, however far the input goes.
        PushCase{"a fixed velocity",
                 "SCALE S Octaves 1 Pick Angle Velocity 90",
                 false,
                 {{2, 32768, {}}, {3, 8192, {On(60, 90)}}, {3, 0, {}}}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ' || ch == '\'') ch = '_';
      return name;
    });

}  // namespace
}  // namespace korvane
