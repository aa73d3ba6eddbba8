// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InputSetup.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>

#include "engine/CaptureControl.h"
#include "ui/PlayingOptionsFields.h"
#include "ui/ShiftLayerPage.h"

namespace korvane {

namespace {

QSpinBox* Spin(int min, int max, int value, const QString& name, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(min, max);
  spin->setValue(value);
  spin->setObjectName(name);
  return spin;
}

QCheckBox* Check(const QString& text, bool checked, const QString& name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setChecked(checked);
  box->setObjectName(name);
  return box;
}

QComboBox* Definitions(const QStringList& names, int chosen, const QString& name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->addItem(QStringLiteral("None"));
  list->addItems(names);
  list->setCurrentIndex(chosen + 1 < list->count() ? chosen + 1 : 0);
  list->setObjectName(name);
  return list;
}

// A button row's toggle box: after the value shown and a pad's feedback boxes.
constexpr int kToggleColumn = 6;

// Hands the wheel of a field without the focus to the page it is on.
class WheelToPage : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* field = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !field || field->hasFocus()) return false;
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
      if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
        QApplication::sendEvent(area->verticalScrollBar(), event);
        break;
      }
    }
    return true;  // never the field's
  }
};

QWidget* Scrolled(QWidget* page) {
  auto* area = new QScrollArea;
  area->setWidget(page);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  return area;
}

}  // namespace

void GuardWheel(QWidget* root) {
  static auto* const guard = new WheelToPage(QApplication::instance());
  for (QWidget* field : root->findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractSpinBox*>(field) && !qobject_cast<QComboBox*>(field) &&
        !qobject_cast<QAbstractSlider*>(field))
      continue;
    if (qobject_cast<QScrollBar*>(field)) continue;  // the page's own
    field->setFocusPolicy(Qt::StrongFocus);          // the wheel gives no focus
    field->removeEventFilter(guard);
    field->installEventFilter(guard);
  }
}

QString InputName(InputKind kind, unsigned index) {
  switch (kind) {
    case InputKind::Axis:
      return QStringLiteral("axis%1").arg(index + 1);
    case InputKind::Button:
      return QStringLiteral("button%1").arg(index + 1);
    case InputKind::HatDirection:
      return QStringLiteral("hat%1%2").arg(index / 4 + 1).arg(HatDirectionName(index));
  }
  return {};
}

QString ControlName(const JoyCaps& device, InputKind kind, unsigned index) {
  const auto text = [](std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  };
  if (device.padMake != PadMake::None && kind == InputKind::Axis && index < kPadAxes)
    return text(PadAxisName(device.padMake, index));
  if (device.padMake != PadMake::None && kind == InputKind::Button && index < kPadButtons)
    return text(PadButtonName(device.padMake, index));
  switch (kind) {
    case InputKind::Axis:
      return QStringLiteral("Axis %1").arg(index + 1);
    case InputKind::Button:
      return QStringLiteral("Button %1").arg(index + 1);
    case InputKind::HatDirection:
      return QStringLiteral("Hat %1 %2").arg(index / 4 + 1).arg(HatDirectionName(index).toLower());
  }
  return {};
}

InputSetup::InputSetup(const SetupContext& context, QWidget* parent)
    : QTabWidget(parent), context_(context) {
  if (context_.device) device_ = context_.device();
  const bool pad = device_.padMake != PadMake::None;
  addTab(mainAxesPage(), pad ? QStringLiteral("Left stick") : QStringLiteral("X and Y"));
  addTab(Scrolled(furtherAxesPage()),
         pad ? QStringLiteral("Sticks and triggers") : QStringLiteral("Axes"));
  addTab(Scrolled(buttonsPage(InputKind::Button)), QStringLiteral("Buttons"));
  if (!pad && (!knownShape() || device_.wNumHats > 0))
    addTab(Scrolled(buttonsPage(InputKind::HatDirection)), QStringLiteral("Hats"));
  shiftLayer_ = new ShiftLayerPage(context_, *this);
  addTab(Scrolled(shiftLayer_), QStringLiteral("Shift layer"));
  GuardWheel(this);
}

bool InputSetup::knownShape() const {
  return device_.wNumAxes + device_.wNumButtons + device_.wNumHats > 0;
}

std::vector<InputSetup::RowGroup> InputSetup::rowGroups(InputKind kind) const {
  const bool hat = kind == InputKind::HatDirection;
  if (device_.padMake == PadMake::None || hat) {
    RowGroup all;
    unsigned last = hat                       ? kHatDirectionCount
                    : kind == InputKind::Axis ? kNumberedAxisCount
                                              : kButtonCount;
    if (knownShape()) {
      const unsigned has = hat                       ? 4 * device_.wNumHats
                           : kind == InputKind::Axis ? device_.wNumAxes
                                                     : device_.wNumButtons;
      last = std::min(last, has);
    }
    for (unsigned index = hat ? 0 : kMainInputs; index < last; ++index) all.inputs.push_back(index);
    return {all};
  }
  // A pad: its groups in order, each with the controls it has.
  std::vector<RowGroup> groups;
  const bool axes = kind == InputKind::Axis;
  const PadGroup order[] = {PadGroup::Sticks, PadGroup::Triggers,    PadGroup::Motion,
                            PadGroup::Touch,  PadGroup::FaceButtons, PadGroup::Dpad,
                            PadGroup::Others};
  for (const PadGroup group : order) {
    RowGroup rows;
    const std::string_view title = kPadGroupNames[static_cast<std::size_t>(group)];
    rows.title = QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
    const unsigned count = axes ? kPadAxes : kPadButtons;
    for (unsigned index = kMainInputs; index < count; ++index) {
      const bool has = axes ? (device_.padAxes >> index & 1u) : (device_.padButtons >> index & 1u);
      const PadGroup in = axes ? PadAxisGroup(index) : PadButtonGroup(index);
      if (has && in == group) rows.inputs.push_back(index);
    }
    if (!rows.inputs.empty()) groups.push_back(rows);
  }
  return groups;
}

QString InputSetup::rowLabel(InputKind kind, unsigned index) const {
  return ControlName(device_, kind, index);
}

void InputSetup::addFineAndDeadZone(QGridLayout* grid, int row, int column, const QString& name,
                                    ControlSlot& slot) {
  QWidget* page = grid->parentWidget();
  auto* fine = Check(QStringLiteral("Fine"), slot.FineSteps, name + "Fine", page);
  fine->setToolTip(
      QStringLiteral("Every value from B to T, instead of steps of a tenth of the range"));
  connect(fine, &QCheckBox::toggled, this, [&slot](bool on) { slot.FineSteps = on; });
  auto* zone = Spin(0, kMaxDeadZone, slot.DeadZone, name + "DeadZone", page);
  zone->setToolTip(
      QStringLiteral("Positions this close to the middle (of 0 to 65535) send the centre value"));
  connect(zone, &QSpinBox::valueChanged, this,
          [&slot](int value) { slot.DeadZone = static_cast<std::uint16_t>(value); });
  grid->addWidget(fine, row, column);
  grid->addWidget(zone, row, column + 1);
}

AxisOptionsFields* InputSetup::addAxisOptions(QGridLayout* grid, int row, int column, int span,
                                              const QString& name, ControlSlot& slot) {
  auto* fields = new AxisOptionsFields(slot, context_.records.SliderTemplates, context_.sliders,
                                       name, context_.rateChanged, grid->parentWidget());
  grid->addWidget(fields, row, column, 1, span);
  return fields;
}

QWidget* InputSetup::mainAxesPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Fine steps"), page), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dead zone"), page), 0, 2);
  const bool pad = device_.padMake != PadMake::None;
  grid->addWidget(
      new QLabel(pad ? rowLabel(InputKind::Axis, PadLeftX) : QStringLiteral("Horizontal"), page), 1,
      0);
  addFineAndDeadZone(grid, 1, 1, QStringLiteral("x"), context_.records.xSlot);
  addAxisOptions(grid, 1, 3, 1, QStringLiteral("x"), context_.records.xSlot);
  grid->addWidget(
      new QLabel(pad ? rowLabel(InputKind::Axis, PadLeftY) : QStringLiteral("Vertical"), page), 2,
      0);
  addFineAndDeadZone(grid, 2, 1, QStringLiteral("y"), context_.records.ySlot);
  addAxisOptions(grid, 2, 3, 1, QStringLiteral("y"), context_.records.ySlot);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(4, 1);
  return page;
}

QWidget* InputSetup::furtherAxesPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const char* const headers[] = {"",      "Controller", "Channel", "",          "Center",
                                 "Range", "Pause",      "",        "Dead zone", "Value"};
  for (int c = 0; c < static_cast<int>(std::size(headers)); ++c)
    grid->addWidget(new QLabel(QString::fromLatin1(headers[c]), page), 0, c);
  Records& records = context_.records;
  int row = 0;
  for (const RowGroup& group : rowGroups(InputKind::Axis)) {
    if (!group.title.isEmpty()) {
      auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(group.title), page);
      grid->addWidget(title, ++row, 0, 1, 3);
    }
    if (device_.padAxes >> PadTiltForward & 1u && group.inputs.front() == PadTiltForward)
      addTiltCentre(grid, row);
    for (const unsigned index : group.inputs) {
      FurtherInput& input = *records.further(InputKind::Axis, index);
      ControlSlot& slot = input.Slot;
      const QString name = InputName(InputKind::Axis, index);
      ++row;
      grid->addWidget(new QLabel(rowLabel(InputKind::Axis, index), page), row, 0);

      auto* list = Definitions(context_.sliders, input.Definition, name + "Controller", page);
      connect(list, &QComboBox::activated, this, [this, &records, &input, index](int item) {
        const ControllerTemplate before = input.Slot.Template;
        input.Definition = item - 1;
        CopyTemplate(input.Slot, records.SliderTemplates, input.Definition);
        if (context_.axisChosen) context_.axisChosen(index, before);
      });
      auto* channel = Spin(1, 16, slot.Channel + 1, name + "Channel", page);
      connect(channel, &QSpinBox::valueChanged, this,
              [&slot](int value) { slot.Channel = static_cast<std::uint8_t>(value - 1); });
      auto* reverse = Check(QStringLiteral("Reverse"), slot.Reverse, name + "Reverse", page);
      connect(reverse, &QCheckBox::toggled, this, [&slot](bool on) { slot.Reverse = on; });
      auto* center = Spin(0, 10, slot.Center, name + "Center", page);
      connect(center, &QSpinBox::valueChanged, this,
              [&slot](int value) { slot.Center = static_cast<std::uint8_t>(value); });
      auto* range = Spin(0, 10, slot.Sensitivity, name + "Range", page);
      connect(range, &QSpinBox::valueChanged, this,
              [&slot](int value) { slot.Sensitivity = static_cast<std::uint8_t>(value); });
      auto* pause = new QToolButton(page);
      pause->setText(QStringLiteral("Pause"));
      pause->setCheckable(true);
      pause->setChecked(input.PauseDown);
      pause->setObjectName(name + "Pause");
      connect(pause, &QToolButton::clicked, this, [this, &input](bool down) {
        input.PauseDown = down;
        ApplyStopRule(input.Slot, down, context_.capturing && context_.capturing());
      });
      auto* status = new QLabel(page);
      status->setObjectName(name + "Status");
      statusLabels_[InputStatusTexts::place(InputKind::Axis, index)] = status;
      status->setMinimumWidth(status->fontMetrics().horizontalAdvance(QStringLiteral("-88888")));

      QWidget* const cells[] = {list, channel, reverse, center, range, pause};
      for (int c = 0; c < static_cast<int>(std::size(cells)); ++c)
        grid->addWidget(cells[c], row, c + 1);
      addFineAndDeadZone(grid, row, 7, name, slot);
      grid->addWidget(status, row, 9);
      // After the choice is copied into the slot: connected second, called second.
      connect(list, &QComboBox::activated, addAxisOptions(grid, ++row, 1, 9, name, slot),
              &AxisOptionsFields::followDefinition);
    }
  }
  if (row == 0) {
    grid->addWidget(new QLabel(QStringLiteral("This joystick has no axes beyond X and Y."), page),
                    ++row, 0, 1, 9);
  }
  grid->setRowStretch(row + 1, 1);
  return page;
}

void InputSetup::addTiltCentre(QGridLayout* grid, int row) {
  auto* button = new QPushButton(QStringLiteral("Set centre"), grid->parentWidget());
  button->setObjectName(QStringLiteral("setTiltCentre"));
  button->setToolTip(
      QStringLiteral("Hold the pad as you play it and press: that tilt plays the middle of "
                     "both tilt axes"));
  connect(button, &QPushButton::clicked, this, [this, button] {
    const bool set = context_.setTiltCentre && context_.setTiltCentre();
    button->setText(set ? QStringLiteral("Set centre (set)")
                        : QStringLiteral("Set centre (the pad cannot be read)"));
  });
  grid->addWidget(button, row, 3, 1, 3);
}

void InputSetup::addFeedback(QGridLayout* grid, int row, const QString& name, FurtherInput& input) {
  QWidget* page = grid->parentWidget();
  ControlSlot& slot = input.Slot;
  auto* rumble = Check(QStringLiteral("Rumble"), slot.Rumble, name + "Rumble", page);
  rumble->setToolTip(device_.rumble ? QStringLiteral("A short rumble on each press")
                                    : QStringLiteral("This pad cannot rumble"));
  rumble->setEnabled(device_.rumble);
  connect(rumble, &QCheckBox::toggled, this, [&slot](bool on) { slot.Rumble = on; });
  auto* light = Check(QStringLiteral("Light"), slot.Light, name + "Light", page);
  light->setToolTip(device_.light
                        ? QStringLiteral("Each press shows the channel in the pad's light")
                        : QStringLiteral("This pad has no light to set"));
  light->setEnabled(device_.light);
  connect(light, &QCheckBox::toggled, this, [&slot](bool on) { slot.Light = on; });
  grid->addWidget(rumble, row, 4);
  grid->addWidget(light, row, 5);
}

QWidget* InputSetup::buttonsPage(InputKind kind) {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Controller"), page), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Channel"), page), 0, 2);
  Records& records = context_.records;
  int row = 0;
  if (device_.padMake != PadMake::None && kind == InputKind::Button) {
    grid->addWidget(
        new QLabel(QStringLiteral("%1 and %2 play as the main window's buttons 1 and 2.")
                       .arg(rowLabel(kind, PadSouth), rowLabel(kind, PadEast)),
                   page),
        ++row, 0, 1, 4);
  }
  if (kind == InputKind::Button) {
    // The main window's two buttons: their toggles are set here.
    ControlSlot* const main[] = {&records.b1Slot, &records.b2Slot};
    for (unsigned index = 0; index < kMainInputs; ++index) {
      ++row;
      grid->addWidget(new QLabel(rowLabel(kind, index), page), row, 0);
      auto* where = new QLabel(QStringLiteral("In the main window"), page);
      where->setEnabled(false);
      where->setToolTip(QStringLiteral("Its definition and channel are set in the main window"));
      grid->addWidget(where, row, 1, 1, 2);
      grid->addWidget(ToggleBox(*main[index], InputName(kind, index), page), row, kToggleColumn);
    }
  }
  for (const RowGroup& group : rowGroups(kind)) {
    if (!group.title.isEmpty())
      grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(group.title), page), ++row, 0, 1,
                      3);
    for (const unsigned index : group.inputs) {
      FurtherInput& input = *records.further(kind, index);
      const QString name = InputName(kind, index);
      ++row;
      grid->addWidget(new QLabel(rowLabel(kind, index), page), row, 0);
      auto* list = Definitions(context_.buttons, input.Definition, name + "Controller", page);
      connect(list, &QComboBox::activated, this, [&records, &input](int item) {
        input.Definition = item - 1;
        CopyTemplate(input.Slot, records.ButtonTemplates, input.Definition);
      });
      auto* channel = Spin(1, 16, input.Slot.Channel + 1, name + "Channel", page);
      connect(channel, &QSpinBox::valueChanged, this,
              [&input](int value) { input.Slot.Channel = static_cast<std::uint8_t>(value - 1); });
      auto* status = new QLabel(page);
      status->setObjectName(name + "Status");
      statusLabels_[InputStatusTexts::place(kind, index)] = status;
      grid->addWidget(list, row, 1);
      grid->addWidget(channel, row, 2);
      grid->addWidget(status, row, 3);
      if (device_.padMake != PadMake::None && kind == InputKind::Button)
        addFeedback(grid, row, name, input);
      grid->addWidget(ToggleBox(input.Slot, name, page), row, kToggleColumn);
    }
  }
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(kToggleColumn + 1, 1);
  return page;
}

void InputSetup::setDefinitions(const QStringList& sliders, const QStringList& buttons) {
  context_.sliders = sliders;
  context_.buttons = buttons;
  const struct {
    InputKind kind;
    unsigned first, last;
    const QStringList& names;
  } groups[] = {{InputKind::Axis, kMainInputs, kAxisCount, sliders},
                {InputKind::Button, kMainInputs, kButtonCount, buttons},
                {InputKind::HatDirection, 0, kHatDirectionCount, buttons}};
  for (const auto& group : groups) {
    for (unsigned index = group.first; index < group.last; ++index) {
      auto* list = findChild<QComboBox*>(InputName(group.kind, index) + "Controller");
      if (!list) continue;
      const QSignalBlocker blocker(list);
      list->clear();
      list->addItem(QStringLiteral("None"));
      list->addItems(group.names);
      const int chosen = context_.records.further(group.kind, index)->Definition;
      list->setCurrentIndex(chosen + 1 < list->count() ? chosen + 1 : 0);
    }
  }
  for (AxisOptionsFields* fields : findChildren<AxisOptionsFields*>())
    fields->setDefinitions(sliders);
  shiftLayer_->setDefinitions(sliders, buttons);
}

void InputSetup::followChosenDefinitions() {
  for (AxisOptionsFields* fields : findChildren<AxisOptionsFields*>()) fields->followDefinition();
}

void InputSetup::showStatus(InputStatusTexts& texts) {
  texts.take([this](int place, std::string_view text) {
    if (!statusLabels_[place]) return;  // an input this device has no row for
    statusLabels_[place]->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  });
}

bool InputSetup::showInput(InputKind kind, unsigned index) {
  const bool main = index < kMainInputs && kind != InputKind::HatDirection;
  if (main && kind == InputKind::Button) return false;
  const QString name = main ? (index == 0 ? QStringLiteral("xFine") : QStringLiteral("yFine"))
                            : InputName(kind, index) + "Controller";
  auto* target = findChild<QWidget*>(name);
  if (!target) return false;
  for (int page = 0; page < count(); ++page) {
    if (!widget(page)->isAncestorOf(target)) continue;
    setCurrentIndex(page);
    if (auto* area = qobject_cast<QScrollArea*>(widget(page))) area->ensureWidgetVisible(target);
  }
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

QString HatDirectionName(unsigned index) {
  const std::string_view name = kHatDirectionNames[index % 4];
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace korvane
