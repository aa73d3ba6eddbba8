// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the program's resources drawn to exactly a size: from its SVG where Qt SVG
// is there, else from the PNG the build rendered from it (Windows).
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace korvane {

// The picture drawn to exactly `size`, stretched when the proportions differ.
QPixmap StretchedPicture(const QString& file, QSize size, qreal pixelRatio);

}  // namespace korvane
