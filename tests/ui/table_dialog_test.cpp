#include "ui/table_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "style/settings.h"
#include "temp_dir.h"
#include "ui/app_state.h"
#include "ui/color_button.h"
#include "ui/fake_dialogs.h"

namespace bookloom {
namespace {

using testing::read_file;
using testing::write_file;

class TableDialogTest : public ::testing::Test {
  protected:
    TableDialogTest() { main_.move(150, 90); }

    // Each call replaces dialog_; the earlier dialog has by then been deleted, either by OK or
    // Cancel or by the test.
    void open() {
        dialog_ = open_table_dialog(context_);
        dialog_->show();
    }
    // dialog_ is a QPointer, so it is null once the dialog has deleted itself and this delete does
    // nothing.
    void TearDown() override { delete dialog_.data(); }

    template <typename T = QWidget>
    T* child(const char* name) const {
        T* found = dialog_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* box) const { return child<QLineEdit>(box)->text(); }
    void type(const char* box, const QString& text) { child<QLineEdit>(box)->setText(text); }
    void click(const char* button) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }
    // OK and Cancel close the window, which then goes away.
    void expect_discarded() {
        EXPECT_FALSE(dialog_->isVisible());
        // The dialog deletes itself later after closing; flushing DeferredDelete events makes that
        // happen so the QPointer can be seen null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog_.isNull());
    }
    std::string ini_path() const { return dir_.file("bookloom.ini"); }

    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    QWidget main_;  // stands in for the main window
    std::vector<QWidget*> browse_openers_;
    std::string picked_image_;                // the Browse memory: the name picked last in this run
    std::optional<std::string> browse_pick_;  // nothing: the Browse window is cancelled
    // context_ is declared after state_, dialogs_, dir_ and main_, so those are built before it
    // captures them; members are built in declaration order.
    DialogContext context_{state_, dialogs_, QString::fromStdString(dir_.path().string()), &main_,
                           [this](QWidget* opener) {
                               browse_openers_.push_back(opener);
                               // With no scripted pick, picked_image_ keeps its value, so a
                               // cancelled Browse returns the last name picked.
                               if (browse_pick_) picked_image_ = *browse_pick_;
                               return picked_image_;
                           }};
    QPointer<TableDialog> dialog_;
};

TEST_F(TableDialogTest, OpensOnThePageStyleValues) {
    // The file is not read: the boxes show the values of this run.
    write_file(ini_path(), "[Table]\ntableimage=file.gif\ntableborder=9\ntablewidth=60\n");
    PageStyle& style = state_.style;
    style.tableimage = "grid.gif";
    style.tablebgcolor = "Silver";
    style.tablewidth = "";
    style.tableborder = "";
    style.tablespacing = "2";
    style.tablepadding = "3";
    open();

    EXPECT_EQ(dialog_->objectName(), "Form4");
    EXPECT_EQ(dialog_->windowTitle(), "Table");
    EXPECT_EQ(dialog_->pos(), main_.pos());
    EXPECT_EQ(text("tblbgimageTxt"), "grid.gif");
    EXPECT_EQ(text("Text1"), "Silver");
    EXPECT_EQ(text("Text2"), "");  // an empty border stays empty until OK
    EXPECT_EQ(text("Text4"), "2");
    EXPECT_EQ(text("Text3"), "3");
    EXPECT_FALSE(child<QCheckBox>("SSChk")->isChecked());
    // Until a colour is picked, the colour button shows the ordinary face colour.
    EXPECT_EQ(child<ColorButton>("tblBGcolorCmd")->color_integer(), kDefaultButtonFace);

    auto* width = child<QComboBox>("Combo1");
    EXPECT_TRUE(width->isEditable());
    EXPECT_EQ(width->currentText(), "");
    QStringList entries;
    for (int n = 0; n < width->count(); ++n) entries.append(width->itemText(n));
    // The list runs from 100 down to 50 in steps of 5, 11 entries, and the box stays editable so
    // other text can be typed.
    EXPECT_EQ(entries,
              (QStringList{"100", "95", "90", "85", "80", "75", "70", "65", "60", "55", "50"}));
}

TEST_F(TableDialogTest, OkComposesTheTagFromTheBoxes) {
    struct Case {
        const char* name;
        QString image, color, width, border, spacing, padding;
        std::string tag;
        std::string stored_border, stored_spacing, stored_padding;
    };
    // Empty image and colour leave out both background and bgcolor, hence the double space after
    // "<table". A named image brings both in, even with an empty colour. An empty width gives
    // width = "%", and "thin" passes through unchecked. Empty border, spacing and padding are
    // stored and tagged as "0".
    const Case cases[] = {
        {"plain form, empty numbers become 0", "", "", "90", "", "", "",
         R"(<table  border = "0" cellspacing = "0" cellpadding = "0" width = "90%">)", "0", "0",
         "0"},
        {"image without colour", "sky.gif", "", "75", "1", "2", "3",
         R"(<table background = "sky.gif" bgcolor = "" border = "1" cellspacing = "2" )"
         R"(cellpadding = "3" width = "75%">)",
         "1", "2", "3"},
        {"colour name, unvalidated width and border", "", "Red", "", "thin", "0", "",
         R"(<table background = "" bgcolor = "Red" border = "thin" cellspacing = "0" )"
         R"(cellpadding = "0" width = "%">)",
         "thin", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the style makes each case start from a default PageStyle rather than the
        // previous case's result.
        state_.style = PageStyle{};
        open();
        type("tblbgimageTxt", c.image);
        type("Text1", c.color);
        child<QComboBox>("Combo1")->setEditText(c.width);
        type("Text2", c.border);
        type("Text4", c.spacing);
        type("Text3", c.padding);
        click("Command1");

        const PageStyle& style = state_.style;
        EXPECT_EQ(style.table_tag, c.tag);
        EXPECT_EQ(style.tableimage, c.image.toStdString());
        EXPECT_EQ(style.tablebgcolor, c.color.toStdString());
        EXPECT_EQ(style.tablewidth, c.width.toStdString());
        EXPECT_EQ(style.tableborder, c.stored_border);
        EXPECT_EQ(style.tablespacing, c.stored_spacing);
        EXPECT_EQ(style.tablepadding, c.stored_padding);
        expect_discarded();

        // The reopened dialog shows the stored border, for example "0" where the first case typed
        // nothing.
        open();  // the next opening shows what OK stored
        EXPECT_EQ(text("Text2").toStdString(), c.stored_border);
        delete dialog_.data();
    }
    // No case ticks SSChk, so no ini file is created.
    EXPECT_FALSE(std::filesystem::exists(ini_path()));  // the save box was clear
}

TEST_F(TableDialogTest, PickedColourGoesIntoTheBoxWithHashAndIntoTheStyleWithout) {
    // The two scripted picks are used in order, one per click.
    dialogs_.colors = {QColor(0x12, 0x34, 0x56), QColor(0xAB, 0xCD, 0xEF)};
    open();
    click("tblBGcolorCmd");
    // The box gets the "#" form, while the style gets bare digits at once, without OK. The
    // button's integer 0x563412 holds the same colour with red in the low byte.
    EXPECT_EQ(text("Text1"), "#123456");
    EXPECT_EQ(state_.style.tablebgcolor, "123456");
    EXPECT_EQ(child<ColorButton>("tblBGcolorCmd")->color_integer(), 0x563412);

    click("tblBGcolorCmd");  // opens on the colour picked before
    // The first picker opens on black and the second on the colour picked before.
    EXPECT_EQ(dialogs_.color_dialog_initials,
              (std::vector<QColor>{QColor(0, 0, 0), QColor(0x12, 0x34, 0x56)}));
    EXPECT_EQ(text("Text1"), "#ABCDEF");
    EXPECT_EQ(state_.style.tablebgcolor, "ABCDEF");

    // OK takes the box text as it stands, "#" included, so the stored colour changes from "ABCDEF"
    // to "#ABCDEF".
    click("Command1");
    EXPECT_EQ(state_.style.tablebgcolor, "#ABCDEF");
    EXPECT_EQ(state_.style.table_tag,
              R"(<table background = "" bgcolor = "#ABCDEF" border = "0" cellspacing = "0" )"
              R"(cellpadding = "0" width = "%">)");
}

TEST_F(TableDialogTest, CancelledPickAppliesBlackAndCancelKeepsTheBareDigits) {
    state_.style.table_tag = "<table before>";
    // A nullopt entry scripts a cancelled picker, and the dialog then applies black.
    dialogs_.colors = {std::nullopt};
    open();
    click("tblBGcolorCmd");
    EXPECT_EQ(dialogs_.color_dialog_initials, std::vector<QColor>{QColor(0, 0, 0)});
    EXPECT_EQ(text("Text1"), "#000000");
    EXPECT_EQ(child<ColorButton>("tblBGcolorCmd")->color_integer(), 0);

    click("Command2");
    expect_discarded();
    // Cancel does not undo the pick: the bare digits applied when the colour was picked stay, and
    // only the tag keeps its old value.
    EXPECT_EQ(state_.style.tablebgcolor, "000000");
    EXPECT_EQ(state_.style.table_tag, "<table before>");

    open();  // the digits come back without "#"; the button shows its ordinary face again
    // The box shows the stored digits without "#". The button's face is reset because no colour
    // was picked at this opening.
    EXPECT_EQ(text("Text1"), "000000");
    EXPECT_EQ(child<ColorButton>("tblBGcolorCmd")->color_integer(), kDefaultButtonFace);
}

TEST_F(TableDialogTest, HandsOutAPickedColourAtOnceAndTheBoxesOnOkButChangesNoStyleItself) {
    PageStyle given;
    given.tablewidth = "60";
    given.BGColors = "White";  // not the dialog's: handed back as given
    dialogs_.colors = {QColor(0x12, 0x34, 0x56)};
    // Built directly from a given PageStyle rather than through open_table_dialog, the dialog only
    // reports changes through its signals: style_edited on a colour pick and style_accepted on OK.
    dialog_ = new TableDialog(context_, given);
    std::vector<PageStyle> edited;
    std::vector<StyleChoice> accepted;
    QObject::connect(dialog_, &TableDialog::style_edited, dialog_,
                     [&edited](const PageStyle& style) { edited.push_back(style); });
    QObject::connect(dialog_, &TableDialog::style_accepted, dialog_,
                     [&accepted](const StyleChoice& choice) { accepted.push_back(choice); });
    // The width comes from the given style, not from state_.
    EXPECT_EQ(child<QComboBox>("Combo1")->currentText(), "60");
    click("tblBGcolorCmd");
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].tablebgcolor, "123456");
    EXPECT_EQ(edited[0].tablewidth, "60");
    type("Text4", "4");
    child<QCheckBox>("SSChk")->setChecked(true);
    click("Command1");

    ASSERT_EQ(accepted.size(), 1u);
    // save is true because SSChk was ticked before OK.
    EXPECT_TRUE(accepted[0].save);
    EXPECT_EQ(accepted[0].style.tablebgcolor, "#123456");
    EXPECT_EQ(accepted[0].style.tablespacing, "4");
    // A field the dialog does not edit comes back exactly as it was given.
    EXPECT_EQ(accepted[0].style.BGColors, "White");
    EXPECT_EQ(accepted[0].style.table_tag,
              R"(<table background = "" bgcolor = "#123456" border = "0" cellspacing = "4" )"
              R"(cellpadding = "0" width = "60%">)");
    // Nothing was applied or saved: that is for whoever opened it.
    EXPECT_EQ(state_.style.tablebgcolor, "");
    EXPECT_EQ(state_.style.table_tag, "");
    EXPECT_FALSE(std::filesystem::exists(ini_path()));
}

TEST_F(TableDialogTest, ColourAndOkTakeOnlyTheTableValuesSoOtherDialogsChangesStay) {
    dialogs_.colors = {QColor(0x12, 0x34, 0x56)};
    open();
    // Another dialog's OK while this one is open.
    state_.style.BGColors = "Teal";
    state_.style.body_tag = "<body teal>";
    click("tblBGcolorCmd");
    // The colour pick writes only tablebgcolor into state_, so BGColors keeps the value set by the
    // other dialog.
    EXPECT_EQ(state_.style.tablebgcolor, "123456");
    EXPECT_EQ(state_.style.BGColors, "Teal");
    click("Command1");
    EXPECT_EQ(state_.style.tablebgcolor, "#123456");
    EXPECT_EQ(state_.style.BGColors, "Teal");
    EXPECT_EQ(state_.style.body_tag, "<body teal>");
}

TEST_F(TableDialogTest, BrowseFillsTheImageBoxHoweverItCloses) {
    // Each pair holds the scripted Browse result and the text the image box should then show.
    const std::pair<std::optional<std::string>, QString> cases[] = {
        {"sky.gif", "sky.gif"},         // OK in the Browse window
        {std::nullopt, "earlier.jpg"},  // cancelled: the name picked last in this run
    };
    for (const auto& [pick, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        state_.style.tableimage = "grid.gif";
        picked_image_ = "earlier.jpg";
        browse_pick_ = pick;
        browse_openers_.clear();
        open();
        click("Command3");
        // The Browse function receives the table dialog itself as its opener, once per click.
        EXPECT_EQ(browse_openers_, std::vector<QWidget*>{dialog_.data()});
        EXPECT_EQ(text("tblbgimageTxt"), expected);
        click("Command1");
        EXPECT_EQ(state_.style.tableimage, expected.toStdString());
    }
}

TEST_F(TableDialogTest, SaveBoxDecidesWhetherOkWritesTheTableSection) {
    // The existing comment line and other sections must survive; a ticked save appends [Table]
    // after a blank line.
    const std::string before =
        "; my settings\n[Body]\nBGColors=Red\n\n[Font]\nHead1stFont=Georgia\n";
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        write_file(ini_path(), before);
        open();
        type("tblbgimageTxt", "paper.jpg");
        type("Text1", "#C0C0C0");
        child<QComboBox>("Combo1")->setEditText("85");
        type("Text2", "");
        type("Text4", "4");
        type("Text3", "5");
        child<QCheckBox>("SSChk")->setChecked(ticked);
        click("Command1");

        // The empty border box is saved as tableborder=0, the same as in the tag.
        EXPECT_EQ(read_file(ini_path()),
                  ticked ? before +
                               "\n[Table]\ntableimage=paper.jpg\ntablebgcolor=#C0C0C0\n"
                               "tablewidth=85\ntableborder=0\ntablespacing=4\ntablepadding=5\n"
                         : before);
        // The tag is applied whether or not the save box is ticked.
        EXPECT_EQ(state_.style.table_tag,
                  R"(<table background = "paper.jpg" bgcolor = "#C0C0C0" border = "0" )"
                  R"(cellspacing = "4" cellpadding = "5" width = "85%">)");
        EXPECT_TRUE(dialogs_.messages.empty());
        expect_discarded();
    }
}

TEST_F(TableDialogTest, FailedSaveWarnsAndTheChoicesStillApply) {
    const std::string before = "[Table]\ntablewidth=50\n";
    write_file(ini_path(), before);
    // The ini file is made read-only so the save on OK fails.
    ASSERT_EQ(::chmod(ini_path().c_str(), 0444), 0);
    open();
    child<QComboBox>("Combo1")->setEditText("70");
    child<QCheckBox>("SSChk")->setChecked(true);
    click("Command1");

    // Exactly one message appears; it is not a question and it names the ini path.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_FALSE(dialogs_.messages[0].question);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(QString::fromStdString(ini_path())));
    EXPECT_EQ(state_.style.tablewidth, "70");
    EXPECT_EQ(state_.style.table_tag,
              R"(<table  border = "0" cellspacing = "0" cellpadding = "0" width = "70%">)");
    // The file keeps its earlier content while the choices still reach state_.
    EXPECT_EQ(read_file(ini_path()), before);
    expect_discarded();
}

}  // namespace
}  // namespace bookloom
