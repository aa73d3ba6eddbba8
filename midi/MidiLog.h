// SPDX-License-Identifier: GPL-3.0-or-later
// What the MIDI outputs did, for whoever asks: QT_LOGGING_RULES="korvane.midi=true".
// Silent by default, and never used on the send path.
#pragma once

#include <QLoggingCategory>

namespace korvane::midi {
Q_DECLARE_LOGGING_CATEGORY(midiLog)
}
