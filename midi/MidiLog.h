// SPDX-License-Identifier: GPL-3.0-or-later
// The opt-in log of the MIDI outputs, Qt's logging category "korvane.midi": silent unless
// enabled, for instance with QT_LOGGING_RULES="korvane.*=true". Outputs opened and closed,
// JACK's status bits, ports seen, reconnections; never the send path or an audio callback.
// Qt itself stays behind this header.
#pragma once

namespace korvane::midi {

// Whether the category is enabled: worth building a message for.
bool MidiLogOn();
// One line, printf-style, when the category is enabled.
void MidiLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvane::midi
