// SPDX-License-Identifier: GPL-3.0-or-later
// Korvane's own help: HTML pages built into the program, shown in one help window
// that only ever shows those pages.
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QPushButton;

namespace korvane {

// Shows the help window of `owner`, opening it beside the owner when it is not open,
// at the contents page (context 0) or at the topic with that help context number
// (1 to 8, 10 to 12). Any other number shows the contents.
void ShowHelp(QWidget* owner, int context);

// The page of a help context number: qrc:/help/topicN.html, or the contents page.
QUrl HelpPage(int context);

// True for our own pages: qrc:/help/NAME.html that exist in the resources.
bool IsHelpPage(const QUrl& url);

// A text browser that loads nothing but our own pages and follows only links to them
// and to anchors within them.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HelpBrowser(QWidget* parent = nullptr);

  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void follow(const QUrl& link);
};

// The help window: a small bar of buttons over the browser. Deleted when closed.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* owner);

  void showPage(const QUrl& page);
  HelpBrowser* browser() const { return browser_; }

 private:
  HelpBrowser* browser_;
  QPushButton* contents_;
  QPushButton* back_;
  QPushButton* forward_;
};

}  // namespace korvane
