// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's choices in the settings file: read once by the host into the records
// at the first activation and shown in the controls, written back from them at close. The
// host remembers what it read, so that the close writes the gamepad's keys only where they
// changed, and leaves a file it could not read alone; this part says so in boxes.
#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionList.h"
#include "engine/DefinitionReader.h"
#include "host/EngineHost.h"
#include "services/JoystickChoice.h"
#include "settings/GamepadSettings.h"
#include "settings/Settings.h"
#include "ui/JoyCntrlControls.h"

namespace korvane {

class MainWindowSettings {
 public:
  MainWindowSettings(EngineHost& host, JoyCntrlControls& controls)
      : host_(host), controls_(controls) {}

  const std::filesystem::path& file() const { return host_.settingsFile(); }
  // The start could not read the file: the run goes on with the defaults.
  bool unreadable() const { return host_.unreadable(); }

  struct Loaded {
    std::vector<ListedDefinition> definitions;  // what the lists hold, with their keys
    std::optional<OutputChoice> output;         // the output chosen last
    LoadedSettings shown;                       // what the controls show (show)
  };
  // Reads the definitions into the template tables and the host's lists, then the choices
  // into the records. A file that cannot be read is said so in a box over `parent`, not
  // blocking the start.
  Loaded load(QWidget* parent);

  // Sets the controls to show `shown` without running their handlers: the records hold it
  // already (the load's, or a set's).
  void show(const LoadedSettings& shown);

  // Writes the host's choices (with the gamepad's keys where they changed and the chosen
  // `output`) in one replacement of the file; says in a box over `parent` when it could not.
  void save(const std::optional<OutputChoice>& output, QWidget* parent) const;

 private:
  EngineHost& host_;
  JoyCntrlControls& controls_;
};

}  // namespace korvane
