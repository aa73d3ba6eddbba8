// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QuickDefinitions.h"

#include <optional>

#include "engine/DefinitionForm.h"
#include "engine/NoteDefinitions.h"
#include "engine/NoteNames.h"
#include "settings/PrivateProfile.h"

namespace korvane {

namespace {

constexpr std::string_view kControllers = "Controllers";

// A note's name as one token of a definition: a sharp written as s, since # ends a line.
std::string NoteToken(int note) {
  std::string name = NoteName(note);
  for (char& c : name)
    if (c == '#') c = 's';
  return name;
}

// What a definition value sends, read as the lists read it; nothing for another kind.
std::optional<ControllerTemplate> TemplateOf(std::string_view value, DefinitionKind kind) {
  ControllerTemplate t;
  std::string_view name;
  const DefinitionKind read = ReadDefinition(value, t, name);
  if (read != DefinitionKind::None) return read == kind ? std::optional(t) : std::nullopt;
  const PlayMode mode = ReadPlayDefinition(value, t, name);
  if (mode == PlayMode::Message) return std::nullopt;
  const bool fits = kind == DefinitionKind::Slider ? OnAxisLists(mode) : OnButtonLists(mode);
  return fits ? std::optional(t) : std::nullopt;
}

}  // namespace

bool QuickFits(QuickKind quick, DefinitionKind kind) {
  switch (quick) {
    case QuickKind::Controller:
    case QuickKind::Note:
      return true;
    case QuickKind::PitchBend:
    case QuickKind::Scale:
      return kind == DefinitionKind::Slider;
    case QuickKind::Program:
      return kind == DefinitionKind::Button;
  }
  return false;
}

std::string QuickLine(const QuickChoice& c, DefinitionKind kind) {
  const bool axis = kind == DefinitionKind::Slider;
  DefinitionForm form;
  form.kind = axis ? DefinitionKind::Slider : DefinitionKind::Button;
  switch (c.kind) {
    case QuickKind::Controller:
      form.name = "CC" + std::to_string(c.number);
      form.type = MessageType::ControlChange;
      form.number = c.number;
      return DefinitionLine(form);
    case QuickKind::PitchBend:
      form.name = "PitchBend";
      form.type = MessageType::PitchBend;
      form.bottom = 0;
      form.top = 16383;
      return DefinitionLine(form);
    case QuickKind::Program:
      form.name = "Program" + std::to_string(c.number + 1);  // as General MIDI counts
      form.type = MessageType::ProgramChange;
      form.number = c.number;
      return DefinitionLine(form);
    case QuickKind::Note:
      if (!axis) {  // a button: the note while held, at velocity 100
        form.name = "Note" + NoteToken(c.number);
        form.type = MessageType::Note;
        form.number = c.number;
        form.bottom = 0;
        form.top = 100;
        return DefinitionLine(form);
      }
      return "NOTE Note" + NoteToken(c.number) + " Note " + std::to_string(c.number);
    case QuickKind::Scale:
      return "SCALE Scale" + NoteToken(c.number) + c.scale + " Root " + std::to_string(c.number) +
             " Scale " + c.scale;
  }
  return {};
}

std::string QuickWords(const QuickChoice& c) {
  switch (c.kind) {
    case QuickKind::Controller: {
      DefinitionForm form;
      form.type = MessageType::ControlChange;
      form.number = c.number;
      std::string words = Describe(form);  // "CC 74 Cutoff, 7-bit"
      if (const auto comma = words.find(','); comma != std::string::npos) words.resize(comma);
      return words;
    }
    case QuickKind::Note:
      return "Note " + NoteLabel(c.number);
    case QuickKind::PitchBend:
      return "Pitch bend";
    case QuickKind::Program:
      return "Program " + std::to_string(c.number + 1);
    case QuickKind::Scale:
      return "Scale " + NoteName(c.number) + " " + c.scale;
  }
  return {};
}

int SameDefinition(const std::vector<ListedDefinition>& listed, DefinitionKind kind,
                   std::string_view line) {
  const std::optional<ControllerTemplate> wanted = TemplateOf(line, kind);
  if (!wanted) return -1;
  for (int index = 0;; ++index) {
    const ListedDefinition* d = AtListIndex(listed, kind, index);
    if (!d) return -1;
    if (TemplateOf(d->value, kind) == wanted) return index;
  }
}

int AddDefinition(const std::filesystem::path& file, std::string_view line, std::string& error) {
  PrivateProfile profile(file);
  std::vector<std::string> keys;
  for (const auto& [key, value] : profile.keys(kControllers)) keys.push_back(key);
  const int key = NextFreeKey(keys);
  if (key == 0) {
    error = "every key from 1 to 127 of [Controllers] holds a definition";
    return 0;
  }
  if (!profile.writeString(kControllers, std::to_string(key), line, &error)) return 0;
  return key;
}

}  // namespace korvane
