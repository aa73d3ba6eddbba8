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

// The given names, by what each holds:
//   HControl, VControl    the groups of the horizontal and the vertical axis
//   Button1, GroupBox1    the groups of button 1 and button 2
//   xChan, YChan          an axis's channel (16 choices)
//   b1Chan, b2Chan        a button's channel
//   XCenter, YCenter      an axis's centre, 0 to 10
//   XSens, YSens          an axis's range around its centre, 0 to 10
//   XControllers, ...     the definition an input plays: XControllers, YControllers,
//                         b1Controllers, b2Controllers
//   xRev, yRev            an axis reversed
//   xPause, yPause        an axis paused (down: it sends nothing)
//   OutPuts               the MIDI output ("None" first)
//   Resolution, Period    the capture's threshold and its time between two movements
//   Label1                the caption "Start" over the Start button
//   Start                 Start/Stop: down while the pad is captured
//   Test, Test1           the status labels: the horizontal axis and button 1's last value,
//                         the vertical axis and button 2's
//   Help                  the help (its hint says "About", as it was given)
//   AboutButton           the About box
//   JoySetup              the joystick set-up window
//   OnTop                 the window kept above the others
//   Panic                 every note and sound off
//   Strip                 under the fixed layout: the pad, the output, the set, the last message
//   Capturing, MidiOut    the host's state as it told the window (HostOwner::playingChanged)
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
