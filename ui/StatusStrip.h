// SPDX-License-Identifier: GPL-3.0-or-later
// The line under the main window's fixed layout: which pad plays (or why none), the output
// and its state, and the last message sent. Each part is cut to its place, whole in its hint.
// The strip takes its window's width: a window widened by the player gives the pad's and the
// output's names the room they need, while the controls above stay where they are.
#pragma once

#include <QLabel>
#include <QWidget>

namespace korvane {

class StatusStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 20;
  // The window's narrowest width, at which each part has its first place.
  static constexpr int kNarrowWidth = 431;
  explicit StatusStrip(QWidget* parent);

  // A problem (no pad, an output away, a failed start) shows in red. A failed Start's
  // reason takes the whole line, so that it reads whole: nothing plays meanwhile.
  void showPad(const QString& text, bool problem);
  void showStartFailure(const QString& reason);
  void showOutput(const QString& text, bool problem);
  void showMessage(const QString& text);
  // The set that plays, in a part of its own beside the output's while there is one; an
  // empty name: no set, and the output's part has its whole width.
  void showSet(const QString& name);

  // The whole texts, as the hints hold them.
  QString padText() const { return pad_->toolTip(); }
  QString outputText() const { return output_->toolTip(); }
  QString messageText() const { return message_->toolTip(); }
  QString setText() const { return set_->isHidden() ? QString() : set_->toolTip(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static void show(QLabel* label, const QString& text, bool problem);
  static void fit(QLabel* label);
  void widenPad(bool wide);
  // Places the parts at the strip's width, each cut again to its new place.
  void layOut();

  static constexpr int kPadWidth = 118;
  static constexpr int kOutputWidth = 170, kSetWidth = 72;
  QLabel* pad_;
  QLabel* set_;
  QLabel* output_;
  QLabel* message_;
  bool padWide_ = false;  // a failed Start's reason has the whole line
};

}  // namespace korvane
