// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusStrip.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include "ui/Controls.h"

namespace korvane {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
  setFont(PixelFont(QStringLiteral("Arial"), 12));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::AlternateBase);
  for (QLabel** label : {&pad_, &output_, &message_, &set_}) *label = new QLabel(this);
  message_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  set_->setVisible(false);
  resize(kNarrowWidth, kHeight);
  layOut();
  parent->installEventFilter(this);
}

bool StatusStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    resize(parentWidget()->width(), height());
  return false;
}

void StatusStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void StatusStrip::layOut() {
  // Pad, output, message: at the narrowest the output's full port name needs the most room,
  // the message about a hundred and twenty pixels ("Pitch bend 16383, ch 16"). A wider
  // window's room goes to the two names, which run long, the most to the output's.
  constexpr int kGap = 4, kTop = 2, kLabelHeight = kHeight - 4;
  const int extra = std::max(0, width() - kNarrowWidth);
  const int padWidth = kPadWidth + extra * 2 / 5;
  const int outputLeft = kGap + padWidth + kGap;
  const int outputWidth = kOutputWidth + extra - extra * 2 / 5;
  const int messageLeft = outputLeft + outputWidth + kGap;
  const int messageWidth = std::max(0, width() - kGap - messageLeft);
  const bool withSet = !padWide_ && !set_->toolTip().isEmpty();
  // The set's part takes from the output's wider room as much as its name needs, up to a
  // third.
  const int setWidth = std::clamp(QFontMetrics(set_->font()).horizontalAdvance(set_->toolTip()) + 2,
                                  kSetWidth, kSetWidth + extra / 5);

  pad_->setGeometry(kGap, kTop, padWide_ ? messageLeft + messageWidth - 1 - kGap : padWidth,
                    kLabelHeight);
  output_->setGeometry(outputLeft, kTop, withSet ? outputWidth - setWidth - kGap : outputWidth,
                       kLabelHeight);
  set_->setGeometry(outputLeft + outputWidth - setWidth, kTop, setWidth, kLabelHeight);
  message_->setGeometry(messageLeft, kTop, messageWidth, kLabelHeight);
  output_->setVisible(!padWide_);
  message_->setVisible(!padWide_);
  set_->setVisible(withSet);
  for (QLabel* label : {pad_, output_, message_, set_}) fit(label);
}

void StatusStrip::fit(QLabel* label) {
  label->setText(
      QFontMetrics(label->font()).elidedText(label->toolTip(), Qt::ElideRight, label->width()));
}

void StatusStrip::show(QLabel* label, const QString& text, bool problem) {
  if (label->toolTip() == text && label->property("problem").toBool() == problem) return;
  label->setToolTip(text);
  label->setProperty("problem", problem);
  fit(label);
  // The palette, not a style sheet: a style sheet would take the strip's small font away.
  QPalette palette = label->parentWidget()->palette();
  if (problem) palette.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
  label->setPalette(palette);
}

void StatusStrip::showPad(const QString& text, bool problem) {
  widenPad(false);
  show(pad_, text, problem);
}

void StatusStrip::showStartFailure(const QString& reason) {
  widenPad(true);
  show(pad_, reason, true);
}

void StatusStrip::widenPad(bool wide) {
  if (padWide_ == wide) return;
  padWide_ = wide;
  layOut();
}

void StatusStrip::showSet(const QString& name) {
  const QString text = name.isEmpty() ? QString() : tr("Set: %1").arg(name);
  show(set_, text, false);
  layOut();
}

void StatusStrip::showOutput(const QString& text, bool problem) {
  show(output_, text, problem);
}

void StatusStrip::showMessage(const QString& text) {
  show(message_, text, false);
}

}  // namespace korvane
