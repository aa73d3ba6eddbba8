// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MidiMonitor.h"

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/MessageWords.h"
#include "host/EngineHost.h"
#include "ui/InputSetup.h"

namespace korvane {

namespace {

QString Messages(std::uint64_t count) {
  return count == 1 ? QObject::tr("message") : QObject::tr("messages");
}

}  // namespace

// ---- The rows ----

int MonitorRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MonitorRows::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant MonitorRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::TextAlignmentRole && index.column() == Channel) return Qt::AlignCenter;
  if (role != Qt::DisplayRole) return {};
  if (row.missed != 0) {
    if (index.column() == Message)
      return tr("\u2026 %1 %2 not shown").arg(row.missed).arg(Messages(row.missed));
    if (index.column() == Input) return row.input;  // why
    return {};
  }
  switch (index.column()) {
    case Time:
      return QDateTime::fromMSecsSinceEpoch(row.wallMs)
          .time()
          .toString(QStringLiteral("HH:mm:ss.zzz"));
    case Channel: {
      const int channel = MonitorWords(row.word).channel;
      return channel == 0 ? QVariant() : QVariant(channel);
    }
    case Message:
      return QString::fromStdString(MonitorWords(row.word).words);
    case Input:
      return row.input;
    case Set:
      return row.set;
    default:
      return {};
  }
}

QVariant MonitorRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Time:
      return tr("Time");
    case Channel:
      return tr("Ch");
    case Message:
      return tr("Message");
    case Input:
      return tr("Input");
    case Set:
      return tr("Set");
    default:
      return {};
  }
}

void MonitorRows::append(std::vector<Row> rows) {
  if (rows.empty()) return;
  // Only the last kRows of a long batch are ever shown.
  if (rows.size() > static_cast<std::size_t>(kRows)) rows.erase(rows.begin(), rows.end() - kRows);
  const auto over = static_cast<int>(rows_.size() + rows.size()) - kRows;
  if (over > 0) {
    beginRemoveRows({}, 0, over - 1);
    rows_.erase(rows_.begin(), rows_.begin() + over);
    endRemoveRows();
  }
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  for (Row& row : rows) rows_.push_back(std::move(row));
  endInsertRows();
}

void MonitorRows::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// ---- The window ----

MidiMonitor::MidiMonitor(const SentRing& ring, Names names, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ring_(ring),
      names_(std::move(names)),
      next_(ring.oldest()),  // what the ring still holds is shown at once
      view_(new QTableView(this)),
      pause_(new QPushButton(tr("Pause"), this)),
      clear_(new QPushButton(tr("Clear"), this)),
      summary_(new QLabel(this)) {
  setObjectName(QStringLiteral("MidiMonitor"));
  setWindowTitle(tr("MIDI monitor"));
  view_->setModel(&rows_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  QHeaderView* header = view_->horizontalHeader();
  const QFontMetrics metrics = view_->fontMetrics();
  view_->setColumnWidth(MonitorRows::Time,
                        metrics.horizontalAdvance(QStringLiteral("00:00:00.000  ")));
  view_->setColumnWidth(MonitorRows::Channel, metrics.horizontalAdvance(QStringLiteral(" Ch 16 ")));
  view_->setColumnWidth(
      MonitorRows::Message,
      metrics.horizontalAdvance(QStringLiteral("Note off C#4 (61), velocity 0 (a note on) ")));
  view_->setColumnWidth(MonitorRows::Input,
                        metrics.horizontalAdvance(QStringLiteral("Right stick X (pushed)  ")));
  header->setStretchLastSection(true);
  view_->setColumnHidden(MonitorRows::Set, true);
  pause_->setCheckable(true);
  pause_->setToolTip(tr("Stops the list where it is; what is sent meanwhile is counted"));
  clear_->setToolTip(tr("Empties the list"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pause_);
  buttons->addWidget(clear_);
  buttons->addWidget(summary_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  resize(760, 420);

  connect(clear_, &QPushButton::clicked, this, [this] {
    take();  // what came before the click goes with the rest
    rows_.clear();
  });
  connect(pause_, &QPushButton::toggled, this, [this](bool down) {
    pause_->setText(down ? tr("Resume") : tr("Pause"));
    if (!down) take();
  });
  timer_.setInterval(33);
  connect(&timer_, &QTimer::timeout, this, &MidiMonitor::take);
  timer_.start();
  take();
}

void MidiMonitor::take() {
  const std::uint64_t written = ring_.written();
  if (paused()) {
    // Nothing moves while paused; what is sent is only counted, shown at the resume.
    missedPaused_ += written - next_;
    next_ = written;
    summary_->setText(
        tr("Paused: %1 %2 not shown").arg(missedPaused_).arg(Messages(missedPaused_)));
    return;
  }
  // Messages not shown: those sent while paused, those the ring no longer held (more came
  // since the last look than it keeps) and those that would push this look's first rows
  // out at once; one row says how many.
  const std::uint64_t whilePaused = std::exchange(missedPaused_, 0);
  std::uint64_t gone = next_ < ring_.oldest() ? ring_.oldest() - next_ : 0;
  next_ += gone;
  const std::uint64_t room = MonitorRows::kRows - 1;  // one row for the count
  if (written - next_ > room) {
    gone += written - next_ - room;
    next_ = written - room;
  }
  std::vector<MonitorRows::Row> rows;
  if (whilePaused + gone != 0) {
    const QString why = gone == 0          ? tr("sent while paused")
                        : whilePaused == 0 ? tr("sent faster than the monitor keeps them")
                                           : tr("sent while paused and faster than kept");
    rows.push_back({QDateTime::currentMSecsSinceEpoch(), 0, whilePaused + gone, why, {}});
  }
  if (next_ != written) {
    const qint64 wallNow = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t steadyNow = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
    for (; next_ != written; ++next_) {
      const SentMessage& sent = ring_.at(next_);
      MonitorRows::Row row{wallNow - (steadyNow - sent.at) / 1'000'000, sent.word, 0, {}, {}};
      if (names_) names_(sent, row.input, row.set);
      rows.push_back(std::move(row));
    }
  }
  if (rows.empty()) return;
  QScrollBar* bar = view_->verticalScrollBar();
  const bool atBottom = bar->value() >= bar->maximum();  // else the player scrolled up
  // The set's column only once a set played: most players never make one.
  const bool anySet =
      std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !row.set.isEmpty(); });
  if (anySet) view_->setColumnHidden(MonitorRows::Set, false);
  rows_.append(std::move(rows));
  if (atBottom) view_->scrollToBottom();
  summary_->setText(tr("%1 rows").arg(rows_.rows().size()));
}

QStringList MidiMonitor::shownLines() const {
  QStringList lines;
  for (int r = 0; r < rows_.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < MonitorRows::kColumns; ++c)
      cells << rows_.data(rows_.index(r, c), Qt::DisplayRole).toString();
    lines << cells.join(QStringLiteral(" | "));
  }
  return lines;
}

// ---- The opener ----

void AddMidiMonitorAction(QWidget& window, const SentRing& ring, const Records& records,
                          MultimediaServices& services, const EngineHost& host) {
  auto* action = new QAction(QObject::tr("MIDI monitor"), &window);
  action->setObjectName(QStringLiteral("MidiMonitorAction"));
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  action->setShortcutContext(Qt::WindowShortcut);
  window.addAction(action);
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
  auto monitor = std::make_shared<QPointer<MidiMonitor>>();
  // The window holds the ring, the records, the services and the host; the monitor reads
  // them only from its timer on the window's loop, while the window lives.
  QWidget* const owner = &window;
  const SentRing* const sent = &ring;
  const Records* const inputs = &records;
  MultimediaServices* const devices = &services;
  const EngineHost* const playing = &host;
  QObject::connect(action, &QAction::triggered, &window, [=] {
    if (!*monitor) {
      // The pad's names, looked up again when another pad plays or after a second.
      struct Pad {
        unsigned joy = ~0u;
        JoyCaps caps;
        QElapsedTimer age;
      };
      auto pad = std::make_shared<Pad>();
      auto names = [inputs, devices, playing, pad](const SentMessage& message, QString& input,
                                                   QString& set) {
        set = QString::fromStdString(playing->sets().activeName());
        switch (message.origin) {
          case SentOrigin::Panic:
            input = QObject::tr("Panic");
            return;
          case SentOrigin::Clock:
            input = QObject::tr("Arpeggio (tempo clock)");
            return;
          case SentOrigin::Instruments:
            input = QObject::tr("Instruments of the synth");
            return;
          case SentOrigin::Other:
            return;
          case SentOrigin::Input:
            break;
        }
        const auto from = InputOfSlot(*inputs, message.from);
        if (!from) return;
        if (pad->joy != playing->capturedJoy() || !pad->age.isValid() ||
            pad->age.elapsed() > 1000) {
          pad->joy = playing->capturedJoy();
          pad->caps = {};
          devices->joyGetDevCaps(pad->joy, pad->caps);
          pad->age.start();
        }
        input = ControlName(pad->caps, from->kind, from->index);
      };
      *monitor = new MidiMonitor(*sent, names, owner);
      (*monitor)->setAttribute(Qt::WA_DeleteOnClose);
    }
    (*monitor)->show();
    (*monitor)->raise();
    (*monitor)->activateWindow();
  });
}

}  // namespace korvane
