// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiLog.h"

namespace korvane::midi {
Q_LOGGING_CATEGORY(midiLog, "korvane.midi", QtWarningMsg)
}
