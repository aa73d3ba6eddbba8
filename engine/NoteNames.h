// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI note numbers as musicians name them: C4 is 60 (middle C), sharps when written,
// sharps and flats when read ("C#4", "Db4"), octaves from -1 (C-1 = 0) to 9 (G9 = 127).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// "C4" for 60, "F#-1" for 6; the number itself for one outside 0-127.
std::string NoteName(int number);

// "C4 (60)": the name with the number beside it, as every window shows a note.
std::string NoteLabel(int number);

// The note a name ("C4", "c#4", "Eb4", "B#3", "Cb4") or a number ("60") stands for, with
// blanks around it allowed, and a label as NoteLabel writes it ("C4 (60)", the number
// then deciding); nothing for anything else or a note outside 0-127.
std::optional<int> ParseNote(std::string_view text);

}  // namespace korvane
