// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MusicInputBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace korvane {

namespace {

constexpr int kFollowMs = 250;  // a source that comes or goes shows within a moment

// The light's choices, in the list's order.
constexpr LightFrom kLights[] = {LightFrom::None, LightFrom::Controller, LightFrom::Notes,
                                 LightFrom::Set,  LightFrom::Octave,     LightFrom::Shift};

QComboBox* ChannelList(const QString& name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItem(QStringLiteral("every channel"));
  for (int c = 1; c <= 16; ++c) list->addItem(QStringLiteral("channel %1").arg(c));
  return list;
}

QString EntryText(const MidiInDevice& device) {
  return QString::fromStdString(device.entry);
}

}  // namespace

MusicInputBox::MusicInputBox(MultimediaServices& services, MusicInput& music,
                             std::function<JoyCaps()> device, QWidget* parent)
    : QGroupBox(QStringLiteral("MIDI input and what the pad answers"), parent),
      services_(services),
      music_(music),
      device_(std::move(device)) {
  setObjectName(QStringLiteral("musicInput"));
  auto* grid = new QGridLayout(this);
  input_ = new QComboBox(this);
  input_->setObjectName(QStringLiteral("midiInput"));
  input_->setToolTip(
      QStringLiteral("The MIDI input whose notes and controllers the pad answers, and whose "
                     "clock the arpeggios may follow. Kept in korvane.ini as [MidiIn]"));
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("midiInputState"));
  clock_ = new QCheckBox(QStringLiteral("Arpeggios follow its MIDI clock"), this);
  clock_->setObjectName(QStringLiteral("followClock"));
  clock_->setToolTip(
      QStringLiteral("The arpeggios play on the input's clock (24 pulses a quarter) instead of "
                     "the tempo above: they wait for its Start and stop at its Stop"));
  auto* from = new QLabel(QStringLiteral("MIDI input:"), this);
  from->setBuddy(input_);
  grid->addWidget(from, 0, 0);
  auto* first = new QHBoxLayout;
  first->addWidget(input_, 1);
  first->addWidget(state_);
  first->addWidget(clock_);
  grid->addLayout(first, 0, 1);

  rumble_ =
      new QCheckBox(QStringLiteral("Its notes rumble the pad, as strong as their velocity"), this);
  rumble_->setObjectName(QStringLiteral("rumbleNotes"));
  rumbleChannel_ = ChannelList(QStringLiteral("rumbleChannel"), this);
  auto* second = new QHBoxLayout;
  second->addWidget(rumble_);
  second->addWidget(rumbleChannel_);
  second->addStretch();
  grid->addLayout(second, 1, 1);

  light_ = new QComboBox(this);
  light_->setObjectName(QStringLiteral("lightFrom"));
  light_->addItems({QStringLiteral("Off"), QStringLiteral("A controller's value"),
                    QStringLiteral("Its notes' pitch"), QStringLiteral("The set that plays"),
                    QStringLiteral("The octave shift"), QStringLiteral("The shift layer")});
  light_->setToolTip(QStringLiteral(
      "The colour of the pad's light: from the input's controller or notes, or the state "
      "(the set, the octave shift, the shift layer), which needs no MIDI input"));
  controller_ = new QSpinBox(this);
  controller_->setObjectName(QStringLiteral("lightController"));
  controller_->setRange(0, 127);
  controller_->setPrefix(QStringLiteral("CC "));
  controller_->setKeyboardTracking(false);
  lightChannel_ = ChannelList(QStringLiteral("lightChannel"), this);
  auto* lightLabel = new QLabel(QStringLiteral("Light:"), this);
  lightLabel->setBuddy(light_);
  grid->addWidget(lightLabel, 2, 0);
  auto* third = new QHBoxLayout;
  third->addWidget(light_);
  third->addWidget(controller_);
  third->addWidget(lightChannel_);
  third->addStretch();
  grid->addLayout(third, 2, 1);
  grid->setColumnStretch(1, 1);

  // What plays now.
  const MidiInSettings& now = music_.settings();
  clock_->setChecked(now.followClock);
  rumble_->setChecked(now.feedback.rumble == RumbleFrom::Notes);
  rumbleChannel_->setCurrentIndex(now.feedback.rumbleChannel);
  for (int i = 0; i < static_cast<int>(std::size(kLights)); ++i)
    if (kLights[i] == now.feedback.light) light_->setCurrentIndex(i);
  controller_->setValue(now.feedback.lightController);
  lightChannel_->setCurrentIndex(now.feedback.lightChannel);

  connect(input_, &QComboBox::activated, this, &MusicInputBox::chosen);
  connect(clock_, &QCheckBox::toggled, this, [this](bool on) { music_.followClock(on); });
  connect(rumble_, &QCheckBox::toggled, this, &MusicInputBox::feedbackChanged);
  connect(rumbleChannel_, &QComboBox::activated, this, &MusicInputBox::feedbackChanged);
  connect(light_, &QComboBox::activated, this, &MusicInputBox::feedbackChanged);
  connect(controller_, &QSpinBox::valueChanged, this, &MusicInputBox::feedbackChanged);
  connect(lightChannel_, &QComboBox::activated, this, &MusicInputBox::feedbackChanged);
  connect(&timer_, &QTimer::timeout, this, &MusicInputBox::follow);
  timer_.start(kFollowMs);
  caps_ = device_ ? device_() : JoyCaps{};
  greyFields();
  follow();
}

void MusicInputBox::list() {
  const InputChoice& chosen = music_.settings().input;
  const QSignalBlocker quiet(input_);
  input_->clear();
  entries_.clear();
  input_->addItem(QStringLiteral("None"));
  entries_.push_back({});
  bool listed = !chosen.kind;
  MidiInDevice device;
  for (unsigned id = 0, count = services_.midiInGetNumDevs(); id < count; ++id) {
    if (services_.midiInGetDevice(id, device) != MMSYSERR_NOERROR) continue;
    const bool isChosen = chosen.kind && device.kind == *chosen.kind && device.name == chosen.name;
    if (!device.present && !isChosen) continue;
    input_->addItem(EntryText(device) +
                    (device.present ? QString() : QStringLiteral(" (not connected)")));
    entries_.push_back({device.kind, device.name});
    if (isChosen) {
      input_->setCurrentIndex(input_->count() - 1);
      listed = true;
    }
  }
  // A choice the services cannot name (its system is not there) stays shown.
  if (!listed) {
    input_->addItem(QString::fromStdString(chosen.name) + QStringLiteral(" (not connected)"));
    entries_.push_back(chosen);
    input_->setCurrentIndex(input_->count() - 1);
  }
}

void MusicInputBox::follow() {
  if (const std::uint32_t version = services_.midiInGetListVersion();
      version != listVersion_ && !input_->view()->isVisible()) {
    listVersion_ = version;
    list();
  }
  QString state;
  if (music_.settings().input.kind)
    state = music_.state() == MidiOutState::Connected ? QStringLiteral("listening")
                                                      : QStringLiteral("waiting for it");
  if (state_->text() != state) state_->setText(state);
  const JoyCaps caps = device_ ? device_() : JoyCaps{};
  if (caps.rumble != caps_.rumble || caps.light != caps_.light) {
    caps_ = caps;
    greyFields();
  }
}

void MusicInputBox::chosen(int item) {
  if (item < 0 || item >= static_cast<int>(entries_.size())) return;
  music_.choose(entries_[static_cast<std::size_t>(item)]);
  list();
  follow();
}

void MusicInputBox::feedbackChanged() {
  PadFeedbackChoice f;
  f.rumble = rumble_->isChecked() ? RumbleFrom::Notes : RumbleFrom::None;
  f.rumbleChannel = rumbleChannel_->currentIndex();
  f.light = kLights[std::max(light_->currentIndex(), 0)];
  f.lightController = controller_->value();
  f.lightChannel = lightChannel_->currentIndex();
  music_.setFeedback(f);
  greyFields();
}

void MusicInputBox::greyFields() {
  const QString noRumble = QStringLiteral("This pad cannot rumble.");
  const QString noLight = QStringLiteral("This pad has no light whose colour can be set.");
  rumble_->setEnabled(caps_.rumble);
  rumble_->setToolTip(caps_.rumble ? QStringLiteral("Each incoming note on rumbles the pad for "
                                                    "a moment, as strongly as its velocity")
                                   : noRumble);
  rumbleChannel_->setEnabled(caps_.rumble && rumble_->isChecked());
  rumbleChannel_->setToolTip(caps_.rumble ? QStringLiteral("The channel whose notes rumble it")
                                          : noRumble);
  light_->setEnabled(caps_.light);
  if (!caps_.light) light_->setToolTip(noLight);
  const LightFrom light = kLights[std::max(light_->currentIndex(), 0)];
  controller_->setEnabled(caps_.light && light == LightFrom::Controller);
  controller_->setToolTip(caps_.light ? QStringLiteral("The controller whose value colours the "
                                                       "light, red at 0 round to magenta at 127")
                                      : noLight);
  lightChannel_->setEnabled(caps_.light &&
                            (light == LightFrom::Controller || light == LightFrom::Notes));
  lightChannel_->setToolTip(caps_.light ? QStringLiteral("The channel of that controller or "
                                                         "those notes")
                                        : noLight);
}

}  // namespace korvane
