// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiLog.h"

#include <QLoggingCategory>
#include <cstdarg>

namespace korvane::midi {

namespace {

// Info messages are off by default; a warning would print, so none is used.
Q_LOGGING_CATEGORY(lcMidi, "korvane.midi", QtWarningMsg)

}  // namespace

bool MidiLogOn() {
  return lcMidi().isInfoEnabled();
}

void MidiLog(const char* format, ...) {
  if (!MidiLogOn()) return;
  va_list args;
  va_start(args, format);
  const QString text = QString::vasprintf(format, args);
  va_end(args);
  qCInfo(lcMidi).noquote() << text;
}

}  // namespace korvane::midi
