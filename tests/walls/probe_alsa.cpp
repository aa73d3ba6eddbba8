// SPDX-License-Identifier: GPL-3.0-or-later
// Built as an engine source would be: the walls test must refuse what it includes.
#include <alsa/asoundlib.h>

#include "engine/ControllerTemplate.h"
