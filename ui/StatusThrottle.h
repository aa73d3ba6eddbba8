// SPDX-License-Identifier: GPL-3.0-or-later
// What the joystick handlers leave to be shown (the main labels' texts, the further inputs'
// texts, the last message sent), kept without allocating until the window shows it, at most
// about 30 times a second and never between a message and its MIDI.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/ControllerTemplate.h"
#include "engine/StatusView.h"

namespace korvane {

// A status text and whether it changed since it was last shown.
struct PendingText {
  StatusText text;
  bool changed = false;
  void set(std::string_view value) {
    text = StatusText::Of(value);
    changed = true;
  }
};

// The status texts of the further inputs.
class InputStatusTexts {
 public:
  static constexpr unsigned kCount =
      (kAxisCount - kMainInputs) + (kButtonCount - kMainInputs) + kHatDirectionCount;
  // The place of a further input among them; -1 for the main window's four and numbers
  // past the last.
  static int place(InputKind kind, unsigned index);

  void set(InputKind kind, unsigned index, std::string_view text);
  bool changed() const { return changed_; }
  // Each text changed since the last call, once; `show` gets its place and text.
  void take(const std::function<void(int place, std::string_view text)>& show);

 private:
  std::array<PendingText, kCount> texts_{};
  bool changed_ = false;
};

class StatusThrottle : public QObject {
  Q_OBJECT

 public:
  explicit StatusThrottle(QObject* parent = nullptr);

  void setLabel(StatusLabel label, std::string_view text) { labels_[Place(label)].set(text); }
  InputStatusTexts& inputs() { return inputs_; }
  void setSent(std::uint32_t word) {
    sent_ = word;
    sentChanged_ = true;
  }
  // The last message is not news (Panic says what it did itself).
  void forgetSent() { sentChanged_ = false; }

  // Asks for a showing (due), at once when the last was long enough ago, else when it is.
  void schedule();

  // What changed since the last call, each once.
  void takeLabels(const std::function<void(StatusLabel label, std::string_view text)>& show);
  bool takeSent(std::uint32_t& word);

 signals:
  void due();

 private:
  static int Place(StatusLabel label) { return label == StatusLabel::First ? 0 : 1; }

  PendingText labels_[2];  // Test, Test1
  InputStatusTexts inputs_;
  std::uint32_t sent_ = 0;
  bool sentChanged_ = false;
  QTimer timer_;
  QElapsedTimer shown_;
};

}  // namespace korvane
