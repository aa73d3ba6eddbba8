// SPDX-License-Identifier: GPL-3.0-or-later
// Choices kept by what they play: what the user chose in the window plays again at the next
// start after definitions were added to the file by hand in between, the lists' places
// having moved under them.
#include "WindowFixture.h"
#include "support/WindowControls.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

class KeptChoices : public WindowTest {};

const std::string kBefore =
    "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n5=BUTTON Note 144 60 L B 0 T 100\n"
    "6=BUTTON High 144 72 L B 0 T 100\n30=SCALE Lead Root C4\n";

TEST_F(KeptChoices, AChoiceOutlivesADefinitionAddedByHand) {
  services.joysticks = {{"Pad A", 6, 15, {}, false, 1, "03000000a1"}};
  writeSettings(kBefore);
  {
    TJoyCntrl& w = open();
    choose(ui(w).XControllers, 1);   // Lead
    choose(ui(w).b1Controllers, 1);  // High
    click(ui(w).JoySetup);
    auto* setup = w.findChild<SetupWindow*>();
    ASSERT_NE(setup, nullptr);
    auto* axis4 = setup->findChild<QComboBox*>("axis4Controller");
    ASSERT_NE(axis4, nullptr);
    axis4->setCurrentIndex(axis4->findText("Lead"));
    emit axis4->activated(axis4->currentIndex());
    w.close();
  }
  window.reset();
  const std::string closed = readSettings();
  EXPECT_NE(closed.find("xDefinition=30 Lead 1\n"), std::string::npos) << closed;
  EXPECT_NE(closed.find("b1Definition=6 High 1\n"), std::string::npos) << closed;
  EXPECT_NE(closed.find("[Axis4]\nControllerID=1\nDefinition=30 Lead 1\n"), std::string::npos)
      << closed;

  // By hand, while the program is closed: a slider and a button that list before them.
  std::string edited = closed;
  edited.insert(edited.find("5=BUTTON"), "3=BUTTON Low 144 48 L B 0 T 100\n");
  edited.insert(edited.find("30=SCALE"), "21=SLIDER Drive 176 12 L B 0 T 127\n");
  writeSettings(edited);
  records = Records{};
  TJoyCntrl& w = open();
  EXPECT_EQ(ui(w).XControllers->currentText(), "Lead");
  EXPECT_EQ(ui(w).YControllers->currentText(), "Mod") << "an old place is read as it stands";
  EXPECT_EQ(ui(w).b1Controllers->currentText(), "High");
  EXPECT_EQ(ui(w).b2Controllers->currentText(), "Low") << "an old place is read as it stands";
  EXPECT_EQ(ui(w).XControllers->itemText(records.further(InputKind::Axis, 3)->Definition), "Lead");
  // The close writes the places they stand at now, and the names with them.
  w.close();
  const std::string again = readSettings();
  EXPECT_NE(again.find("xControllerID=2\n"), std::string::npos) << again;
  EXPECT_NE(again.find("xDefinition=30 Lead 2\n"), std::string::npos) << again;
  EXPECT_NE(again.find("b1ControllerID=2\n"), std::string::npos) << again;
  EXPECT_NE(again.find("[Axis4]\nControllerID=2\nDefinition=30 Lead 2\n"), std::string::npos)
      << again;
}

}  // namespace
}  // namespace korvane::test
