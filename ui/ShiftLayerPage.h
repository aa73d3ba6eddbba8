// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up window's page of the shift layer: which button is the shift, and for every
// input (the main window's four included) what it plays while the shift is held, its
// definition and channel, each "Same" as the first layer at first. Every control writes
// straight into the records, as the other pages' controls do.
#pragma once

#include <QComboBox>
#include <QWidget>

#include "ui/InputSetup.h"

namespace korvane {

class ShiftLayerPage : public QWidget {
  Q_OBJECT

 public:
  // `setup` gives the inputs in their groups and their names, as its other pages show them.
  ShiftLayerPage(const SetupContext& context, const InputSetup& setup, QWidget* parent = nullptr);

  // The definitions' names after they were read again: the lists refill and show the
  // choices the records hold.
  void setDefinitions(const QStringList& sliders, const QStringList& buttons);

 protected:
  // The first layer's column shows what the other pages chose since it was last shown.
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    InputKind kind;
    unsigned index;
    QString name;  // the controls' names: "x", "b1", "axis3", "hat1Up"
  };
  void addRow(QGridLayout* grid, int row, const Row& input, const QString& label);
  ControlSlot& slot(InputKind kind, unsigned index);
  void chooseShift(int item);
  void showFirstLayer();

  Records& records_;
  QStringList sliders_, buttons_;
  std::vector<Row> rows_;
  QComboBox* shift_ = nullptr;
};

}  // namespace korvane
