// SPDX-License-Identifier: GPL-3.0-or-later
// The About box as the user meets it: its layout, its keys, and the way back to the
// main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/Soon.h"
#include "ui/AboutBox.h"

namespace korvane {
namespace {

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.setWindowTitle(QStringLiteral("Korvane"));
    owner.setGeometry(20, 30, 431, 360);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  }

  // Runs the box modally, as the main window does, with `whileOpen` called from inside
  // its modal loop once it is shown. A box still open after five seconds is ended with
  // the result -1.
  int runModal(const std::function<void()>& whileOpen) {
    QTimer::singleShot(0, &box, [&] {
      if (QTest::qWaitForWindowExposed(&box)) whileOpen();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &box, [&] { box.done(-1); });
    watchdog.start(5000);
    return box.exec();
  }

  QWidget owner;
  TAboutBox box{&owner};
};

TEST_F(AboutBoxTest, IsAFixedDialogWithoutTitleBarButtons) {
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(box.size(), QSize(328, 184));
  EXPECT_EQ(box.minimumSize(), QSize(328, 184));
  EXPECT_EQ(box.maximumSize(), QSize(328, 184));
  const Qt::WindowFlags flags = box.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  for (const Qt::WindowType button :
       {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
        Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
    EXPECT_FALSE(flags & button) << "title bar button " << button;
  }
  EXPECT_EQ(box.parentWidget(), &owner);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.font().pixelSize(), 16);
}

TEST_F(AboutBoxTest, PanelPictureAndButtonSitWhereTheyBelong) {
  EXPECT_EQ(box.Panel1->parentWidget(), &box);
  EXPECT_EQ(box.Panel1->geometry(), QRect(8, 0, 311, 135));
  // A lowered outer bevel around a raised inner one.
  EXPECT_EQ(box.Panel1->frameShape(), QFrame::Box);
  EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Sunken);

  EXPECT_EQ(box.ProgramIcon->parentWidget(), box.Panel1);
  EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 8, 73, 71));
  const QPixmap logo = box.ProgramIcon->pixmap();
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.deviceIndependentSize().toSize(), QSize(73, 71));  // stretched, not kept square
  const QImage picture = logo.toImage();
  EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 0)
      << "the logo was drawn";

  EXPECT_EQ(box.OKButton->parentWidget(), &box);
  EXPECT_EQ(box.OKButton->geometry(), QRect(128, 144, 65, 33));
  EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
  EXPECT_FALSE(box.OKButton->icon().isNull());
  EXPECT_TRUE(box.OKButton->isDefault());
}

TEST_F(AboutBoxTest, LabelsShowTheirTextsInBoldBlackAndFitThePanel) {
  struct Case {
    const char* name;
    QLabel* label;
    QPoint at;
    QString text;
  };
  const Case cases[] = {
      {"ProductName", box.ProductName, {96, 24}, QStringLiteral("Korvane")},
#ifdef _WIN32
      {"Label2", box.Label2, {128, 40}, QStringLiteral("for Windows")},
#else
      {"Label2", box.Label2, {128, 40}, QStringLiteral("for Linux")},
#endif
      {"Version", box.Version, {136, 56}, QStringLiteral("Version 1.01")},
      {"Copyright", box.Copyright, {56, 88}, {}},
      {"Label1", box.Label1, {16, 104}, {}},
  };
  const QRect inside = box.Panel1->contentsRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.label, nullptr);
    EXPECT_EQ(c.label->parentWidget(), box.Panel1);
    EXPECT_EQ(c.label->pos(), c.at);
    if (!c.text.isEmpty()) {
      EXPECT_EQ(c.label->text(), c.text);
    }
    EXPECT_FALSE(c.label->text().trimmed().isEmpty());
    EXPECT_EQ(c.label->size(), c.label->sizeHint()) << "sized to its text";
    EXPECT_TRUE(inside.contains(c.label->geometry())) << "cut off by the panel's bevel";
    EXPECT_TRUE(c.label->font().bold());
    EXPECT_EQ(c.label->font().pixelSize(), 15);
    EXPECT_EQ(c.label->palette().color(QPalette::WindowText), QColor(Qt::black));
  }
  // The maker's line names the project, not a person; the line below it the licence.
  EXPECT_TRUE(box.Copyright->text().contains(QStringLiteral("Korvane")));
  EXPECT_TRUE(box.Label1->text().contains(QStringLiteral("GPL 3 or later")));
  EXPECT_TRUE(box.OKButton->font().bold());
  EXPECT_EQ(box.OKButton->font().pixelSize(), 15);
}

TEST_F(AboutBoxTest, CheckMarkSitsTwoPixelsFromTheButtonsLeftEdgeWithTheCaptionAfterIt) {
  const QImage button = box.OKButton->grab().toImage();
  const auto isGreen = [](QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40; };
  const auto isInk = [](QRgb p) { return qGray(p) < 60; };
  int firstGreen = -1, lastGreen = -1, firstInkAfterGlyph = -1;
  for (int x = 0; x < button.width(); ++x) {
    for (int y = 4; y < button.height() - 4; ++y) {
      const QRgb p = button.pixel(x, y);
      if (isGreen(p)) {
        if (firstGreen < 0) firstGreen = x;
        lastGreen = x;
      } else if (lastGreen >= 0 && x > lastGreen && isInk(p) && firstInkAfterGlyph < 0) {
        firstInkAfterGlyph = x;
      }
    }
  }
  // The mark is drawn in an 18-pixel square whose left edge is 2 pixels in; the stroke
  // itself begins a pixel or so inside that square.
  EXPECT_GE(firstGreen, 2);
  EXPECT_LE(firstGreen, 4);
  EXPECT_LE(lastGreen, 2 + 18);
  EXPECT_GT(firstInkAfterGlyph, lastGreen) << "the caption follows the mark";
  EXPECT_LT(firstInkAfterGlyph, 2 + 18 + 10);
}

TEST_F(AboutBoxTest, OpensCentredOnTheScreenWithTheFocusOnOk) {
  QRect frame;
  QWidget* focus = nullptr;
  runModal([&] {
    frame = box.frameGeometry();
    QTest::qWait(0);
    focus = QApplication::focusWidget();
    box.OKButton->click();
  });
  const QRect screen = box.screen()->availableGeometry();
  EXPECT_LE((frame.center() - screen.center()).manhattanLength(), 2)
      << "frame " << frame.x() << "," << frame.y() << " on a screen " << screen.width() << "x"
      << screen.height();
  EXPECT_EQ(focus, box.OKButton);
}

TEST_F(AboutBoxTest, EnterAndReturnPressOkAndCloseTheBoxWithResultOk) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    const int result = runModal([&] {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
      QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
  }
}

TEST_F(AboutBoxTest, EscapeLeavesTheBoxOpen) {
  bool openAfterEscape = false;
  const int result = runModal([&] {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
    QTest::keyClick(target, Qt::Key_Escape);
    QTest::keyClick(&box, Qt::Key_Escape);  // also when the box itself has the keyboard
    QTest::qWait(50);
    openAfterEscape = box.isVisible();
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
  });
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(result, QDialog::Accepted) << "only OK ended it";
}

TEST_F(AboutBoxTest, OkHidesTheBoxAndBringsTheMainWindowBack) {
  QWidget other;
  other.setGeometry(100, 100, 200, 100);
  const int result = runModal([&] {
    owner.hide();  // the main window minimised or behind another window meanwhile
    other.show();
    other.activateWindow();
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(box.isVisible());
  EXPECT_TRUE(owner.isVisible());
  EXPECT_SOON_EQ(QApplication::activeWindow(), &owner);
}

TEST_F(AboutBoxTest, CanBeShownAgainAfterOk) {
  for (int round = 0; round < 2; ++round) {
    bool shown = false;
    const int result = runModal([&] {
      shown = box.isVisible();
      box.OKButton->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, QDialog::Accepted);
  }
}

}  // namespace
}  // namespace korvane
