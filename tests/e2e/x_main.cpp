// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on the X display when there is one (the test command starts Xvfb), else
// offscreen, where the tests that need X skip themselves.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/Resources.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  QApplication app(argc, argv);
  korvane::InitResources();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
