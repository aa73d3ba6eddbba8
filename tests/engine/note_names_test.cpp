// SPDX-License-Identifier: GPL-3.0-or-later
// Note numbers as names, both ways.
#include <gtest/gtest.h>

#include "engine/NoteNames.h"

namespace korvane {
namespace {

TEST(NoteNames, NamesAreSharpsWithMiddleCAsC4) {
  const struct {
    int number;
    const char* name;
  } cases[] = {
      {60, "C4"},  {61, "C#4"}, {62, "D4"}, {69, "A4"},  {71, "B4"}, {72, "C5"},   {0, "C-1"},
      {6, "F#-1"}, {11, "B-1"}, {12, "C0"}, {127, "G9"}, {-1, "-1"}, {128, "128"},
  };
  for (const auto& c : cases) EXPECT_EQ(NoteName(c.number), c.name) << c.number;
  EXPECT_EQ(NoteLabel(62), "D4 (62)");
}

TEST(NoteNames, EveryNumberReadsBackFromItsNameAndItsLabel) {
  for (int n = 0; n <= 127; ++n) {
    EXPECT_EQ(ParseNote(NoteName(n)), n) << NoteName(n);
    EXPECT_EQ(ParseNote(NoteLabel(n)), n) << NoteLabel(n);
    EXPECT_EQ(ParseNote(std::to_string(n)), n);
  }
}

TEST(NoteNames, FlatsLowerCaseAndBlanksAreRead) {
  const struct {
    const char* text;
    int note;
  } cases[] = {
      {"Eb4", 63},  {"Db4", 61},  {"Bb3", 58}, {"c4", 60},  {"f#2", 42},
      {" C4 ", 60}, {"B#3", 60},  {"Cb4", 59}, {"E#4", 65}, {"Fb4", 64},
      {"bb3", 58},  {"\t60", 60}, {"C-1", 0},  {"G9", 127}, {"x (61)", 61},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNote(c.text), c.note) << c.text;
}

TEST(NoteNames, WhatNamesNoNoteIsRefused) {
  for (const char* text : {"", " ", "H4", "C", "C#", "C10", "C-2", "G#9", "Cb-1", "128", "-1",
                           "C4x", "C##4", "60.5", "C 4", "(200)", "#4"})
    EXPECT_EQ(ParseNote(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace korvane
