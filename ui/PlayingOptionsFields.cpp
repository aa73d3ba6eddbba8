// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PlayingOptionsFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <initializer_list>
#include <utility>

#include "engine/CaptureControl.h"
#include "engine/PlayingOptions.h"

namespace korvane {

namespace {

// The curves in CurveKind's order, as a player reads them.
const char* const kCurveNames[] = {"Linear", "Exponential", "Logarithmic", "S-curve"};

}  // namespace

QCheckBox* ToggleBox(ControlSlot& slot, const QString& name, QWidget* parent) {
  auto* box = new QCheckBox(QStringLiteral("Toggle"), parent);
  box->setObjectName(name + "Toggle");
  box->setChecked(slot.Toggle);
  box->setToolTip(
      QStringLiteral("Latch: the first press sends the press, the second its release (a "
                     "note or a pedal held until you press again)"));
  // A held press ends as it was made, whatever this says meanwhile.
  QObject::connect(box, &QCheckBox::toggled, box, [&slot](bool on) { slot.Toggle = on; });
  return box;
}

AxisOptionsFields::AxisOptionsFields(ControlSlot& slot, const TemplateTable& sliders,
                                     const QStringList& names, const QString& name,
                                     std::function<void()> rateChanged, QWidget* parent)
    : QWidget(parent), slot_(slot), sliders_(sliders) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);

  curve_ = new QComboBox(this);
  curve_->setObjectName(name + "Curve");
  for (const char* curve : kCurveNames) curve_->addItem(QString::fromLatin1(curve));
  curve_->setCurrentIndex(static_cast<int>(slot.Curve));
  curve_->setToolTip(
      QStringLiteral("How the value follows the stick: Linear straight; Exponential fine at "
                     "the bottom, fast toward the top; Logarithmic the reverse; S-curve fine "
                     "at both ends, fast through the middle"));
  amount_ = new QSpinBox(this);
  amount_->setObjectName(name + "CurveAmount");
  amount_->setRange(0, kMaxCurveAmount);
  amount_->setValue(slot.CurveAmount);
  amount_->setEnabled(slot.Curve != CurveKind::Linear);
  amount_->setToolTip(QStringLiteral("How strongly the curve bends: 0 straight, 100 steepest"));
  connect(curve_, &QComboBox::activated, this, [this](int kind) {
    slot_.Curve = static_cast<CurveKind>(kind);
    amount_->setEnabled(slot_.Curve != CurveKind::Linear);
  });
  connect(amount_, &QSpinBox::valueChanged, this,
          [this](int value) { slot_.CurveAmount = static_cast<std::uint8_t>(value); });

  rate_ = new QCheckBox(QStringLiteral("Rate"), this);
  rate_->setObjectName(name + "Rate");
  rate_->setChecked(slot.Rate);
  rate_->setToolTip(
      QStringLiteral("The stick moves the value instead of placing it: the farther you push, "
                     "the faster; let go and the value stays"));
  rateTime_ = new QSpinBox(this);
  rateTime_->setObjectName(name + "RateTime");
  rateTime_->setRange(kMinRateTime, kMaxRateTime);
  rateTime_->setSingleStep(100);
  rateTime_->setSuffix(QStringLiteral(" ms"));
  rateTime_->setValue(slot.RateTime);
  rateTime_->setEnabled(slot.Rate);
  rateTime_->setToolTip(
      QStringLiteral("How long a full push takes to move the value from one end to the other"));
  connect(rate_, &QCheckBox::toggled, this, [this, changed = std::move(rateChanged)](bool on) {
    slot_.Rate = on;
    RestRate(slot_);  // the clock starts from the stick's next movement
    rateTime_->setEnabled(on);
    if (changed) changed();
  });
  connect(rateTime_, &QSpinBox::valueChanged, this,
          [this](int value) { slot_.RateTime = static_cast<std::uint16_t>(value); });

  split_ = new QComboBox(this);
  split_->setObjectName(name + "Split");
  split_->setToolTip(
      QStringLiteral("One axis, two controllers: the left (or upper) half plays this "
                     "definition, the right (or lower) half the axis's own"));
  fillSplit(names);
  connect(split_, &QComboBox::activated, this, [this](int item) {
    slot_.SplitDefinition = item - 1;
    CopySplitTemplate(slot_, sliders_);  // plays at once, as a new choice in a list does
  });

  row->addWidget(new QLabel(QStringLiteral("Curve"), this));
  row->addWidget(curve_);
  row->addWidget(amount_);
  row->addSpacing(8);
  row->addWidget(rate_);
  row->addWidget(rateTime_);
  row->addSpacing(8);
  row->addWidget(new QLabel(QStringLiteral("Split"), this));
  row->addWidget(split_);
  row->addStretch();
  for (QWidget* field : std::initializer_list<QWidget*>{curve_, amount_, rate_, rateTime_, split_})
    tips_.append({field, field->toolTip()});
  followDefinition();
}

void AxisOptionsFields::setDefinitions(const QStringList& names) {
  const QSignalBlocker blocker(split_);
  fillSplit(names);
  followDefinition();  // the slot plays its definition as it now reads
}

void AxisOptionsFields::followDefinition() {
  // The first layer's: the definition chosen for the axis, shifted or not.
  const ControllerTemplate& chosen = slot_.Shifted ? slot_.LayerTemplate : slot_.Template;
  const bool notes = chosen.Mode != PlayMode::Message;
  // A field greyed out as the others stand stays so when the row is enabled again.
  setEnabled(!notes);
  const QString why = QStringLiteral(
      "This axis plays notes (a SCALE or a NOTE): it plays by its own rules, "
      "which curve, rate and split leave as they are");
  setToolTip(notes ? why : QString());
  for (const auto& [field, tip] : tips_) field->setToolTip(notes ? why : tip);
}

void AxisOptionsFields::fillSplit(const QStringList& names) {
  split_->clear();
  split_->addItem(QStringLiteral("None"));
  split_->addItems(names);
  // A half plays messages: a definition that plays notes is not a half's to play.
  auto* model = qobject_cast<QStandardItemModel*>(split_->model());
  for (int i = 0; model && i < names.size() && i < kTemplateCount; ++i) {
    if (sliders_[static_cast<std::size_t>(i)].Mode != PlayMode::Message)
      model->item(i + 1)->setEnabled(false);
  }
  const int chosen = slot_.SplitDefinition + 1;
  split_->setCurrentIndex(chosen < split_->count() ? chosen : 0);
}

}  // namespace korvane
