// SPDX-License-Identifier: GPL-3.0-or-later
// Without Qt SVG, the build renders each picture to a PNG of the same resource name, large
// enough for the sizes it is shown at; here it is scaled to the size asked for.
#include <QImage>

#include "ui/StretchedPicture.h"

namespace korvane {

QPixmap StretchedPicture(const QString& file, QSize size, qreal pixelRatio) {
  const QImage image(file);
  QPixmap picture = image.isNull()
                        ? QPixmap(size * pixelRatio)
                        : QPixmap::fromImage(image.scaled(size * pixelRatio, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation));
  if (image.isNull()) picture.fill(Qt::transparent);
  picture.setDevicePixelRatio(pixelRatio);
  return picture;
}

}  // namespace korvane
