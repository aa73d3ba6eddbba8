// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ShiftLayerPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/ShiftLayer.h"

namespace korvane {

namespace {

constexpr int kKindShift = 8;  // a shift choice's item data: kind << 8 | index

QString MainName(InputKind kind, unsigned index) {
  if (kind == InputKind::Axis) return index == 0 ? QStringLiteral("x") : QStringLiteral("y");
  return QStringLiteral("b%1").arg(index + 1);
}

void Fill(QComboBox* list, const QStringList& names, int chosen) {
  const QSignalBlocker blocker(list);
  list->clear();
  list->addItem(QStringLiteral("Same"));
  list->addItems(names);
  list->setCurrentIndex(chosen + 1 < list->count() ? chosen + 1 : 0);
}

}  // namespace

ShiftLayerPage::ShiftLayerPage(const SetupContext& context, const InputSetup& setup,
                               QWidget* parent)
    : QWidget(parent),
      records_(context.records),
      sliders_(context.sliders),
      buttons_(context.buttons) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Shift button:"), this));
  shift_ = new QComboBox(this);
  shift_->setObjectName(QStringLiteral("shiftButton"));
  shift_->setToolTip(
      QStringLiteral("While this button is held, every input plays its shift layer; the "
                     "button itself plays nothing else"));
  top->addWidget(shift_);
  top->addStretch();
  layout->addLayout(top);
  auto* about = new QLabel(
      QStringLiteral("What each input plays while the shift button is held. \"Same\" keeps "
                     "the first layer's definition or channel. Notes held across a change "
                     "end as they were pressed."),
      this);
  about->setWordWrap(true);
  layout->addWidget(about);

  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  layout->addStretch();
  grid->addWidget(new QLabel(QStringLiteral("Plays"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("With shift plays"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Channel"), this), 0, 3);
  grid->setColumnStretch(4, 1);

  const bool pad = setup.context().device && setup.context().device().padMake != PadMake::None;
  int row = 0;
  shift_->addItem(QStringLiteral("None"), -1);
  auto title = [&](const QString& text) {
    grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(text), this), ++row, 0, 1, 4);
  };
  for (const InputKind kind : {InputKind::Axis, InputKind::Button, InputKind::HatDirection}) {
    if (kind == InputKind::HatDirection && pad) continue;
    title(kind == InputKind::Axis     ? QStringLiteral("Axes")
          : kind == InputKind::Button ? QStringLiteral("Buttons")
                                      : QStringLiteral("Hats"));
    std::vector<unsigned> inputs;
    if (kind != InputKind::HatDirection) inputs = {0, 1};
    for (const auto& group : setup.rowGroups(kind))
      inputs.insert(inputs.end(), group.inputs.begin(), group.inputs.end());
    for (const unsigned index : inputs) {
      const bool main = index < kMainInputs && kind != InputKind::HatDirection;
      const Row input{kind, index, main ? MainName(kind, index) : InputName(kind, index)};
      QString label = setup.rowLabel(kind, index);
      if (main && !pad)
        label = kind == InputKind::Axis
                    ? (index == 0 ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"))
                    : QStringLiteral("Button %1").arg(index + 1);
      addRow(grid, ++row, input, label);
      if (kind != InputKind::Axis) {
        shift_->addItem(label, static_cast<int>(kind) << kKindShift | static_cast<int>(index));
        if (slot(kind, index).ShiftButton && shift_->currentIndex() == 0)
          shift_->setCurrentIndex(shift_->count() - 1);
      }
    }
  }
  connect(shift_, &QComboBox::activated, this, &ShiftLayerPage::chooseShift);
  showFirstLayer();
}

void ShiftLayerPage::showEvent(QShowEvent* event) {
  showFirstLayer();
  QWidget::showEvent(event);
}

void ShiftLayerPage::showFirstLayer() {
  for (const Row& row : rows_) {
    auto* label = findChild<QLabel*>(row.name + "FirstLayer");
    if (!label) continue;
    if (row.index < kMainInputs && row.kind != InputKind::HatDirection) {
      label->setText(QStringLiteral("<i>main window</i>"));
      label->setToolTip(QStringLiteral("The main window's list chooses it"));
      continue;
    }
    const int chosen = records_.further(row.kind, row.index)->Definition;
    const QStringList& names = row.kind == InputKind::Axis ? sliders_ : buttons_;
    label->setText(chosen >= 0 && chosen < names.size() ? names[chosen] : QStringLiteral("None"));
  }
}

ControlSlot& ShiftLayerPage::slot(InputKind kind, unsigned index) {
  if (kind == InputKind::Axis && index < kMainInputs)
    return index == 0 ? records_.xSlot : records_.ySlot;
  if (kind == InputKind::Button && index < kMainInputs)
    return index == 0 ? records_.b1Slot : records_.b2Slot;
  return records_.further(kind, index)->Slot;
}

void ShiftLayerPage::addRow(QGridLayout* grid, int row, const Row& input, const QString& label) {
  rows_.push_back(input);
  ControlSlot& s = slot(input.kind, input.index);
  const bool axis = input.kind == InputKind::Axis;
  grid->addWidget(new QLabel(label, this), row, 0);
  auto* first = new QLabel(this);
  first->setObjectName(input.name + "FirstLayer");
  grid->addWidget(first, row, 1);
  auto* list = new QComboBox(this);
  list->setObjectName(input.name + "ShiftController");
  Fill(list, axis ? sliders_ : buttons_, s.ShiftDefinition);
  const TemplateTable& table = axis ? records_.SliderTemplates : records_.ButtonTemplates;
  connect(list, &QComboBox::activated, this, [&s, &table](int item) {
    s.ShiftDefinition = item - 1;
    CopyShiftTemplate(s, table);
  });
  auto* channel = new QSpinBox(this);
  channel->setObjectName(input.name + "ShiftChannel");
  channel->setRange(0, 16);
  channel->setSpecialValueText(QStringLiteral("Same"));
  channel->setValue(s.ShiftChannel);
  connect(channel, &QSpinBox::valueChanged, this,
          [&s](int value) { s.ShiftChannel = static_cast<std::uint8_t>(value); });
  grid->addWidget(list, row, 2);
  grid->addWidget(channel, row, 3);
}

void ShiftLayerPage::chooseShift(int item) {
  ForEachSlot(records_, [](InputKind kind, unsigned, ControlSlot& s) {
    if (kind != InputKind::Axis) s.ShiftButton = false;
  });
  const int data = shift_->itemData(item).toInt();
  if (data >= 0)
    slot(static_cast<InputKind>(data >> kKindShift), static_cast<unsigned>(data & 0xFF))
        .ShiftButton = true;
}

void ShiftLayerPage::setDefinitions(const QStringList& sliders, const QStringList& buttons) {
  sliders_ = sliders;
  buttons_ = buttons;
  for (const Row& row : rows_) {
    if (auto* list = findChild<QComboBox*>(row.name + "ShiftController"))
      Fill(list, row.kind == InputKind::Axis ? sliders : buttons,
           slot(row.kind, row.index).ShiftDefinition);
  }
  showFirstLayer();
}

}  // namespace korvane
