// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Arpeggio.h"

#include <algorithm>

#include "engine/AxisMapping.h"
#include "engine/Scales.h"
#include "engine/Strum.h"
#include "engine/TemplateOutput.h"
#include "services/SameName.h"

namespace korvane {

namespace {

constexpr std::uint32_t kNoteOn = 0x90;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kReleaseVelocity = 64;
constexpr int kMaxSpan = 4;
// Every note the held inputs give, over the octaves spanned.
constexpr int kMostSteps = kArpeggioInputs * kMaxChordNotes * kMaxSpan;

bool IsMine(const ControllerTemplate& t) {
  return t.Mode == PlayMode::Arpeggio || t.Mode == PlayMode::Tap;
}

// One step's note and the input that holds it.
struct Step {
  std::uint8_t note;
  std::uint8_t input;
};

// The steps of one round of the pattern, in the order they play; how many.
int Sequence(const ArpeggioState& arp, const PlayParams& pattern, Step* steps) {
  // The notes in the order they were pressed, each once.
  Step held[kArpeggioInputs * kMaxChordNotes];
  int count = 0;
  for (int i = 0; i < arp.count; ++i) {
    const ArpeggioInput& input = arp.inputs[i];
    for (int k = 0; k < input.count; ++k) {
      const bool again =
          std::any_of(held, held + count, [&](const Step& s) { return s.note == input.notes[k]; });
      if (!again) held[count++] = {input.notes[k], static_cast<std::uint8_t>(i)};
    }
  }
  const int span = std::clamp<int>(pattern.Span, 1, kMaxSpan);
  int n = 0;
  for (int octave = 0; octave < span; ++octave) {
    for (int i = 0; i < count; ++i) {
      const int note = held[i].note + 12 * octave;
      if (note > 127) continue;
      const bool again =
          std::any_of(steps, steps + n, [&](const Step& s) { return s.note == note; });
      if (!again) steps[n++] = {static_cast<std::uint8_t>(note), held[i].input};
    }
  }
  // Sorted in place (std::stable_sort may take a buffer from the heap); the notes differ.
  auto sort = [&](auto before) {
    for (int i = 1; i < n; ++i) {
      const Step step = steps[i];
      int k = i;
      for (; k > 0 && before(step, steps[k - 1]); --k) steps[k] = steps[k - 1];
      steps[k] = step;
    }
  };
  switch (pattern.Order) {
    case ArpOrder::Up:
    case ArpOrder::UpDown:
    case ArpOrder::Random:
      sort([](const Step& a, const Step& b) { return a.note < b.note; });
      break;
    case ArpOrder::Down:
      sort([](const Step& a, const Step& b) { return a.note > b.note; });
      break;
    case ArpOrder::Played:
      break;
  }
  return n;
}

// Which of the round's `n` steps the step numbered `step` plays.
int StepIndex(ArpeggioState& arp, ArpOrder order, int n) {
  if (order == ArpOrder::UpDown && n > 2) {
    const int period = 2 * n - 2;  // the ends once each round
    const int i = static_cast<int>(arp.steps % static_cast<std::uint32_t>(period));
    return i < n ? i : period - i;
  }
  if (order != ArpOrder::Random) return static_cast<int>(arp.steps % static_cast<std::uint32_t>(n));
  // xorshift32: no allocation, no library state; never the same note twice running.
  auto next = [&arp] {
    std::uint32_t x = arp.random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    arp.random = x;
    return x;
  };
  int index = static_cast<int>(next() % static_cast<std::uint32_t>(n));
  if (n > 1 && index == arp.lastIndex)
    index = (index + 1 + static_cast<int>(next() % static_cast<std::uint32_t>(n - 1))) % n;
  return index;
}

const PlayParams& Pattern(const ArpeggioState& arp) {
  return arp.inputs[arp.count - 1].play;
}

std::int64_t StepLength(const ArpeggioState& arp) {
  const int rate = arp.rate >= 0 ? arp.rate : Pattern(arp).Rate;
  return kNoteValues[static_cast<std::size_t>(std::clamp(rate, 0, kNoteValueCount - 1))].ticks;
}

int GateOf(const ArpeggioState& arp) {
  return std::clamp<int>(arp.gate >= 0 ? arp.gate : Pattern(arp).Gate, 1, 100);
}

void EndNote(ArpeggioState& arp, MultimediaServices& services, MidiOutHandle out) {
  if (arp.note < 0) return;
  OfferShortMsg(services, out,
                (kNoteOff | arp.noteChannel) | (static_cast<std::uint32_t>(arp.note) << 8) |
                    (kReleaseVelocity << 16));
  arp.note = -1;
}

// Stops the steps: its note ends, the clock's next tick is not needed, and ticks already on
// their way belong to a generation gone.
void Stop(ArpeggioState& arp, MultimediaServices& services, MidiOutHandle out) {
  EndNote(arp, services, out);
  if (arp.waiting || arp.running) services.clockHalt();
  arp.waiting = arp.running = false;
  arp.generation = (arp.generation + 1) % kClockGenerations;
}

// The next step's start, from the grid point of the step that played last.
void PlanNext(ArpeggioState& arp) {
  const std::int64_t length = StepLength(arp);
  arp.nextAt = NextGridPoint(arp.stepAt, length);
  arp.nextOn =
      arp.nextAt + SwingDelay(arp.nextAt, length, std::clamp<int>(Pattern(arp).Swing, 50, 75));
}

void AskForNextTick(ArpeggioState& arp, MultimediaServices& services) {
  const std::int64_t at = arp.note >= 0 ? std::min(arp.offAt, arp.nextOn) : arp.nextOn;
  services.clockWakeAt(arp.generation, at);
}

// Plays the step that is due at `position`.
void PlayStep(ArpeggioState& arp, std::int64_t position, MultimediaServices& services,
              MidiOutHandle out, StatusView& view) {
  EndNote(arp, services, out);
  const PlayParams& pattern = Pattern(arp);
  Step steps[kMostSteps];
  const int n = Sequence(arp, pattern, steps);
  const std::int64_t on = arp.nextOn;
  arp.stepAt = arp.nextAt;
  if (n > 0) {
    const int index = StepIndex(arp, pattern.Order, n);
    arp.lastIndex = static_cast<std::int16_t>(index);
    const ArpeggioInput& input = arp.inputs[steps[index].input];
    const std::uint32_t word = (kNoteOn | input.channel) | (std::uint32_t{steps[index].note} << 8) |
                               (std::uint32_t{input.velocity} << 16);
    if (OfferShortMsg(services, out, word) == MMSYSERR_NOERROR) {
      arp.note = steps[index].note;
      arp.noteChannel = input.channel;
      view.messageSent(word);
    }
  }
  ++arp.steps;
  PlanNext(arp);
  std::int64_t start = on;
  if (arp.nextOn <= position) {
    // Late by more than a step (the engine's thread was held up): the steps missed are
    // passed over, the clock's grid kept, and the gate measured from the late start.
    const std::int64_t length = StepLength(arp);
    arp.stepAt = position / length * length;
    PlanNext(arp);
    start = position;
  }
  const std::int64_t gate = std::max<std::int64_t>(1, (arp.nextOn - start) * GateOf(arp) / 100);
  arp.offAt = std::min(arp.nextOn, start + gate);
}

// The notes a press of an ARPEGGIO button holds: its chord after the shared shift, or the
// scale's chord on the degree pointed at; those outside 0-127 are silent.
void NotesOf(const Records& records, const PlayParams& play, ArpeggioInput& input) {
  const PlayState& state = records.Play;
  input.count = 0;
  for (int i = 0; i < play.ChordCount && i < kMaxChordNotes; ++i) {
    int note = -1;
    if (!play.OnDegree)
      note = play.Root + play.Chord[i];
    else if (state.Degree >= 0)
      note = ScaleNote(state.Root, state.ScaleMask, state.Degree + play.Chord[i]);
    else
      continue;
    note += 12 * state.OctaveShift + state.Transpose;
    if (note >= 0 && note <= 127) input.notes[input.count++] = static_cast<std::uint8_t>(note);
  }
}

// Takes `slot`'s notes out of the arpeggio; true when it held any.
bool TakeOut(ArpeggioState& arp, const ControlSlot& slot) {
  for (int i = 0; i < arp.count; ++i) {
    if (arp.inputs[i].owner != &slot) continue;
    for (int k = i + 1; k < arp.count; ++k) arp.inputs[k - 1] = arp.inputs[k];
    --arp.count;
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint8_t> NoteValueNamed(std::string_view word) {
  for (std::size_t i = 0; i < kNoteValues.size(); ++i) {
    if (SameName(word, kNoteValues[i].word)) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

bool PlayArpeggioButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                        ControlSlot& slot, bool press, StatusView& /*view*/) {
  const ControllerTemplate& t = press || !slot.Held ? slot.Template : slot.HeldTemplate;
  if (!IsMine(t)) return false;
  ArpeggioState& arp = records.Arpeggio;
  const bool tap = t.Mode == PlayMode::Tap;
  // Whatever the button's last press started ends first, as its release would.
  for (int i = 0; i < slot.Playing.Count; ++i) {
    OfferShortMsg(services, out,
                  (kNoteOff | slot.Playing.Channel) | (std::uint32_t{slot.Playing.Notes[i]} << 8) |
                      (kReleaseVelocity << 16));
  }
  slot.Playing.Count = 0;
  ForgetStrumChord(records, services, out, slot);
  ForgetArpeggioInput(records, services, out, slot);
  slot.Held = press;
  if (!press) return true;
  slot.HeldTemplate = slot.Template;
  slot.HeldChannel = PlayingChannel(slot);
  if (tap) {
    services.clockTap();
    return true;
  }
  if (arp.count == kArpeggioInputs) return true;  // more held than kept: passed over
  ArpeggioInput& input = arp.inputs[arp.count];
  input = ArpeggioInput{};
  input.owner = &slot;
  input.channel = PlayingChannel(slot);
  input.velocity = t.Play.Velocity == kDepthVelocity ? 127 : t.Play.Velocity;
  input.play = t.Play;
  NotesOf(records, t.Play, input);
  ++arp.count;
  if (!arp.running && !arp.waiting) {
    // From silence: the first step sounds at once, on a beat of the clock's own.
    arp.waiting = true;
    arp.steps = 0;
    arp.lastIndex = -1;
    services.clockBegin(arp.generation, true);
  }
  return true;
}

bool PlayArpeggioAxis(Records& records, MultimediaServices& services, ControlSlot& slot,
                      std::uint16_t position, StatusText& shown) {
  ArpeggioState& arp = records.Arpeggio;
  const PlayParams& play = slot.Template.Play;
  const std::uint32_t p = StickPosition(position, slot);
  const bool rate = slot.Template.Mode == PlayMode::ArpRate;
  std::int16_t value = 0;
  if (rate) {
    const int from = std::clamp<int>(play.From, 0, kNoteValueCount - 1);
    const int to = std::clamp<int>(play.To, 0, kNoteValueCount - 1);
    const int values = (from < to ? to - from : from - to) + 1;
    const int k = static_cast<int>(p * static_cast<std::uint32_t>(values) / 65536u);
    value = static_cast<std::int16_t>(from <= to ? from + k : from - k);
  } else {
    const int from = std::clamp<int>(play.From, 1, 100), to = std::clamp<int>(play.To, 1, 100);
    value = static_cast<std::int16_t>(from + (to - from) * static_cast<int>(p) / 65535);
  }
  std::int16_t& chosen = rate ? arp.rate : arp.gate;
  if (value == chosen) return false;
  chosen = value;
  if (rate && arp.running && arp.count != 0) {
    // The next step falls on the new note value's grid at once, not a whole old step later.
    PlanNext(arp);
    AskForNextTick(arp, services);
  }
  if (rate) {
    shown = StatusText::Of(kNoteValues[static_cast<std::size_t>(value)].label);
  } else {
    shown = FormatStatus(value);
    shown.text[shown.length++] = '%';
  }
  return true;
}

void ArpeggioTick(Records& records, MultimediaServices& services, MidiOutHandle out,
                  std::uint32_t generation, std::int64_t position, StatusView& view) {
  ArpeggioState& arp = records.Arpeggio;
  if (generation != arp.generation || (!arp.waiting && !arp.running)) return;
  const SendingFrom from(SentOrigin::Clock);
  if (arp.count == 0 || out == 0) {
    Stop(arp, services, out);
    return;
  }
  arp.lastTick = position;
  if (arp.waiting) {
    arp.waiting = false;
    arp.running = true;
    arp.nextAt = arp.nextOn = position;
  }
  if (arp.note >= 0 && arp.offAt <= position) EndNote(arp, services, out);
  if (arp.nextOn <= position) PlayStep(arp, position, services, out, view);
  AskForNextTick(arp, services);
}

void ArpeggioClockStopped(Records& records, MultimediaServices& services, MidiOutHandle out) {
  EndNote(records.Arpeggio, services, out);
}

void ForgetArpeggioInput(Records& records, MultimediaServices& services, MidiOutHandle out,
                         const ControlSlot& slot) {
  ArpeggioState& arp = records.Arpeggio;
  if (TakeOut(arp, slot) && arp.count == 0) Stop(arp, services, out);
}

bool EndArpeggio(Records& records, MultimediaServices& services, MidiOutHandle out) {
  ArpeggioState& arp = records.Arpeggio;
  const bool had = arp.count != 0 || arp.note >= 0;
  arp.count = 0;
  // The axes' choices end with the playing: the next plays the definitions' own until
  // an axis moves.
  arp.rate = arp.gate = -1;
  Stop(arp, services, out);
  return had;
}

}  // namespace korvane
