// SPDX-License-Identifier: GPL-3.0-or-later
// On Top on a real X display, where the new style recreates the native window: the
// capture is asked for again on the new handle and keeps reaching the window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <filesystem>

#include "support/Soon.h"
#include "support/VirtualStick.h"
#include "support/WindowControls.h"
#include "system/SystemServices.h"
#include "ui/JoyCntrl.h"

namespace korvane::test {
namespace {

// Counts the joystick messages that reach the window through its event queue.
class JoyMessageCounter : public QObject {
 public:
  int moves = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == JoyMessageEvent::kType &&
        static_cast<JoyMessageEvent*>(event)->message == MM_JOY1MOVE)
      ++moves;
    return false;
  }
};

TEST(OnTopOnX, TheCaptureFollowsTheRecreatedWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
  SdlJoysticks sdl;
  VirtualStick stick;
  ASSERT_TRUE(sdl.ok());
  ASSERT_TRUE(stick.attach());
  const auto settings = std::filesystem::temp_directory_path() /
                        ("korvane-ontop-" + std::to_string(::getpid()) + ".ini");
  const auto services = CreateSystemServices();
  Records records;
  {
    TJoyCntrl w(*services, records, settings);
    JoyMessageCounter counter;
    w.installEventFilter(&counter);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const WindowHandle before = w.nativeHandle();

    QTest::mouseClick(ui(w).OnTop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(ui(w).Capturing);
    const WindowHandle onTop = w.nativeHandle();
    EXPECT_NE(onTop, before);         // a new native window
    EXPECT_SOON(counter.moves >= 1);  // where the stick is, on the new handle

    const int seen = counter.moves;
    stick.setX(5000);
    EXPECT_SOON(counter.moves > seen);

    QTest::mouseClick(ui(w).OnTop, Qt::LeftButton);  // back to the normal style
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_NE(w.nativeHandle(), onTop);
    const int again = counter.moves;
    stick.setX(60000);
    EXPECT_SOON(counter.moves > again);
    w.close();
  }
  std::filesystem::remove(settings);
}

}  // namespace
}  // namespace korvane::test
