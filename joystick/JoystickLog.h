// SPDX-License-Identifier: GPL-3.0-or-later
// What the joystick capture did, for whoever asks: QT_LOGGING_RULES="korvane.joystick=true".
// Silent by default, and never used for a movement or a button.
#pragma once

#include <QLoggingCategory>

namespace korvane::joystick {
Q_DECLARE_LOGGING_CATEGORY(joystickLog)
}
