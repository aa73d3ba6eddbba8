// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SetsBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "engine/ControllerTemplate.h"
#include "services/PadControls.h"

namespace korvane {

namespace {

QString Latin(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The buttons a switch can be: each entry shows a name and holds the one the settings keep
// ("Pad.Start", "Button7"). For a pad, its own buttons by the names printed on it; for a
// numbered joystick, its buttons by number; for no device known, every name the settings
// know.
void FillSwitchList(QComboBox* list, const JoyCaps& device) {
  list->clear();
  list->addItem(QStringLiteral("None"), QString());
  const bool known = device.wNumAxes + device.wNumButtons + device.wNumHats > 0;
  const bool pad = device.padMake != PadMake::None;
  for (unsigned b = 0; b < kPadButtons; ++b) {
    if (known && (!pad || !(device.padButtons >> b & 1u))) continue;
    const QString key = QStringLiteral("Pad.") + Latin(kPadButtonKeys[b]);
    list->addItem(known ? Latin(PadButtonName(device.padMake, b)) : key, key);
  }
  const int buttons =
      known ? (pad ? 0 : std::min<int>(static_cast<int>(device.wNumButtons), kButtonCount))
            : kButtonCount;
  for (int b = 1; b <= buttons; ++b) {
    const QString key = QStringLiteral("Button%1").arg(b);
    list->addItem(known ? QStringLiteral("Button %1").arg(b) : key, key);
  }
}

QComboBox* SwitchList(const QString& objectName, const QString& tip, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(objectName);
  list->setToolTip(tip);
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return list;
}

void ShowChoice(QComboBox* list, const std::string& name) {
  const QString key = QString::fromStdString(name);
  int at = 0;
  if (!name.empty()) {
    at = -1;
    for (int i = 1; i < list->count() && at < 0; ++i)
      if (list->itemData(i).toString().compare(key, Qt::CaseInsensitive) == 0) at = i;
  }
  if (at >= 0) {
    list->setCurrentIndex(at);
  } else {  // a name the file holds that this device does not have: shown as it is
    list->addItem(key, key);
    list->setCurrentIndex(list->count() - 1);
  }
}

std::string ChoiceOf(const QComboBox* list) {
  return list->currentIndex() <= 0 ? std::string() : list->currentData().toString().toStdString();
}

}  // namespace

SetsBox::SetsBox(SetsOwner& owner, QWidget* parent, std::function<JoyCaps()> device)
    : QGroupBox(QStringLiteral("Sets"), parent), owner_(owner), device_(std::move(device)) {
  setObjectName(QStringLiteral("setsBox"));
  sets_ = new QComboBox(this);
  sets_->setObjectName(QStringLiteral("sets"));
  sets_->setToolTip(QStringLiteral("The set that plays: choosing another switches to it at once"));
  sets_->setMinimumContentsLength(16);
  auto button = [this](const QString& text, const QString& name, const QString& tip) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
  };
  save_ = button(QStringLiteral("Save"), QStringLiteral("saveSet"),
                 QStringLiteral("Keep the set-up as it is now in the set that plays"));
  saveAs_ = button(QStringLiteral("Save as..."), QStringLiteral("saveSetAs"),
                   QStringLiteral("Keep the set-up as it is now as a set of its own"));
  rename_ = button(QStringLiteral("Rename..."), QStringLiteral("renameSet"),
                   QStringLiteral("Give the set that plays another name"));
  delete_ = button(QStringLiteral("Delete"), QStringLiteral("deleteSet"),
                   QStringLiteral("Delete the set that plays (what plays stays as it is)"));
  export_ = button(QStringLiteral("Export..."), QStringLiteral("exportSet"),
                   QStringLiteral("Write the set that plays, as last saved, into a file of its "
                                  "own, to keep or to share"));
  import_ = button(QStringLiteral("Import..."), QStringLiteral("importSet"),
                   QStringLiteral("Add the set a file holds (a set's file or a settings "
                                  "file: its first set) to the sets, and play it"));
  next_ = SwitchList(QStringLiteral("nextSetButton"),
                     QStringLiteral("The pad's button that switches to the next set; it plays "
                                    "nothing else"),
                     this);
  previous_ = SwitchList(QStringLiteral("previousSetButton"),
                         QStringLiteral("The pad's button that switches to the previous set; it "
                                        "plays nothing else"),
                         this);
  own_ = SwitchList(QStringLiteral("setButton"),
                    QStringLiteral("The pad's button that switches to this set from any other; "
                                   "it plays nothing else"),
                    this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Set:"), this), 0, 0);
  grid->addWidget(sets_, 0, 1);
  grid->addWidget(save_, 0, 2);
  grid->addWidget(saveAs_, 0, 3);
  grid->addWidget(rename_, 0, 4);
  grid->addWidget(delete_, 0, 5);
  grid->addWidget(export_, 0, 6);
  grid->addWidget(import_, 0, 7);
  grid->addWidget(new QLabel(QStringLiteral("Next set:"), this), 1, 0);
  grid->addWidget(next_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Previous set:"), this), 1, 2);
  grid->addWidget(previous_, 1, 3, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("This set:"), this), 2, 0);
  grid->addWidget(own_, 2, 1);
  grid->setColumnStretch(8, 1);

  connect(sets_, &QComboBox::activated, this, [this](int index) {
    if (index != owner_.activeSet()) owner_.chooseSet(index);
    refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (const int active = owner_.activeSet(); active >= 0) saveAs(owner_.setNames()[active]);
  });
  connect(saveAs_, &QPushButton::clicked, this, &SetsBox::askSaveAs);
  connect(rename_, &QPushButton::clicked, this, &SetsBox::askRename);
  connect(delete_, &QPushButton::clicked, this, &SetsBox::askDelete);
  connect(export_, &QPushButton::clicked, this, &SetsBox::askExport);
  connect(import_, &QPushButton::clicked, this, &SetsBox::askImport);
  connect(next_, &QComboBox::activated, this, &SetsBox::buttonChosen);
  connect(previous_, &QComboBox::activated, this, &SetsBox::buttonChosen);
  connect(own_, &QComboBox::activated, this, &SetsBox::ownButtonChosen);
  refresh();
}

void SetsBox::refresh() {
  const QSignalBlocker blocker(sets_);
  const QStringList names = owner_.setNames();
  const int active = owner_.activeSet();
  sets_->clear();
  sets_->addItems(names);
  if (active < 0) {
    // The set-up plays as the file's sections hold it, kept in no set.
    sets_->addItem(names.isEmpty() ? QStringLiteral("(no sets yet)") : QStringLiteral("(none)"));
    sets_->setCurrentIndex(sets_->count() - 1);
  } else {
    sets_->setCurrentIndex(active);
  }
  save_->setEnabled(active >= 0);
  rename_->setEnabled(active >= 0);
  delete_->setEnabled(active >= 0);
  export_->setEnabled(active >= 0);
  const SetSwitchButtons buttons = owner_.switchButtons();
  const QSignalBlocker nextBlocker(next_), previousBlocker(previous_), ownBlocker(own_);
  listSwitchButtons();
  ShowChoice(next_, buttons.next);
  ShowChoice(previous_, buttons.previous);
  ShowChoice(own_, active >= 0 ? owner_.setButton(active) : std::string());
  own_->setEnabled(active >= 0);
}

void SetsBox::listSwitchButtons() {
  const JoyCaps device = device_ ? device_() : JoyCaps{};
  for (QComboBox* list : {next_, previous_, own_}) FillSwitchList(list, device);
}

void SetsBox::ownButtonChosen() {
  done(owner_.setSetButton(owner_.activeSet(), ChoiceOf(own_)));
}

bool SetsBox::done(const QString& error) {
  refresh();
  if (error.isEmpty()) return true;
  QMessageBox::warning(this, QStringLiteral("Sets"), error);
  return false;
}

bool SetsBox::saveAs(const QString& name) {
  return done(owner_.saveSet(name));
}

bool SetsBox::renameActive(const QString& name) {
  return done(owner_.renameSet(owner_.activeSet(), name));
}

bool SetsBox::deleteActive() {
  return done(owner_.deleteSet(owner_.activeSet()));
}

bool SetsBox::exportActive(const QString& file) {
  return done(owner_.exportSet(owner_.activeSet(), file));
}

bool SetsBox::importFrom(const QString& file) {
  std::string error;
  const std::optional<SetupSet> set = ImportSet(file.toStdString(), &error);
  if (!set)
    return done(QStringLiteral("No set could be imported from %1: %2")
                    .arg(file, QString::fromStdString(error)));
  const QString name = QString::fromStdString(set->name);
  if (owner_.setNames().contains(name, Qt::CaseInsensitive) &&
      QMessageBox::question(
          this, QStringLiteral("Sets"),
          QStringLiteral("Replace the set %1 with the one in the file?").arg(name)) !=
          QMessageBox::Yes)
    return false;
  return done(owner_.importSet(*set));
}

void SetsBox::askExport() {
  const int active = owner_.activeSet();
  if (active < 0) return;
  const QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("Export the set"),
      QDir::home().filePath(owner_.setNames()[active] + QStringLiteral(".ini")),
      QStringLiteral("Korvane sets (*.ini);;All files (*)"));
  if (!file.isEmpty()) exportActive(file);
}

void SetsBox::askImport() {
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Import a set"), QDir::homePath(),
                                   QStringLiteral("Korvane sets (*.ini);;All files (*)"));
  if (!file.isEmpty()) importFrom(file);
}

void SetsBox::askSaveAs() {
  bool ok = false;
  const QString name =
      QInputDialog::getText(this, QStringLiteral("Save the set-up as a set"),
                            QStringLiteral("Name of the set:"), QLineEdit::Normal, QString(), &ok);
  if (!ok) return;
  if (owner_.setNames().contains(name, Qt::CaseInsensitive) &&
      QMessageBox::question(
          this, QStringLiteral("Sets"),
          QStringLiteral("Replace the set %1 with the set-up as it is now?").arg(name)) !=
          QMessageBox::Yes)
    return;
  saveAs(name);
}

void SetsBox::askRename() {
  const int active = owner_.activeSet();
  if (active < 0) return;
  bool ok = false;
  const QString name =
      QInputDialog::getText(this, QStringLiteral("Rename the set"), QStringLiteral("New name:"),
                            QLineEdit::Normal, owner_.setNames()[active], &ok);
  if (ok) renameActive(name);
}

void SetsBox::askDelete() {
  const int active = owner_.activeSet();
  if (active < 0) return;
  if (QMessageBox::question(this, QStringLiteral("Sets"),
                            QStringLiteral("Delete the set %1? What plays stays as it is.")
                                .arg(owner_.setNames()[active])) == QMessageBox::Yes)
    deleteActive();
}

void SetsBox::buttonChosen() {
  owner_.setSwitchButtons({ChoiceOf(next_), ChoiceOf(previous_)});
  refresh();
}

}  // namespace korvane
