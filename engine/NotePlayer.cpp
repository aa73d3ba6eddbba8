// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NotePlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/Arpeggio.h"
#include "engine/AxisMapping.h"
#include "engine/Scales.h"
#include "engine/Solo.h"
#include "engine/Strum.h"
#include "engine/TemplateOutput.h"

namespace korvane {

namespace {

constexpr std::uint32_t kNoteOn = 0x90;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kReleaseVelocity = 64;
// An angle scale's stick rests within this distance of its centre.
constexpr double kAngleRest = 16384.0;

// Ends what sounds; with a `view`, the first note off is told as the news, as the first
// note on was, so that the status never says a note plays after it ended.
void EndNotes(Sounding& playing, MultimediaServices& services, MidiOutHandle out,
              StatusView* view) {
  for (int i = 0; i < playing.Count; ++i) {
    const std::uint32_t word = (kNoteOff | playing.Channel) |
                               (std::uint32_t{playing.Notes[i]} << 8) | (kReleaseVelocity << 16);
    if (OfferShortMsg(services, out, word) == MMSYSERR_NOERROR && view && i == 0)
      view->messageSent(word);
  }
  playing.Count = 0;
}

// The note after the shared octave shift and transposition; -1 when it leaves 0-127.
int Shifted(const PlayState& state, int note) {
  const int n = note + 12 * state.OctaveShift + state.Transpose;
  return n >= 0 && n <= 127 ? n : -1;
}

// Starts `notes` (already shifted; those outside 0-127 are silent) on the slot's channel
// and remembers them. Gives the first that sounded, or -1.
int StartNotes(ControlSlot& slot, const int* notes, int count, std::uint8_t velocity,
               MultimediaServices& services, MidiOutHandle out, StatusView& view) {
  Sounding& playing = slot.Playing;
  playing.Channel = PlayingChannel(slot);
  int first = -1;
  for (int i = 0; i < count && playing.Count < kMaxChordNotes; ++i) {
    if (notes[i] < 0) continue;
    // The same note twice in a chord (a shift past the top folds nothing) sounds once.
    bool again = false;
    for (int k = 0; k < playing.Count; ++k) again = again || playing.Notes[k] == notes[i];
    if (again) continue;
    const std::uint32_t word = (kNoteOn | playing.Channel) |
                               (static_cast<std::uint32_t>(notes[i]) << 8) |
                               (std::uint32_t{velocity} << 16);
    if (OfferShortMsg(services, out, word) != MMSYSERR_NOERROR) continue;
    playing.Notes[playing.Count++] = static_cast<std::uint8_t>(notes[i]);
    if (first < 0) {
      first = notes[i];
      view.messageSent(word);
    }
  }
  return first;
}

ControlSlot* AxisSlotAt(Records& records, unsigned axis) {
  if (axis == 0) return &records.xSlot;
  if (axis == 1) return &records.ySlot;
  FurtherInput* input = records.further(InputKind::Axis, axis);
  return input ? &input->Slot : nullptr;
}

bool IsAngleScale(const ControlSlot& slot) {
  return slot.Template.Mode == PlayMode::Scale && slot.Template.Play.Angle;
}

// The velocity a SCALE axis's note starts with: its own or, with Velocity Push, how far its
// input is from rest: a trigger's depth beyond its dead zone; a stick's distance from its
// centre (the axis with its neighbour, as an angle scale pairs them) beyond its rest (the
// dead zone; an angle scale's rest circle). 1 just past rest, 127 at the edge.
std::uint8_t ScaleVelocity(const Records& records, unsigned axis, const ControlSlot& slot) {
  const PlayParams& play = slot.Template.Play;
  if (play.Velocity != kPushVelocity) return play.Velocity;
  const std::uint16_t position = records.Play.Positions[axis];
  if (slot.RestsAtZero) return DepthVelocity(DepthFromRest(position, slot), 0);
  const unsigned x = axis & ~1u;
  const double dx = static_cast<double>(records.Play.Positions[x]) - kCentredPosition;
  const double dy = static_cast<double>(records.Play.Positions[x + 1]) - kCentredPosition;
  const double edge = kCentredPosition;
  const double rest =
      std::min(play.Angle ? kAngleRest : static_cast<double>(slot.DeadZone), edge - 1);
  const double push = std::min(std::sqrt(dx * dx + dy * dy), edge);
  if (push <= rest) return 1;
  return static_cast<std::uint8_t>(1 + std::floor((push - rest) * 126 / (edge - rest)));
}

// A SCALE axis at `degree`: points the shared state at it and, legato, plays it with
// `velocity`. At `rest` it only ends what sounds of another degree.
bool PlayScale(Records& records, ControlSlot& slot, int degree, std::uint8_t velocity, bool rest,
               MultimediaServices& services, MidiOutHandle out, StatusText& shown,
               StatusView& view) {
  Sounding& playing = slot.Playing;
  if (degree == playing.Degree) return false;
  const PlayParams& play = slot.Template.Play;
  PlayState& state = records.Play;
  playing.Degree = static_cast<std::int16_t>(degree);
  state.Degree = static_cast<std::int16_t>(degree);
  state.Root = play.Root;
  state.ScaleMask = play.ScaleMask;
  const int note = degree < 0 ? -1 : Shifted(state, ScaleNote(play.Root, play.ScaleMask, degree));
  if (play.Legato) {
    // The previous degree ends before the next starts: a legato line, never a cluster.
    EndNotes(playing, services, out, &view);
    if (rest) {
      shown = NoteStatus(-1);
      return true;
    }
    if (note >= 0) StartNotes(slot, &note, 1, velocity, services, out, view);
  }
  shown = NoteStatus(note);
  return true;
}

// How deep an axis playing a NOTE is pressed: a trigger that rests at zero from its rest
// and beyond its dead zone; another axis from its end at 0 (at 65535 reversed).
std::uint16_t NoteDepth(const ControlSlot& slot, std::uint16_t position) {
  if (slot.RestsAtZero) return DepthFromRest(position, slot);
  return slot.Reverse ? static_cast<std::uint16_t>(65535 - position) : position;
}

// A NOTE axis: its note sounds while it is past its threshold. At `rest` it only ends.
bool PlayTrigger(ControlSlot& slot, std::uint16_t position, const PlayState& state, bool rest,
                 MultimediaServices& services, MidiOutHandle out, StatusText& shown,
                 StatusView& view) {
  const PlayParams& play = slot.Template.Play;
  Sounding& playing = slot.Playing;
  const std::uint16_t depth = NoteDepth(slot, position);
  const bool past = std::uint32_t{depth} * 100u > std::uint32_t{play.Threshold} * 65535u;
  if (past == playing.Past) return false;
  playing.Past = past;
  EndNotes(playing, services, out, &view);
  int note = -1;
  if (past && !rest) {
    note = Shifted(state, play.Root);
    const std::uint8_t velocity =
        play.Velocity == kDepthVelocity ? DepthVelocity(depth, play.Threshold) : play.Velocity;
    if (note >= 0) StartNotes(slot, &note, 1, velocity, services, out, view);
  }
  shown = NoteStatus(note);
  return true;
}

// Ends what the slot sounds and forgets where it stood.
void Silence(ControlSlot& slot, MultimediaServices& services, MidiOutHandle out) {
  const SendingFrom from(slot);  // the notes' ends are the input's, whatever ends them
  EndNotes(slot.Playing, services, out, nullptr);
  slot.Playing.Degree = -1;
  slot.Playing.Past = false;
}

bool PlayAxisSlot(Records& records, unsigned axis, ControlSlot& slot, MultimediaServices& services,
                  MidiOutHandle out, StatusText& shown, StatusView& view) {
  if (slot.Stop) {
    Silence(slot, services, out);
    slot.Playing.Resting = false;
    return false;
  }
  const ControllerTemplate& t = slot.Template;
  const std::uint16_t position = records.Play.Positions[axis];
  // Where the axis rests, or where an unplugged device's axis went back to, is no note.
  const bool rest = std::exchange(slot.Playing.Resting, false) || records.DeviceGone;
  if (t.Mode == PlayMode::Note)
    return PlayTrigger(slot, position, records.Play, rest, services, out, shown, view);
  if (t.Mode == PlayMode::Strum)
    return PlayStrumAxis(records, services, out, axis, slot, position, rest, shown, view);
  if (t.Mode == PlayMode::ArpRate || t.Mode == PlayMode::ArpGate)
    return PlayArpeggioAxis(records, services, slot, position, shown);
  if (t.Mode != PlayMode::Scale) {
    Silence(slot, services, out);  // a button's kind on an axis plays nothing
    return false;
  }
  int degree = 0;
  if (t.Play.Angle) {
    const unsigned x = axis & ~1u;
    degree = ScaleDegreeAtAngle(t.Play, records.Play.Positions[x], records.Play.Positions[x + 1]);
  } else {
    degree = ScaleDegreeAt(slot, position);
  }
  return PlayScale(records, slot, degree, ScaleVelocity(records, axis, slot), rest, services, out,
                   shown, view);
}

}  // namespace

std::uint8_t DepthVelocity(std::uint16_t position, std::uint8_t threshold) {
  const std::uint32_t start = std::uint32_t{threshold} * 65535u / 100u;
  if (position <= start) return 1;
  return static_cast<std::uint8_t>(1u + (position - start) * 126u / (65535u - start));
}

int ScaleDegreeAt(const ControlSlot& slot, std::uint16_t position) {
  const auto degrees = static_cast<std::uint32_t>(ScaleDegrees(slot.Template.Play));
  if (slot.RestsAtZero) {
    // A trigger: at rest and within its dead zone from rest, silence; the degrees share
    // the rest of the travel.
    if (position <= slot.DeadZone) return -1;
    return static_cast<int>(std::uint32_t{StickPosition(position, slot)} * degrees / 65536u);
  }
  if (slot.DeadZone != 0) {
    const int distance = position - kCentredPosition;
    if ((distance < 0 ? -distance : distance) <= slot.DeadZone) return -1;
  }
  const std::uint32_t p = slot.Reverse ? 65535u - position : position;
  return static_cast<int>(p * degrees / 65536u);
}

int ScaleDegreeAtAngle(const PlayParams& play, std::uint16_t x, std::uint16_t y) {
  const double dx = static_cast<double>(x) - kCentredPosition;
  const double dy = static_cast<double>(kCentredPosition) - y;  // up is the low end
  if (dx * dx + dy * dy < kAngleRest * kAngleRest) return -1;
  // Clockwise from straight up: the root at the top, each degree a sector centred on its
  // direction.
  double turn = std::atan2(dx, dy) / (2 * std::numbers::pi);
  if (turn < 0) turn += 1;
  const int degrees = ScaleDegrees(play);
  return static_cast<int>(std::floor(turn * degrees + 0.5)) % degrees;
}

std::optional<bool> PlayNoteAxis(Records& records, MultimediaServices& services, MidiOutHandle out,
                                 unsigned axis, std::uint16_t position, ControlSlot& slot,
                                 StatusText& shown, StatusView& view) {
  if (axis >= kJoyInputAxes) return std::nullopt;
  records.Play.Positions[axis] = position;
  // The other axis of the stick may hold an angle scale: this movement turns it too.
  // Not while Solo holds it silent.
  if (ControlSlot* partner = AxisSlotAt(records, axis ^ 1u);
      partner && IsAngleScale(*partner) && !SoloSilenced(records, InputKind::Axis, axis ^ 1u)) {
    StatusText partnerShown;
    PlayAxisSlot(records, axis ^ 1u, *partner, services, out, partnerShown, view);
  }
  if (slot.Template.Mode == PlayMode::Message) {
    // A new definition took the place of a note-playing one: its notes end now.
    if (slot.Playing.Count != 0) Silence(slot, services, out);
    slot.Playing.Degree = -1;
    slot.Playing.Past = false;
    slot.Playing.Resting = false;  // its rest was told
    return std::nullopt;
  }
  return PlayAxisSlot(records, axis, slot, services, out, shown, view);
}

bool PlayNoteButton(Records& records, MultimediaServices& services, MidiOutHandle out,
                    ControlSlot& slot, bool press, StatusView& view) {
  if (PlayStrumChordButton(records, services, out, slot, press) ||
      PlayArpeggioButton(records, services, out, slot, press, view))
    return true;
  // A release is ours when our press was (or, once ReleaseHeld ended the press, when the
  // definition is ours): a message button's press keeps its own release.
  const bool mine =
      press ? slot.Template.Mode != PlayMode::Message
            : slot.Playing.Count != 0 || (slot.Held ? slot.HeldTemplate.Mode != PlayMode::Message
                                                    : slot.Template.Mode != PlayMode::Message);
  if (!mine) return false;
  EndNotes(slot.Playing, services, out, &view);
  slot.Held = press;
  if (!press) return true;
  slot.HeldTemplate = slot.Template;
  slot.HeldChannel = PlayingChannel(slot);

  PlayState& state = records.Play;
  const PlayParams& play = slot.Template.Play;
  int notes[kMaxChordNotes];
  int count = 0;
  std::uint8_t velocity = play.Velocity == kDepthVelocity ? 127 : play.Velocity;
  switch (slot.Template.Mode) {
    case PlayMode::Note:
      notes[count++] = Shifted(state, play.Root);
      break;
    case PlayMode::Chord:
      for (int i = 0; i < play.ChordCount && i < kMaxChordNotes; ++i) {
        if (!play.OnDegree) {
          notes[count++] = Shifted(state, play.Root + play.Chord[i]);
        } else if (state.Degree >= 0) {
          notes[count++] =
              Shifted(state, ScaleNote(state.Root, state.ScaleMask, state.Degree + play.Chord[i]));
        }
      }
      break;
    case PlayMode::Degree:
      if (state.Degree >= 0)
        notes[count++] = Shifted(state, ScaleNote(state.Root, state.ScaleMask, state.Degree));
      break;
    case PlayMode::Shift: {
      // Only the next notes hear it: what sounds was remembered by its number.
      if (play.Reset) state.OctaveShift = state.Transpose = 0;
      const int octave = state.OctaveShift + play.OctaveShift;
      const int transpose = state.Transpose + play.Transpose;
      state.OctaveShift = static_cast<std::int8_t>(octave < -kShiftOctaves  ? -kShiftOctaves
                                                   : octave > kShiftOctaves ? kShiftOctaves
                                                                            : octave);
      state.Transpose = static_cast<std::int8_t>(transpose < -kShiftSemitones  ? -kShiftSemitones
                                                 : transpose > kShiftSemitones ? kShiftSemitones
                                                                               : transpose);
      break;
    }
    case PlayMode::Scale:  // an axis's kind on a button plays nothing
    case PlayMode::Strum:
    case PlayMode::ArpRate:
    case PlayMode::ArpGate:
    case PlayMode::Arpeggio:  // played above
    case PlayMode::Tap:
    case PlayMode::Message:
      break;
  }
  StartNotes(slot, notes, count, velocity, services, out, view);
  return true;
}

bool EndReplacedNotes(MultimediaServices& services, MidiOutHandle out, ControlSlot& slot,
                      const ControllerTemplate& before) {
  if (slot.Template == before) return false;
  const bool sounding = slot.Playing.Count != 0;
  Silence(slot, services, out);
  return sounding;
}

void EndAxisNotes(MultimediaServices& services, MidiOutHandle out, ControlSlot& slot) {
  Silence(slot, services, out);
}

void RestAxisNotes(Records& records, MultimediaServices& services, MidiOutHandle out, unsigned axis,
                   StatusView& view) {
  ControlSlot* slot = AxisSlotAt(records, axis);
  if (!slot || slot->Template.Mode == PlayMode::Message) return;
  slot->Playing.Resting = true;
  StatusText shown;
  PlayAxisSlot(records, axis, *slot, services, out, shown, view);
}

int ReleaseAxisNotes(Records& records, MultimediaServices& services, MidiOutHandle out) {
  int released = 0;
  for (unsigned axis = 0; axis < kJoyInputAxes; ++axis) {
    ControlSlot* slot = AxisSlotAt(records, axis);
    if (!slot) continue;
    if (slot->Playing.Count != 0) ++released;
    Silence(*slot, services, out);
  }
  return released;
}

StatusText NoteStatus(int note) {
  if (note < 0 || note > 127) return StatusText::Of("Off");
  static constexpr const char* kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                             "F#", "G",  "G#", "A",  "A#", "B"};
  StatusText text;
  for (const char* c = kNames[note % 12]; *c; ++c) text.text[text.length++] = *c;
  const int octave = note / 12 - 1;
  if (octave < 0) {
    text.text[text.length++] = '-';
    text.text[text.length++] = '1';
  } else {
    text.text[text.length++] = static_cast<char>('0' + octave);
  }
  return text;
}

}  // namespace korvane
