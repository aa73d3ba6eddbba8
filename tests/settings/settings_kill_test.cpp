// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment: a child process saves in a loop, alternating two sets of
// choices, and is killed at random moments. Each time the file must hold the old choices
// or the new ones as a whole, and the next start must leave no new file of the save
// beside it. KORVANE_KILLS sets the number of kills (100 by default).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "settings/Settings.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

int Kills() {
  const char* text = std::getenv("KORVANE_KILLS");
  return text ? std::atoi(text) : 100;
}

// Two sets of choices that differ in every key.
Records Choices(bool second) {
  Records r;
  r.ResolutionValue = second ? 700 : 20;
  r.PeriodValue = second ? 900 : 10;
  for (ControlSlot* slot : {&r.xSlot, &r.ySlot, &r.b1Slot, &r.b2Slot}) {
    slot->Channel = second ? 15 : 0;
    slot->Reverse = second;
    slot->Center = second ? 10 : 0;
    slot->Sensitivity = second ? 0 : 10;
  }
  return r;
}

SavedControls Controls(bool second) {
  const int index = second ? 1 : -1;
  return {second, second, index, index, index, index};
}

std::size_t EntryCount(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SettingsKill, LeavesTheOldFileOrTheNewAndNoLeftoverAfterTheNextStart) {
  TempDir dir;
  const fs::path path = dir / "korvane.ini";
  // Definitions and a long comment, so that a save takes long enough to be cut anywhere.
  std::string user = "[Controllers]\r\n1=SLIDER Modulation 176 1 L B 0 T 127\r\n";
  for (int i = 0; i < 4000; ++i) user += "; a musician's notes, line " + std::to_string(i) + "\r\n";
  WriteFile(path, user);
  PrivateProfile file(path);
  ASSERT_TRUE(SaveSettings(file, Choices(false), Controls(false)).saved);
  const std::string oldText = ReadFile(path);
  ASSERT_TRUE(SaveSettings(file, Choices(true), Controls(true)).saved);
  const std::string newText = ReadFile(path);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SaveSettings(file, Choices(false), Controls(false)).saved);
  ASSERT_EQ(ReadFile(path), oldText);
  // Kills spread over the first few saves of the child.
  const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  const auto spread = static_cast<std::uint32_t>(std::max<long>(1000, 4 * saveTime));

  std::mt19937 random(20261214);
  int old = 0, renewed = 0, leftovers = 0;
  const int kills = Kills();
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool second = true;; second = !second) {
        PrivateProfile own(path);
        SaveSettings(own, Choices(second), Controls(second));
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % spread));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    const std::string text = ReadFile(path);
    ASSERT_TRUE(text == oldText || text == newText) << "kill " << kill << ": a torn file";
    (text == oldText ? old : renewed) += 1;
    leftovers += EntryCount(dir.path()) > 1 ? 1 : 0;
    ReadSettingsFile(path);
    ASSERT_EQ(EntryCount(dir.path()), 1u) << "kill " << kill << ": a leftover after the start";
  }
  std::printf(
      "%d kills within %u us (a save takes %ld us): %d left the old file, %d the new one; "
      "%d left a new file beside it\n",
      kills, spread, static_cast<long>(saveTime), old, renewed, leftovers);
}

}  // namespace
}  // namespace korvane
