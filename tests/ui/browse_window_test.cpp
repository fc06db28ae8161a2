/*
 * Exercises the Browse window that picks a picture file from a folder: the files it lists, the
 * name box and unscaled preview, and how OK, Cancel, keys and the close box end it. It also checks
 * where the window opens, how it recovers from an unreadable drive, and the modal
 * show_browse_window wrapper. The fixture writes two JPEG pictures under different extensions, a
 * text file and an undecodable GIF into a temporary folder, and listens to file_picked to record
 * what OK hands out. A separate test covers remembering_last_pick, whose copies share one last
 * confirmed name.
 */
#include "ui/browse_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "ui/fake_dialogs.h"
#include "ui/file_lists.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// The two sizes differ and neither picture is square, so a preview's size tells which file is
// shown and that it was not scaled.
const QSize kSkySize(40, 25);
const QSize kPhotoSize(30, 60);

// A JPEG picture of the given size, whatever the file's name says.
void write_picture(const fs::path& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    // Always saved as JPEG, so sky.gif holds JPEG data under a GIF name and still previews.
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPEG"));
}

// A program folder holding two pictures, a text file and a file that is no picture.
class BrowseWindowTest : public ::testing::Test {
  protected:
    BrowseWindowTest() {
        write_picture(dir_.path() / "sky.gif", kSkySize);
        write_picture(dir_.path() / "photo.JPG", kPhotoSize);
        write_file(dir_.path() / "notes.txt", "not a picture");
        // Starts like a GIF but cannot be decoded. It is listed by its name, yet previews nothing.
        write_file(dir_.path() / "broken.gif", "GIF89a\x01garbage");
        main_.move(150, 90);
    }

    void open(QWidget* main_window, QWidget* opener = nullptr, DialogServices* dialogs = nullptr) {
        window_ = new BrowseWindow(folder(), opener, main_window, dialogs);
        // window_ is the context, so the lambda is dropped when the window is deleted.
        QObject::connect(window_, &BrowseWindow::file_picked, window_,
                         [this](const QString& name) { picked_image_ = name.toStdString(); });
        window_->show();
    }
    void TearDown() override { delete window_.data(); }

    QString folder() const { return QString::fromStdString(dir_.path().string()); }
    template <typename T = QWidget>
    T* child(const char* name) const {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList listed() const {
        QStringList names;
        auto* files = child<FileList>("File1");
        for (int n = 0; n < files->count(); ++n) names.append(files->item(n)->text());
        return names;
    }
    void select(const QString& name) {
        auto* files = child<FileList>("File1");
        const auto found = files->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // Selects the row as a click would. The tests then check that the name box and preview
        // follow.
        files->setCurrentItem(found.front());
    }
    QString text() const { return child<QLineEdit>("Text1")->text(); }
    // The size of the picture shown; nothing when the preview is empty.
    std::optional<QSize> preview() const {
        // A null pixmap means the label shows nothing.
        const QPixmap shown = child<QLabel>("Picture1")->pixmap();
        if (shown.isNull()) return std::nullopt;
        return shown.size();
    }

    testing::TempDir dir_;
    std::string picked_image_;  // what the window handed out with OK
    QWidget main_;              // stands in for the main window
    QPointer<BrowseWindow> window_;
};

TEST_F(BrowseWindowTest, OpensAfreshOnTheProgramFolder) {
    open(&main_);
    EXPECT_EQ(window_->objectName(), "Form2");
    EXPECT_EQ(window_->windowTitle(), "Browse");
    EXPECT_EQ(child<FolderList>("Dir1")->path(), folder());
    EXPECT_EQ(child<DriveList>("Drive1")->drive(),
              volume_of(folder(), child<DriveList>("Drive1")->volumes()));
    // notes.txt is left out, and the uppercase JPG extension is listed.
    EXPECT_EQ(listed(), (QStringList{"broken.gif", "photo.JPG", "sky.gif"}));
    EXPECT_EQ(child<FileList>("File1")->selected_name(), "");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(preview(), std::nullopt);
    EXPECT_EQ(child<QLabel>("Label1")->text(), "Preveiw");
}

TEST_F(BrowseWindowTest, SelectionShowsTheNameAndAnUnscaledPreview) {
    open(&main_);
    const std::pair<const char*, std::optional<QSize>> selections[] = {
        {"sky.gif", kSkySize},
        {"broken.gif", std::nullopt},  // clears the earlier preview
        {"photo.JPG", kPhotoSize},
    };
    for (const auto& [name, size] : selections) {
        SCOPED_TRACE(name);
        select(name);
        EXPECT_EQ(text(), name);
        EXPECT_EQ(preview(), size);
    }

    // Typing the name of a file of the folder previews it; anything else, the selection.
    child<QLabel>("Picture1")->clear();
    // The text names a file of the folder, so that file is previewed.
    child<QLineEdit>("Text1")->setText("sky.gif");
    EXPECT_EQ(preview(), kSkySize);
    child<QLineEdit>("Text1")->setText("sky");
    // "sky" names no file, so the preview falls back to the selected photo.JPG.
    EXPECT_EQ(preview(), kPhotoSize);
    // With nothing selected, typing empties the preview.
    child<FileList>("File1")->clearSelection();
    child<QLineEdit>("Text1")->setText("photo");
    EXPECT_EQ(preview(), std::nullopt);
}

TEST_F(BrowseWindowTest, AnotherFolderDropsTheSelectionButNotTheText) {
    // A subfolder holding a PNG picture under a GIF name.
    fs::create_directory(dir_.path() / "more");
    // Only JPEG and GIF pictures are shown, whatever the name says.
    QImage drawn(10, 10, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    ASSERT_TRUE(
        drawn.save(QString::fromStdString((dir_.path() / "more" / "drawn.gif").string()), "PNG"));
    open(&main_);
    select("sky.gif");
    // set_path reports whether the folder could be opened.
    ASSERT_TRUE(child<FolderList>("Dir1")->set_path(folder() + "/more"));
    EXPECT_EQ(listed(), QStringList{"drawn.gif"});
    // The new folder clears the selection but keeps the name box and the preview from before.
    EXPECT_EQ(child<FileList>("File1")->selected_name(), "");
    EXPECT_EQ(text(), "sky.gif");
    EXPECT_EQ(preview(), kSkySize);

    select("drawn.gif");
    EXPECT_EQ(preview(), std::nullopt);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    // OK hands out the selected name even though no preview could be made.
    EXPECT_EQ(picked_image_, "drawn.gif");  // a file without preview can still be chosen
}

TEST_F(BrowseWindowTest, OkStoresTheBareNameCancelAndCloseLeaveIt) {
    enum class Close { Ok, Cancel, CloseBox };
    struct Case {
        const char* name;
        const char* selection;  // nullptr: no file selected
        Close how;
        std::string picked;
        int result;
    };
    // OK without a file hands out "" and replaces the earlier name. Cancel and the close box hand
    // out nothing and leave the window Rejected.
    const Case cases[] = {
        {"OK with a file", "sky.gif", Close::Ok, "sky.gif", QDialog::Accepted},
        {"OK without a file", nullptr, Close::Ok, "", QDialog::Accepted},
        {"Cancel", "sky.gif", Close::Cancel, "earlier.jpg", QDialog::Rejected},
        {"close box", "photo.JPG", Close::CloseBox, "earlier.jpg", QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picked_image_ = "earlier.jpg";
        open(&main_);
        if (c.selection != nullptr) select(c.selection);
        switch (c.how) {
            case Close::Ok:
                QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
                break;
            case Close::Cancel:
                QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
                break;
            case Close::CloseBox:
                window_->close();
                break;
        }
        EXPECT_EQ(picked_image_, c.picked);
        EXPECT_EQ(window_->result(), c.result);
        EXPECT_FALSE(window_->isVisible());
        // Every way of closing deletes the window once the posted deletion runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window_.isNull());
    }
}

TEST_F(BrowseWindowTest, ReturnPicksEscapeCancelsADoubleClickOnlySelects) {
    struct Case {
        const char* name;
        const char* control;
        Qt::Key key;
        std::string picked;  // "earlier.jpg": nothing handed out
        int result;          // -1: the window stays open
    };
    // Return accepts from the list, name box and drive list. On Cancel, Return rejects. In the
    // folder list it opens the folder and keeps the window.
    const Case cases[] = {
        {"Return in the file list", "File1", Qt::Key_Return, "sky.gif", QDialog::Accepted},
        {"keypad Enter in the name box", "Text1", Qt::Key_Enter, "sky.gif", QDialog::Accepted},
        {"Return on the drive list", "Drive1", Qt::Key_Return, "sky.gif", QDialog::Accepted},
        {"Return on Cancel", "Command2", Qt::Key_Return, "earlier.jpg", QDialog::Rejected},
        {"Escape in the file list", "File1", Qt::Key_Escape, "earlier.jpg", QDialog::Rejected},
        {"Escape in the name box", "Text1", Qt::Key_Escape, "earlier.jpg", QDialog::Rejected},
        {"Return in the folder list opens the folder", "Dir1", Qt::Key_Return, "earlier.jpg", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picked_image_ = "earlier.jpg";
        open(&main_);
        window_->activateWindow();
        // Keys reach the focused control only once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
        select("sky.gif");
        QWidget* control = child(c.control);
        control->setFocus();
        QTest::keyClick(control, c.key);
        EXPECT_EQ(picked_image_, c.picked);
        if (c.result < 0) {
            EXPECT_TRUE(window_->isVisible());
            // Still open, so it is deleted by hand before the next case.
            delete window_.data();
            continue;
        }
        EXPECT_FALSE(window_->isVisible());
        EXPECT_EQ(window_->result(), c.result);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window_.isNull());
    }

    // A double-click selects a file without picking it.
    picked_image_ = "earlier.jpg";
    open(&main_);
    auto* files = child<FileList>("File1");
    const QRect cell = files->visualItemRect(files->findItems("photo.JPG", Qt::MatchExactly)[0]);
    // The row was not selected before this double-click. In TypedNameAndDoubleClickPick a single
    // click comes first, and the double-click then picks.
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(files->selected_name(), "photo.JPG");
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(picked_image_, "earlier.jpg");
}

TEST_F(BrowseWindowTest, OpensOnTheMainWindowOrCentredOnTheOpener) {
    QWidget opener;
    opener.setGeometry(300, 200, 400, 300);

    open(&main_, &opener);
    // With a main window, the window opens at the main window's position.
    EXPECT_EQ(window_->pos(), main_.pos());
    delete window_.data();

    open(nullptr, &opener);  // the main window has closed
    // With no main window, it is centred on the opener.
    EXPECT_EQ(QRect(window_->pos(), window_->size()).center(), opener.geometry().center());
}

TEST_F(BrowseWindowTest, UnreadableDriveGoesBackToTheEarlierOne) {
    // Runs once with dialog services and once without, so the recovery works with no way to show a
    // message.
    for (const bool with_dialogs : {true, false}) {
        SCOPED_TRACE(with_dialogs);
        testing::FakeDialogs dialogs;
        open(&main_, nullptr, with_dialogs ? &dialogs : nullptr);
        auto* drives = child<DriveList>("Drive1");
        // The second volume does not exist, so it cannot be read.
        drives->set_volumes({"/", "/no-such-drive-for-bookloom"});
        drives->show_drive_of(folder());
        drives->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, the signal a user's choice sends.
        emit drives->activated(1);

        // The list goes back to the earlier drive and the folder list keeps its path. A message
        // naming the drive appears only when dialogs were given.
        EXPECT_EQ(drives->drive(), "/");
        EXPECT_EQ(child<FolderList>("Dir1")->path(), folder());
        ASSERT_EQ(dialogs.messages.size(), with_dialogs ? 1u : 0u);
        if (with_dialogs) {
            EXPECT_TRUE(dialogs.messages[0].text.contains("/no-such-drive-for-bookloom"));
        }
        delete window_.data();
    }
}

TEST_F(BrowseWindowTest, ShowBrowseWindowWaitsForItAndDiscardsIt) {
    // show_browse_window below blocks in its own event loop, and this zero-delay timer runs inside
    // that loop to find the shown window and press OK.
    QTimer::singleShot(0, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<BrowseWindow*>(widget); shown && shown->isVisible()) {
                window_ = shown;
            }
        }
        if (window_.isNull()) return;
        EXPECT_TRUE(window_->isModal());
        select("photo.JPG");
        QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    });
    // The full path: reading pages and the EPUB read the picture where it was picked.
    EXPECT_EQ(show_browse_window(folder(), &main_, &main_), (dir_.path() / "photo.JPG").string());
    // The window is gone once show_browse_window returns.
    EXPECT_TRUE(window_.isNull());
}

// The image boxes of every dialog share one memory: a cancel gives the name picked last, through
// any copy of the function.
TEST(RememberingLastPick, ACancelGivesTheNamePickedLastThroughAnyCopy) {
    const std::vector<std::optional<std::string>> picks = {
        std::nullopt, "sky.gif", std::nullopt, "", std::nullopt, "photo.JPG", std::nullopt};
    // Traced: nullopt gives "" since nothing was picked yet, and "sky.gif" gives itself. The next
    // nullopt, through the other copy, still gives sky.gif. An empty pick "" replaces the memory,
    // so the following cancel gives "".
    const std::vector<std::string> boxes = {"", "sky.gif",   "sky.gif",  "",
                                            "", "photo.JPG", "photo.JPG"};
    std::size_t next = 0;
    std::vector<QWidget*> openers;
    const BrowseFunction browse = remembering_last_pick([&](QWidget* opener) {
        openers.push_back(opener);
        return picks.at(next++);
    });
    // Calls alternate between browse and copy, so a name picked through one is seen through the
    // other.
    const BrowseFunction copy = browse;  // as a second dialog holds it
    QWidget body;
    QWidget table;
    std::vector<std::string> shown;
    for (std::size_t n = 0; n < picks.size(); ++n) {
        shown.push_back(n % 2 == 0 ? browse(&body) : copy(&table));
    }
    EXPECT_EQ(shown, boxes);
    ASSERT_EQ(openers.size(), picks.size());
    EXPECT_EQ(openers[0], &body);
    // Each call passes its opener to the wrapped function.
    EXPECT_EQ(openers[1], &table);
}

// A name typed into the File name field picks that file of the folder, as a file dialog does;
// a double-click picks the file clicked.
TEST_F(BrowseWindowTest, TypedNameAndDoubleClickPick) {
    open(&main_);
    // Typed key by key. The preview appears once the text names a file.
    QTest::keyClicks(child<QLineEdit>("Text1"), "photo.JPG");
    EXPECT_EQ(preview(), kPhotoSize);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(picked_image_, "photo.JPG");

    open(&main_);
    QTest::keyClicks(child<QLineEdit>("Text1"), "missing.gif");  // no such file: nothing picked
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(picked_image_, "");

    open(&main_);
    auto* files = child<FileList>("File1");
    const auto item = files->findItems("sky.gif", Qt::MatchExactly).front();
    const QRect place = files->visualItemRect(item);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, place.center());
    // The click before selects the row, and the double-click on the selected row then picks it and
    // closes the window.
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(picked_image_, "sky.gif");
    EXPECT_TRUE(window_.isNull() || !window_->isVisible());
}

}  // namespace
}  // namespace bookloom
