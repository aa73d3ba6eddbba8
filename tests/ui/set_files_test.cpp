// SPDX-License-Identifier: GPL-3.0-or-later
// Sets in files of their own through the set-up window's Sets box: the set that plays
// exported with the keys of its section, imported into another set-up where it plays at
// once, asked about before it replaces a set of its name, and a file with no set refused
// with why.
#include <QComboBox>
#include <QPushButton>

#include "WindowFixture.h"
#include "support/WindowControls.h"
#include "ui/SetupWindow.h"

namespace korvane::test {
namespace {

const std::string kDefinitions =
    "[Controllers]\n1=SLIDER Mod 176 1 L B 0 T 127\n2=SLIDER Vol 176 7 L B 0 T 127\n"
    "3=BUTTON Note 144 60 L B 0 T 100\n4=BUTTON High 144 72 L B 0 T 100\n\n";
const std::string kBass =
    "[Set.Bass]\nButton=Pad.West\nWhole=1\nSettings/Resolution=300\nSettings/Period=10\n"
    "HorisontalAxis/xControllerID=1\nButton1/b1ControllerID=1\nButton1/b1Channel=5\n"
    "Pad.South/Toggle=1\n";

// Answers each question that opens with `answer` and each warning with OK, recording the
// texts.
class Answerer {
 public:
  explicit Answerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts.push_back(box->text().toStdString());
      QAbstractButton* button = box->button(answer_);
      (button ? button : box->button(QMessageBox::Ok))->click();
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QMessageBox::StandardButton answer_;
  QTimer timer_;
};

class SetFiles : public WindowTest {
 protected:
  SetsBox* openSets(TJoyCntrl& w) {
    click(ui(w).JoySetup);
    auto* setup = w.findChild<SetupWindow*>();
    EXPECT_NE(setup, nullptr);
    return setup ? setup->sets() : nullptr;
  }
  static QComboBox* setList(SetsBox* box) { return box->findChild<QComboBox*>("sets"); }
  std::filesystem::path shared() const { return settings.parent_path() / "Bass.ini"; }
};

TEST_F(SetFiles, ASetExportedFromOneSetUpPlaysInAnother) {
  writeSettings(kDefinitions + "[Sets]\nActive=Bass\n\n" + kBass);
  TJoyCntrl& w = open();
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->findChild<QPushButton*>("exportSet")->isEnabled());
  ASSERT_TRUE(box->exportActive(QString::fromStdString(shared().string())));
  const std::string exported = ReadFile(shared());
  EXPECT_EQ(exported.substr(exported.find("[Set.")), kBass);  // the section as the file has it
  w.close();
  window.reset();

  // Another set-up, without sets: the set joins them and plays.
  records = Records{};
  writeSettings(kDefinitions + "[Settings]\nResolution=600\n");
  TJoyCntrl& other = open();
  box = openSets(other);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->findChild<QPushButton*>("exportSet")->isEnabled());  // no set plays
  ASSERT_TRUE(box->importFrom(QString::fromStdString(shared().string())));
  EXPECT_EQ(setList(box)->currentText(), "Bass");
  EXPECT_EQ(other.windowTitle(), "Korvane - Bass");
  EXPECT_EQ(records.ResolutionValue, 300);
  EXPECT_EQ(ui(other).XControllers->currentText(), "Vol");
  EXPECT_EQ(ui(other).b1Controllers->currentText(), "High");
  EXPECT_EQ(records.b1Slot.Channel, 4);
  EXPECT_NE(readSettings().find(kBass), std::string::npos) << readSettings();
  EXPECT_NE(readSettings().find("[Sets]\nActive=Bass\n"), std::string::npos);
}

TEST_F(SetFiles, ASetOfTheSameNameIsReplacedOnlyWhenThePlayerSaysSo) {
  WriteFile(shared(), "; shared\n" + kBass);
  const std::string mine = "[Set.bass]\nSettings/Resolution=700\n";
  writeSettings(kDefinitions + mine);
  TJoyCntrl& w = open();
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  {
    Answerer no(QMessageBox::No);
    EXPECT_FALSE(box->importFrom(QString::fromStdString(shared().string())));
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_EQ(no.texts[0], "Replace the set Bass with the one in the file?");
  }
  EXPECT_NE(readSettings().find(mine), std::string::npos);
  EXPECT_EQ(setList(box)->count(), 2);  // bass, and "(none)" playing
  {
    Answerer yes(QMessageBox::Yes);
    EXPECT_TRUE(box->importFrom(QString::fromStdString(shared().string())));
  }
  EXPECT_EQ(readSettings().find(mine), std::string::npos);
  EXPECT_NE(readSettings().find(kBass), std::string::npos) << readSettings();
  EXPECT_EQ(setList(box)->count(), 1);
  EXPECT_EQ(records.ResolutionValue, 300);
}

TEST_F(SetFiles, AFileWithNoSetIsRefusedWithWhy) {
  WriteFile(shared(), kDefinitions);
  writeSettings(kDefinitions);
  const std::string before = readSettings();
  TJoyCntrl& w = open();
  SetsBox* box = openSets(w);
  ASSERT_NE(box, nullptr);
  Answerer ok(QMessageBox::Ok);
  EXPECT_FALSE(box->importFrom(QString::fromStdString(shared().string())));
  ASSERT_EQ(ok.texts.size(), 1u);
  EXPECT_EQ(ok.texts[0], "No set could be imported from " + shared().string() +
                             ": It holds no set: no [Set.<name>] section.");
  EXPECT_EQ(readSettings(), before);
  EXPECT_EQ(setList(box)->currentText(), "(no sets yet)");
}

}  // namespace
}  // namespace korvane::test
