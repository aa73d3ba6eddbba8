// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/OutputList.h"

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// How the services end the entries of the ports of the two systems.
constexpr std::string_view kJackEnd = " (JACK)";
constexpr std::string_view kAlsaEnd = " (ALSA)";

}  // namespace

std::vector<ListedOutput> ListOutputs(MultimediaServices& services, unsigned current,
                                      MidiOutHandle open) {
  std::vector<ListedOutput> entries;
  const unsigned count = services.midiOutGetNumDevs();
  for (unsigned id = 0; id < count; ++id) {
    MidiOutDevice device;
    if (services.midiOutGetDevice(id, device) != MMSYSERR_NOERROR) {
      device = {};
      device.entry = "MIDI output " + std::to_string(id + 1);
    }
    if (device.present || id == current) entries.push_back({id, std::move(device), false});
  }
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const ListedOutput& a, const ListedOutput& b) { return a.device.kind < b.device.kind; });
  for (ListedOutput& e : entries) {
    e.away = !e.device.present ||
             (e.id == current && open != 0 && services.midiOutGetState(open) == MidiOutState::Lost);
  }
  return entries;
}

std::vector<OutputNote> OutputNotes(unsigned systems) {
  std::vector<OutputNote> notes;
  if (systems & MIDI_SYSTEM_WINMM) return notes;  // Windows: no JACK or ALSA to miss
  if (!(systems & MIDI_SYSTEM_JACK)) {
    notes.push_back({"No JACK server running",
                     "Start a JACK server (or, on a PipeWire desktop, start Korvane with "
                     "pw-jack): its ports appear here by themselves."});
  }
  if (systems == 0) {
    notes.push_back({"No ALSA sequencer",
                     "/dev/snd/seq is missing or not accessible: load the snd-seq module, "
                     "or join the audio group."});
  }
  return notes;
}

std::optional<OutputChoice> OutputOfEntry(MultimediaServices& services, std::string_view entry) {
  MidiOutDevice device;
  for (unsigned id = 0, count = services.midiOutGetNumDevs(); id < count; ++id) {
    if (services.midiOutGetDevice(id, device) == MMSYSERR_NOERROR && device.entry == entry)
      return OutputChoice{device.kind, device.name};
  }
  // A port that is not there yet: its kind from the entry's end.
  for (const auto& [end, kind] :
       {std::pair{kJackEnd, MidiOutKind::Jack}, std::pair{kAlsaEnd, MidiOutKind::Alsa}}) {
    if (entry.size() > end.size() && entry.ends_with(end)) {
      const std::string name(entry.substr(0, entry.size() - end.size()));
      if (services.midiOutFindDevice(kind, name) != kNoMidiDevice) return OutputChoice{kind, name};
    }
  }
  return std::nullopt;
}

}  // namespace korvane

namespace korvane {

int PrintOutputs(MultimediaServices& services, std::FILE* out, std::FILE* notes) {
  for (const ListedOutput& output : ListOutputs(services, kNoMidiDevice, 0))
    std::fprintf(out, "%s\n", output.device.entry.c_str());
  for (const OutputNote& note : OutputNotes(services.midiOutGetSystems()))
    std::fprintf(notes, "%s: %s\n", note.text.c_str(), note.help.c_str());
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("korvane: write error\n", notes);
    return 1;
  }
  return 0;
}

}  // namespace korvane
