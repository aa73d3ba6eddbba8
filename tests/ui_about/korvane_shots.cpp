// Pictures of Korvane's windows for scripts/screenshots, taken on a real display:
//   korvane-shots about FILE.png        the About box
//   korvane-shots help CONTEXT FILE.png  the help window at a context number (0: contents)
//   korvane-shots icon FILE.svg SIZE FILE.png   an SVG drawn at SIZE x SIZE pixels
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "ui/AboutBox.h"
#include "ui/HelpViewer.h"
#include "ui/Resources.h"

namespace {

int Usage() {
  std::fputs(
      "usage: korvane-shots about FILE.png\n"
      "       korvane-shots help CONTEXT FILE.png\n"
      "       korvane-shots icon FILE.svg SIZE FILE.png\n",
      stderr);
  return 2;
}

// Shows `window`, lets it settle, and saves what it shows.
bool Grab(QWidget& window, const QString& file) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);  // fonts and the first layout
  return window.grab().save(file);
}

bool DrawIcon(const QString& svgFile, int size, const QString& file) {
  QSvgRenderer svg(svgFile);
  if (!svg.isValid() || size <= 0) return false;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  painter.end();
  return image.save(file);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  korvane::InitResources();
  const QStringList args = QApplication::arguments().mid(1);
  if (args.isEmpty()) return Usage();
  bool ok = false;
  if (args[0] == QLatin1String("about") && args.size() == 2) {
    QWidget owner;
    korvane::TAboutBox box(&owner);
    ok = Grab(box, args[1]);
  } else if (args[0] == QLatin1String("help") && args.size() == 3) {
    QWidget owner;
    korvane::ShowHelp(&owner, args[1].toInt());
    auto* window = owner.findChild<korvane::HelpWindow*>();
    ok = window && Grab(*window, args[2]);
  } else if (args[0] == QLatin1String("icon") && args.size() == 4) {
    ok = DrawIcon(args[1], args[2].toInt(), args[3]);
  } else {
    return Usage();
  }
  if (!ok) std::fprintf(stderr, "korvane-shots: could not make %s\n", qPrintable(args.back()));
  return ok ? 0 : 1;
}
