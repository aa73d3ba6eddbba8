// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusThrottle.h"

#include <algorithm>
#include <utility>

namespace korvane {

int InputStatusTexts::place(InputKind kind, unsigned index) {
  constexpr int kAxes = kAxisCount - kMainInputs, kButtons = kButtonCount - kMainInputs;
  switch (kind) {
    case InputKind::Axis:
      return index >= kMainInputs && index < kAxisCount ? static_cast<int>(index) - kMainInputs
                                                        : -1;
    case InputKind::Button:
      return index >= kMainInputs && index < kButtonCount
                 ? kAxes + static_cast<int>(index) - kMainInputs
                 : -1;
    case InputKind::HatDirection:
      return index < kHatDirectionCount ? kAxes + kButtons + static_cast<int>(index) : -1;
  }
  return -1;
}

void InputStatusTexts::set(InputKind kind, unsigned index, std::string_view text) {
  const int at = place(kind, index);
  if (at < 0) return;
  texts_[static_cast<std::size_t>(at)].set(text);
  changed_ = true;
}

void InputStatusTexts::take(const std::function<void(int, std::string_view)>& show) {
  if (!std::exchange(changed_, false)) return;
  for (std::size_t at = 0; at < texts_.size(); ++at) {
    PendingText& pending = texts_[at];
    if (std::exchange(pending.changed, false)) show(static_cast<int>(at), pending.text.view());
  }
}

StatusThrottle::StatusThrottle(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] {
    shown_.start();
    emit due();
  });
}

void StatusThrottle::schedule() {
  constexpr qint64 kShownEveryMs = 33;
  if (timer_.isActive() ||
      !(labels_[0].changed || labels_[1].changed || inputs_.changed() || sentChanged_))
    return;
  const qint64 since = shown_.isValid() ? shown_.elapsed() : kShownEveryMs;
  timer_.start(static_cast<int>(std::max<qint64>(0, kShownEveryMs - since)));
}

void StatusThrottle::takeLabels(const std::function<void(StatusLabel, std::string_view)>& show) {
  for (const StatusLabel label : {StatusLabel::First, StatusLabel::Second}) {
    PendingText& pending = labels_[Place(label)];
    if (std::exchange(pending.changed, false)) show(label, pending.text.view());
  }
}

bool StatusThrottle::takeSent(std::uint32_t& word) {
  word = sent_;
  return std::exchange(sentChanged_, false);
}

}  // namespace korvane
