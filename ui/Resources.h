// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Makes the pictures and help pages of the static UI library available; call once
// after the application object exists.
void InitResources();

}  // namespace korvane
