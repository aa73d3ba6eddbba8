// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DefinitionsWindow.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "engine/DefinitionCheck.h"
#include "engine/NoteDefinitions.h"
#include "settings/PrivateProfile.h"
#include "settings/Settings.h"
#include "ui/CurveView.h"
#include "ui/PlayFields.h"

namespace korvane {

namespace {

constexpr int kPollMs = 100;  // the axis settings are followed at this pace
constexpr int kBoundLimit = 999999;
constexpr int kNameColumnWidth = 260;  // longer names are elided, whole in the tooltip
constexpr int kHeadingName = 40;       // characters of the name in the builder's heading
// The reader sees 79 characters of a line; a name can take no more than the keyword leaves.
constexpr int kLongestName = static_cast<int>(kDefinitionBufferSize) - 1 - 7;  // "SLIDER "

// In the order of MessageType.
const char* const kTypeNames[] = {
    "Control change (7-bit)", "Control change, 14-bit (MSB and LSB)",
    "Pitch bend (14-bit)",    "Channel pressure",
    "Poly pressure",          "Note (velocity and release value)",
    "Program change",         "Raw bytes (L and H places)",
};

const char* const kAxisNames[kAxisCount] = {"Horizontal", "Vertical", "Axis 3",  "Axis 4",
                                            "Axis 5",     "Axis 6",   "Axis 7",  "Axis 8",
                                            "Axis 9",     "Axis 10",  "Axis 11", "Axis 12"};

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

std::string Value(const QString& s) {
  return s.toStdString();
}

// The kinds the builder offers after SLIDER and BUTTON, in its list's order.
constexpr PlayMode kPlayKinds[] = {
    PlayMode::Note,  PlayMode::Scale,    PlayMode::Chord,   PlayMode::Degree,  PlayMode::Shift,
    PlayMode::Strum, PlayMode::Arpeggio, PlayMode::ArpRate, PlayMode::ArpGate, PlayMode::Tap};

// The lists a definition of kind `kind` (a SLIDER or BUTTON) or mode `mode` joins.
bool InLists(DefinitionKind lists, DefinitionKind kind, PlayMode mode) {
  if (mode == PlayMode::Message) return kind == lists;
  return lists == DefinitionKind::Slider ? OnAxisLists(mode) : OnButtonLists(mode);
}

QString KindName(DefinitionKind kind) {
  return kind == DefinitionKind::Button ? QStringLiteral("BUTTON") : QStringLiteral("SLIDER");
}

// Why the line cannot be saved as a definition that plays; empty when it can.
QString SaveReason(const DefinitionForm& f, const std::string& line) {
  if (NameToken(f.name).empty()) return QStringLiteral("Give the definition a name.");
  constexpr std::size_t kSeen = kDefinitionBufferSize - 1;
  if (line.size() > kSeen) {
    return QStringLiteral(
               "The line is %1 characters long, but only the first %2 are read: shorten the "
               "name by %3 characters.")
        .arg(line.size())
        .arg(kSeen)
        .arg(line.size() - kSeen);
  }
  ControllerTemplate t;
  std::string_view name;
  ReadDefinition(line, t, name);
  if (t.ByteCount == 0) return QStringLiteral("It sends nothing: give it message bytes.");
  return {};
}

// Why a note-playing line cannot be saved; empty when it can.
QString PlaySaveReason(const std::string& name, const std::string& line) {
  if (NameToken(name).empty()) return QStringLiteral("Give the definition a name.");
  constexpr std::size_t kSeen = kPlayDefinitionBufferSize - 1;
  if (line.size() > kSeen) {
    return QStringLiteral("The line is %1 characters long, but only the first %2 are read.")
        .arg(line.size())
        .arg(kSeen);
  }
  ControllerTemplate t;
  std::string_view read;
  ReadPlayDefinition(line, t, read);
  if ((t.Mode == PlayMode::Chord || t.Mode == PlayMode::Arpeggio) && !t.Play.OnDegree &&
      t.Play.ChordCount == 0)
    return QStringLiteral("The chord has no notes: give it intervals.");
  return {};
}

// The message in words, as the reader reads the value.
QString Words(const std::string& value) {
  ControllerTemplate played;
  std::string_view name;
  if (ReadPlayDefinition(value, played, name) != PlayMode::Message)
    return Text(DescribePlay(played));
  const std::optional<DefinitionForm> form = FormOf(value);
  return form ? Text(Describe(*form)) : QString();
}

}  // namespace

DefinitionsWindow::DefinitionsWindow(DefinitionsContext context, QWidget* owner)
    : QWidget(owner, Qt::Window), context_(std::move(context)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Controller definitions"));
  setObjectName(QStringLiteral("definitions"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QWidget(this);
  buildList(left);
  layout->addWidget(left, 5);
  auto* right = new QVBoxLayout;
  right->addWidget(buildBuilder());
  right->addWidget(buildCurve(), 1);
  // While the curve is hidden the space goes here, so that what follows stays at the
  // window's bottom edge.
  right->addStretch(0);
  // Save keeps its place at the bottom, beside New and Delete, however many rows the
  // builder shows: a click aimed at it never lands elsewhere.
  auto* saveRow = new QHBoxLayout;
  saveReason_ = new QLabel(this);
  saveReason_->setObjectName(QStringLiteral("saveReason"));
  saveReason_->setWordWrap(true);
  saveRow->addWidget(saveReason_, 1);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setObjectName(QStringLiteral("save"));
  connect(save_, &QPushButton::clicked, this, &DefinitionsWindow::save);
  saveRow->addWidget(save_, 0, Qt::AlignBottom);
  right->addLayout(saveRow);
  layout->addLayout(right, 4);
  resize(980, 600);

  connect(&poll_, &QTimer::timeout, this, [this] {
    if (!isVisible()) return;
    updateCurve();
    if (context_.capturing && !context_.capturing()) curve_->showPosition(std::nullopt);
  });
  poll_.start(kPollMs);
  loader_ = new DefinitionsLoader(
      context_.file, [this](const DefinitionsFile& read) { showDefinitions(read); }, this);
  reload();
  selectKey(0);
}

void DefinitionsWindow::buildList(QWidget* parent) {
  auto* column = new QVBoxLayout(parent);
  column->setContentsMargins(0, 0, 0, 0);
  list_ = new QTreeWidget(parent);
  list_->setObjectName(QStringLiteral("list"));
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Kind"), QStringLiteral("Name"),
                          QStringLiteral("Message"), QStringLiteral("Warnings")});
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(3, QHeaderView::Stretch);
  list_->header()->setMaximumSectionSize(kNameColumnWidth);  // the window keeps to the screen
  list_->setTextElideMode(Qt::ElideRight);
  connect(list_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { selectKey(item->data(0, Qt::UserRole).toInt()); });
  column->addWidget(list_, 1);
  fileWarnings_ = new QLabel(parent);
  fileWarnings_->setObjectName(QStringLiteral("fileWarnings"));
  fileWarnings_->setWordWrap(true);
  column->addWidget(fileWarnings_);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("New"), parent);
  add->setObjectName(QStringLiteral("new"));
  connect(add, &QPushButton::clicked, this, &DefinitionsWindow::newDefinition);
  delete_ = new QPushButton(QStringLiteral("Delete..."), parent);
  delete_->setObjectName(QStringLiteral("delete"));
  connect(delete_, &QPushButton::clicked, this, &DefinitionsWindow::deleteSelected);
  buttons->addWidget(add);
  buttons->addWidget(delete_);
  buttons->addStretch();
  column->addLayout(buttons);
}

QGroupBox* DefinitionsWindow::buildBuilder() {
  auto* box = new QGroupBox(this);
  auto* column = new QVBoxLayout(box);
  heading_ = new QLabel(box);
  // The rows that come and go hold no text that wraps: Qt's form layout keeps the heights
  // it found for a width, so a row shown again after others changed could get none.
  auto* form = new QFormLayout;
  form_ = form;
  column->addLayout(form);
  form->addRow(heading_);
  kind_ = new QComboBox(box);
  kind_->setObjectName(QStringLiteral("kind"));
  kind_->addItems({QStringLiteral("SLIDER (an axis)"), QStringLiteral("BUTTON"),
                   QStringLiteral("NOTE (a button, or a trigger as deep as pressed)"),
                   QStringLiteral("SCALE (an axis or a stick plays a scale)"),
                   QStringLiteral("CHORD (a button plays a chord)"),
                   QStringLiteral("DEGREE (a button plays the scale's pointed degree)"),
                   QStringLiteral("SHIFT (a button shifts octave or key)"),
                   QStringLiteral("STRUM (an axis strums the chord a held button chose)"),
                   QStringLiteral("ARPEGGIO (a button plays its chord one note after another)"),
                   QStringLiteral("ARPRATE (an axis sets the arpeggio's note value)"),
                   QStringLiteral("ARPGATE (an axis sets the arpeggio's gate)"),
                   QStringLiteral("TAP (a button taps the tempo)")});
  form->addRow(QStringLiteral("Kind:"), kind_);
  name_ = new QLineEdit(box);
  name_->setObjectName(QStringLiteral("name"));
  name_->setMaxLength(kLongestName);
  name_->setToolTip(
      QStringLiteral("What the lists show; blanks and the characters that end a "
                     "name become '_'"));
  form->addRow(QStringLiteral("Name:"), name_);
  play_ = new PlayFields(box, form, form->rowCount());
  connect(play_, &PlayFields::changed, this, &DefinitionsWindow::formChanged);
  type_ = new QComboBox(box);
  type_->setObjectName(QStringLiteral("type"));
  for (const char* name : kTypeNames) type_->addItem(QString::fromLatin1(name));
  form->addRow(QStringLiteral("Message:"), type_);
  numberLabel_ = new QLabel(box);
  number_ = new NoteSpinBox(box);
  number_->setObjectName(QStringLiteral("number"));
  form->addRow(numberLabel_, number_);
  rawLabel_ = new QLabel(QStringLiteral("Bytes:"), box);
  raw_ = new QLineEdit(box);
  raw_->setObjectName(QStringLiteral("raw"));
  raw_->setToolTip(
      QStringLiteral("Decimal bytes, status bytes on channel 0; L and H mark the "
                     "places of the value's low and high 7 bits"));
  form->addRow(rawLabel_, raw_);
  bottomLabel_ = new QLabel(box);
  bottom_ = new QSpinBox(box);
  bottom_->setObjectName(QStringLiteral("bottom"));
  bottom_->setRange(-kBoundLimit, kBoundLimit);
  form->addRow(bottomLabel_, bottom_);
  topLabel_ = new QLabel(box);
  top_ = new QSpinBox(box);
  top_->setObjectName(QStringLiteral("top"));
  top_->setRange(-kBoundLimit, kBoundLimit);
  form->addRow(topLabel_, top_);

  // The line and the warnings, which wrap, in rows that are always there.
  result_ = new QGridLayout;
  column->addLayout(result_);
  line_ = new QLabel(box);
  line_->setObjectName(QStringLiteral("line"));
  line_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line_->setWordWrap(true);
  warnings_ = new QLabel(box);
  warnings_->setObjectName(QStringLiteral("warnings"));
  warnings_->setWordWrap(true);
  int row = 0;
  for (const auto& [label, field] : {std::pair{QStringLiteral("Writes:"), line_},
                                     std::pair{QStringLiteral("Check:"), warnings_}}) {
    result_->addWidget(new QLabel(label, box), row, 0, Qt::AlignLeft | Qt::AlignTop);
    result_->addWidget(field, row++, 1);
  }
  result_->setColumnStretch(1, 1);
  result_->setHorizontalSpacing(form->horizontalSpacing());

  connect(kind_, &QComboBox::currentIndexChanged, this, &DefinitionsWindow::formChanged);
  connect(type_, &QComboBox::currentIndexChanged, this, &DefinitionsWindow::formChanged);
  connect(name_, &QLineEdit::textChanged, this, &DefinitionsWindow::formChanged);
  connect(raw_, &QLineEdit::textChanged, this, &DefinitionsWindow::formChanged);
  for (QSpinBox* spin : {static_cast<QSpinBox*>(number_), bottom_, top_})
    connect(spin, &QSpinBox::valueChanged, this, &DefinitionsWindow::formChanged);
  return box;
}

QGroupBox* DefinitionsWindow::buildCurve() {
  curveBox_ = new QGroupBox(QStringLiteral("Value along the stick's travel"), this);
  auto* layout = new QVBoxLayout(curveBox_);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("As played on:"), curveBox_));
  axis_ = new QComboBox(curveBox_);
  axis_->setObjectName(QStringLiteral("playedOn"));
  for (const char* name : kAxisNames) axis_->addItem(QString::fromLatin1(name));
  axis_->setToolTip(
      QStringLiteral("The centre, range, reversal, fine steps, dead zone and response curve of "
                     "this axis"));
  connect(axis_, &QComboBox::currentIndexChanged, this, [this] {
    curve_->showPosition(std::nullopt);
    updateCurve();
  });
  row->addWidget(axis_, 1);
  layout->addLayout(row);
  curve_ = new CurveView(curveBox_);
  curve_->setObjectName(QStringLiteral("curve"));
  layout->addWidget(curve_, 1);
  return curveBox_;
}

const ListedDefinition* DefinitionsWindow::listed(int key) const {
  for (const ListedDefinition& d : definitions_) {
    if (d.key == key) return &d;
  }
  return nullptr;
}

void DefinitionsWindow::reload() {
  loader_->request();
}

void DefinitionsWindow::showDefinitions(const DefinitionsFile& read) {
  if (read.unreadable) {
    fileWarnings_->setText(QStringLiteral("The file cannot be read: ") + Text(read.reason));
    fileWarnings_->setVisible(true);
    return;
  }
  // A change elsewhere in the file or its folder leaves the list as it is, its scrolling
  // included.
  if (!read_ || read != *read_) {
    read_ = read;
    definitions_ = read.listed;
    fillList();
  }
  // An untouched form follows its definition; what the user is building stays (as a new
  // definition when its key is gone).
  if (wantedKey_ != 0) {
    selectKey(std::exchange(wantedKey_, 0));
  } else {
    selectKey(key_, true);
  }
}

void DefinitionsWindow::fillList() {
  // Each definition's own warnings go on its row; the rest are about the section, the
  // first of them shown (a script's stray lines could be thousands).
  QStringList others;
  for (const std::string& w : read_->sectionWarnings) others << Text(w);
  if (read_->moreSectionWarnings > 0)
    others << QStringLiteral("... and %1 more warnings about other keys (korvane-defs lists them).")
                  .arg(read_->moreSectionWarnings);
  fileWarnings_->setText(others.join('\n'));
  fileWarnings_->setVisible(!others.isEmpty());

  list_->clear();
  std::vector<int> shown;
  for (const ListedDefinition& d : definitions_) {
    // A NOTE is listed for the axes and for the buttons: one row.
    if (std::find(shown.begin(), shown.end(), d.key) != shown.end()) continue;
    shown.push_back(d.key);
    QStringList warnings;
    if (auto found = read_->warningsByKey.find(d.key); found != read_->warningsByKey.end()) {
      for (const std::string& w : found->second) warnings << Text(w);
    }
    auto* item = new QTreeWidgetItem(
        list_,
        {QString::number(d.key),
         d.mode == PlayMode::Message ? KindName(d.kind) : Text(std::string(PlayKeyword(d.mode))),
         Text(d.name), Words(d.value),
         warnings.isEmpty() ? QString() : QString::number(warnings.size())});
    item->setData(0, Qt::UserRole, d.key);
    item->setToolTip(2, Text(d.name));
    item->setToolTip(3, Text(d.value));
    if (!warnings.isEmpty()) item->setToolTip(4, warnings.join('\n'));
  }
}

void DefinitionsWindow::selectKey(int key, bool keepEdits) {
  if (!read_ && key != 0) wantedKey_ = key;  // shown once the definitions are read
  const ListedDefinition* d = listed(key);
  const bool keep = keepEdits && builtLine() != loadedLine_;
  key_ = d ? key : 0;
  if (!keep) {
    DefinitionForm f;
    ControllerTemplate played;
    if (d) {
      f = FormOf(d->value).value_or(DefinitionForm{});
      std::string_view name;
      if (ReadPlayDefinition(d->value, played, name) != PlayMode::Message) f.name = name;
      loadedValue_ = d->value;
    } else {
      loadedValue_.clear();
    }
    showForm(f);
    {
      const QSignalBlocker blocker(kind_);
      for (int i = 0; i < static_cast<int>(std::size(kPlayKinds)); ++i) {
        if (kPlayKinds[i] == played.Mode) kind_->setCurrentIndex(2 + i);
      }
    }
    const QSignalBlocker blocker(play_);
    play_->showTemplate(played);
    loadedLine_ = builtLine();
  }
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toInt() == key_) {
      list_->setCurrentItem(item);
      break;
    }
  }
  if (key_ == 0) list_->setCurrentItem(nullptr);
  formChanged();
}

void DefinitionsWindow::newDefinition() {
  key_ = 0;
  selectKey(0);
  name_->setFocus();
}

PlayMode DefinitionsWindow::playMode() const {
  const int index = kind_->currentIndex() - 2;
  return index >= 0 && index < static_cast<int>(std::size(kPlayKinds)) ? kPlayKinds[index]
                                                                       : PlayMode::Message;
}

std::string DefinitionsWindow::builtLine() const {
  const PlayMode mode = playMode();
  if (mode == PlayMode::Message) return DefinitionLine(form());
  ControllerTemplate t = play_->played();
  t.Mode = mode;
  return PlayDefinitionLine(NameToken(Value(name_->text())), t);
}

DefinitionForm DefinitionsWindow::form() const {
  DefinitionForm f;
  f.kind = kind_->currentIndex() == 1 ? DefinitionKind::Button : DefinitionKind::Slider;
  f.name = Value(name_->text());
  f.type = static_cast<MessageType>(type_->currentIndex());
  f.number = number_->value();
  f.bottom = bottom_->value();
  f.top = top_->value();
  f.raw = f.type == MessageType::Raw ? Value(raw_->text().simplified()) : std::string();
  return f;
}

void DefinitionsWindow::showForm(const DefinitionForm& f) {
  const QSignalBlocker blockers[] = {QSignalBlocker(kind_), QSignalBlocker(name_),
                                     QSignalBlocker(type_), QSignalBlocker(number_),
                                     QSignalBlocker(raw_),  QSignalBlocker(bottom_),
                                     QSignalBlocker(top_)};
  kind_->setCurrentIndex(f.kind == DefinitionKind::Button ? 1 : 0);
  name_->setText(Text(f.name));
  type_->setCurrentIndex(static_cast<int>(f.type));
  number_->setRange(0, 127);
  number_->setValue(f.number);
  raw_->setText(Text(f.raw));
  bottom_->setValue(f.bottom);
  top_->setValue(f.top);
}

void DefinitionsWindow::formChanged() {
  const PlayMode mode = playMode();
  if (play_->mode() != mode) {
    // A new note-playing definition starts from its kind's musical defaults (C major from
    // C4; a SHIFT an octave up, since one that shifts nothing is no use).
    const QSignalBlocker blocker(play_);
    ControllerTemplate defaults = PlayDefaults(mode);
    if (mode == PlayMode::Shift) defaults.Play.OctaveShift = 1;
    play_->showTemplate(defaults);
  }
  DefinitionForm f = form();
  // Only the message types the kind can send are offered.
  auto* model = qobject_cast<QStandardItemModel*>(type_->model());
  for (int i = 0; i < type_->count(); ++i)
    model->item(i)->setEnabled(FitsKind(static_cast<MessageType>(i), f.kind));
  if (!FitsKind(f.type, f.kind)) {
    const QSignalBlocker blocker(type_);
    type_->setCurrentIndex(static_cast<int>(MessageType::ControlChange));
    f = form();
  }
  const bool button = f.kind == DefinitionKind::Button;
  const MessageType t = f.type;
  const bool numbered = t == MessageType::ControlChange || t == MessageType::ControlChange14 ||
                        t == MessageType::PolyPressure || t == MessageType::Note ||
                        t == MessageType::ProgramChange;
  numberLabel_->setText(t == MessageType::ProgramChange ? QStringLiteral("Program:")
                        : t == MessageType::Note || t == MessageType::PolyPressure
                            ? QStringLiteral("Note:")
                            : QStringLiteral("Controller:"));
  {
    const QSignalBlocker blocker(number_);
    number_->setRange(0, t == MessageType::ControlChange14 ? 31 : 127);
    number_->setNoteNames(t == MessageType::Note || t == MessageType::PolyPressure);
  }
  f.number = number_->value();
  const bool message = mode == PlayMode::Message;
  numberLabel_->setVisible(numbered && message);
  number_->setVisible(numbered && message);
  rawLabel_->setVisible(t == MessageType::Raw && message);
  raw_->setVisible(t == MessageType::Raw && message);
  type_->setVisible(message);
  if (QWidget* label = form_->labelForField(type_)) label->setVisible(message);
  const bool bounds = t != MessageType::ProgramChange && message;
  bottomLabel_->setText(t == MessageType::Note ? QStringLiteral("Release value (B):")
                        : button               ? QStringLiteral("Released (B):")
                                               : QStringLiteral("Bottom (B):"));
  topLabel_->setText(t == MessageType::Note ? QStringLiteral("Velocity (T):")
                     : button               ? QStringLiteral("Pressed (T):")
                                            : QStringLiteral("Top (T):"));
  for (QWidget* w : std::initializer_list<QWidget*>{bottomLabel_, bottom_, topLabel_, top_})
    w->setVisible(bounds);

  const ListedDefinition* d = listed(key_);
  const QString name = d ? Text(d->name) : QString();
  heading_->setText(
      d ? QStringLiteral("<b>Key %1</b>: %2")
              .arg(key_)
              .arg((name.size() > kHeadingName ? name.left(kHeadingName) + QChar(0x2026) : name)
                       .toHtmlEscaped())
        : QStringLiteral("<b>New definition</b>"));
  heading_->setToolTip(name);
  delete_->setEnabled(d != nullptr);
  const std::string line = builtLine();
  const int key = key_ != 0 ? key_ : read_ ? read_->nextFreeKey : 0;
  line_->setText((key != 0 ? QString::number(key) : QStringLiteral("?")) + '=' + Text(line));
  // Without a name the line reads its first item as the name and the rest out of place:
  // nothing the player did is wrong yet, and Save already asks for the name.
  const bool named = !NameToken(f.name).empty();
  QStringList warnings;
  if (named) {
    for (const std::string& w : DefinitionWarnings(line)) warnings << Text(w);
  }
  warnings_->setText(!named               ? QString()
                     : warnings.isEmpty() ? QStringLiteral("No warnings.")
                                          : QStringLiteral("\u26A0 ") + warnings.join("\n\u26A0 "));
  warnings_->setProperty("warnings", warnings);
  const QString reason = message ? SaveReason(f, line) : PlaySaveReason(f.name, line);
  save_->setEnabled(reason.isEmpty());
  saveReason_->setText(reason);
  curveBox_->setVisible(!button && message);
  // The fields below line up with the form's.
  int labelWidth = 0;
  for (int row = 0; row < form_->rowCount(); ++row) {
    const QLayoutItem* item = form_->itemAt(row, QFormLayout::LabelRole);
    if (item && item->widget() && !item->widget()->isHidden())
      labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
  }
  result_->setColumnMinimumWidth(0, labelWidth);
  updateCurve();
}

QString DefinitionsWindow::lineShown() const {
  return line_->text();
}

QString DefinitionsWindow::saveReasonShown() const {
  return saveReason_->text();
}

QStringList DefinitionsWindow::warningsShown() const {
  return warnings_->property("warnings").toStringList();
}

ControlSlot* DefinitionsWindow::playedOn(Axis& axis) {
  const int index = axis_->currentIndex();
  axis = index == 1 ? Axis::Vertical : Axis::Horizontal;
  if (index <= 1) return &context_.records.axisSlot(axis);
  FurtherInput* input = context_.records.further(InputKind::Axis, static_cast<unsigned>(index));
  return input ? &input->Slot : nullptr;
}

void DefinitionsWindow::updateCurve() {
  if (!curveBox_->isVisibleTo(this)) return;
  Axis axis = Axis::Horizontal;
  const ControlSlot* played = playedOn(axis);
  if (!played) return;
  ControlSlot slot = *played;
  std::string_view name;
  ReadDefinition(DefinitionLine(form()), slot.Template, name);
  curve_->setCurve(slot, axis);
}

void DefinitionsWindow::showPosition(unsigned axis, std::uint16_t position) {
  if (static_cast<int>(axis) == axis_->currentIndex() && curveBox_->isVisibleTo(this))
    curve_->showPosition(position);
}

bool DefinitionsWindow::confirm(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

bool DefinitionsWindow::changedOnDisk(int key) {
  // The user's Save or Delete rewrites the file on this thread anyway: this one read is
  // what the window then shows.
  TextFileRead read = ReadTextFile(context_.file);
  std::string now =
      ProfileSnapshot(TextFileRead{read.status, read.text, read.reason})
          .getString(kControllersSection, std::to_string(key), "", kPlayDefinitionBufferSize);
  ControllerTemplate played;
  std::string_view name;
  // The listed value is what the reader sees: a SLIDER or BUTTON is cut at 79 characters.
  if (ReadPlayDefinition(now, played, name) == PlayMode::Message &&
      now.size() >= kDefinitionBufferSize)
    now.resize(kDefinitionBufferSize - 1);
  if (now == loadedValue_) return false;
  loadedLine_ = builtLine();  // what the user built goes: the file wins
  showDefinitions(DefinitionsOf(std::move(read)));
  QMessageBox::warning(this, QStringLiteral("Definition changed"),
                       QStringLiteral("Key %1 was changed in %2 meanwhile; the window now shows "
                                      "the file as it is.")
                           .arg(key)
                           .arg(Text(context_.file.string())));
  return true;
}

bool DefinitionsWindow::save() {
  const DefinitionForm f = form();
  const PlayMode mode = playMode();
  const std::string line = builtLine();
  if (!(mode == PlayMode::Message ? SaveReason(f, line) : PlaySaveReason(f.name, line)).isEmpty())
    return false;
  PrivateProfile profile(context_.file);
  int key = key_;
  std::vector<DefinitionKind> droppedKinds;
  if (key != 0) {
    if (changedOnDisk(key)) return false;
    // A kind changed takes the definition out of the lists that play it now.
    const ListedDefinition* was = listed(key);
    const QString kindName =
        mode == PlayMode::Message ? KindName(f.kind) : Text(std::string(PlayKeyword(mode)));
    for (const DefinitionKind lists : {DefinitionKind::Slider, DefinitionKind::Button}) {
      const int place = ListIndexOfKey(definitions_, lists, key);
      if (!was || place < 0 || InLists(lists, f.kind, mode)) continue;
      droppedKinds.push_back(lists);
      const QStringList users = context_.usedBy ? context_.usedBy(lists, place) : QStringList();
      if (!users.isEmpty() &&
          !confirm(QStringLiteral("Change a definition in use"),
                   QStringLiteral("\u201C%1\u201D is played by %2. As a %3 it leaves their "
                                  "lists, and they play nothing. Save it all the same?")
                       .arg(Text(was->name), users.join(QStringLiteral(", ")), kindName)))
        return false;
    }
  } else {
    std::vector<std::string> names;
    for (auto& [name, value] : profile.keys(kControllersSection)) names.push_back(std::move(name));
    key = NextFreeKey(names);
    if (key == 0) {
      QMessageBox::warning(this, QStringLiteral("No free key"),
                           QStringLiteral("All 127 keys of [Controllers] are taken."));
      return false;
    }
  }
  std::string error;
  if (!profile.writeString(kControllersSection, std::to_string(key), line, &error)) {
    QMessageBox::critical(this, QStringLiteral("Definition not saved"), Text(error));
    return false;
  }
  key_ = key;
  loadedLine_ = line;
  for (const DefinitionKind dropped : droppedKinds) {
    if (context_.dropped) context_.dropped(key, dropped);
  }
  if (context_.saved) context_.saved();
  reload();
  return true;
}

bool DefinitionsWindow::deleteSelected() {
  const int key = key_;
  if (key == 0 || changedOnDisk(key)) return false;
  const ListedDefinition* d = listed(key);
  if (!d) return false;
  QStringList users;
  std::vector<DefinitionKind> kinds;  // a NOTE is in both kinds of list
  for (const DefinitionKind lists : {DefinitionKind::Slider, DefinitionKind::Button}) {
    const int place = ListIndexOfKey(definitions_, lists, key);
    if (place < 0) continue;
    kinds.push_back(lists);
    if (context_.usedBy) users << context_.usedBy(lists, place);
  }
  const QString text = users.isEmpty()
                           ? QStringLiteral("Delete the definition \u201C%1\u201D (key %2)?")
                                 .arg(Text(d->name))
                                 .arg(key)
                           : QStringLiteral(
                                 "\u201C%1\u201D (key %2) is played by %3. Delete it all the same? "
                                 "Those inputs then play nothing.")
                                 .arg(Text(d->name))
                                 .arg(key)
                                 .arg(users.join(QStringLiteral(", ")));
  if (!confirm(QStringLiteral("Delete definition"), text)) return false;
  std::string error;
  if (!PrivateProfile(context_.file).removeKey(kControllersSection, std::to_string(key), &error)) {
    QMessageBox::critical(this, QStringLiteral("Definition not deleted"), Text(error));
    return false;
  }
  for (const DefinitionKind kind : kinds) {
    if (context_.dropped) context_.dropped(key, kind);
  }
  if (context_.saved) context_.saved();
  reload();
  return true;
}

}  // namespace korvane
