// SPDX-License-Identifier: GPL-3.0-or-later
// Built as an engine source would be: the walls test must refuse what it includes.
#include <QtCore/QString>

#include "engine/ControllerTemplate.h"
