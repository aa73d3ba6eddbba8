// SPDX-License-Identifier: GPL-3.0-or-later
#include "joystick/JoystickLog.h"

namespace korvane::joystick {
// Defines the joystick logging category, enabled from warnings upwards by default.
Q_LOGGING_CATEGORY(joystickLog, "korvane.joystick", QtWarningMsg)
}
