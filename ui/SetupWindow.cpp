// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SetupWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <cstring>

#include "host/PlayingDevice.h"
#include "ui/InputLearn.h"
#include "ui/MusicInputBox.h"
#include "ui/PadDrawing.h"
#include "ui/TempoBox.h"

namespace korvane {

namespace {

constexpr int kPollMs = 30;  // smooth enough to watch, light enough to leave running
const char* const kAxisNames[kMaxJoyAxes] = {"X", "Y", "Z", "R", "U", "V"};

QString CapsName(const JoyCaps& caps) {
  return QString::fromUtf8(caps.szPname,
                           static_cast<qsizetype>(strnlen(caps.szPname, sizeof caps.szPname)));
}

// What a joystick's row shows. A joystick whose capabilities cannot be read keeps its row,
// empty, so that rows and joystick numbers stay in step.
struct Shape {
  QString name;
  unsigned axes = 0, buttons = 0, hats = 0;
  JoyCaps caps;
};

Shape ShapeOf(MultimediaServices& services, unsigned id) {
  JoyCaps caps;
  if (services.joyGetDevCaps(id, caps) != JOYERR_NOERROR) {
    return {QStringLiteral("(capabilities cannot be read)"), 0, 0, 0, {}};
  }
  return {CapsName(caps), std::min(caps.wNumAxes, kMaxJoyAxes),
          std::min(caps.wNumButtons, kMaxJoyButtons), std::min(caps.wNumHats, kMaxJoyHats), caps};
}

// A hat's position as SDL's bits give it: "centre", or its directions, "up right".
QString HatText(unsigned bits) {
  QStringList held;
  for (unsigned d = 0; d < 4; ++d)
    if (bits >> d & 1u) held << HatDirectionName(d).toLower();
  return held.isEmpty() ? QStringLiteral("centre") : held.join(' ');
}

QPixmap Lamp(bool down) {
  return QIcon(down ? QStringLiteral(":/icons/lamp-red.svg")
                    : QStringLiteral(":/icons/lamp-green.svg"))
      .pixmap(16, 16);
}

}  // namespace

SetupWindow::SetupWindow(MultimediaServices& services, QWidget* owner, const SetupContext* setup)
    : QWidget(owner, Qt::Window), services_(services) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(setup ? QStringLiteral("Joystick set-up") : QStringLiteral("Joystick test"));
  auto* layout = new QVBoxLayout(this);
  if (setup) {
    choice_ = &setup->choice;
    chosen_ = setup->chosen;
    device_ = new QComboBox(this);
    device_->setObjectName(QStringLiteral("device"));
    connect(device_, &QComboBox::activated, this, &SetupWindow::chooseDevice);
    learn_ = new QToolButton(this);
    learn_->setText(QStringLiteral("Learn"));
    learn_->setObjectName(QStringLiteral("learn"));
    learn_->setCheckable(true);
    learn_->setToolTip(
        QStringLiteral("Move an axis or press a button of the joystick that "
                       "plays: its row is shown, ready to set"));
    connect(learn_, &QToolButton::toggled, this, &SetupWindow::startLearning);
    learnStatus_ = new QLabel(this);
    learnStatus_->setObjectName(QStringLiteral("learnStatus"));
    // One line for the choice of the joystick and the tools: the pages below get the room.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Joystick that plays:"), this));
    row->addWidget(device_, 1);
    row->addWidget(learn_);
    row->addWidget(learnStatus_, 1);
    if (setup->editDefinitions) {
      auto* definitions = new QPushButton(QStringLiteral("Definitions..."), this);
      definitions->setObjectName(QStringLiteral("definitions"));
      definitions->setToolTip(
          QStringLiteral("What the inputs can send: build, change and delete controller "
                         "definitions"));
      connect(definitions, &QPushButton::clicked, this, setup->editDefinitions);
      row->addWidget(definitions);
    }
    layout->addLayout(row);
    layout->addWidget(new TempoBox(services_, this));
  }
  // The joysticks as they are now: bars, lamps and a pad's drawing. In the set-up window
  // they are the first page, beside the set-up's own.
  QWidget* live = this;
  QVBoxLayout* liveLayout = layout;
  if (setup) {
    live = new QWidget;
    liveLayout = new QVBoxLayout(live);
  }
  noJoystick_ = new QLabel(
      QStringLiteral("No joystick is connected. Plug one in: it shows here at once."), live);
  noJoystick_->setWordWrap(true);
  liveLayout->addWidget(noJoystick_);
  rows_ = new QVBoxLayout;
  liveLayout->addLayout(rows_);
  if (setup) {
    liveLayout->addStretch();
    auto* area = new QScrollArea;
    area->setWidget(live);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    live_ = area;
    setup_ = std::make_unique<SetupContext>(*setup);
    if (setup_->device) pagesFor_ = setup_->device();
    inputs_ = new InputSetup(*setup_, this);
    addOwnPages(*inputs_);
    inputs_->setCurrentIndex(0);
    layout->addWidget(inputs_, 1);
  } else {
    layout->addStretch();
  }
  resize(setup ? 820 : 360, setup ? 660 : 160);  // room for the pages below the rows
  connect(&timer_, &QTimer::timeout, this, &SetupWindow::poll);
  timer_.start(kPollMs);
  poll();
}

void SetupWindow::addOwnPages(InputSetup& pages) {
  const bool pad = pagesFor_.padMake != PadMake::None;
  pages.insertTab(0, live_, pad ? QStringLiteral("Pad") : QStringLiteral("Joystick"));
  if (setsPage_) pages.addTab(setsPage_, QStringLiteral("Sets"));
  if (musicPage_) pages.addTab(musicPage_, QStringLiteral("MIDI input"));
}

void SetupWindow::rebuild(unsigned count) {
  for (const Row& row : shown_) delete row.box;
  shown_.clear();
  for (unsigned id = 0; id < count; ++id) {
    const Shape shape = ShapeOf(services_, id);
    const bool pad = shape.caps.padMake != PadMake::None;
    const std::string_view make = PadMakeName(shape.caps.padMake);
    const QString title =
        pad ? QStringLiteral("%1. %2 (%3 pad)")
                  .arg(id + 1)
                  .arg(shape.name,
                       QString::fromLatin1(make.data(), static_cast<qsizetype>(make.size())))
            : QStringLiteral("%1. %2").arg(id + 1).arg(shape.name);
    auto* box = new QGroupBox(title, this);
    Row row{box, shape.name, {}, {}, {}};
    auto* beside = new QHBoxLayout(box);
    auto* grid = new QGridLayout;
    beside->addLayout(grid, 1);
    // A pad's lamps carry the longer names printed on it, so fewer to a line.
    const unsigned perLine = pad ? 4 : 8;
    const unsigned axes = shape.axes;
    for (unsigned a = 0; a < axes; ++a) {
      grid->addWidget(new QLabel(pad ? ControlName(shape.caps, InputKind::Axis, a)
                                     : QString::fromLatin1(kAxisNames[a]),
                                 box),
                      static_cast<int>(a), 0);
      auto* bar = new QProgressBar(box);
      bar->setRange(0, 65535);
      bar->setTextVisible(false);
      grid->addWidget(bar, static_cast<int>(a), 1, 1, static_cast<int>(perLine));
      row.axes.push_back(bar);
    }
    // Each lamp named as the pad names its button, or by its number. A pad shows only the
    // buttons it has, each group (face buttons, d-pad, the others) from a line of its own.
    const auto hasButton = [&](unsigned b) { return !pad || (shape.caps.padButtons >> b & 1u); };
    for (unsigned b = 0; b < shape.buttons; ++b) {
      auto* lamp = new QLabel(box);
      lamp->setToolTip(ControlName(shape.caps, InputKind::Button, b));
      if (!hasButton(b)) lamp->hide();
      row.buttons.push_back(lamp);
    }
    int line = static_cast<int>(axes);
    unsigned column = 0;
    const auto newLine = [&] {
      if (column > 0) ++line;
      column = 0;
    };
    const auto place = [&](unsigned b) {
      if (column == perLine) newLine();
      auto* name = new QLabel(
          pad ? ControlName(shape.caps, InputKind::Button, b) : QString::number(b + 1), box);
      name->setObjectName(QStringLiteral("lampName"));
      auto* cell = new QHBoxLayout;
      cell->setSpacing(3);
      cell->addWidget(row.buttons[b]);
      cell->addWidget(name, 1);
      grid->addLayout(cell, line, static_cast<int>(1 + column++));
    };
    for (const PadGroup group : {PadGroup::FaceButtons, PadGroup::Dpad, PadGroup::Others}) {
      for (unsigned b = 0; b < shape.buttons; ++b)
        if (hasButton(b) && (!pad || PadButtonGroup(b) == group)) place(b);
      if (!pad) break;  // a numbered joystick's buttons are one run
      newLine();
    }
    newLine();
    if (line > static_cast<int>(axes))
      grid->addWidget(new QLabel(QStringLiteral("Buttons"), box), static_cast<int>(axes), 0);
    if (pad) {
      row.drawing = new PadDrawing(shape.caps, box);
      // Its hints and its line say what each control plays in the set-up these pages hold;
      // the joystick test alone has no set-up to tell of.
      if (inputs_)
        row.drawing->setPlays([this](InputKind kind, unsigned index) {
          return inputs_ ? inputs_->playsText(kind, index) : QString();
        });
      beside->addWidget(row.drawing);
    }
    const int hatRow = line;
    for (unsigned h = 0; h < shape.hats; ++h) {
      auto* hat = new QLabel(box);
      hat->setToolTip(QStringLiteral("Hat %1").arg(h + 1));
      grid->addWidget(new QLabel(QStringLiteral("Hat %1").arg(h + 1), box),
                      hatRow + static_cast<int>(h), 0);
      grid->addWidget(hat, hatRow + static_cast<int>(h), 1, 1, static_cast<int>(perLine));
      row.hats.push_back(hat);
    }
    rows_->addWidget(box);
    shown_.push_back(std::move(row));
  }
  noJoystick_->setVisible(shown_.empty());
  listDevices();
  if (!inputs_) adjustSize();
}

void SetupWindow::listDevices() {
  if (!device_) return;
  device_->clear();
  for (const Row& row : shown_) device_->addItem(row.name);
  const int found = FindJoystick(*choice_, services_);
  if (found >= 0) {
    device_->setCurrentIndex(found);
  } else if (choice_->chosen()) {
    device_->addItem(QString::fromStdString(choice_->name) + QStringLiteral(" (missing)"));
    device_->setCurrentIndex(device_->count() - 1);
  }
}

void SetupWindow::chooseDevice(int item) {
  JoyCaps caps;
  if (item < 0 || static_cast<std::size_t>(item) >= shown_.size() ||
      services_.joyGetDevCaps(static_cast<unsigned>(item), caps) != JOYERR_NOERROR)
    return;
  const JoystickChoice picked = ChoiceOf(caps);
  if (picked == *choice_) return;
  *choice_ = picked;
  listDevices();
  if (chosen_) chosen_();
}

void SetupWindow::startLearning(bool on) {
  learnFrom_ = -1;
  if (!on) return;
  const int id = PlayingNumber(*choice_, services_);  // also one playing in the choice's place
  if (id < 0 || services_.joyGetDevCaps(static_cast<unsigned>(id), learnCaps_) != JOYERR_NOERROR ||
      services_.joyGetPosEx(static_cast<unsigned>(id), learnStart_) != JOYERR_NOERROR) {
    learnStatus_->setText(QStringLiteral("No joystick to learn from"));
    learn_->setChecked(false);
    return;
  }
  learnFrom_ = id;
  learnStatus_->setText(QStringLiteral("Move an axis or press a button…"));
}

void SetupWindow::learn() {
  JoyInfoEx now;
  if (services_.joyGetPosEx(static_cast<unsigned>(learnFrom_), now) != JOYERR_NOERROR) return;
  const std::optional<LearntInput> moved = MovedInput(learnStart_, now, learnCaps_);
  if (!moved) return;
  learn_->setChecked(false);
  QString text = ControlName(learnCaps_, moved->kind, moved->index);
  if (!inputs_->showInput(moved->kind, moved->index))
    text += QStringLiteral(": in the main window");
  learnStatus_->setText(text);
}

void SetupWindow::poll() {
  const unsigned count = services_.joyGetNumDevs();
  bool same = count == shown_.size();
  for (unsigned id = 0; same && id < count; ++id) {
    const Shape shape = ShapeOf(services_, id);
    same = shape.name == shown_[id].name && shape.axes == shown_[id].axes.size() &&
           shape.buttons == shown_[id].buttons.size() && shape.hats == shown_[id].hats.size();
  }
  if (!same) rebuild(count);
  followDevice();
  if (inputs_) inputs_->followMainInputs();
  // The chosen joystick may come back under a name shown already (a replug).
  if (same && device_ && choice_->chosen() &&
      (FindJoystick(*choice_, services_) < 0) != device_->currentText().endsWith(" (missing)"))
    listDevices();
  if (learnFrom_ >= 0) learn();
  for (unsigned id = 0; id < shown_.size(); ++id) {
    JoyInfoEx info;
    if (services_.joyGetPosEx(id, info) != JOYERR_NOERROR) continue;
    Row& row = shown_[id];
    for (std::size_t a = 0; a < row.axes.size(); ++a) row.axes[a]->setValue(info.axes[a]);
    for (std::size_t b = 0; b < row.buttons.size(); ++b) {
      const bool down = info.dwButtons >> b & 1u;
      if (row.buttons[b]->property("down").toBool() != down || row.buttons[b]->pixmap().isNull()) {
        row.buttons[b]->setProperty("down", down);
        row.buttons[b]->setPixmap(Lamp(down));
      }
    }
    for (std::size_t h = 0; h < row.hats.size(); ++h) {
      const QString text = HatText(info.hats[h]);
      if (row.hats[h]->text() != text) row.hats[h]->setText(text);
    }
    if (row.drawing) row.drawing->setState(info);
  }
}

void SetupWindow::followDevice() {
  if (!setup_ || !setup_->device) return;
  const JoyCaps now = setup_->device();
  if (now.padMake == pagesFor_.padMake && now.padAxes == pagesFor_.padAxes &&
      now.padButtons == pagesFor_.padButtons && now.wNumAxes == pagesFor_.wNumAxes &&
      now.wNumButtons == pagesFor_.wNumButtons && now.wNumHats == pagesFor_.wNumHats)
    return;
  pagesFor_ = now;
  remakePages();
  if (sets_) sets_->refresh();  // the switch lists name this device's buttons
}

void SetupWindow::setupChanged() {
  if (inputs_) remakePages();
  for (const Row& row : shown_)
    if (row.drawing) row.drawing->update();  // its line tells the new choices
}

void SetupWindow::remakePages() {
  auto* pages = new InputSetup(inputs_->context(), this);
  const int current = inputs_->currentIndex();
  addOwnPages(*pages);  // they move over to the new pages before the old ones go
  pages->setCurrentIndex(std::min(current, pages->count() - 1));
  // The layout gives back the old page's item, which is the caller's to delete.
  delete static_cast<QVBoxLayout*>(layout())->replaceWidget(inputs_, pages);
  delete inputs_;
  inputs_ = pages;
}

SetsBox* SetupWindow::showSets(SetsOwner& owner) {
  if (sets_) return sets_;
  sets_ = new SetsBox(owner, this, setup_ ? setup_->device : std::function<JoyCaps()>());
  if (inputs_) {
    // A page of its own: the box at the top, under a word on what sets are.
    setsPage_ = new QWidget;
    auto* column = new QVBoxLayout(setsPage_);
    auto* about = new QLabel(
        QStringLiteral("A set keeps the whole set-up by name. Save the set-up as a set, then "
                       "switch between sets here or with the pad's buttons chosen below; a "
                       "switch ends whatever sounds first."),
        setsPage_);
    about->setWordWrap(true);
    column->addWidget(about);
    sets_->setTitle(QString());
    sets_->setParent(setsPage_);
    column->addWidget(sets_);
    column->addStretch();
    inputs_->addTab(setsPage_, QStringLiteral("Sets"));
    GuardWheel(sets_);
  } else {
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, sets_);
  }
  return sets_;
}

MusicInputBox* SetupWindow::showMusicInput(MusicInput& music, std::function<JoyCaps()> device) {
  if (music_) return music_;
  music_ = new MusicInputBox(services_, music, std::move(device), this);
  if (inputs_) {
    // A page of its own, as the sets have: what comes in, and what the pad does with it.
    musicPage_ = new QWidget;
    auto* column = new QVBoxLayout(musicPage_);
    auto* about = new QLabel(
        QStringLiteral("The pad can answer the music: an incoming note rumbles it, a "
                       "controller or the notes colour its light, and the arpeggios may follow "
                       "the input's clock. Without an input, the light can show the set, the "
                       "octave shift or the shift layer."),
        musicPage_);
    about->setWordWrap(true);
    column->addWidget(about);
    music_->setTitle(QString());
    music_->setParent(musicPage_);
    column->addWidget(music_);
    column->addStretch();
    inputs_->addTab(musicPage_, QStringLiteral("MIDI input"));
    GuardWheel(music_);
  } else {
    static_cast<QVBoxLayout*>(layout())->addWidget(music_);
  }
  return music_;
}

QStringList SetupWindow::shownState() const {
  QStringList lines;
  if (shown_.empty()) lines << noJoystick_->text();
  for (const Row& row : shown_) {
    QStringList axes, buttons;
    for (const QProgressBar* bar : row.axes) axes << QString::number(bar->value());
    for (const QLabel* lamp : row.buttons)
      buttons << (lamp->property("down").toBool() ? "down" : "up");
    QString line =
        QStringLiteral("%1: axes %2; buttons %3").arg(row.name, axes.join(' '), buttons.join(' '));
    QStringList hats;
    for (const QLabel* hat : row.hats) hats << hat->text();
    if (!hats.isEmpty()) line += QStringLiteral("; hats ") + hats.join(", ");
    lines << line;
  }
  return lines;
}

void ShowJoystickTest(QWidget* owner, MultimediaServices& services, const SetupContext* setup) {
  auto* window = owner->findChild<SetupWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (!window) window = new SetupWindow(services, owner, setup);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace korvane
