// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OutputChooser.h"

#include "host/OutputList.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QStandardItemModel>

namespace korvane {

namespace {

// How often the chooser looks whether the outputs changed: a cheap question to the services.
constexpr int kFollowMs = 250;

// The device an entry of the list stands for; none for "None" and the notes.
constexpr int kDeviceRole = Qt::UserRole;

// Shown on the entry of the open output while its server or port is away.
const QString kNotConnected = QStringLiteral(" - not connected");

}  // namespace

OutputChooser::OutputChooser(MultimediaServices& services, DropDownList& list,
                             const MidiOutHandle& open, std::function<MMResult(unsigned id)> opener,
                             QObject* parent)
    : QObject(parent), services_(services), list_(list), open_(open), opener_(std::move(opener)) {
  connect(&timer_, &QTimer::timeout, this, &OutputChooser::followOnce);
}

void OutputChooser::follow() {
  listVersion_ = services_.midiOutGetListVersion();
  timer_.start(kFollowMs);
}

unsigned OutputChooser::chosenDevice() const {
  const QVariant id = list_.currentData(kDeviceRole);
  return id.isValid() ? static_cast<unsigned>(id.toInt()) : kNoMidiDevice;
}

QString OutputChooser::entryText() const {
  QString entry = list_.currentText();
  if (entry.endsWith(kNotConnected)) entry.chop(kNotConnected.size());
  return entry;
}

void OutputChooser::listAround(unsigned current) {
  // Everything after "None" is rebuilt: the devices there now, and the chosen one even
  // while its port is away, in the order of the systems; then why a system is missing.
  const QSignalBlocker blocker(&list_);
  while (list_.count() > 1) list_.removeItem(list_.count() - 1);
  for (const ListedOutput& e : ListOutputs(services_, current, open_)) {
    QString text = QString::fromStdString(e.device.entry);
    if (e.away) text += kNotConnected;
    // The list is narrow: the red lamp tells the state where the words are cut off.
    list_.addItem(e.away ? QIcon(QStringLiteral(":/icons/lamp-red.svg")) : QIcon(), text,
                  static_cast<int>(e.id));
    list_.setItemData(list_.count() - 1, text, Qt::ToolTipRole);
    if (e.id == current) list_.setCurrentIndex(list_.count() - 1);
  }
  for (const OutputNote& note : OutputNotes(services_.midiOutGetSystems())) {
    list_.addItem(QString::fromStdString(note.text));
    const int index = list_.count() - 1;
    list_.setItemData(index, QString::fromStdString(note.help), Qt::ToolTipRole);
    if (auto* model = qobject_cast<QStandardItemModel*>(list_.model()))
      model->item(index)->setEnabled(false);
  }
  if (current == kNoMidiDevice) list_.setCurrentIndex(0);
  showChoice();
}

void OutputChooser::followOnce() {
  const std::uint32_t version = services_.midiOutGetListVersion();
  const MidiOutState state =
      open_ != 0 ? services_.midiOutGetState(open_) : MidiOutState::Connected;
  const MidiOutState before = state_;
  if (version == listVersion_ && state == before) return;
  // The open list is left alone while the user reads it; it catches up once closed.
  if (list_.view()->isVisible()) return;
  listVersion_ = version;
  state_ = state;
  everConnected_ = everConnected_ || state == MidiOutState::Connected;
  list();
  if (state != before) emit stateChanged(before, state);
}

MMResult OutputChooser::openChosen() {
  choice_ = OutputChoice{};  // "None" until an output opens
  const unsigned id = chosenDevice();
  // An open fails when the low 16 bits of its result are not 0; they are the code shown.
  if (const MMResult code = id == kNoMidiDevice ? MMSYSERR_BADDEVICEID : opener_(id) & 0xFFFF) {
    list_.setCurrentIndex(0);  // from code: no handler runs
    showChoice();
    return code;
  }
  opened();
  showChoice();
  MidiOutDevice device;
  if (services_.midiOutGetDevice(id, device) == MMSYSERR_NOERROR)
    choice_ = OutputChoice{device.kind, device.name};
  return MMSYSERR_NOERROR;
}

MMResult OutputChooser::openRemembered(const std::optional<OutputChoice>& remembered) {
  if (!remembered || !remembered->kind) return MMSYSERR_NOERROR;
  const unsigned id = services_.midiOutFindDevice(*remembered->kind, remembered->name);
  if (id == kNoMidiDevice) return MMSYSERR_NOERROR;
  if (const MMResult code = opener_(id) & 0xFFFF) return code;
  opened();
  listAround(id);  // listed even when its port is not there yet, as not connected
  return MMSYSERR_NOERROR;
}

void OutputChooser::opened() {
  state_ = services_.midiOutGetState(open_);
  everConnected_ = state_ == MidiOutState::Connected;
}

void OutputChooser::choseNone() {
  choice_ = OutputChoice{};
  showChoice();
}

void OutputChooser::showChoice() {
  // The list is narrow: its hint also gives the chosen entry whole, and where the
  // built-in synth's sound goes.
  if (hint_.isNull()) hint_ = list_.toolTip();
  QString hint = hint_;
  if (list_.currentIndex() > 0) hint += QStringLiteral(": ") + list_.currentText();
  const std::string audio = open_ != 0 ? services_.midiOutGetAudioOutput(open_) : std::string();
  if (!audio.empty()) hint += tr("\nPlays through %1").arg(QString::fromStdString(audio));
  list_.setToolTip(hint);
}

}  // namespace korvane
