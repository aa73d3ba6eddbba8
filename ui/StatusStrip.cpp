// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusStrip.h"

#include <QFontMetrics>

#include "ui/Controls.h"

namespace korvane {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
  setFont(PixelFont(QStringLiteral("Arial"), 12));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::AlternateBase);
  // Pad, output, message: the output's full port name needs the most room, the message
  // about a hundred and twenty pixels ("Pitch bend 16383, ch 16").
  struct Place {
    QLabel*& label;
    int left, width;
  };
  for (const Place& place :
       {Place{pad_, 4, kPadWidth}, Place{output_, 126, kOutputWidth}, Place{message_, 300, 127},
        Place{set_, 126 + kOutputWidth - kSetWidth, kSetWidth}}) {
    place.label = new QLabel(this);
    place.label->setGeometry(place.left, 2, place.width, kHeight - 4);
  }
  message_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  set_->setVisible(false);
}

void StatusStrip::show(QLabel* label, const QString& text, bool problem) {
  if (label->toolTip() == text && label->property("problem").toBool() == problem) return;
  label->setToolTip(text);
  label->setProperty("problem", problem);
  label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, label->width()));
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
  const int width = wide ? message_->geometry().right() - pad_->x() : kPadWidth;
  if (pad_->width() == width) return;
  pad_->resize(width, pad_->height());
  pad_->setToolTip(QString());  // elided again at the new width
  output_->setVisible(!wide);
  message_->setVisible(!wide);
  set_->setVisible(!wide && !set_->toolTip().isEmpty());
}

void StatusStrip::showSet(const QString& name) {
  const QString text = name.isEmpty() ? QString() : tr("Set: %1").arg(name);
  const int outputWidth = text.isEmpty() ? kOutputWidth : kOutputWidth - kSetWidth - 4;
  if (output_->width() != outputWidth) {
    output_->resize(outputWidth, output_->height());
    const QString whole = output_->toolTip();
    output_->setToolTip(QString());  // elided again at the new width
    show(output_, whole, output_->property("problem").toBool());
  }
  show(set_, text, false);
  set_->setVisible(!text.isEmpty() && message_->isVisible());
}

void StatusStrip::showOutput(const QString& text, bool problem) {
  show(output_, text, problem);
}

void StatusStrip::showMessage(const QString& text) {
  show(message_, text, false);
}

}  // namespace korvane
