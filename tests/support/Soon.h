// SPDX-License-Identifier: GPL-3.0-or-later
// Waits that fail the test. What a window does after an event, a timer or another thread
// comes later: these run the event loop until it holds (five seconds at most), then check
// it. QTRY_VERIFY and QTRY_COMPARE cannot stand in: under GoogleTest a timed-out one only
// prints and returns from the function, so the test passes with its later checks unrun.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Expects `condition` to hold soon.
#define EXPECT_SOON(condition) \
  EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); })) << #condition

// Expects `actual` to equal `expected` soon; a failure shows what it was instead.
#define EXPECT_SOON_EQ(actual, expected)                            \
  do {                                                              \
    if (!QTest::qWaitFor([&] { return (actual) == (expected); })) { \
      EXPECT_EQ(actual, expected);                                  \
    }                                                               \
  } while (false)
