// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainter>
#include <QSvgRenderer>

#include "ui/StretchedPicture.h"

namespace korvane {

QPixmap StretchedPicture(const QString& file, QSize size, qreal pixelRatio) {
  QPixmap picture(size * pixelRatio);
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(Qt::transparent);
  QSvgRenderer svg(file);
  QPainter painter(&picture);
  svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return picture;
}

}  // namespace korvane
