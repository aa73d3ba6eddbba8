// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpViewer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr char kWindowName[] = "KorvaneHelp";  // how ShowHelp finds an open window

bool HasTopic(int context) {
  return (context >= 1 && context <= 8) || (context >= 10 && context <= 12);
}

}  // namespace

QUrl HelpPage(int context) {
  return QUrl(HasTopic(context) ? QStringLiteral("qrc:/help/topic%1.html").arg(context)
                                : QStringLiteral("qrc:/help/index.html"));
}

bool IsHelpPage(const QUrl& url) {
  const QString path = url.path();
  return url.scheme() == QLatin1String("qrc") && url.host().isEmpty() &&
         path.startsWith(QLatin1String("/help/")) && path.endsWith(QLatin1String(".html")) &&
         !path.contains(QLatin1String("/..")) && QFile::exists(QLatin1Char(':') + path);
}

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenExternalLinks(false);
  setOpenLinks(false);  // every link goes through follow()
  setSearchPaths({QStringLiteral(":/help")});
  // One look for every page.
  document()->setDefaultStyleSheet(
      QStringLiteral("body { font-family: sans-serif; }\n"
                     "h1 { font-size: x-large; }\n"
                     "h2 { font-size: large; margin-top: 14px; }\n"
                     "code, pre { font-family: monospace; }\n"
                     "td, th { padding: 2px 6px; }\n"));
  connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  const QUrl url = source().resolved(name);
  if (!IsHelpPage(url)) return {};
  return QTextBrowser::loadResource(type, url);
}

void HelpBrowser::follow(const QUrl& link) {
  if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
    scrollToAnchor(link.fragment());
    return;
  }
  const QUrl target = source().resolved(link);
  if (IsHelpPage(target)) setSource(target);
}

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window),
      browser_(new HelpBrowser(this)),
      contents_(new QPushButton(tr("&Contents"), this)),
      back_(new QPushButton(tr("&Back"), this)),
      forward_(new QPushButton(tr("&Forward"), this)) {
  setObjectName(QLatin1String(kWindowName));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Korvane Help"));
  resize(600, 520);

  back_->setEnabled(false);
  forward_->setEnabled(false);
  auto* bar = new QHBoxLayout;
  bar->addWidget(contents_);
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(browser_);

  connect(contents_, &QPushButton::clicked, this, [this] { showPage(HelpPage(0)); });
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Korvane Help") : tr("Korvane Help: %1").arg(title));
  });
}

void HelpWindow::showPage(const QUrl& page) {
  browser_->setSource(page);
}

void ShowHelp(QWidget* owner, int context) {
  auto* window =
      owner ? owner->findChild<HelpWindow*>(QLatin1String(kWindowName), Qt::FindDirectChildrenOnly)
            : nullptr;
  if (!window) window = new HelpWindow(owner);
  window->showPage(HelpPage(context));
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace korvane
