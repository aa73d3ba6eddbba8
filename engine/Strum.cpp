// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Strum.h"

#include <algorithm>
#include <chrono>

#include "engine/Arpeggio.h"
#include "engine/AxisMapping.h"
#include "engine/NotePlayer.h"
#include "engine/Scales.h"
#include "engine/TemplateOutput.h"

namespace korvane {

namespace {

constexpr std::uint32_t kNoteOn = 0x90;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kReleaseVelocity = 64;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kFullSweepNs = 50 * kMs;  // the whole travel this fast plays 127

std::int64_t Now(const StrumState& strum) {
  if (strum.now) return strum.now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsStrumChord(const ControllerTemplate& t) {
  return t.Mode == PlayMode::Chord && t.Play.ForStrum;
}

void NoteOff(MultimediaServices& services, MidiOutHandle out, std::uint8_t channel, int note) {
  OfferShortMsg(
      services, out,
      (kNoteOff | channel) | (static_cast<std::uint32_t>(note) << 8) | (kReleaseVelocity << 16));
}

// Ends what the axis sounds.
void EndAll(Sounding& playing, MultimediaServices& services, MidiOutHandle out) {
  for (int i = 0; i < playing.Count; ++i) NoteOff(services, out, playing.Channel, playing.Notes[i]);
  playing.Count = 0;
}

// Ends one note of what the axis sounds, if it does.
void EndOne(Sounding& playing, int note, MultimediaServices& services, MidiOutHandle out) {
  for (int i = 0; i < playing.Count; ++i) {
    if (playing.Notes[i] != note) continue;
    NoteOff(services, out, playing.Channel, note);
    for (int k = i + 1; k < playing.Count; ++k) playing.Notes[k - 1] = playing.Notes[k];
    --playing.Count;
    return;
  }
}

// Calls `act(axis, slot)` for every axis that holds a STRUM definition now.
template <typename Act>
void ForStrumAxes(Records& records, Act act) {
  auto visit = [&](unsigned axis, ControlSlot& slot) {
    if (slot.Template.Mode == PlayMode::Strum) act(axis, slot);
  };
  visit(0, records.xSlot);
  visit(1, records.ySlot);
  for (unsigned i = 0; i < records.furtherAxes.size(); ++i)
    visit(i + kMainInputs, records.furtherAxes[i].Slot);
}

// The chord `serial` is no longer strummed: the axes that do not let it ring end its notes.
void EndChord(Records& records, std::uint32_t serial, MultimediaServices& services,
              MidiOutHandle out) {
  ForStrumAxes(records, [&](unsigned axis, ControlSlot& slot) {
    StrumAxis& a = records.Strum.axes[axis];
    if (a.sounding == serial && !slot.Template.Play.Ring) EndAll(slot.Playing, services, out);
  });
}

// The chord a press chooses, low to high: its notes after the shared shift (those outside
// 0-127 silent), or the scale's chord on the degree pointed at.
StrumChord ChordOf(const Records& records, const ControlSlot& slot) {
  const PlayState& state = records.Play;
  const PlayParams& play = slot.Template.Play;
  StrumChord chord;
  chord.owner = &slot;
  for (int i = 0; i < play.ChordCount && i < kMaxChordNotes; ++i) {
    int note = -1;
    if (!play.OnDegree)
      note = play.Root + play.Chord[i];
    else if (state.Degree >= 0)
      note = ScaleNote(state.Root, state.ScaleMask, state.Degree + play.Chord[i]);
    else
      continue;
    note += 12 * state.OctaveShift + state.Transpose;
    if (note < 0 || note > 127) continue;
    if (std::find(chord.notes.begin(), chord.notes.begin() + chord.count, note) !=
        chord.notes.begin() + chord.count)
      continue;
    chord.notes[chord.count++] = static_cast<std::uint8_t>(note);
  }
  std::sort(chord.notes.begin(), chord.notes.begin() + chord.count);
  return chord;
}

// Which places `position` stands beyond, each as far as the margin decides: a stick within
// a place's margin keeps the side it had (`before`).
std::uint8_t PastPlaces(std::uint16_t position, int count, std::uint8_t before) {
  std::uint8_t past = before;
  const int margin = StrumMargin(count);
  for (int i = 0; i < count; ++i) {
    const int place = StrumPlace(i, count);
    if (position > place + margin)
      past = static_cast<std::uint8_t>(past | 1u << i);
    else if (position < place - margin)
      past = static_cast<std::uint8_t>(past & ~(1u << i));
  }
  return past;
}

// Where the places lie with the stick at `position`, no margin: for a chord just chosen.
std::uint8_t LayOut(std::uint16_t position, int count) {
  std::uint8_t past = 0;
  for (int i = 0; i < count; ++i) {
    if (position >= StrumPlace(i, count)) past = static_cast<std::uint8_t>(past | 1u << i);
  }
  return past;
}

}  // namespace

void ForgetStrumChord(Records& records, MultimediaServices& services, MidiOutHandle out,
                      const ControlSlot& slot) {
  StrumState& strum = records.Strum;
  for (int i = 0; i < strum.count; ++i) {
    if (strum.held[i].owner != &slot) continue;
    if (i == strum.count - 1) EndChord(records, strum.held[i].serial, services, out);
    for (int k = i + 1; k < strum.count; ++k) strum.held[k - 1] = strum.held[k];
    --strum.count;
    return;
  }
}

bool EndStrumChords(Records& records) {
  const bool held = records.Strum.count != 0;
  records.Strum.count = 0;
  return held;
}

std::uint8_t SweepVelocity(std::uint32_t distance, std::int64_t ns) {
  if (ns < 1) ns = 1;
  const std::int64_t v =
      (std::int64_t{distance} * 127 * kFullSweepNs + 65536 * ns / 2) / (std::int64_t{65536} * ns);
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 1, 127));
}

bool PlayStrumAxis(Records& records, MultimediaServices& services, MidiOutHandle out, unsigned axis,
                   ControlSlot& slot, std::uint16_t position, bool rest, StatusText& shown,
                   StatusView& view) {
  if (axis >= kJoyInputAxes) return false;
  StrumState& strum = records.Strum;
  StrumAxis& a = strum.axes[axis];
  const std::uint16_t p = StickPosition(position, slot);
  const std::int64_t now = Now(strum);
  if (a.lastNs < 0) a.last = StickPosition(slot.RestsAtZero ? 0 : kCentredPosition, slot);
  // The time this step of the sweep took; the first one of a run is taken as one period.
  const std::int64_t took = a.lastNs < 0
                                ? std::int64_t{records.PeriodValue} * kMs
                                : std::clamp<std::int64_t>(now - a.lastNs, kMs, 1000 * kMs);
  const std::uint16_t from = a.last;
  a.last = p;
  a.lastNs = now;
  const StrumChord* chord = strum.count != 0 ? &strum.held[strum.count - 1] : nullptr;
  if (!chord || chord->count == 0) {
    a.laidOut = 0;
    return false;
  }
  if (a.laidOut != chord->serial) {
    a.laidOut = chord->serial;
    a.past = LayOut(from, chord->count);
  }
  const std::uint8_t was = a.past;
  a.past = PastPlaces(p, chord->count, was);
  if (a.past == was || rest) return false;

  const PlayParams& play = slot.Template.Play;
  const std::uint8_t velocity =
      play.Velocity == kDepthVelocity
          ? SweepVelocity(static_cast<std::uint32_t>(p > from ? p - from : from - p), took)
          : play.Velocity;
  const bool down = p > from;
  const bool strikes =
      play.Strokes == StrumStrokes::Both || (play.Strokes == StrumStrokes::Down) == down;
  if (!strikes) return false;
  Sounding& playing = slot.Playing;
  const std::uint8_t channel = PlayingChannel(slot);
  // A new chord's first note ends what the last one let ring; so does a change of channel.
  if (playing.Count != 0 && (a.sounding != chord->serial || playing.Channel != channel))
    EndAll(playing, services, out);
  playing.Channel = channel;
  a.sounding = chord->serial;
  int struck = -1;
  for (int k = 0; k < chord->count; ++k) {
    const int i = down ? k : chord->count - 1 - k;
    if (((was ^ a.past) >> i & 1u) == 0) continue;
    const int note = chord->notes[i];
    EndOne(playing, note, services, out);  // struck again: the string sounds anew
    const std::uint32_t word = (kNoteOn | channel) | (static_cast<std::uint32_t>(note) << 8) |
                               (std::uint32_t{velocity} << 16);
    if (OfferShortMsg(services, out, word) != MMSYSERR_NOERROR) continue;
    if (playing.Count < kMaxChordNotes)
      playing.Notes[playing.Count++] = static_cast<std::uint8_t>(note);
    if (struck < 0) view.messageSent(word);
    struck = note;
  }
  if (struck < 0) return false;
  shown = NoteStatus(struck);
  return true;
}

bool PlayStrumChordButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                          ControlSlot& slot, bool press) {
  const ControllerTemplate& t = press || !slot.Held ? slot.Template : slot.HeldTemplate;
  if (!IsStrumChord(t)) return false;
  StrumState& strum = records.Strum;
  // Whatever the button's last press started ends first, as its release would.
  EndAll(slot.Playing, services, out);
  ForgetArpeggioInput(records, services, out, slot);
  ForgetStrumChord(records, services, out, slot);
  slot.Held = press;
  if (!press) return true;
  slot.HeldTemplate = slot.Template;
  slot.HeldChannel = PlayingChannel(slot);
  if (strum.count == kStrumChords) return true;  // more chords held than kept: passed over
  // The chord strummed until now is changed, as a fretting hand changes it.
  if (strum.count != 0) EndChord(records, strum.held[strum.count - 1].serial, services, out);
  StrumChord chord = ChordOf(records, slot);
  chord.serial = ++strum.serials;
  if (chord.serial == 0) chord.serial = ++strum.serials;  // 0 is no chord
  strum.held[strum.count++] = chord;
  return true;
}

}  // namespace korvane
