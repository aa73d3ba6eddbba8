# SPDX-License-Identifier: GPL-3.0-or-later
# The starter settings of the Windows build: the same file with Windows' line ends, its
# output Windows' own GS synth (the built-in synth is not there), put next to the program
# unless a settings file is there already (the user's own, never overwritten).
# cmake -DSOURCE=korvane.ini -DTARGET=bin/korvane.ini -P windows-starter.cmake
if(EXISTS "${TARGET}")
  return()
endif()
file(READ "${SOURCE}" text)
set(marker "; The output Korvane opens at start.")
string(FIND "${text}" "${marker}" at)
if(at LESS 0)
  message(FATAL_ERROR "${SOURCE} has no \"${marker}\" paragraph for the Windows build to replace")
endif()
string(SUBSTRING "${text}" 0 ${at} text)
string(APPEND text
  "; The output Korvane opens at start. A fresh installation names Windows' own GS synth,\n"
  "; so that Start and a button press make a sound before any other synth is set up.\n"
  "[Output]\n"
  "Kind=WinMM\n"
  "Name=Microsoft GS Wavetable Synth\n")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TARGET}" "${text}")
