// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PlayFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

#include "engine/Arpeggio.h"
#include "engine/NoteDefinitions.h"
#include "engine/Scales.h"
#include "ui/NoteSpinBox.h"

namespace korvane {

namespace {

const QString kOwnIntervals = QStringLiteral("Your own intervals");

// The numbers of "0 2 4 7", each `low` to `high`; others are passed over.
std::vector<int> Numbers(const QString& text, int high) {
  std::vector<int> numbers;
  for (const QString& part :
       text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = part.toInt(&ok);
    if (ok && n >= 0 && n <= high) numbers.push_back(n);
  }
  return numbers;
}

}  // namespace

PlayFields::PlayFields(QWidget* box, QFormLayout* form, int row)
    : QObject(box), form_(form), row_(row) {
  QWidget* const parent = box;
  root_ = new NoteSpinBox(parent);
  root_->setRange(0, 127);
  root_->setNoteNames(true);
  addRow(QStringLiteral("Root:"), root_, "root");
  scale_ = new QComboBox(parent);
  for (const NamedScale& s : Scales())
    scale_->addItem(QString::fromLatin1(s.name.data(), s.name.size()));
  scale_->addItem(kOwnIntervals);
  addRow(QStringLiteral("Scale:"), scale_, "scale");
  chord_ = new QComboBox(parent);
  for (const NamedChord& c : Chords())
    chord_->addItem(QString::fromLatin1(c.name.data(), c.name.size()));
  chord_->addItem(kOwnIntervals);
  chord_->setToolTip(
      QStringLiteral("ScaleTriad and ScaleSeventh: the scale's own chord on the degree a "
                     "SCALE axis points at"));
  addRow(QStringLiteral("Chord:"), chord_, "chord");
  intervals_ = new QLineEdit(parent);
  intervals_->setToolTip(QStringLiteral("Semitones above the root, e.g. 0 3 5 7 10"));
  addRow(QStringLiteral("Intervals:"), intervals_, "intervals");
  octaves_ = new QSpinBox(parent);
  octaves_->setRange(1, 8);
  addRow(QStringLiteral("Octaves:"), octaves_, "octaves");
  velocity_ = new QSpinBox(parent);
  velocity_->setRange(1, 127);
  addRow(QStringLiteral("Velocity:"), velocity_, "velocity");
  depth_ = new QCheckBox(QStringLiteral("From the trigger's depth"), parent);
  addRow(QString(), depth_, "depth");
  threshold_ = new QSpinBox(parent);
  threshold_->setRange(1, 99);
  threshold_->setSuffix(QStringLiteral(" %"));
  threshold_->setToolTip(QStringLiteral("On an axis: how far it travels before the note starts"));
  addRow(QStringLiteral("Threshold:"), threshold_, "threshold");
  play_ = new QComboBox(parent);
  play_->addItems({QStringLiteral("Legato: each new degree plays"),
                   QStringLiteral("Point: DEGREE buttons and scale chords play")});
  addRow(QStringLiteral("Plays:"), play_, "play");
  pick_ = new QComboBox(parent);
  pick_->addItems({QStringLiteral("Along the axis"),
                   QStringLiteral("By the stick's direction (clockwise from up)")});
  addRow(QStringLiteral("Picks:"), pick_, "pick");
  octaveShift_ = new QSpinBox(parent);
  octaveShift_->setRange(-kShiftOctaves, kShiftOctaves);
  addRow(QStringLiteral("Octaves:"), octaveShift_, "octaveShift");
  transpose_ = new QSpinBox(parent);
  transpose_->setRange(-kShiftSemitones, kShiftSemitones);
  transpose_->setSuffix(QStringLiteral(" semitones"));
  addRow(QStringLiteral("Transpose:"), transpose_, "transpose");
  reset_ = new QCheckBox(QStringLiteral("Back to no shift first"), parent);
  addRow(QString(), reset_, "reset");

  chordPlay_ = new QComboBox(parent);
  chordPlay_->addItems({QStringLiteral("At its press"),
                        QStringLiteral("Strummed: the press chooses it for a STRUM axis")});
  addRow(QStringLiteral("Sounds:"), chordPlay_, "chordPlay");
  speed_ = new QCheckBox(QStringLiteral("From the sweep's speed"), parent);
  addRow(QString(), speed_, "speed");
  strokes_ = new QComboBox(parent);
  strokes_->addItems({QStringLiteral("Both ways"),
                      QStringLiteral("Down only: from the axis's low end, low note first"),
                      QStringLiteral("Up only: towards the low end, high note first")});
  addRow(QStringLiteral("Strikes:"), strokes_, "strokes");
  ring_ = new QCheckBox(QStringLiteral("Let ring until the next strum (else end at the release)"),
                        parent);
  addRow(QString(), ring_, "ring");
  order_ = new QComboBox(parent);
  order_->addItems({QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Up and down"),
                    QStringLiteral("As played"), QStringLiteral("Random")});
  addRow(QStringLiteral("Order:"), order_, "order");
  auto noteValues = [parent] {
    auto* combo = new QComboBox(parent);
    for (const NoteValue& v : kNoteValues)
      combo->addItem(QString::fromLatin1(v.label.data(), static_cast<qsizetype>(v.label.size())));
    return combo;
  };
  rate_ = noteValues();
  rate_->setToolTip(QStringLiteral("How long each step is: T marks a triplet"));
  addRow(QStringLiteral("Steps of:"), rate_, "rate");
  auto percent = [parent](int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    spin->setSuffix(QStringLiteral(" %"));
    return spin;
  };
  gate_ = percent(1, 100);
  gate_->setToolTip(QStringLiteral("How much of each step the note sounds"));
  addRow(QStringLiteral("Gate:"), gate_, "gate");
  span_ = new QSpinBox(parent);
  span_->setRange(1, 4);
  addRow(QStringLiteral("Octaves:"), span_, "span");
  swing_ = percent(50, 75);
  swing_->setToolTip(
      QStringLiteral("How much of each pair of steps the first takes: 50 % is straight"));
  addRow(QStringLiteral("Swing:"), swing_, "swing");
  rateFrom_ = noteValues();
  addRow(QStringLiteral("From:"), rateFrom_, "rateFrom");
  rateTo_ = noteValues();
  addRow(QStringLiteral("To:"), rateTo_, "rateTo");
  gateFrom_ = percent(1, 100);
  addRow(QStringLiteral("From:"), gateFrom_, "gateFrom");
  gateTo_ = percent(1, 100);
  addRow(QStringLiteral("To:"), gateTo_, "gateTo");

  for (QSpinBox* spin : {static_cast<QSpinBox*>(root_), octaves_, velocity_, threshold_,
                         octaveShift_, transpose_, gate_, span_, swing_, gateFrom_, gateTo_})
    connect(spin, &QSpinBox::valueChanged, this, &PlayFields::changed);
  for (QComboBox* combo :
       {scale_, chord_, play_, pick_, chordPlay_, strokes_, order_, rate_, rateFrom_, rateTo_}) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
      showRows();
      emit changed();
    });
  }
  for (QCheckBox* check : {depth_, reset_, speed_, ring_}) {
    connect(check, &QCheckBox::toggled, this, [this] {
      showRows();
      emit changed();
    });
  }
  connect(intervals_, &QLineEdit::textChanged, this, &PlayFields::changed);
  showTemplate(ControllerTemplate{});
}

void PlayFields::addRow(const QString& label, QWidget* field, const char* name) {
  field->setObjectName(QString::fromLatin1(name));
  form_->insertRow(row_++, label, field);
}

void PlayFields::setMode(PlayMode mode) {
  mode_ = mode;
  showRows();
}

void PlayFields::showRows() {
  const PlayMode m = mode_;
  const bool scale = m == PlayMode::Scale, note = m == PlayMode::Note, shift = m == PlayMode::Shift,
             strum = m == PlayMode::Strum, arpeggio = m == PlayMode::Arpeggio,
             rate = m == PlayMode::ArpRate, gate = m == PlayMode::ArpGate, tap = m == PlayMode::Tap;
  // An arpeggio holds a chord as a CHORD does.
  const bool chord = m == PlayMode::Chord || arpeggio;
  const bool ownScale = scale && scale_->currentText() == kOwnIntervals;
  const bool ownChord = chord && chord_->currentText() == kOwnIntervals;
  const bool onDegree = chord && chord_->currentText().startsWith(QStringLiteral("Scale"));
  const std::pair<QWidget*, bool> rows[] = {
      {root_, note || scale || (chord && !onDegree)},
      {scale_, scale},
      {chord_, chord},
      {intervals_, ownScale || ownChord},
      {octaves_, scale},
      {velocity_, !shift && !rate && !gate && !tap && m != PlayMode::Message &&
                      !((note || scale) && depth_->isChecked()) && !(strum && speed_->isChecked())},
      {depth_, note || scale},
      {threshold_, note},
      {play_, scale},
      {pick_, scale},
      {octaveShift_, shift},
      {transpose_, shift},
      {reset_, shift},
      {chordPlay_, m == PlayMode::Chord},
      {speed_, strum},
      {strokes_, strum},
      {ring_, strum},
      {order_, arpeggio},
      {rate_, arpeggio},
      {gate_, arpeggio},
      {span_, arpeggio},
      {swing_, arpeggio},
      {rateFrom_, rate},
      {rateTo_, rate},
      {gateFrom_, gate},
      {gateTo_, gate},
  };
  for (const auto& [field, shown] : rows)
    form_->setRowVisible(field, shown && m != PlayMode::Message);
  form_->labelForField(root_)->setProperty(
      "text", note ? QStringLiteral("Note:") : QStringLiteral("Root:"));
  // A scale's note is as loud as its stick is pushed from the centre, or its trigger pressed.
  depth_->setText(scale ? QStringLiteral("From the stick's push or the trigger's depth")
                        : QStringLiteral("From the trigger's depth"));
}

ControllerTemplate PlayFields::played() const {
  ControllerTemplate t;
  t.Mode = mode_;
  PlayParams& p = t.Play;
  p.Root = static_cast<std::uint8_t>(root_->value());
  p.Velocity = ((mode_ == PlayMode::Note || mode_ == PlayMode::Scale) && depth_->isChecked()) ||
                       (mode_ == PlayMode::Strum && speed_->isChecked())
                   ? kDepthVelocity
                   : static_cast<std::uint8_t>(velocity_->value());
  p.Threshold = static_cast<std::uint8_t>(threshold_->value());
  p.Octaves = static_cast<std::uint8_t>(octaves_->value());
  p.Legato = play_->currentIndex() == 0;
  p.Angle = pick_->currentIndex() == 1;
  if (const auto s = ScaleNamed(scale_->currentText().toStdString())) {
    p.ScaleMask = s->mask;
  } else {
    std::uint16_t mask = 1;
    for (const int n : Numbers(intervals_->text(), 11))
      mask = static_cast<std::uint16_t>(mask | 1u << n);
    p.ScaleMask = mask;
  }
  if (const auto c = ChordNamed(chord_->currentText().toStdString())) {
    p.ChordCount = c->count;
    p.Chord = c->intervals;
    p.OnDegree = c->onDegree;
  } else {
    p.Chord = {};
    p.OnDegree = false;
    p.ChordCount = 0;
    for (const int n : Numbers(intervals_->text(), 48)) {
      if (p.ChordCount < kMaxChordNotes) p.Chord[p.ChordCount++] = static_cast<std::uint8_t>(n);
    }
  }
  p.OctaveShift = static_cast<std::int8_t>(octaveShift_->value());
  p.Transpose = static_cast<std::int8_t>(transpose_->value());
  p.Reset = reset_->isChecked();
  p.ForStrum = mode_ == PlayMode::Chord && chordPlay_->currentIndex() == 1;
  p.Ring = ring_->isChecked();
  p.Strokes = static_cast<StrumStrokes>(strokes_->currentIndex());
  p.Order = static_cast<ArpOrder>(order_->currentIndex());
  p.Rate = static_cast<std::uint8_t>(rate_->currentIndex());
  p.Gate = static_cast<std::uint8_t>(gate_->value());
  p.Span = static_cast<std::uint8_t>(span_->value());
  p.Swing = static_cast<std::uint8_t>(swing_->value());
  if (mode_ == PlayMode::ArpRate) {
    p.From = static_cast<std::uint8_t>(rateFrom_->currentIndex());
    p.To = static_cast<std::uint8_t>(rateTo_->currentIndex());
  } else if (mode_ == PlayMode::ArpGate) {
    p.From = static_cast<std::uint8_t>(gateFrom_->value());
    p.To = static_cast<std::uint8_t>(gateTo_->value());
  }
  return t;
}

void PlayFields::showTemplate(const ControllerTemplate& tmpl) {
  const PlayParams& p = tmpl.Play;
  {
    const QSignalBlocker blockers[] = {
        QSignalBlocker(root_),      QSignalBlocker(scale_),       QSignalBlocker(chord_),
        QSignalBlocker(intervals_), QSignalBlocker(octaves_),     QSignalBlocker(velocity_),
        QSignalBlocker(depth_),     QSignalBlocker(threshold_),   QSignalBlocker(play_),
        QSignalBlocker(pick_),      QSignalBlocker(octaveShift_), QSignalBlocker(transpose_),
        QSignalBlocker(reset_),     QSignalBlocker(chordPlay_),   QSignalBlocker(speed_),
        QSignalBlocker(strokes_),   QSignalBlocker(ring_),        QSignalBlocker(order_),
        QSignalBlocker(rate_),      QSignalBlocker(gate_),        QSignalBlocker(span_),
        QSignalBlocker(swing_),     QSignalBlocker(rateFrom_),    QSignalBlocker(rateTo_),
        QSignalBlocker(gateFrom_),  QSignalBlocker(gateTo_)};
    root_->setValue(p.Root);
    const std::string_view scale = ScaleName(p.ScaleMask);
    const std::string_view chord = ChordName(p);
    scale_->setCurrentText(scale.empty() ? kOwnIntervals
                                         : QString::fromLatin1(scale.data(), scale.size()));
    chord_->setCurrentText(chord.empty() ? kOwnIntervals
                                         : QString::fromLatin1(chord.data(), chord.size()));
    QStringList intervals;
    if (tmpl.Mode == PlayMode::Scale && scale.empty()) {
      for (int s = 0; s < 12; ++s) {
        if ((p.ScaleMask >> s) & 1u) intervals << QString::number(s);
      }
    } else if ((tmpl.Mode == PlayMode::Chord || tmpl.Mode == PlayMode::Arpeggio) && chord.empty()) {
      for (int i = 0; i < p.ChordCount; ++i) intervals << QString::number(p.Chord[i]);
    }
    intervals_->setText(intervals.join(' '));
    octaves_->setValue(p.Octaves);
    depth_->setChecked(p.Velocity == kDepthVelocity);
    // A strum plays the sweep's speed unless its definition says otherwise.
    speed_->setChecked(tmpl.Mode != PlayMode::Strum || p.Velocity == kDepthVelocity);
    velocity_->setValue(p.Velocity == kDepthVelocity ? 100 : p.Velocity);
    threshold_->setValue(p.Threshold);
    play_->setCurrentIndex(p.Legato ? 0 : 1);
    pick_->setCurrentIndex(p.Angle ? 1 : 0);
    octaveShift_->setValue(p.OctaveShift);
    transpose_->setValue(p.Transpose);
    reset_->setChecked(p.Reset);
    chordPlay_->setCurrentIndex(p.ForStrum ? 1 : 0);
    strokes_->setCurrentIndex(static_cast<int>(p.Strokes));
    ring_->setChecked(p.Ring);
    order_->setCurrentIndex(static_cast<int>(p.Order));
    rate_->setCurrentIndex(p.Rate % kNoteValueCount);
    gate_->setValue(p.Gate);
    span_->setValue(p.Span);
    swing_->setValue(p.Swing);
    // Each kind's own ends; the other kind's fields keep their defaults.
    const PlayParams rates =
        tmpl.Mode == PlayMode::ArpRate ? p : PlayDefaults(PlayMode::ArpRate).Play;
    const PlayParams gates =
        tmpl.Mode == PlayMode::ArpGate ? p : PlayDefaults(PlayMode::ArpGate).Play;
    rateFrom_->setCurrentIndex(rates.From % kNoteValueCount);
    rateTo_->setCurrentIndex(rates.To % kNoteValueCount);
    gateFrom_->setValue(gates.From);
    gateTo_->setValue(gates.To);
  }
  setMode(tmpl.Mode);
}

}  // namespace korvane
