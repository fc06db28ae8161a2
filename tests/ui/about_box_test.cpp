/*
 * Checks the About box built from an application name and version numbers: its title and labels,
 * the ten-line notice, the Cancel button that closes and deletes the box, its fixed size and place
 * in twips, and the accessible names of its controls. Each test builds its own box. Controls are
 * looked up by object name, so renaming a control in the box breaks these lookups.
 */
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/twips.h"
#include "version.h"

namespace bookloom {
namespace {

// The version compiled into the program, so the version label can be compared with
// build_version_text below instead of a literal that would go out of date.
const VersionNumbers kBuildVersion{BOOKLOOM_VERSION_MAJOR, BOOKLOOM_VERSION_MINOR,
                                   BOOKLOOM_VERSION_REVISION};

// Builds the expected label from the macros on its own, without going through version_text. A
// fault in that function therefore cannot make both sides of the comparison agree.
QString build_version_text() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(BOOKLOOM_VERSION_MAJOR)
        .arg(BOOKLOOM_VERSION_MINOR)
        .arg(BOOKLOOM_VERSION_REVISION);
}

TEST(AboutBox, VersionTextIsThePlainNumbers) {
    const std::pair<VersionNumbers, const char*> cases[] = {
        {{2, 5, 12}, "Version 2.5.12"},
        {{1, 0, 0}, "Version 1.0.0"},
        {{10, 0, 3}, "Version 10.0.3"},
    };
    // Each part is printed in plain decimal with no padding, so {10, 0, 3} gives "Version 10.0.3".
    for (const auto& [version, text] : cases) EXPECT_EQ(version_text(version), text);
}

TEST(AboutBox, ShowsTitleVersionAndDescription) {
    AboutBox box(QStringLiteral("bookloom"), kBuildVersion);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About bookloom"));

    const auto* title = box.findChild<QLabel*>(QStringLiteral("lblTitle"));
    const auto* version = box.findChild<QLabel*>(QStringLiteral("lblVersion"));
    const auto* description = box.findChild<QLabel*>(QStringLiteral("lblDescription"));
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("picIcon"));
    // An assertion rather than an expectation, because the checks below dereference all four
    // pointers and a missing child must stop the test first.
    ASSERT_TRUE(title && version && description && icon);
    EXPECT_EQ(title->text(), QStringLiteral("bookloom"));
    EXPECT_EQ(version->text(), build_version_text());
    EXPECT_EQ(description->text(),
              QStringLiteral("Bookloom is a stand-alone text to hypertext utility. This means you "
                             "can create HTML files with it from books in text format."));
    EXPECT_TRUE(description->wordWrap());
    EXPECT_FALSE(icon->pixmap().isNull());
}

TEST(AboutBox, NoticeIsTenLinesJoinedByCrLf) {
    const QString notice = about_notice();
    // Splitting into ten pieces means nine CR LF separators. With no trailing separator, and
    // exactly nine of each character, no bare CR or LF can be mixed in.
    EXPECT_EQ(notice.split(QStringLiteral("\r\n")).size(), 10);
    EXPECT_FALSE(notice.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(notice.count(QLatin1Char('\r')), 9);
    EXPECT_EQ(notice.count(QLatin1Char('\n')), 9);

    AboutBox box(QStringLiteral("bookloom"), kBuildVersion);
    const auto* text = box.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->document()->blockCount(), 10);
    // The editor separates blocks with a single line feed, so the expected text is the notice with
    // each CR LF turned into LF.
    EXPECT_EQ(text->toPlainText(), QString(notice).replace(QStringLiteral("\r\n"), "\n"));
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(AboutBox, CancelClosesTheBox) {
    // Closing is expected to delete the box, and a QPointer turns null then instead of dangling.
    QPointer<AboutBox> box = new AboutBox(QStringLiteral("bookloom"), kBuildVersion);
    box->show();
    auto* cancel = box->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_FALSE(cancel->autoDefault());

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    // Deferred deletion only posts an event. Dispatching posted DeferredDelete events here lets
    // the deletion run before the null check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST(AboutBox, HasAFixedSizeAtItsOwnPlaceOnThePrimaryScreen) {
    // Another window elsewhere must not move it.
    QWidget other;
    other.setGeometry(500, 300, 200, 100);
    other.show();

    AboutBox box(QStringLiteral("bookloom"), kBuildVersion);
    // Sizes and places are given in twips and converted to pixels for this widget by the twips
    // helper, so the expectations follow the screen's resolution.
    const QSize size(twips(&box, 5730), twips(&box, 3555));
    // The place is measured from the primary screen's top-left corner, whatever the other window's
    // geometry.
    const QPoint place = QGuiApplication::primaryScreen()->geometry().topLeft() +
                         QPoint(twips(&box, 2340), twips(&box, 1935));
    // Equal minimum and maximum sizes keep the box from being resized.
    EXPECT_EQ(box.minimumSize(), size);
    EXPECT_EQ(box.maximumSize(), size);
    box.show();
    EXPECT_EQ(box.geometry(), QRect(place, size));
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);

    const auto* cancel = box.findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->geometry(), twips_rect(&box, 1080, 1080, 3975, 255));
}

TEST(AboutBox, EveryControlHasAnAccessibleName) {
    AboutBox box(QStringLiteral("bookloom"), kBuildVersion);
    const std::pair<const char*, QString> expected[] = {
        {"lblTitle", QStringLiteral("bookloom")},
        {"lblVersion", build_version_text()},
        {"Command1", QStringLiteral("Cancel")},
        {"Text1", QStringLiteral("Notice")},
    };
    for (const auto& [name, accessible] : expected) {
        const auto* widget = box.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->accessibleName(), accessible) << name;
    }
    for (const char* name : {"picIcon", "lblDescription"}) {
        const auto* widget = box.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
    }
}

}  // namespace
}  // namespace bookloom
