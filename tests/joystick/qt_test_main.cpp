// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest under a Qt event loop: the capture's timer needs a QCoreApplication.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
