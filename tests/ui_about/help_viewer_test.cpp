// SPDX-License-Identifier: GPL-3.0-or-later
// The help: every context number finds a page, the pages link only to each other, and
// the window follows nothing else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <iterator>

#include "support/Soon.h"
#include "ui/HelpViewer.h"

namespace korvane {
namespace {

const int kTopics[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
// Pages no control opens by itself, reached from the contents and the topics.
const char* const kOtherPages[] = {"playing-notes.html", "strum-arpeggio.html", "music-input.html",
                                   "midi-monitor.html"};

QString PageText(const QUrl& page) {
  QFile file(QLatin1Char(':') + page.path());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QUrl> AllPages() {
  QList<QUrl> pages;
  for (const QString& name : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}))
    pages.append(QUrl(QStringLiteral("qrc:/help/") + name));
  return pages;
}

HelpWindow* HelpWindowOf(QWidget& owner) {
  const auto windows = owner.findChildren<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  return windows.size() == 1 ? windows.front() : nullptr;
}

TEST(HelpPages, EveryContextNumberHasItsOwnTopicWithATitle) {
  QSet<QString> titles;
  for (const int context : kTopics) {
    SCOPED_TRACE(context);
    const QUrl page = HelpPage(context);
    EXPECT_EQ(page, QUrl(QStringLiteral("qrc:/help/topic%1.html").arg(context)));
    ASSERT_TRUE(IsHelpPage(page));
    QTextDocument document;
    document.setHtml(PageText(page));
    const QString title = document.metaInformation(QTextDocument::DocumentTitle);
    EXPECT_FALSE(title.isEmpty());
    titles.insert(title);
    EXPECT_GT(document.toPlainText().size(), 300) << "a topic that says something";
  }
  EXPECT_EQ(titles.size(), int(std::size(kTopics)));
}

TEST(HelpPages, OtherNumbersLeadToTheContents) {
  for (const int context : {0, 9, 13, -1, 1000}) {
    EXPECT_EQ(HelpPage(context), QUrl(QStringLiteral("qrc:/help/index.html"))) << context;
  }
}

TEST(HelpPages, LinksPointOnlyToOurPagesAndAnchorsThatExist) {
  static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
  const QList<QUrl> pages = AllPages();
  ASSERT_EQ(pages.size(), 1 + int(std::size(kTopics)) + int(std::size(kOtherPages)));
  for (const char* other : kOtherPages)
    EXPECT_TRUE(pages.contains(QUrl(QStringLiteral("qrc:/help/") + QLatin1String(other))));
  for (const QUrl& page : pages) {
    SCOPED_TRACE(page.toString().toStdString());
    const QString text = PageText(page);
    EXPECT_FALSE(text.contains(QLatin1String("<script"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QLatin1String("src="), Qt::CaseInsensitive))
        << "no pictures or remote parts";
    for (auto it = href.globalMatch(text); it.hasNext();) {
      const QString link = it.next().captured(1);
      SCOPED_TRACE(link.toStdString());
      const QUrl target = page.resolved(QUrl(link));
      EXPECT_TRUE(IsHelpPage(target));
      if (target.hasFragment()) {
        EXPECT_TRUE(
            PageText(target).contains(QStringLiteral("name=\"%1\"").arg(target.fragment())));
      }
    }
  }
}

TEST(HelpPages, TheContentsLinkToEveryTopic) {
  const QString contents = PageText(HelpPage(0));
  for (const int context : kTopics) {
    EXPECT_TRUE(contents.contains(QStringLiteral("href=\"topic%1.html\"").arg(context))) << context;
  }
}

TEST(HelpPages, OnlyExistingPagesUnderHelpCount) {
  const char* const refused[] = {
      "qrc:/help/missing.html",
      "qrc:/icons/logo.svg",
      "qrc:/help/../icons/logo.svg",
      "qrc:/help/",
      "qrc://host/help/index.html",
      "file:///etc/hostname",
      "http://example.org/help/index.html",
      "help/index.html",
      ":/help/index.html",
  };
  for (const char* url : refused) EXPECT_FALSE(IsHelpPage(QUrl(QString::fromLatin1(url)))) << url;
  EXPECT_TRUE(IsHelpPage(QUrl(QStringLiteral("qrc:/help/topic2.html#gates"))));
}

class HelpWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HelpWindow* window = HelpWindowOf(owner)) delete window;
  }

  HelpBrowser& browser() {
    HelpWindow* window = HelpWindowOf(owner);
    EXPECT_NE(window, nullptr);
    return *window->browser();
  }

  // Moves the keyboard to the first link of the shown page and follows it, as a user
  // does with Tab and Enter.
  void activateFirstLink() {
    browser().setFocus();
    QTest::keyClick(&browser(), Qt::Key_Tab);
    QTest::keyClick(&browser(), Qt::Key_Return);
  }

  QWidget owner;
};

TEST_F(HelpWindowTest, ContextNineShowsTheContents) {
  ShowHelp(&owner, 9);
  ASSERT_NE(HelpWindowOf(owner), nullptr);
  EXPECT_TRUE(HelpWindowOf(owner)->isVisible());
  EXPECT_EQ(browser().source(), QUrl(QStringLiteral("qrc:/help/index.html")));
  EXPECT_EQ(browser().documentTitle(), QStringLiteral("Contents"));
  EXPECT_TRUE(browser().toPlainText().contains(QStringLiteral("Korvane Help")));
}

TEST_F(HelpWindowTest, OneWindowIsReusedWhileOpenAndANewOneOpensAfterClose) {
  ShowHelp(&owner, 0);
  HelpWindow* first = HelpWindowOf(owner);
  ASSERT_NE(first, nullptr);
  ShowHelp(&owner, 7);
  ShowHelp(&owner, 7);  // F1 again on the same control
  EXPECT_EQ(HelpWindowOf(owner), first);
  EXPECT_EQ(browser().source(), HelpPage(7));
  EXPECT_EQ(browser().documentTitle(), QStringLiteral("Resolution"));
  EXPECT_TRUE(first->windowTitle().contains(QStringLiteral("Resolution")));
  browser().backward();
  EXPECT_EQ(browser().source(), HelpPage(0)) << "showing the same page twice is one step back";

  QPointer<HelpWindow> closed = first;
  first->close();
  EXPECT_SOON(closed.isNull());
  ShowHelp(&owner, 11);
  ASSERT_NE(HelpWindowOf(owner), nullptr);
  EXPECT_EQ(browser().source(), HelpPage(11));
}

TEST_F(HelpWindowTest, LinksBetweenOurPagesWorkAndBackReturns) {
  ShowHelp(&owner, 3);
  activateFirstLink();  // "Contents"
  EXPECT_EQ(browser().source(), HelpPage(0));
  EXPECT_TRUE(browser().isBackwardAvailable());
  browser().backward();
  EXPECT_EQ(browser().source(), HelpPage(3));

  emit browser().anchorClicked(QUrl(QStringLiteral("topic2.html#gates")));
  EXPECT_EQ(browser().source(), QUrl(QStringLiteral("qrc:/help/topic2.html#gates")));
}

TEST_F(HelpWindowTest, ALinkToAnythingElseGoesNowhere) {
  const char* const links[] = {
      "http://example.org/",        "https://example.org/index.html",
      "file:///etc/hostname",       "javascript:alert(1)",
      "mailto:someone@example.org", "ftp://example.org/x.html",
      "qrc:/icons/logo.svg",        "missing.html",
      "../icons/logo.svg",          "/etc/hostname",
      "data:text/html,<b>hi</b>",
  };
  for (const char* link : links) {
    SCOPED_TRACE(link);
    ShowHelp(&owner, 5);
    HelpBrowser& shown = browser();
    shown.clearHistory();
    emit shown.anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(shown.source(), HelpPage(5));
    EXPECT_FALSE(shown.isBackwardAvailable());
    EXPECT_EQ(shown.documentTitle(), QStringLiteral("Range"));

    // The same link in a page, followed from the keyboard.
    shown.setHtml(QStringLiteral("<p><a href=\"%1\">out</a></p>")
                      .arg(QString::fromLatin1(link).toHtmlEscaped()));
    const QString before = shown.toHtml();
    const QUrl sourceBefore = shown.source();
    activateFirstLink();
    EXPECT_EQ(shown.source(), sourceBefore);
    EXPECT_EQ(shown.toHtml(), before);
  }
}

TEST_F(HelpWindowTest, LoadsNothingButOurPages) {
  ShowHelp(&owner, 0);
  for (const char* name :
       {"file:///etc/hostname", "/etc/hostname", "../icons/logo.svg", "http://example.org/"}) {
    EXPECT_FALSE(browser()
                     .loadResource(QTextDocument::HtmlResource, QUrl(QString::fromLatin1(name)))
                     .isValid())
        << name;
  }
  EXPECT_TRUE(browser()
                  .loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("topic8.html")))
                  .isValid());
}

}  // namespace
}  // namespace korvane
