// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up window's fields for an input's playing options (engine/PlayingOptions.h). Like
// the row's other controls they show what the input's slot holds and write straight into
// it: a toggle box for a button or hat direction; for an axis its response curve and how
// strongly it bends, rate mode and the time of a full sweep, and the definition the axis's
// other half plays (split). A field that means nothing as the others stand is greyed out,
// and all of them while the axis's definition plays notes: such an axis plays by its own
// rules, which these leave as they are.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>

#include "engine/ControllerTemplate.h"

namespace korvane {

// A button's or hat direction's toggle box, named `name` + "Toggle".
QCheckBox* ToggleBox(ControlSlot& slot, const QString& name, QWidget* parent);

class AxisOptionsFields : public QWidget {
  Q_OBJECT

 public:
  // `sliders` is the axis definitions' table and `names` the axis list's entries, whose
  // places the split keeps; the fields are named `name` + "Curve", "CurveAmount", "Rate",
  // "RateTime" and "Split". `rateChanged` runs after rate mode was turned on or off.
  AxisOptionsFields(ControlSlot& slot, const TemplateTable& sliders, const QStringList& names,
                    const QString& name, std::function<void()> rateChanged, QWidget* parent);

  // The axis list's entries after the definitions were read again: the split's list
  // refills and shows the choice the slot holds.
  void setDefinitions(const QStringList& names);
  // After another definition was chosen for the axis (in a list or by a reload): the fields
  // are greyed out, each saying why, while it plays notes, and enabled when it plays messages.
  void followDefinition();

 private:
  void fillSplit(const QStringList& names);

  ControlSlot& slot_;
  const TemplateTable& sliders_;
  QComboBox* curve_;
  QSpinBox* amount_;
  QCheckBox* rate_;
  QSpinBox* rateTime_;
  QComboBox* split_;
  QList<std::pair<QWidget*, QString>> tips_;  // each field's own tooltip
};

}  // namespace korvane
