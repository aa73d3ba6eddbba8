// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/InputSetup.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QWheelEvent>
#include <span>

#include "engine/CaptureControl.h"
#include "engine/Scales.h"
#include "ui/NoteSpinBox.h"
#include "ui/OutputChooser.h"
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

// What a row's list offers beside the definitions, for an axis and for a button or hat
// direction; an entry with `ask` asks for its number (or note, program, scale) first.
struct QuickEntry {
  const char* text;
  QuickChoice choice;
  bool ask = false;
};
const QuickEntry kAxisQuick[] = {
    {"CC 1 Modulation", {QuickKind::Controller, 1}},
    {"CC 2 Breath", {QuickKind::Controller, 2}},
    {"CC 7 Volume", {QuickKind::Controller, 7}},
    {"CC 10 Pan", {QuickKind::Controller, 10}},
    {"CC 11 Expression", {QuickKind::Controller, 11}},
    {"CC 71 Resonance", {QuickKind::Controller, 71}},
    {"CC 74 Cutoff", {QuickKind::Controller, 74}},
    {"CC 91 Reverb", {QuickKind::Controller, 91}},
    {"CC 93 Chorus", {QuickKind::Controller, 93}},
    {"Controller...", {QuickKind::Controller, 1}, true},
    {"Pitch bend", {QuickKind::PitchBend, 0}},
    {"Note...", {QuickKind::Note, 60}, true},
    {"Scale...", {QuickKind::Scale, 60}, true},
};
const QuickEntry kButtonQuick[] = {
    {"CC 64 Sustain", {QuickKind::Controller, 64}},
    {"Controller...", {QuickKind::Controller, 64}, true},
    {"Note...", {QuickKind::Note, 60}, true},
    {"Program...", {QuickKind::Program, 0}, true},
};
// A quick entry's item data: its place in its table, after this.
constexpr int kQuickData = 1000;

std::span<const QuickEntry> QuickEntries(InputKind kind) {
  if (kind == InputKind::Axis) return kAxisQuick;
  return kButtonQuick;
}

// Asks what the entry leaves open: the controller's number, the note, the program, the
// scale's root and name. False when the user cancels.
bool AskQuick(QWidget* parent, QuickChoice& choice) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("quickChoice"));
  dialog.setWindowTitle(QStringLiteral("What the input plays"));
  auto* form = new QFormLayout(&dialog);
  QSpinBox* number = nullptr;
  NoteSpinBox* note = nullptr;
  QComboBox* program = nullptr;
  QComboBox* scale = nullptr;
  switch (choice.kind) {
    case QuickKind::Controller:
      number = Spin(0, 127, choice.number, QStringLiteral("quickNumber"), &dialog);
      form->addRow(QStringLiteral("Controller number:"), number);
      break;
    case QuickKind::Program:
      program = new QComboBox(&dialog);
      program->setObjectName(QStringLiteral("quickProgram"));
      for (int p = 0; p < 128; ++p)
        program->addItem(QStringLiteral("%1 %2").arg(p + 1).arg(GeneralMidiName(p)), p);
      program->setCurrentIndex(choice.number);
      program->setMaxVisibleItems(16);
      form->addRow(QStringLiteral("Program:"), program);
      break;
    case QuickKind::Note:
    case QuickKind::Scale:
      note = new NoteSpinBox(&dialog);
      note->setObjectName(QStringLiteral("quickNote"));
      note->setRange(0, 127);
      note->setNoteNames(true);
      note->setValue(choice.number);
      form->addRow(
          choice.kind == QuickKind::Note ? QStringLiteral("Note:") : QStringLiteral("Root:"), note);
      if (choice.kind == QuickKind::Scale) {
        scale = new QComboBox(&dialog);
        scale->setObjectName(QStringLiteral("quickScale"));
        for (const NamedScale& named : Scales())
          scale->addItem(
              QString::fromLatin1(named.name.data(), static_cast<qsizetype>(named.name.size())));
        scale->setCurrentText(QString::fromStdString(choice.scale));
        form->addRow(QStringLiteral("Scale:"), scale);
      }
      break;
    case QuickKind::PitchBend:
      return true;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (number) choice.number = number->value();
  if (program) choice.number = program->currentData().toInt();
  if (note) choice.number = note->value();
  if (scale) choice.scale = scale->currentText().toStdString();
  return true;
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
  const char* const headers[] = {"", "Controller", "Channel", "Fine steps", "Dead zone"};
  for (int c = 0; c < static_cast<int>(std::size(headers)); ++c)
    grid->addWidget(new QLabel(QString::fromLatin1(headers[c]), page), 0, c);
  const bool pad = device_.padMake != PadMake::None;
  const struct {
    const char* name;
    unsigned axis;
    const char* numbered;
    ControlSlot& slot;
  } axes[] = {{"x", PadLeftX, "Horizontal", context_.records.xSlot},
              {"y", PadLeftY, "Vertical", context_.records.ySlot}};
  int row = 0;
  for (const auto& axis : axes) {
    const QString name = QString::fromLatin1(axis.name);
    ++row;
    grid->addWidget(
        new QLabel(pad ? rowLabel(InputKind::Axis, axis.axis) : QString::fromLatin1(axis.numbered),
                   page),
        row, 0);
    addMainRow(grid, row, {InputKind::Axis, axis.axis, static_cast<int>(axis.axis)}, name);
    addFineAndDeadZone(grid, row, 3, name, axis.slot);
    addSolo(grid, row, 5, InputKind::Axis, axis.axis, name);
    // Its playing options on the line under it, as the further axes have them.
    addAxisOptions(grid, ++row, 1, 5, name, axis.slot);
  }
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(6, 1);
  return page;
}

void InputSetup::addMainRow(QGridLayout* grid, int row, const Row& input, const QString& name) {
  QWidget* page = grid->parentWidget();
  if (!context_.mainChoice) {
    auto* where = new QLabel(QStringLiteral("In the main window"), page);
    where->setEnabled(false);
    where->setToolTip(QStringLiteral("Its definition and channel are set in the main window"));
    grid->addWidget(where, row, 1, 1, 2);
    return;
  }
  const ControlSlot* const mainSlots[] = {&context_.records.xSlot, &context_.records.ySlot,
                                          &context_.records.b1Slot, &context_.records.b2Slot};
  auto* list = definitionList(input, name + "Controller", page);
  list->setToolTip(QStringLiteral("The main window's list of this input, here too"));
  auto* channel = Spin(1, 16, mainSlots[input.main]->Channel + 1, name + "Channel", page);
  channel->setToolTip(QStringLiteral("The main window's channel of this input, here too"));
  const unsigned main = static_cast<unsigned>(input.main);
  connect(channel, &QSpinBox::valueChanged, this, [this, main](int value) {
    if (context_.setMainChannel) context_.setMainChannel(main, value - 1);
  });
  grid->addWidget(list, row, 1);
  grid->addWidget(channel, row, 2);
}

QComboBox* InputSetup::definitionList(const Row& row, const QString& name, QWidget* page) {
  auto* list = new QComboBox(page);
  list->setObjectName(name);
  list->setMaxVisibleItems(24);
  fillList(list, row);
  connect(list, &QComboBox::activated, this,
          [this, list, row](int item) { listChosen(list, row, item); });
  return list;
}

void InputSetup::fillList(QComboBox* list, const Row& row) {
  const QSignalBlocker blocker(list);
  list->clear();
  list->addItem(QStringLiteral("None"));
  const bool axis = row.kind == InputKind::Axis;
  list->addItems(axis ? context_.sliders : context_.buttons);
  if (row.main >= 0) {  // the main window's lists have no "None"
    if (auto* model = qobject_cast<QStandardItemModel*>(list->model()))
      model->item(0)->setEnabled(false);
  }
  if (!context_.settingsFile.empty()) {
    list->insertSeparator(list->count());
    list->addItem(QStringLiteral("Or send:"));
    if (auto* model = qobject_cast<QStandardItemModel*>(list->model()))
      model->item(list->count() - 1)->setEnabled(false);
    const std::span<const QuickEntry> quick = QuickEntries(row.kind);
    for (std::size_t i = 0; i < quick.size(); ++i) {
      list->addItem(QString::fromLatin1(quick[i].text), kQuickData + static_cast<int>(i));
      list->setItemData(list->count() - 1,
                        QStringLiteral("Makes a definition that sends it, or uses one that does"),
                        Qt::ToolTipRole);
    }
  }
  const int entry = entryOf(row);
  const int listed = static_cast<int>((axis ? context_.sliders : context_.buttons).size());
  list->setCurrentIndex(entry >= 0 && entry < listed ? entry + 1 : 0);
}

int InputSetup::entryOf(const Row& row) const {
  if (row.main >= 0)
    return context_.mainChoice ? context_.mainChoice(static_cast<unsigned>(row.main)) : -1;
  return context_.records.further(row.kind, row.index)->Definition;
}

void InputSetup::listChosen(QComboBox* list, const Row& row, int item) {
  const QVariant data = list->itemData(item);
  if (!data.isValid() || data.toInt() < kQuickData) {  // None or a definition
    const auto listed = (row.kind == InputKind::Axis ? context_.sliders : context_.buttons).size();
    if (item - 1 < static_cast<int>(listed))
      choose(row, item - 1);
    else
      fillList(list, row);  // the separator or the heading: nothing to choose
    return;
  }
  // Until the definition is there, the list shows what the input plays now.
  fillList(list, row);
  QuickChoice choice =
      QuickEntries(row.kind)[static_cast<std::size_t>(data.toInt() - kQuickData)].choice;
  if (QuickEntries(row.kind)[static_cast<std::size_t>(data.toInt() - kQuickData)].ask &&
      !AskQuick(this, choice))
    return;
  const DefinitionKind kind =
      row.kind == InputKind::Axis ? DefinitionKind::Slider : DefinitionKind::Button;
  const std::string line = QuickLine(choice, kind);
  const std::vector<ListedDefinition> listed =
      context_.definitions ? context_.definitions() : std::vector<ListedDefinition>();
  if (const int same = SameDefinition(listed, kind, line); same >= 0) {
    choose(row, same);
    return;
  }
  std::string error;
  const int key = AddDefinition(context_.settingsFile, line, error);
  if (key == 0) {
    QMessageBox::warning(this, QStringLiteral("What the input plays"),
                         QStringLiteral("The definition %1 could not be written: %2")
                             .arg(QString::fromStdString(line), QString::fromStdString(error)));
    return;
  }
  std::erase_if(pending_, [&row](const Pending& p) {
    return p.row.kind == row.kind && p.row.index == row.index && p.row.main == row.main;
  });
  pending_.push_back({row, kind, key});
  if (context_.reloadDefinitions) context_.reloadDefinitions();
}

void InputSetup::choose(const Row& row, int entry) {
  Records& records = context_.records;
  if (row.main >= 0) {
    if (context_.chooseMain && entry >= 0)
      context_.chooseMain(static_cast<unsigned>(row.main), entry);
  } else {
    FurtherInput& input = *records.further(row.kind, row.index);
    const ControllerTemplate before = input.Slot.Template;
    input.Definition = entry;
    const bool axis = row.kind == InputKind::Axis;
    CopyTemplate(input.Slot, axis ? records.SliderTemplates : records.ButtonTemplates,
                 input.Definition);
    if (axis && context_.axisChosen) context_.axisChosen(row.index, before);
  }
  const QString name =
      row.main >= 0 && row.kind == InputKind::Axis
          ? (row.index == 0 ? QStringLiteral("xController") : QStringLiteral("yController"))
          : InputName(row.kind, row.index) + "Controller";
  if (auto* list = findChild<QComboBox*>(name)) fillList(list, row);
  followChosenDefinitions();
}

void InputSetup::resolvePending() {
  if (!context_.definitions) return;
  const std::vector<ListedDefinition> listed = context_.definitions();
  std::vector<Pending> still;
  for (const Pending& p : pending_) {
    const int entry = ListIndexOfKey(listed, p.kind, p.key);
    if (entry >= 0)
      choose(p.row, entry);
    else
      still.push_back(p);
  }
  pending_ = std::move(still);
}

void InputSetup::followMainInputs() {
  if (!context_.mainChoice) return;
  const ControlSlot* const mainSlots[] = {&context_.records.xSlot, &context_.records.ySlot,
                                          &context_.records.b1Slot, &context_.records.b2Slot};
  const char* const names[] = {"x", "y", "button1", "button2"};
  for (unsigned main = 0; main < 4; ++main) {
    const QString name = QString::fromLatin1(names[main]);
    if (auto* list = findChild<QComboBox*>(name + "Controller")) {
      const int entry = context_.mainChoice(main);
      if (list->currentIndex() != entry + 1 && entry + 1 < list->count()) {
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(entry + 1);
      }
    }
    if (auto* channel = findChild<QSpinBox*>(name + "Channel")) {
      if (channel->value() != mainSlots[main]->Channel + 1) {
        const QSignalBlocker blocker(channel);
        channel->setValue(mainSlots[main]->Channel + 1);
      }
    }
  }
}

QString InputSetup::playsText(InputKind kind, unsigned index) const {
  const bool axis = kind == InputKind::Axis;
  const bool main = index < kMainInputs && kind != InputKind::HatDirection;
  int entry = -1;
  int channel = 0;
  if (main) {
    entry = context_.mainChoice ? context_.mainChoice((axis ? 0 : 2) + index) : -1;
    const ControlSlot* const mainSlots[] = {&context_.records.xSlot, &context_.records.ySlot,
                                            &context_.records.b1Slot, &context_.records.b2Slot};
    channel = mainSlots[(axis ? 0 : 2) + index]->Channel;
  } else if (const FurtherInput* input = context_.records.further(kind, index)) {
    entry = input->Definition;
    channel = input->Slot.Channel;
  }
  const QStringList& names = axis ? context_.sliders : context_.buttons;
  if (entry < 0 || entry >= names.size()) return QStringLiteral("nothing");
  return QStringLiteral("%1, channel %2").arg(names[entry]).arg(channel + 1);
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

      auto* list = definitionList({InputKind::Axis, index}, name + "Controller", page);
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
      addSolo(grid, row, 10, InputKind::Axis, index, name);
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

void InputSetup::addSolo(QGridLayout* grid, int row, int column, InputKind kind, unsigned index,
                         const QString& name) {
  if (!context_.setSolo) return;
  auto* button = new QToolButton(grid->parentWidget());
  button->setText(QStringLiteral("Solo"));
  button->setCheckable(true);
  button->setObjectName(name + "Solo");
  button->setToolTip(
      QStringLiteral("Only this input plays, every other is held silent: for a MIDI learn that "
                     "listens for the first control that moves. Click again to end it"));
  // Lit while soloed: the one input that plays must be seen at a glance.
  button->setStyleSheet(QStringLiteral(
      "QToolButton:checked { background-color: #f2b400; color: black; font-weight: bold;"
      " border: 1px solid #9a7000; border-radius: 3px; padding: 2px 6px; }"));
  button->setChecked(context_.soloed && context_.soloed(kind, index));
  connect(button, &QToolButton::clicked, this, [this, kind, index](bool on) {
    context_.setSolo(kind, index, on);
    followSolo();
  });
  grid->addWidget(button, row, column);
  soloButtons_.push_back({button, kind, index});
}

void InputSetup::followSolo() {
  for (const SoloButton& solo : soloButtons_) {
    const bool on = context_.soloed && context_.soloed(solo.kind, solo.index);
    if (solo.button->isChecked() == on) continue;
    const QSignalBlocker blocker(solo.button);
    solo.button->setChecked(on);
  }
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
      addMainRow(grid, row, {kind, index, static_cast<int>(kMainInputs + index)},
                 InputName(kind, index));
      grid->addWidget(ToggleBox(*main[index], InputName(kind, index), page), row, kToggleColumn);
      addSolo(grid, row, kToggleColumn + 1, kind, index, InputName(kind, index));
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
      auto* list = definitionList({kind, index}, name + "Controller", page);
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
      addSolo(grid, row, kToggleColumn + 1, kind, index, name);
    }
  }
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(kToggleColumn + 2, 1);
  return page;
}

void InputSetup::setDefinitions(const QStringList& sliders, const QStringList& buttons) {
  context_.sliders = sliders;
  context_.buttons = buttons;
  const struct {
    InputKind kind;
    unsigned first, last;
  } groups[] = {{InputKind::Axis, kMainInputs, kAxisCount},
                {InputKind::Button, kMainInputs, kButtonCount},
                {InputKind::HatDirection, 0, kHatDirectionCount}};
  for (const auto& group : groups) {
    for (unsigned index = group.first; index < group.last; ++index) {
      if (auto* list = findChild<QComboBox*>(InputName(group.kind, index) + "Controller"))
        fillList(list, {group.kind, index});
    }
  }
  const struct {
    const char* name;
    Row row;
  } mains[] = {{"xController", {InputKind::Axis, 0, 0}},
               {"yController", {InputKind::Axis, 1, 1}},
               {"button1Controller", {InputKind::Button, 0, 2}},
               {"button2Controller", {InputKind::Button, 1, 3}}};
  for (const auto& main : mains)
    if (auto* list = findChild<QComboBox*>(QString::fromLatin1(main.name)))
      fillList(list, main.row);
  for (AxisOptionsFields* fields : findChildren<AxisOptionsFields*>())
    fields->setDefinitions(sliders);
  shiftLayer_->setDefinitions(sliders, buttons);
  resolvePending();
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
  QString name = InputName(kind, index) + "Controller";
  if (main && kind == InputKind::Axis)
    name = index == 0 ? QStringLiteral("xController") : QStringLiteral("yController");
  auto* target = findChild<QWidget*>(name);
  // Without the main window's lists here, its axes' first field is their fine steps.
  if (!target && main && kind == InputKind::Axis)
    target = findChild<QWidget*>(index == 0 ? QStringLiteral("xFine") : QStringLiteral("yFine"));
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
