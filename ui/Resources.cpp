// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Resources.h"

#include <QtGlobal>

// Outside any namespace, as Qt's resource initialiser requires.
static void InitKorvaneResources() {
  Q_INIT_RESOURCE(resources);
}

namespace korvane {

void InitResources() {
  InitKorvaneResources();
}

}  // namespace korvane
