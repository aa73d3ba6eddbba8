// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OutputChooser.h"

#include "engine/StatusView.h"
#include "host/OutputList.h"
#include "settings/SynthSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace korvane {

namespace {

// How often the chooser looks whether the outputs changed: a cheap question to the services.
constexpr int kFollowMs = 250;

// The device an entry of the list stands for; none for "None" and the notes.
constexpr int kDeviceRole = Qt::UserRole;

// Shown on the entry of the open output while its server or port is away.
const QString kNotConnected = QStringLiteral(" - not connected");

// The 128 instruments of General MIDI, by program.
constexpr const char* kPrograms[128] = {
    "Acoustic Grand Piano",
    "Bright Acoustic Piano",
    "Electric Grand Piano",
    "Honky-tonk Piano",
    "Electric Piano 1",
    "Electric Piano 2",
    "Harpsichord",
    "Clavinet",
    "Celesta",
    "Glockenspiel",
    "Music Box",
    "Vibraphone",
    "Marimba",
    "Xylophone",
    "Tubular Bells",
    "Dulcimer",
    "Drawbar Organ",
    "Percussive Organ",
    "Rock Organ",
    "Church Organ",
    "Reed Organ",
    "Accordion",
    "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)",
    "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)",
    "Electric Guitar (clean)",
    "Electric Guitar (muted)",
    "Overdriven Guitar",
    "Distortion Guitar",
    "Guitar Harmonics",
    "Acoustic Bass",
    "Electric Bass (finger)",
    "Electric Bass (pick)",
    "Fretless Bass",
    "Slap Bass 1",
    "Slap Bass 2",
    "Synth Bass 1",
    "Synth Bass 2",
    "Violin",
    "Viola",
    "Cello",
    "Contrabass",
    "Tremolo Strings",
    "Pizzicato Strings",
    "Orchestral Harp",
    "Timpani",
    "String Ensemble 1",
    "String Ensemble 2",
    "Synth Strings 1",
    "Synth Strings 2",
    "Choir Aahs",
    "Voice Oohs",
    "Synth Voice",
    "Orchestra Hit",
    "Trumpet",
    "Trombone",
    "Tuba",
    "Muted Trumpet",
    "French Horn",
    "Brass Section",
    "Synth Brass 1",
    "Synth Brass 2",
    "Soprano Sax",
    "Alto Sax",
    "Tenor Sax",
    "Baritone Sax",
    "Oboe",
    "English Horn",
    "Bassoon",
    "Clarinet",
    "Piccolo",
    "Flute",
    "Recorder",
    "Pan Flute",
    "Blown Bottle",
    "Shakuhachi",
    "Whistle",
    "Ocarina",
    "Lead 1 (square)",
    "Lead 2 (sawtooth)",
    "Lead 3 (calliope)",
    "Lead 4 (chiff)",
    "Lead 5 (charang)",
    "Lead 6 (voice)",
    "Lead 7 (fifths)",
    "Lead 8 (bass + lead)",
    "Pad 1 (new age)",
    "Pad 2 (warm)",
    "Pad 3 (polysynth)",
    "Pad 4 (choir)",
    "Pad 5 (bowed)",
    "Pad 6 (metallic)",
    "Pad 7 (halo)",
    "Pad 8 (sweep)",
    "FX 1 (rain)",
    "FX 2 (soundtrack)",
    "FX 3 (crystal)",
    "FX 4 (atmosphere)",
    "FX 5 (brightness)",
    "FX 6 (goblins)",
    "FX 7 (echoes)",
    "FX 8 (sci-fi)",
    "Sitar",
    "Banjo",
    "Shamisen",
    "Koto",
    "Kalimba",
    "Bagpipe",
    "Fiddle",
    "Shanai",
    "Tinkle Bell",
    "Agogo",
    "Steel Drums",
    "Woodblock",
    "Taiko Drum",
    "Melodic Tom",
    "Synth Drum",
    "Reverse Cymbal",
    "Guitar Fret Noise",
    "Breath Noise",
    "Seashore",
    "Bird Tweet",
    "Telephone Ring",
    "Helicopter",
    "Applause",
    "Gunshot",
};

// The drum kits General MIDI 2 puts on channel 10, by program.
struct Kit {
  int program;
  const char* name;
};
constexpr Kit kKits[] = {
    {0, "Standard kit"},    {8, "Room kit"},       {16, "Power kit"},
    {24, "Electronic kit"}, {25, "Analog kit"},    {32, "Jazz kit"},
    {40, "Brush kit"},      {48, "Orchestra kit"}, {56, "Sound effects"},
};
constexpr int kDrumChannel = 10;

}  // namespace

QString GeneralMidiName(int program, bool drums) {
  if (drums) {
    for (const Kit& kit : kKits)
      if (kit.program == program) return QString::fromLatin1(kit.name);
    return {};
  }
  return program >= 0 && program < 128 ? QString::fromLatin1(kPrograms[program]) : QString();
}

InstrumentPicker::InstrumentPicker(std::filesystem::path settingsFile,
                                   std::function<void(std::uint32_t)> send, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)), send_(std::move(send)) {
  setWindowTitle(tr("Instruments of the built-in synth"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(tr("The instrument each channel plays on the built-in synth, from "
                              "the moment it opens. A program change an input sends still "
                              "changes it while you play."),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  for (int channel = 1; channel <= 16; ++channel) {
    auto* list = new QComboBox(this);
    list->setObjectName(QStringLiteral("program%1").arg(channel));
    if (channel == kDrumChannel) {
      for (const Kit& kit : kKits) list->addItem(QString::fromLatin1(kit.name), kit.program);
    } else {
      for (int program = 0; program < 128; ++program)
        list->addItem(QStringLiteral("%1 %2").arg(program + 1).arg(kPrograms[program]), program);
    }
    list->setMaxVisibleItems(16);
    lists_[channel - 1] = list;
    // Two columns of eight: channels 1 to 8, then 9 to 16.
    const int row = (channel - 1) % 8, column = (channel - 1) / 8 * 2;
    auto* label = new QLabel(channel == kDrumChannel ? tr("Channel %1 (drums)").arg(channel)
                                                     : tr("Channel %1").arg(channel),
                             this);
    label->setBuddy(list);
    grid->addWidget(label, row, column);
    grid->addWidget(list, row, column + 1);
    connect(list, &QComboBox::activated, this, [this, channel] { picked(channel); });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  reload();
}

void InstrumentPicker::reload() {
  const SynthPrograms programs = ReadSynthPrograms(settingsFile_);
  for (int channel = 1; channel <= 16; ++channel) {
    QComboBox* list = lists_[channel - 1];
    const int at = list->findData(std::max(programs[channel - 1], 0));
    list->setCurrentIndex(at >= 0 ? at : 0);
  }
}

void InstrumentPicker::picked(int channel) {
  const int program = lists_[channel - 1]->currentData().toInt();
  std::string error;
  if (!WriteSynthProgram(settingsFile_, channel, program, &error)) {
    QMessageBox::warning(
        this, windowTitle(),
        tr("The instrument could not be kept in %1: %2")
            .arg(QString::fromStdString(settingsFile_.string()), QString::fromStdString(error)));
  }
  send_(0xC0u | static_cast<std::uint32_t>(channel - 1) | static_cast<std::uint32_t>(program) << 8);
}

OutputChooser::OutputChooser(MultimediaServices& services, DropDownList& list,
                             const MidiOutHandle& open, std::function<MMResult(unsigned id)> opener,
                             std::function<MidiOutState()> stateOf,
                             std::filesystem::path settingsFile, QObject* parent)
    : QObject(parent),
      services_(services),
      list_(list),
      open_(open),
      opener_(std::move(opener)),
      stateOf_(std::move(stateOf)),
      settingsFile_(std::move(settingsFile)) {
  connect(&timer_, &QTimer::timeout, this, &OutputChooser::followOnce);
  list_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(&list_);
    menu.addAction(tr("Instruments of the built-in synth..."), this, [this] { showInstruments(); });
    menu.exec(list_.mapToGlobal(at));
  });
}

InstrumentPicker& OutputChooser::showInstruments() {
  if (!instruments_) {
    instruments_ = new InstrumentPicker(
        settingsFile_,
        [this](std::uint32_t word) {
          if (!synthPlays()) return;
          const SendingFrom from(SentOrigin::Instruments);
          if (services_.midiOutShortMsg(open_, word) == MMSYSERR_NOERROR) TellRing(word);
        },
        list_.window());
    instruments_->setWindowFlag(Qt::Window);
  }
  instruments_->reload();
  instruments_->show();
  instruments_->raise();
  instruments_->activateWindow();
  return *instruments_;
}

bool OutputChooser::synthPlays() const {
  MidiOutDevice device;
  return open_ != 0 && services_.midiOutGetDevice(chosenDevice(), device) == MMSYSERR_NOERROR &&
         device.kind == MidiOutKind::Synth;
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
  const MidiOutState state = open_ != 0 ? stateOf_() : MidiOutState::Connected;
  if (version == listVersion_ && state == state_) return;
  // The open list is left alone while the user reads it; it catches up once closed.
  if (list_.view()->isVisible()) return;
  listVersion_ = version;
  state_ = state;
  list();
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
  state_ = stateOf_();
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
  state_ = stateOf_();
  listAround(id);  // listed even when its port is not there yet, as not connected
  return MMSYSERR_NOERROR;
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
  hint += tr("\nRight-click: the built-in synth's instruments");
  list_.setToolTip(hint);
}

}  // namespace korvane
