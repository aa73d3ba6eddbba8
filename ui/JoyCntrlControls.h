// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls and the state its handlers share, under their own names. The
// window inherits them privately (as from a designer form), so only it and its tests, through
// one accessor, reach them.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

#include "services/MultimediaServices.h"
#include "ui/Controls.h"

namespace korvane {

class StatusStrip;

struct JoyCntrlControls {
  // The controls, owned by the window.
  DropDownList* OutPuts = nullptr;
  QGroupBox* HControl = nullptr;
  QGroupBox* VControl = nullptr;
  ChannelGroup* xChan = nullptr;
  ChannelGroup* YChan = nullptr;
  QScrollBar* XCenter = nullptr;
  QScrollBar* YCenter = nullptr;
  QScrollBar* XSens = nullptr;
  QScrollBar* YSens = nullptr;
  DropDownList* XControllers = nullptr;
  DropDownList* YControllers = nullptr;
  QCheckBox* xRev = nullptr;
  QCheckBox* yRev = nullptr;
  SpeedButton* xPause = nullptr;
  SpeedButton* yPause = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Test = nullptr;
  QGroupBox* Button1 = nullptr;
  DropDownList* b1Controllers = nullptr;
  ChannelGroup* b1Chan = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  DropDownList* b2Controllers = nullptr;
  ChannelGroup* b2Chan = nullptr;
  SpinEdit* Resolution = nullptr;
  SpinEdit* Period = nullptr;
  BitmapButton* AboutButton = nullptr;
  BitmapButton* JoySetup = nullptr;
  BitmapButton* Help = nullptr;
  SpeedButton* OnTop = nullptr;
  BitmapButton* Panic = nullptr;
  QLabel* Test1 = nullptr;
  SpeedButton* Start = nullptr;
  StatusStrip* Strip = nullptr;  // under the fixed layout: pad, output, last message

  bool Capturing = false;     // the window holds the joystick capture
  MidiOutHandle MidiOut = 0;  // the open MIDI output, 0 when none
};

}  // namespace korvane
