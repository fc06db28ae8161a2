/*
 * Checks the help window. load renders the installed help file as HTML in its browser. Every
 * in-document link in that file has a matching id or name anchor, and following one scrolls within
 * the same document. The static open either warns about a missing file or shows a single
 * delete-on-close window that is reused until it is closed.
 */
#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>

#include "ui/fake_dialogs.h"

namespace bookloom {
namespace {

using testing::FakeDialogs;

// Finds help windows among the top-level widgets, so tests can see whether open made a new one or
// reused one.
QList<HelpViewer*> open_viewers() {
    QList<HelpViewer*> viewers;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* viewer = qobject_cast<HelpViewer*>(widget);
        if (viewer != nullptr) viewers.push_back(viewer);
    }
    return viewers;
}

class HelpViewerTest : public ::testing::Test {
  protected:
    // Windows from open() delete themselves on close; running the deferred deletions here keeps
    // them out of the next test's count.
    void TearDown() override {
        for (HelpViewer* viewer : open_viewers()) viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(HelpViewerTest, ShowsTheHelpFileAsHtml) {
    HelpViewer viewer;
    ASSERT_TRUE(viewer.load(QStringLiteral(BOOKLOOM_HELP_FILE)));
    const QTextDocument* document = viewer.browser()->document();
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Contents")));
    EXPECT_TRUE(text.contains(QStringLiteral("Convert Text File to HTML")));
    // Rendered, not shown as source.
    EXPECT_FALSE(text.contains(QStringLiteral("<h2")));
    EXPECT_FALSE(text.contains(QStringLiteral("<a href")));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("bookloom Help"));
    EXPECT_EQ(viewer.findChild<QTextBrowser*>(QStringLiteral("helpBrowser")), viewer.browser());
    EXPECT_TRUE(viewer.browser()->openExternalLinks());
}

TEST_F(HelpViewerTest, EveryLinkInsideTheHelpFileHasItsAnchor) {
    QFile file(QStringLiteral(BOOKLOOM_HELP_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Captures the fragment of each href that starts with "#", so only links inside the file are
    // checked.
    const QRegularExpression link(QString::fromLatin1(R"re(href\s*=\s*"#([^"]+)")re"));
    int links = 0;
    for (const auto& match : link.globalMatch(html)) {
        ++links;
        const QString anchor = match.captured(1);
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(anchor)) ||
                    html.contains(QStringLiteral("name=\"%1\"").arg(anchor)))
            << anchor.toStdString();
    }
    // Guards against a pattern that matches nothing and so would pass every check above without
    // testing anything.
    EXPECT_GT(links, 0);

    // Following one stays in the document and scrolls down to the anchor.
    HelpViewer viewer;
    ASSERT_TRUE(viewer.load(QStringLiteral(BOOKLOOM_HELP_FILE)));
    viewer.show();
    const QUrl source = viewer.browser()->source();
    EXPECT_EQ(viewer.browser()->verticalScrollBar()->value(), 0);
    // Resolving "#settings" against the loaded URL changes only the fragment: the base URL must
    // stay the same and the scroll bar must move down.
    viewer.browser()->setSource(source.resolved(QUrl(QStringLiteral("#settings"))));
    EXPECT_EQ(viewer.browser()->source().adjusted(QUrl::RemoveFragment), source);
    EXPECT_GT(viewer.browser()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("Convert Text File")));
}

TEST_F(HelpViewerTest, LoadFailsForAMissingFileOrAFolder) {
    HelpViewer viewer;
    EXPECT_FALSE(viewer.load(QStringLiteral(BOOKLOOM_HELP_FILE ".missing")));
    // A folder path exists but is not a file, and load refuses it as well.
    EXPECT_FALSE(viewer.load(QStringLiteral(".")));
}

TEST_F(HelpViewerTest, OpenWithAMissingFileWarnsAndOpensNoWindow) {
    FakeDialogs dialogs;
    const QString missing = QStringLiteral("no-such-folder/bookloom.HLP");
    // With no parent widget, the missing file gives one warning titled like the window and opens
    // no window.
    HelpViewer::open(missing, dialogs, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(dialogs.messages[0].question);
    EXPECT_TRUE(dialogs.messages[0].text.contains(missing));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("bookloom Help"));
    EXPECT_TRUE(open_viewers().isEmpty());
}

TEST_F(HelpViewerTest, OpeningTwiceKeepsOneWindow) {
    FakeDialogs dialogs;
    HelpViewer::open(QStringLiteral(BOOKLOOM_HELP_FILE), dialogs, nullptr);
    // The second call finds the open window instead of making another, and neither call warns.
    HelpViewer::open(QStringLiteral(BOOKLOOM_HELP_FILE), dialogs, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    const QList<HelpViewer*> viewers = open_viewers();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_TRUE(viewers[0]->isVisible());
    EXPECT_TRUE(viewers[0]->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(viewers[0]->browser()->toPlainText().contains(QStringLiteral("Contents")));

    // Once closed, the next open makes a fresh window.
    viewers[0]->close();
    // The close only schedules deletion; running it lets open_viewers see that the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open_viewers().isEmpty());
    HelpViewer::open(QStringLiteral(BOOKLOOM_HELP_FILE), dialogs, nullptr);
    EXPECT_EQ(open_viewers().size(), 1);
}

}  // namespace
}  // namespace bookloom
