// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TempoBox.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace korvane {

namespace {

constexpr int kFollowMs = 200;  // a tap from the pad shows within a moment

}  // namespace

TempoBox::TempoBox(MultimediaServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Tempo of the arpeggios:"), this);
  bpm_ = new QDoubleSpinBox(this);
  bpm_->setObjectName(QStringLiteral("tempo"));
  bpm_->setRange(kMinTempo / 100.0, kMaxTempo / 100.0);
  bpm_->setDecimals(2);
  bpm_->setSingleStep(1.0);
  bpm_->setSuffix(QStringLiteral(" BPM"));
  bpm_->setKeyboardTracking(false);
  bpm_->setToolTip(
      QStringLiteral("The beats per minute ARPEGGIO buttons play on; a TAP button on the pad "
                     "taps it too. Kept in korvane.ini as [Tempo] BPM"));
  label->setBuddy(bpm_);
  tap_ = new QPushButton(QStringLiteral("Tap"), this);
  tap_->setObjectName(QStringLiteral("tap"));
  tap_->setToolTip(QStringLiteral("Click in time: from the second click on, the tempo follows"));
  row->addWidget(label);
  row->addWidget(bpm_);
  row->addWidget(tap_);
  row->addStretch();
  follow();
  connect(bpm_, &QDoubleSpinBox::valueChanged, this, [this](double bpm) {
    services_.clockSetTempo(static_cast<std::uint32_t>(std::lround(bpm * 100)));
  });
  connect(tap_, &QPushButton::pressed, this, [this] {
    services_.clockTap();
    follow();
  });
  connect(&timer_, &QTimer::timeout, this, &TempoBox::follow);
  timer_.start(kFollowMs);
}

void TempoBox::follow() {
  if (bpm_->hasFocus()) return;
  const double shown = services_.clockGetTempo() / 100.0;
  if (std::abs(bpm_->value() - shown) < 0.005) return;
  const QSignalBlocker quiet(bpm_);  // showing the clock's tempo sets nothing
  bpm_->setValue(shown);
}

}  // namespace korvane
