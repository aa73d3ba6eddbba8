// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions window: the [Controllers] definitions in key order with their messages
// in words, a builder for a new or changed definition that shows the line it writes and
// the checker's warnings as it is built, the curve a SLIDER plays on an axis, and the
// saving and deleting of definitions in the settings file.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ControllerTemplate.h"
#include "engine/DefinitionForm.h"
#include "engine/DefinitionList.h"
#include "host/DefinitionsLoader.h"
#include "settings/DefinitionsFile.h"
#include "ui/NoteSpinBox.h"

class QComboBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QGroupBox;

namespace korvane {

class CurveView;
class PlayFields;

struct DefinitionsContext {
  std::filesystem::path file;  // the settings file
  Records& records;            // the axes' settings, for the curve
  // The inputs that play entry `index` of the list of `kind`, in words; empty when none.
  std::function<QStringList(DefinitionKind kind, int index)> usedBy;
  std::function<void()> saved;      // after the file was written: the program reads it again
  std::function<bool()> capturing;  // whether positions are coming
  // The user deleted the definition at `key`, or turned it into the other kind, after
  // being asked: the inputs that played it play nothing, rather than wait for it.
  std::function<void(int key, DefinitionKind kind)> dropped = {};
};

class DefinitionsWindow : public QWidget {
  Q_OBJECT

 public:
  DefinitionsWindow(DefinitionsContext context, QWidget* owner);

  // Reads the definitions from the file again, off the window's thread, and lists them.
  void reload();
  // Lists the definitions as read. The builder keeps what the user is building; an
  // unchanged form follows its definition's new value.
  void showDefinitions(const DefinitionsFile& read);
  // Whether the definitions were read and listed at least once.
  bool ready() const { return read_.has_value(); }
  // Shows the definition at `key` in the builder (0: a new definition); with `keepEdits`
  // a form the user changed stays as it is.
  void selectKey(int key, bool keepEdits = false);
  // The live position of axis `axis` (0 horizontal, 1 vertical, 2 the third axis ...).
  void showPosition(unsigned axis, std::uint16_t position);

  // The builder's buttons.
  void newDefinition();
  bool save();
  bool deleteSelected();

  // What the builder shows, for tests.
  int selectedKey() const { return key_; }
  QString lineShown() const;
  QStringList warningsShown() const;
  // Why Save is disabled; empty while it is enabled.
  QString saveReasonShown() const;
  CurveView* curve() const { return curve_; }

 private:
  void buildList(QWidget* parent);
  void fillList();
  QGroupBox* buildBuilder();
  QGroupBox* buildCurve();
  DefinitionForm form() const;
  // The note-playing kind chosen, Message for SLIDER and BUTTON, and the line the builder
  // writes for either.
  PlayMode playMode() const;
  std::string builtLine() const;
  void showForm(const DefinitionForm& form);
  void formChanged();
  void updateCurve();
  ControlSlot* playedOn(Axis& axis);
  const ListedDefinition* listed(int key) const;
  bool changedOnDisk(int key);
  bool confirm(const QString& title, const QString& text);

  DefinitionsContext context_;
  std::vector<ListedDefinition> definitions_;
  std::optional<DefinitionsFile> read_;  // as last listed
  DefinitionsLoader* loader_ = nullptr;
  int key_ = 0;              // the definition in the builder; 0 for a new one
  int wantedKey_ = 0;        // asked for before the first read came
  std::string loadedLine_;   // the line the builder showed when it was loaded
  std::string loadedValue_;  // the value the file held then
  unsigned positionAxis_ = 0;
  QTimer poll_;

  QTreeWidget* list_ = nullptr;
  QLabel* fileWarnings_ = nullptr;
  QFormLayout* form_ = nullptr;  // the builder's rows
  QLabel* heading_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* type_ = nullptr;
  QLabel* numberLabel_ = nullptr;
  NoteSpinBox* number_ = nullptr;  // a note by its name
  QLabel* rawLabel_ = nullptr;
  QLineEdit* raw_ = nullptr;
  QLabel* bottomLabel_ = nullptr;
  QSpinBox* bottom_ = nullptr;
  QLabel* topLabel_ = nullptr;
  QSpinBox* top_ = nullptr;
  PlayFields* play_ = nullptr;     // the items of a note-playing kind
  QGridLayout* result_ = nullptr;  // the line and the warnings
  QLabel* line_ = nullptr;
  QLabel* warnings_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* saveReason_ = nullptr;
  QPushButton* delete_ = nullptr;
  QGroupBox* curveBox_ = nullptr;
  QComboBox* axis_ = nullptr;
  CurveView* curve_ = nullptr;
};

}  // namespace korvane
