// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: kinds, places, tags, hints, help topics and fonts.
#include "ui/JoyCntrl.h"
#include "ui/StatusStrip.h"

namespace korvane {

namespace {

constexpr const char* kCenterHint =
    "Center: the value the axis sends at rest, in tenths of its range: 0 the bottom, 10 the "
    "top";
constexpr const char* kRangeHint =
    "Range: how far the value swings around its center as the stick moves, from none (0) "
    "to the whole range (10)";

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height, int tag = 0,
               const char* hint = nullptr, int helpContext = 0) {
  control->setGeometry(left, top, width, height);
  if (tag) SetTag(control, tag);
  if (hint) control->setToolTip(QString::fromLatin1(hint));
  if (helpContext) SetHelpContext(control, helpContext);
  return control;
}

QScrollBar* Bar(QWidget* parent, int value) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setRange(0, 10);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  bar->setValue(value);
  bar->setFocusPolicy(Qt::StrongFocus);
  return bar;
}

}  // namespace

void TJoyCntrl::buildControls() {
  const QFont caption = PixelFont("Arial", 17, true);
  const QFont list = PixelFont("Arial", 13);
  const QFont small = PixelFont("Arial", 13, true);

  auto group = [&](const char* text, int left, int top, int width, int height) {
    auto* box = Place(new QGroupBox(QString::fromLatin1(text), this), left, top, width, height);
    box->setFont(caption);
    return box;
  };
  HControl = group("Horizontal Control", 0, 0, 185, 177);
  VControl = group("Vertical Control", 192, 0, 185, 177);
  Button1 = group("Button 1", 0, 176, 185, 145);
  GroupBox1 = group("Button 2", 192, 176, 185, 145);

  auto pause = [&](QGroupBox* box, int tag) {
    auto* button = Place(new SpeedButton(box), 154, 17, 22, 22, tag, "Pause");
    button->setPictures(":/icons/lamp-green.svg", ":/icons/lamp-red.svg");
    button->setIconSize(QSize(16, 16));
    return button;
  };
  auto rev = [&](QGroupBox* box, int left, int tag) {
    auto* check =
        Place(new QCheckBox(QStringLiteral("Rev"), box), left, 20, 44, 17, tag, "Reverse", 6);
    check->setFont(small);
    return check;
  };
  auto controllers = [&](QGroupBox* box, int top, int tag) {
    auto* combo = Place(new DropDownList(box), 8, top, 169, 24, tag, "Controllers", 2);
    combo->setFont(list);
    return combo;
  };
  auto channels = [&](QGroupBox* box, const char* text, int top, int tag) {
    auto* chan = Place(new ChannelGroup(QString::fromLatin1(text), box), 8, top, 169, 80, tag,
                       "Channels", 3);
    chan->setFont(list);
    return chan;
  };

  // An axis group's controls; the Rev box sits after the caption, which differs in length.
  auto axis = [&](QGroupBox* box, Input input, int revLeft, SpeedButton*& pauseButton,
                  QCheckBox*& revBox, DropDownList*& list, ChannelGroup*& chan, QScrollBar*& center,
                  QScrollBar*& sens) {
    auto tag = [input](ControlKind kind) { return InputTag(input, kind); };
    pauseButton = pause(box, tag(ControlKind::PauseButton));
    revBox = rev(box, revLeft, tag(ControlKind::RevBox));
    list = controllers(box, 48, tag(ControlKind::ControllerList));
    chan = channels(box, "", 72, tag(ControlKind::ChannelGroup));
    center = Place(Bar(box, 5), 8, 154, 81, 14, tag(ControlKind::CenterBar), kCenterHint, 4);
    sens = Place(Bar(box, 10), 96, 154, 81, 14, tag(ControlKind::RangeBar), kRangeHint, 5);
  };
  axis(HControl, kX, 45, xPause, xRev, XControllers, xChan, XCenter, XSens);
  axis(VControl, kY, 69, yPause, yRev, YControllers, YChan, YCenter, YSens);

  b1Controllers = controllers(Button1, 24, InputTag(kB1, ControlKind::ControllerList));
  b1Chan = channels(Button1, "b1Chan", 56, InputTag(kB1, ControlKind::ChannelGroup));
  b2Controllers = controllers(GroupBox1, 24, InputTag(kB2, ControlKind::ControllerList));
  b2Chan = channels(GroupBox1, "RadioGroup1", 56, InputTag(kB2, ControlKind::ChannelGroup));

  OutPuts = Place(new DropDownList(this), 0, 328, 257, 27, kOutPutsTag, "Output devices", 1);
  OutPuts->setFont(PixelFont("Arial", 17));
  Resolution = Place(new SpinEdit(600, this), 264, 328, 57, 26, kResolutionTag,
                     "Resolution: how far the stick moves before the next message (14-bit "
                     "messages need 10 to 50; 7-bit ones are fine at 600)",
                     7);
  Period = Place(new SpinEdit(10, this), 328, 328, 50, 26, kPeriodTag,
                 "Period: milliseconds between two movement messages at most", 8);
  Resolution->setFont(small);
  Period->setFont(small);

  Label1 = Place(new QLabel(QStringLiteral("Start"), this), 384, 0, 41, 16);
  Label1->setFont(small);
  Start = Place(new SpeedButton(this), 384, 17, 41, 32, 0, "Start/Stop (F5)");
  Start->setPictures(":/icons/lamp-green.svg", ":/icons/lamp-red.svg");
  Start->setIconSize(QSize(24, 24));
  Help = Place(new BitmapButton(":/icons/question.svg", this), 384, 88, 41, 41, 0, "About");
  JoySetup = Place(new BitmapButton(":/icons/joystick.svg", this), 384, 136, 41, 41, 0,
                   "Joistick Setup", 10);
  OnTop = Place(new SpeedButton(this), 384, 184, 41, 41, 0, "On Top");
  OnTop->setPictures(":/icons/arrow-up.svg", ":/icons/arrow-up.svg");
  Panic = Place(new BitmapButton(":/icons/scream.svg", this), 384, 232, 41, 41, 0,
                "Panic (F12): every note and sound off", 11);
  AboutButton = Place(new BitmapButton(":/icons/logo.svg", this), 384, 280, 41, 41, 0, "About");
  for (QToolButton* button : {static_cast<QToolButton*>(OnTop), static_cast<QToolButton*>(Help),
                              static_cast<QToolButton*>(JoySetup), static_cast<QToolButton*>(Panic),
                              static_cast<QToolButton*>(AboutButton)}) {
    button->setIconSize(QSize(32, 32));
  }
  // The status labels size themselves to their text.
  Test = new QLabel(this);
  Test->move(384, 320);
  Test1 = new QLabel(this);
  Test1->move(384, 336);
  Strip = new StatusStrip(this);
  Strip->setGeometry(0, 360, width(), StatusStrip::kHeight);  // and the window's width after

  // Keyboard order: the bottom row after the four groups; within a group its channels first.
  QWidget* order[] = {OutPuts,       xChan,   XCenter,       XSens,      xRev,         XControllers,
                      YChan,         YCenter, YSens,         yRev,       YControllers, b1Chan,
                      b1Controllers, b2Chan,  b2Controllers, Resolution, Period,       AboutButton,
                      JoySetup,      Panic,   Help};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

}  // namespace korvane
