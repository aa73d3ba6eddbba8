// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of control the main window is built from, each behaving the way the
// window's handlers rely on: which changes run a handler, and which do not.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QSpinBox>
#include <QToolButton>

namespace korvane {

// A font of a fixed pixel size, not scaled to the screen. The faces the windows are
// designed in are rarely installed on Linux; each then falls back to the first common
// sans-serif face that is.
QFont PixelFont(const QString& family, int pixels, bool bold = false);

// Handlers shared by several controls tell them apart by this number.
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);

// Help topic of a control, 0 for none; F1 looks for it from the focus upwards.
int HelpContext(const QWidget* control);
void SetHelpContext(QWidget* control, int context);

// A flat toggle button with a picture that never takes the focus. A click toggles it
// and then emits clicked(); setting its state from code emits nothing of interest.
class SpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit SpeedButton(QWidget* parent);
  // The picture shown while up and while down.
  void setPictures(const QString& up, const QString& down);
};

// A push button showing only a picture.
class BitmapButton : public QToolButton {
  Q_OBJECT
 public:
  BitmapButton(const QString& picture, QWidget* parent);
};

// Sixteen channel entries "1" to "16" in four columns of four, numbered down each
// column; exactly one is selected. changed() follows every change of the selection,
// by the user or by the program, and only a change.
class ChannelGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit ChannelGroup(const QString& caption, QWidget* parent);
  int selectedIndex() const;
  // Limits the index to 0 to 15.
  void setSelectedIndex(int index);
 signals:
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QButtonGroup entries_;
};

// An edit field with up and down buttons; the value changes by the buttons and the
// arrow keys only, in steps of 10 within 10 to 1000. valueChanged() follows every
// change of the shown value, by the user or by the program.
class SpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  SpinEdit(int value, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

// A list to pick one entry from, without typing, never sorted. chosen() follows only the
// user's choice; setting the selection from code emits nothing.
class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDownList(QWidget* parent);
 signals:
  void chosen();
};

}  // namespace korvane
