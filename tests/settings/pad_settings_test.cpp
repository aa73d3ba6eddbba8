// SPDX-License-Identifier: GPL-3.0-or-later
// A pad's named controls in the settings: [Pad.<name>] sections beside the numbered ones,
// the records holding the set-up of the device's kind, and a close that writes only what
// changed in either.
#include <gtest/gtest.h>

#include <functional>

#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "support/OpenAndClose.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

using test::kDefinitions;
using test::OpenAndClose;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::string kBoth =
    "[Controllers]\r\n1=SLIDER Mod 176 1 L B 0 T 127\r\n"
    "[Settings]\r\nResolution=600\r\nPeriod=10\r\n"
    "[HorisontalAxis]\r\nxChannel=1\r\nxReverse=0\r\nxStop=0\r\nxCenterPosition=5\r\n"
    "xSensitivityPosition=10\r\nxControllerID=0\r\n"
    "[VerticalAxis]\r\nyChannel=2\r\nyReverse=1\r\nyStop=0\r\nyCenterPosition=5\r\n"
    "ySensitivityPosition=10\r\nyControllerID=0\r\n"
    "[Button1]\r\nb1ControllerID=0\r\nb1Channel=1\r\n"
    "[Button2]\r\nb2ControllerID=0\r\nb2Channel=1\r\n"
    "[Axis5]\r\nControllerID=0\r\nChannel=3\r\n"
    "[Button3]\r\nControllerID=1\r\n"
    "[Hat1]\r\nUpControllerID=2\r\n"
    "[Pad.LeftTrigger]\r\nControllerID=1\r\nChannel=2\r\n"
    "[Pad.RightTrigger]\r\nFineSteps=0\r\nDeadZone=2000\r\n"
    "[Pad.West]\r\nControllerID=2\r\nChannel=16\r\n"
    "[Pad.Touchpad]\r\nControllerID=0\r\n";

TEST(PadSettings, NamedSectionsAreReadAndATriggerHasFineStepsAtFirst) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kBoth);
  const GamepadSettings s = ReadGamepadSettings(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_FALSE(s.padLayout);
  const unsigned left = PadLeftTrigger - kMainInputs, right = PadRightTrigger - kMainInputs;
  EXPECT_EQ(s.padAxes[left], (FurtherAxisSettings{1, 2, 0, 0, 5, 10, 1, 0}));
  EXPECT_EQ(s.padAxes[right], (FurtherAxisSettings{-1, 1, 0, 0, 5, 10, 0, 2000}));
  EXPECT_EQ(s.padAxes[PadRightX - kMainInputs].fineSteps, 0);  // a stick: as the numbered axes
  EXPECT_EQ(s.padButtons[PadWest - kMainInputs], (FurtherButtonSettings{2, 16}));
  EXPECT_EQ(s.padButtons[PadTouchpad - kMainInputs], (FurtherButtonSettings{0, 1}));
  EXPECT_EQ(s.axes[2], (FurtherAxisSettings{0, 3, 0, 0, 5, 10, 0, 0}));  // [Axis5] untouched
}

TEST(PadSettings, TheRecordsHoldTheSetUpOfTheDevicesKind) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kBoth);
  GamepadSettings kept = ReadGamepadSettings(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  Records records;
  ApplyGamepadSettings(kept, records);
  FurtherInput& axis5 = *records.further(InputKind::Axis, PadLeftTrigger);
  EXPECT_EQ(axis5.Definition, 0);
  EXPECT_FALSE(axis5.Slot.RestsAtZero);
  EXPECT_EQ(records.further(InputKind::HatDirection, 0)->Definition, 2);

  UseGamepadLayout(kept, records, true);
  EXPECT_EQ(axis5.Definition, 1);
  EXPECT_EQ(axis5.Slot.Channel, 1);
  EXPECT_TRUE(axis5.Slot.RestsAtZero && axis5.Slot.FineSteps);
  const FurtherInput& axis6 = *records.further(InputKind::Axis, PadRightTrigger);
  EXPECT_TRUE(axis6.Slot.RestsAtZero);
  EXPECT_FALSE(axis6.Slot.FineSteps);
  EXPECT_EQ(axis6.Slot.DeadZone, 2000);
  EXPECT_FALSE(records.further(InputKind::Axis, PadLeftY + 1)->Slot.RestsAtZero);
  EXPECT_EQ(records.further(InputKind::Button, PadWest)->Definition, 2);
  EXPECT_EQ(records.further(InputKind::Button, PadTouchpad)->Definition, 0);
  // A pad has no hats and nothing past its own controls.
  EXPECT_EQ(records.further(InputKind::HatDirection, 0)->Definition, -1);
  EXPECT_EQ(records.further(InputKind::Button, kPadButtons)->Definition, -1);

  // What the user set on the pad stays when a numbered joystick plays, and comes back.
  axis5.Definition = 3;
  UseGamepadLayout(kept, records, false);
  EXPECT_EQ(axis5.Definition, 0);
  EXPECT_FALSE(axis5.Slot.RestsAtZero);
  EXPECT_EQ(records.further(InputKind::HatDirection, 0)->Definition, 2);
  UseGamepadLayout(kept, records, true);
  EXPECT_EQ(axis5.Definition, 3);
}

TEST(PadSettings, AFileOpenedAndClosedUnchangedKeepsEveryByteInEitherKind) {
  for (const bool pad : {false, true}) {
    TempDir dir;
    WriteFile(dir / "korvane.ini", kBoth);
    EXPECT_EQ(OpenAndClose(dir / "korvane.ini", pad), kBoth) << pad;
  }
}

TEST(PadSettings, AChangeOnThePadWritesItsNamedKeyOnly) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kBoth);
  const std::string closed =
      OpenAndClose(dir / "korvane.ini", true, [](Records& records, JoystickChoice&) {
        records.further(InputKind::Axis, PadRightY)->Definition = 2;
        records.further(InputKind::Button, PadDpadUp)->Slot.Channel = 4;
      });
  EXPECT_EQ(closed, kBoth +
                        "\r\n[Pad.RightY]\r\nControllerID=2\r\n"
                        "\r\n[Pad.DpadUp]\r\nChannel=5\r\n");
  // A numbered joystick's change goes to its numbered section, the pad's stay.
  WriteFile(dir / "korvane.ini", kBoth);
  const std::string numbered =
      OpenAndClose(dir / "korvane.ini", false, [](Records& records, JoystickChoice&) {
        records.further(InputKind::Axis, 4)->Definition = -1;
      });
  EXPECT_EQ(numbered, kBoth.substr(0, kBoth.find("[Axis5]")) +
                          "[Axis5]\r\nControllerID=-1\r\nChannel=3\r\n" +
                          kBoth.substr(kBoth.find("[Button3]")));
}

// Playing options in both set-ups: the numbered sections for a numbered joystick, a pad's
// named sections for a pad (its left stick and South and East buttons too), each kept
// while the other kind plays.
const std::string kOptions = kBoth +
                             "[Axis3]\r\nCurve=Logarithmic\r\nSplitControllerID=1\r\n"
                             "[Hat2]\r\nLeftToggle=1\r\n"
                             "[Pad.LeftX]\r\nCurve=SCurve\r\nCurveAmount=80\r\n"
                             "[Pad.RightX]\r\nRate=1\r\nRateTime=500\r\n"
                             "[Pad.South]\r\nToggle=1\r\n"
                             "[Pad.DpadUp]\r\nToggle=1\r\n";

TEST(PadSettings, EachSetUpPlaysItsOwnPlayingOptions) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kOptions);
  GamepadSettings kept = ReadGamepadSettings(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  Records records;
  ApplyGamepadSettings(kept, records);
  ControlSlot& third = records.further(InputKind::Axis, PadRightX)->Slot;
  const ControlSlot& up = records.further(InputKind::Button, PadDpadUp)->Slot;
  const ControlSlot& left2 = records.further(InputKind::HatDirection, 7)->Slot;
  auto numbered = [&] {
    EXPECT_EQ(records.xSlot.Curve, CurveKind::Linear);
    EXPECT_EQ(third.Curve, CurveKind::Logarithmic);
    EXPECT_EQ(third.SplitDefinition, 1);
    EXPECT_FALSE(third.Rate || records.b1Slot.Toggle || up.Toggle);
    EXPECT_TRUE(left2.Toggle);
  };
  numbered();

  UseGamepadLayout(kept, records, true);
  EXPECT_EQ(records.xSlot.Curve, CurveKind::SCurve);
  EXPECT_EQ(records.xSlot.CurveAmount, 80);
  EXPECT_EQ(third.Curve, CurveKind::Linear);
  EXPECT_EQ(third.SplitDefinition, -1);
  EXPECT_TRUE(third.Rate);
  EXPECT_EQ(third.RateTime, 500);
  EXPECT_TRUE(records.b1Slot.Toggle && up.Toggle);
  EXPECT_FALSE(left2.Toggle);  // a pad has no hats

  // What the user set on the pad stays while a numbered joystick plays, and comes back.
  third.Curve = CurveKind::Exponential;
  records.ySlot.SplitDefinition = 0;
  UseGamepadLayout(kept, records, false);
  numbered();
  EXPECT_EQ(records.ySlot.SplitDefinition, -1);
  UseGamepadLayout(kept, records, true);
  EXPECT_EQ(third.Curve, CurveKind::Exponential);
  EXPECT_TRUE(third.Rate);
  EXPECT_EQ(records.ySlot.SplitDefinition, 0);
}

TEST(PadSettings, PlayingOptionsCloseByteForByteAndAChangeWritesOnlyItsSetUpsKey) {
  for (const bool pad : {false, true}) {
    TempDir dir;
    WriteFile(dir / "korvane.ini", kOptions);
    EXPECT_EQ(OpenAndClose(dir / "korvane.ini", pad), kOptions) << pad;
  }
  const struct {
    const char* what;
    bool pad;
    std::function<void(Records&)> change;
    std::string expected;
  } cases[] = {
      {"a pad's left stick", true, [](Records& r) { r.xSlot.CurveAmount = 20; },
       [] {
         std::string e = kOptions;
         return e.replace(e.find("CurveAmount=80"), 14, "CurveAmount=20");
       }()},
      {"a pad's button and trigger", true,
       [](Records& r) {
         r.further(InputKind::Button, PadDpadUp)->Slot.Toggle = false;
         r.further(InputKind::Axis, PadLeftTrigger)->Slot.SplitDefinition = 2;
       },
       [] {
         std::string e = kOptions;
         e.replace(e.rfind("Toggle=1"), 8, "Toggle=0");
         return e.insert(e.find("[Pad.RightTrigger]"), "SplitControllerID=2\r\n");
       }()},
      {"a numbered joystick's main button", false, [](Records& r) { r.b2Slot.Toggle = true; },
       kOptions.substr(0, kOptions.find("[Axis5]")) + "Toggle=1\r\n" +
           kOptions.substr(kOptions.find("[Axis5]"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "korvane.ini", kOptions);
    EXPECT_EQ(OpenAndClose(dir / "korvane.ini", c.pad,
                           [&](Records& records, JoystickChoice&) { c.change(records); }),
              c.expected);
  }
}

const std::string kMotion = kBoth +
                            "[Axis9]\r\nControllerID=0\r\n"
                            "[Pad.TiltForward]\r\nControllerID=0\r\nHeldAngle=-250\r\n"
                            "[Pad.TiltSide]\r\nHeldAngle=2000\r\n"
                            "[Pad.TouchPressure]\r\nControllerID=1\r\n";

TEST(PadSettings, MotionAndTouchAreNamedAxesWithTheTiltCentreBeside) {
  TempDir dir;
  WriteFile(dir / "korvane.ini", kMotion);
  GamepadSettings kept = ReadGamepadSettings(ProfileSnapshot(dir / "korvane.ini"), kDefinitions);
  EXPECT_EQ(kept.heldForward, -250);
  EXPECT_EQ(kept.heldSide, 900) << "held to a right angle";
  Records records;
  ApplyGamepadSettings(kept, records);
  EXPECT_EQ(records.TiltCentre, (PadTilt{-250, 900}));
  // A numbered joystick's axes end at [Axis8]: the ninth is not one of them.
  EXPECT_EQ(records.further(InputKind::Axis, 8)->Definition, -1);

  UseGamepadLayout(kept, records, true);
  EXPECT_EQ(records.further(InputKind::Axis, PadTiltForward)->Definition, 0);
  const FurtherInput& pressure = *records.further(InputKind::Axis, PadTouchPressure);
  EXPECT_EQ(pressure.Definition, 1);
  EXPECT_TRUE(pressure.Slot.RestsAtZero && pressure.Slot.FineSteps) << "like a trigger";
  EXPECT_FALSE(records.further(InputKind::Axis, PadTouchX)->Slot.RestsAtZero);
  EXPECT_EQ(records.TiltCentre, (PadTilt{-250, 900})) << "the same in either set-up";
}

TEST(PadSettings, ANewTiltCentreWritesItsKeysOnly) {
  for (const bool pad : {false, true}) {
    TempDir dir;
    WriteFile(dir / "korvane.ini", kMotion);
    EXPECT_EQ(OpenAndClose(dir / "korvane.ini", pad), kMotion) << pad;
  }
  TempDir dir;
  WriteFile(dir / "korvane.ini", kBoth);
  const std::string closed =
      OpenAndClose(dir / "korvane.ini", true, [](Records& records, JoystickChoice&) {
        records.TiltCentre = {125, -30};
      });
  EXPECT_EQ(closed, kBoth +
                        "\r\n[Pad.TiltForward]\r\nHeldAngle=125\r\n"
                        "\r\n[Pad.TiltSide]\r\nHeldAngle=-30\r\n");
}

}  // namespace
}  // namespace korvane
