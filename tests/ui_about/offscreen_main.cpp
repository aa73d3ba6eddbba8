// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest inside a QApplication on Qt's offscreen platform: real widgets, no display.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/Resources.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::InitResources();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
