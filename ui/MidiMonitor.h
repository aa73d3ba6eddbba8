// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI monitor: the last messages Korvane sent, in words, with their channel, the
// input that sent them and the set that played. It reads the window thread's SentRing
// (every message the engine's sends took, written there without allocation) ~30 times a
// second, so the joystick-to-MIDI path only ever writes a few words into a fixed ring.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/StatusView.h"

namespace korvane {

class EngineHost;
class MultimediaServices;
struct Records;

// The rows the monitor shows: at most kRows, the oldest dropped first.
class MonitorRows : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kRows = 500;
  enum Column { Time, Channel, Message, Input, Set, kColumns };
  struct Row {
    qint64 wallMs = 0;         // the wall clock's ms since the epoch
    std::uint32_t word = 0;    // the message, or, with `missed`, none
    std::uint64_t missed = 0;  // a row that says how many messages are not shown
    QString input, set;
  };

  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Appends `rows`, dropping the oldest past kRows.
  void append(std::vector<Row> rows);
  void clear();
  const std::deque<Row>& rows() const { return rows_; }

 private:
  std::deque<Row> rows_;
};

class MidiMonitor : public QWidget {
  Q_OBJECT

 public:
  // The input's and the set's names of a message, as they are now.
  using Names = std::function<void(const SentMessage& sent, QString& input, QString& set)>;
  MidiMonitor(const SentRing& ring, Names names, QWidget* parent = nullptr);

  // Takes what was sent since the last look (the timer does, ~30 times a second).
  void take();
  bool paused() const { return pause_->isChecked(); }
  const MonitorRows& rows() const { return rows_; }
  QTableView* view() const { return view_; }
  QPushButton* pauseButton() const { return pause_; }
  QPushButton* clearButton() const { return clear_; }
  // The rows' words as shown, one line each ("12:00:01.250  1  Note on C4 (60)...").
  QStringList shownLines() const;

 private:
  const SentRing& ring_;
  Names names_;
  std::uint64_t next_;  // the ring's number of the next message to show
  std::uint64_t missedPaused_ = 0;
  MonitorRows rows_;
  QTableView* view_;
  QPushButton* pause_;
  QPushButton* clear_;
  QLabel* summary_;
  QTimer timer_;
};

// The main window's opener: an action "MIDI monitor" (Ctrl+M, also in the window's context
// menu) that shows the one monitor, made at its first use.
void AddMidiMonitorAction(QWidget& window, const SentRing& ring, const Records& records,
                          MultimediaServices& services, const EngineHost& host);

}  // namespace korvane
