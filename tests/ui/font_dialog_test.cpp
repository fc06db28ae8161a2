/*
 * Drives the Font dialog through its widgets the way a user would. Heading size, text size and
 * heading colour reach the shared AppState at once. The composed heading and text font tags and
 * the four font names reach it only on OK. When the save box is ticked, a [Font] section is
 * written. Each test gets its own temporary program folder from the fixture, and open() replaces
 * any earlier dialog. FakeDialogs supplies the colour picker's answers and records any message
 * boxes. Stored option indices and the heading colour index are read from that folder's
 * bookloom.ini when the dialog opens.
 */
#include "ui/font_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "style/settings.h"
#include "style/settings_location.h"
#include "temp_dir.h"
#include "ui/app_state.h"
#include "ui/color_button.h"
#include "ui/fake_dialogs.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Deliberately unsorted, with mixed case, so the order the lists show must come from sorting.
const QStringList kFamilies = {"Verdana", "arial",   "Georgia",     "DejaVu Sans",
                               "Times",   "Courier", "Arial Black", "bitstream"};
// This is kFamilies in case-insensitive order: "arial" comes before "Arial Black", which comes
// before "bitstream".
const QStringList kSortedFamilies = {"arial",       "Arial Black", "bitstream", "Courier",
                                     "DejaVu Sans", "Georgia",     "Times",     "Verdana"};

// One Font dialog on a program folder of its own, driven the way a user would.
class FontDialogTest : public ::testing::Test {
  protected:
    // dialog_ is a QPointer, so a dialog that has already deleted itself leaves it null and the
    // delete does nothing; the loop pops every override cursor a test left pushed, so the next
    // test starts with none.
    void TearDown() override {
        delete dialog_.data();
        while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    }

    fs::path settings() const { return dir_.path() / "bookloom.ini"; }
    void write_settings(const std::string& text) const { write_file(settings(), text); }

    // Deletes any earlier dialog first, so dialog_ always names the one just opened and no older
    // dialog lingers.
    FontDialog* open() {
        delete dialog_.data();
        dialog_ = open_font_dialog(context_, kFamilies);
        dialog_->show();
        return dialog_;
    }
    // Runs the deferred deletion a close asked for, so a closed dialog reads as gone.
    static void flush_deletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T = QWidget>
    T* child(const QString& name) const {
        // EXPECT rather than ASSERT: a missing widget fails the test with its name but still
        // returns null to the caller.
        T* found = dialog_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Options of a group share one object name, and the indices used below follow the order
    // findChildren returns, which the captions test pins to H1..H6 and +2..-2.
    QList<QRadioButton*> options(const char* group) const {
        return dialog_->findChildren<QRadioButton*>(QLatin1String(group));
    }
    // A click in the middle of an option's area, away from its circle and caption.
    static void pick(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QRadioButton* head_size(int index) const { return options("HeadSizeOpt").at(index); }
    QRadioButton* font_size(int index) const { return options("FontSizeOpt").at(index); }
    // Returns the index of the first checked option in the group, or -1 when none is checked.
    int checked(const char* group) const {
        const auto group_options = options(group);
        for (int n = 0; n < group_options.size(); ++n) {
            if (group_options[n]->isChecked()) return n;
        }
        return -1;
    }
    QComboBox* list(const char* name) const { return child<QComboBox>(name); }
    ColorButton* color_button() const { return child<ColorButton>("Command2"); }
    QString text2() const { return child<QLineEdit>("Text2")->text(); }

    // A user's choice of an entry from a list.
    void choose(const char* name, const QString& family) const {
        QComboBox* combo = list(name);
        const int index = combo->findText(family);
        ASSERT_GE(index, 0) << family.toStdString();
        // setCurrentIndex alone does not emit activated, so the signal is raised by hand to stand
        // for a user's pick, which is what enables a second list.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void set_fonts(const QString& head1, const QString& head2, const QString& first,
                   const QString& second) const {
        // Only the edit texts change and no activated signal is sent, so the second lists keep
        // whatever enabled state they had.
        list("Head1stFontCmb")->setEditText(head1);
        list("Head2ndFontCmb")->setEditText(head2);
        list("FirstFontCmb")->setEditText(first);
        list("SecondFontCmb")->setEditText(second);
    }
    void click(const char* name) const {
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
    }

    // Declared before context_, which reads dir_.path() while being initialised, so this member
    // order must stay.
    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    // Holds the shared state, the fake dialogs, the program folder where the settings file is
    // looked for, the main window to align with (left null here and set by one test) and an empty
    // last member.
    DialogContext context_{
        state_, dialogs_, QString::fromStdString(dir_.path().string()), nullptr, {}};
    QPointer<FontDialog> dialog_;
};

TEST_F(FontDialogTest, OpensInItsDesignStateWithoutASettingsFile) {
    state_.style.HeadingColor = "#123456";
    open();

    EXPECT_EQ(dialog_->objectName(), "Form5");
    EXPECT_EQ(dialog_->windowTitle(), "Font");
    EXPECT_TRUE(dialog_->isWindow());
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), "Book Title Size");
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Font Size");
    const auto captions = [this](const char* group) {
        QStringList texts;
        for (const QRadioButton* button : options(group)) texts.append(button->text());
        return texts;
    };
    EXPECT_EQ(captions("HeadSizeOpt"), QStringList({"H1", "H2", "H3", "H4", "H5", "H6"}));
    EXPECT_EQ(captions("FontSizeOpt"), QStringList({"+2", "+1", "Standard", "-1", "-2"}));
    // Head-size options sit in Frame2 and size options in Frame1, matching the group titles
    // checked above.
    EXPECT_EQ(head_size(0)->parentWidget()->objectName(), "Frame2");
    EXPECT_EQ(font_size(0)->parentWidget()->objectName(), "Frame1");

    // Option 0 (H1) and option 2 (Standard) are checked at creation, yet the run's heading_level
    // and text_size stay empty, so these design-state checks set nothing.
    EXPECT_EQ(checked("HeadSizeOpt"), 0);
    EXPECT_EQ(checked("FontSizeOpt"), 2);
    EXPECT_TRUE(state_.style.heading_level.empty());
    EXPECT_TRUE(state_.style.text_size.empty());
    EXPECT_TRUE(list("Head1stFontCmb")->isEnabled());
    // Each second list starts disabled until a family is chosen in the list above it.
    EXPECT_FALSE(list("Head2ndFontCmb")->isEnabled());
    EXPECT_TRUE(list("FirstFontCmb")->isEnabled());
    EXPECT_FALSE(list("SecondFontCmb")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("ssChk")->isChecked());
    EXPECT_EQ(color_button()->color_integer(), kDefaultButtonFace);
    // The stored heading colour replaces the one of this run, even when nothing is stored.
    EXPECT_EQ(text2(), "");
    EXPECT_EQ(state_.style.HeadingColor, "#123456");
    // Opening without a settings file creates none.
    EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(FontDialogTest, HandsOutWhatAppliesAtOnceAndTheRestOnOkButChangesNoStyleItself) {
    write_settings("[Font]\nHeadSize=2\n");
    PageStyle given;
    given.BGColors = "White";  // not the dialog's: handed back as given
    dialogs_.colors = {QColor(0x12, 0x34, 0x56)};
    // Built directly rather than through open(), so nothing links it to state_ and only the
    // signals connected below carry its results.
    dialog_ = new FontDialog(context_, given, kFamilies);
    // The stored option was selected while opening.
    EXPECT_EQ(dialog_->style().heading_level, "H3");
    std::vector<PageStyle> edited;
    std::vector<StyleChoice> accepted;
    QObject::connect(dialog_, &FontDialog::style_edited, dialog_,
                     [&edited](const PageStyle& style) { edited.push_back(style); });
    QObject::connect(dialog_, &FontDialog::style_accepted, dialog_,
                     [&accepted](const StyleChoice& choice) { accepted.push_back(choice); });
    dialog_->show();
    pick(font_size(1));
    click("Command2");
    // style_edited fires once per immediate change: first the text-size pick, then the colour
    // pick.
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0].text_size, "+1");
    EXPECT_EQ(edited[1].HeadingColor, "#123456");
    EXPECT_EQ(edited[1].heading_level, "H3");
    set_fonts("Georgia", "", "Verdana", "");
    child<QCheckBox>("ssChk")->setChecked(true);
    click("Command3");

    ASSERT_EQ(accepted.size(), 1u);
    const StyleChoice& choice = accepted[0];
    EXPECT_TRUE(choice.save);
    EXPECT_EQ(choice.style.heading_open, "<H3>");
    // An empty second font still leaves the comma after the first name: "Georgia" plus "," plus an
    // empty string.
    EXPECT_EQ(choice.style.heading_font_tag, "<font face = \"Georgia,\" color = \"#123456\">");
    EXPECT_EQ(choice.style.text_font_tag, "<font face = \"Verdana,\" size = +1>");
    EXPECT_EQ(choice.style.Head1stFont, "Georgia");
    EXPECT_EQ(choice.style.BGColors, "White");
    // Options go out as indices rather than texts: HeadSize 2 for H3 and TextSize 1 for +1.
    EXPECT_EQ(choice.controls.at(kHeadSizeKey), 2);
    EXPECT_EQ(choice.controls.at(kTextSizeKey), 1);
    // The colour index keeps red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    EXPECT_EQ(choice.controls.at(kHeadingColorIndexKey), 0x563412);
    // Nothing was applied or saved: that is for whoever opened it.
    EXPECT_TRUE(state_.style.heading_level.empty());
    EXPECT_TRUE(state_.style.HeadingColor.empty());
    EXPECT_TRUE(state_.style.heading_font_tag.empty());
    EXPECT_EQ(read_file(settings()), "[Font]\nHeadSize=2\n");
}

TEST_F(FontDialogTest, OkTakesOnlyTheFontValuesSoOtherDialogsChangesStay) {
    open();
    // Another dialog's OK while this one is open.
    state_.style.BGColors = "Teal";
    state_.style.table_tag = "<table teal>";
    pick(head_size(1));
    // Option 1 is H2, and it reaches state_ at once, before OK.
    EXPECT_EQ(state_.style.heading_level, "H2");
    click("Command3");
    EXPECT_EQ(state_.style.heading_open, "<H2>");
    EXPECT_EQ(state_.style.BGColors, "Teal");
    // OK overwrote neither the background colour nor the table tag that were set while the dialog
    // was open.
    EXPECT_EQ(state_.style.table_tag, "<table teal>");
}

TEST_F(FontDialogTest, TakesTheMainWindowsTopLeftCorner) {
    QWidget main_window;
    main_window.move(123, 45);
    main_window.show();
    context_.main_window = &main_window;
    open();
    // The dialog's top-left corner lands on the main window's position.
    EXPECT_EQ(dialog_->pos(), main_window.pos());
}

// The stored option indices count only as the exact digits a save writes, and selecting an
// option at opening sets the run's value only when it was not selected already.
TEST_F(FontDialogTest, SelectsTheStoredOptions) {
    struct Case {
        const char* head_size;
        const char* text_size;
        int head_checked;
        int font_checked;
        const char* heading_level;
        const char* size;
    };
    // Text-size options run +2, +1, Standard, -1, -2, so TextSize 4 selects -2 and HeadSize 5
    // selects H6.
    const Case cases[] = {
        {"3", "1", 3, 1, "H4", "+1"},
        {"5", "4", 5, 4, "H6", "-2"},
        {"1", "0", 1, 0, "H2", "+2"},
        // Already selected at creation: the run's earlier values stay.
        {"0", "2", 0, 2, "H3", "-1"},
        // Not an index text of its group.
        {" 3", " 1", 0, 2, "H3", "-1"},
        {"03", "01", 0, 2, "H3", "-1"},
        {"3.0", "1.0", 0, 2, "H3", "-1"},
        {"", "", 0, 2, "H3", "-1"},
        {"6", "5", 0, 2, "H3", "-1"},
        {"-1", "H2", 0, 2, "H3", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("HeadSize '") + c.head_size + "', TextSize '" + c.text_size + "'");
        // Reset before each opening, so any change seen comes from that opening alone.
        state_.style.heading_level = "H3";
        state_.style.text_size = "-1";
        // The values are written in quotes; the first cases show that a quoted index is still
        // read.
        write_settings(std::string("[Font]\nHeadSize=\"") + c.head_size + "\"\nTextSize=\"" +
                       c.text_size + "\"\n");
        open();
        EXPECT_EQ(checked("HeadSizeOpt"), c.head_checked);
        EXPECT_EQ(checked("FontSizeOpt"), c.font_checked);
        EXPECT_EQ(state_.style.heading_level, c.heading_level);
        EXPECT_EQ(state_.style.text_size, c.size);
    }
}

TEST_F(FontDialogTest, ColorButtonAndText2ComeFromTheStoredHeadingColor) {
    struct Case {
        const char* index_line;  // the HeadingColorIndex line, if any
        std::int32_t face;
    };
    // Only a whole number becomes the button face. An empty, word or fractional value leaves
    // kDefaultButtonFace, and so does the number an untouched dialog saves.
    const Case cases[] = {
        {"", kDefaultButtonFace},
        {"HeadingColorIndex=\n", kDefaultButtonFace},
        {"HeadingColorIndex=red\n", kDefaultButtonFace},
        {"HeadingColorIndex=12.5\n", kDefaultButtonFace},
        {"HeadingColorIndex=-2147483633\n", kDefaultButtonFace},
        {"HeadingColorIndex=255\n", 255},
        {"HeadingColorIndex=16776960\n", 16776960},
    };
    state_.style.HeadingColor = "#112233";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index_line);
        // HeadingColor is stored in every case, so Text2 always shows the stored text while the
        // run's HeadingColor stays "#112233".
        write_settings(std::string("[Font]\n") + c.index_line + "HeadingColor=#00FF00\n");
        open();
        EXPECT_EQ(color_button()->color_integer(), c.face);
        EXPECT_EQ(text2(), "#00FF00");
        EXPECT_EQ(state_.style.HeadingColor, "#112233");
    }
}

TEST_F(FontDialogTest, ListsOfferEveryFamilySortedRegardlessOfCase) {
    state_.style.Head1stFont = "Georgia";
    state_.style.Head2ndFont = "No Such Font";
    state_.style.FirstFont = "";
    state_.style.SecondFont = "times";
    open();

    // All four lists get every family in kSortedFamilies' order, whatever the run's font values
    // are.
    for (const char* name : {"Head1stFontCmb", "Head2ndFontCmb", "FirstFontCmb", "SecondFontCmb"}) {
        SCOPED_TRACE(name);
        QComboBox* combo = list(name);
        EXPECT_TRUE(combo->isEditable());
        QStringList entries;
        for (int n = 0; n < combo->count(); ++n) entries.append(combo->itemText(n));
        EXPECT_EQ(entries, kSortedFamilies);
    }
    // The field texts are this run's values, in the list or not.
    EXPECT_EQ(list("Head1stFontCmb")->currentText(), "Georgia");
    // A name missing from the list still shows as the field text, and a filled second font does
    // not enable its list.
    EXPECT_EQ(list("Head2ndFontCmb")->currentText(), "No Such Font");
    EXPECT_EQ(list("FirstFontCmb")->currentText(), "");
    EXPECT_EQ(list("SecondFontCmb")->currentText(), "times");
    EXPECT_FALSE(list("Head2ndFontCmb")->isEnabled());
    EXPECT_FALSE(list("SecondFontCmb")->isEnabled());
}

TEST_F(FontDialogTest, SecondChoiceOpensOnlyWhenAnEntryIsChosenAbove) {
    open();
    for (const auto& [first, second] : {std::pair{"Head1stFontCmb", "Head2ndFontCmb"},
                                        std::pair{"FirstFontCmb", "SecondFontCmb"}}) {
        SCOPED_TRACE(first);
        QComboBox* above = list(first);
        QComboBox* below = list(second);
        above->setFocus();
        QTest::keyClicks(above, "Courier");
        // Typed text confirmed with Return or by losing focus neither enables the list below nor
        // is inserted, as the unchanged entry count shows.
        QTest::keyClick(above, Qt::Key_Return);
        emit above->lineEdit()->editingFinished();  // as when the field loses the focus
        above->setEditText("Georgia");
        EXPECT_FALSE(below->isEnabled());
        EXPECT_EQ(above->count(), kFamilies.size());  // typed names never join the list

        choose(first, "Times");
        // Only an activated entry opens the second list, and clearing the field afterwards does
        // not close it again.
        EXPECT_TRUE(below->isEnabled());
        above->setEditText("");
        QTest::keyClicks(above, "x");
        EXPECT_TRUE(below->isEnabled());
    }

    // Stepping through the list with the arrow keys chooses its entries.
    open();
    // Down moves the current entry and counts as choosing it.
    QTest::keyClick(list("Head1stFontCmb"), Qt::Key_Down);
    EXPECT_TRUE(list("Head2ndFontCmb")->isEnabled());
}

TEST_F(FontDialogTest, OkComposesTheTagsFromTheListsAndTheChosenOptions) {
    struct Case {
        std::vector<int> head_clicks;
        std::vector<int> size_clicks;
        const char* heading_open;
        const char* size;
    };
    // In the case {{2, 0}, {1}}, H3 is picked and then H1, so the last click wins; "Standard" and
    // no pick at all both put size 3 into the tag.
    const Case cases[] = {
        {{}, {}, "<H1>", "3"},       // nothing chosen in this run
        {{1}, {1, 2}, "<H2>", "3"},  // "Standard" chosen
        {{5}, {4}, "<H6>", "-2"},   {{2, 0}, {1}, "<H1>", "+1"},
        {{3}, {0}, "<H4>", "+2"},   {{}, {3}, "<H1>", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("size ") + c.size);
        // A fresh style each round, so earlier rounds' picks cannot leak in.
        state_.style = PageStyle{};
        state_.style.HeadingColor = "#112233";
        write_settings("[Font]\nHeadingColor=#445566\n");
        open();
        for (int index : c.head_clicks) pick(head_size(index));
        for (int index : c.size_clicks) pick(font_size(index));
        set_fonts("Georgia", "Times", "Arial", "Verdana");
        child<QLineEdit>("Text2")->setText("#999999");  // typed, so it does not count
        click("Command3");

        EXPECT_EQ(state_.style.heading_open, c.heading_open);
        // heading_close repeats heading_open after "</": "<H2>" becomes "</H2>".
        EXPECT_EQ(state_.style.heading_close, std::string("</") + (c.heading_open + 1));
        // The colour in the tag is the run's "#112233", not the stored "#445566" nor the typed
        // "#999999".
        EXPECT_EQ(state_.style.heading_font_tag,
                  "<font face = \"Georgia,Times\" color = \"#112233\">");
        EXPECT_EQ(state_.style.text_font_tag,
                  std::string("<font face = \"Arial,Verdana\" size = ") + c.size + ">");
        // OK closes the dialog, and it deletes itself once the deferred deletions run.
        flush_deletes();
        EXPECT_TRUE(dialog_.isNull());
    }
    // Nothing was asked to be saved.
    EXPECT_EQ(read_file(settings()), "[Font]\nHeadingColor=#445566\n");
}

TEST_F(FontDialogTest, ColorButtonSetsTheHeadingColor) {
    open();
    // The fake picker's answers in order; nullopt stands for Cancel.
    dialogs_.colors = {QColor(255, 0, 0), std::nullopt};
    click("Command2");
    // Pure red reads back as 255 because red sits in the lowest byte.
    EXPECT_EQ(color_button()->color_integer(), 255);
    EXPECT_EQ(state_.style.HeadingColor, "#FF0000");
    EXPECT_EQ(text2(), "#FF0000");

    // A cancel applies the colour the picker opened on: the last one picked in this window.
    state_.style.HeadingColor = "changed";
    click("Command2");
    // The first picker opened on black and the second on the red picked before.
    ASSERT_EQ(dialogs_.color_dialog_initials.size(), 2u);
    EXPECT_EQ(dialogs_.color_dialog_initials[0], QColor(Qt::black));
    EXPECT_EQ(dialogs_.color_dialog_initials[1], QColor(255, 0, 0));
    EXPECT_EQ(color_button()->color_integer(), 255);
    // The cancel also replaced the changed run value with the red the picker started from.
    EXPECT_EQ(state_.style.HeadingColor, "#FF0000");
}

TEST_F(FontDialogTest, CancellingThePickerAtFirstUseAppliesBlack) {
    write_settings("[Font]\nHeadingColorIndex=255\nHeadingColor=#FF0000\n");
    state_.style.HeadingColor = "#FF0000";
    open();
    dialogs_.colors = {std::nullopt};
    // Even with red stored, the picker's first opening in this window starts from black, so a
    // cancel applies black.
    click("Command2");
    EXPECT_EQ(color_button()->color_integer(), 0);
    EXPECT_EQ(state_.style.HeadingColor, "#000000");
    EXPECT_EQ(text2(), "#000000");
}

TEST_F(FontDialogTest, CancelAndCloseBoxComposeNothingButKeepWhatWasSet) {
    // The Cancel button and the close box are checked to take the same path.
    for (const bool by_close_box : {false, true}) {
        SCOPED_TRACE(by_close_box ? "close box" : "Cancel");
        state_.style = PageStyle{};
        state_.style.heading_font_tag = "heading tag";
        state_.style.text_font_tag = "text tag";
        state_.style.Head1stFont = "Arial";
        open();
        pick(head_size(2));
        pick(font_size(4));
        dialogs_.colors = {QColor(0, 0, 255)};
        click("Command2");
        set_fonts("Georgia", "Times", "Georgia", "Times");
        child<QCheckBox>("ssChk")->setChecked(true);
        if (by_close_box) {
            dialog_->close();
        } else {
            click("Command4");
        }
        flush_deletes();
        // Both ways, the dialog deletes itself.
        EXPECT_TRUE(dialog_.isNull());
        EXPECT_EQ(state_.style.heading_font_tag, "heading tag");
        EXPECT_EQ(state_.style.text_font_tag, "text tag");
        EXPECT_EQ(state_.style.heading_open, "<H1>");
        EXPECT_EQ(state_.style.Head1stFont, "Arial");
        // Picks made before cancelling stay applied: index 2 gave H3, index 4 gave -2 and the
        // picked blue gave #0000FF.
        EXPECT_EQ(state_.style.heading_level, "H3");
        EXPECT_EQ(state_.style.text_size, "-2");
        EXPECT_EQ(state_.style.HeadingColor, "#0000FF");
        // No file is written although the save box was ticked.
        EXPECT_FALSE(fs::exists(settings()));
    }
}

TEST_F(FontDialogTest, OkWithSaveBoxWritesTheFontSection) {
    write_settings("; mine\n[Body]\nBGColors=Red\n");
    open();
    pick(head_size(1));
    pick(font_size(3));
    dialogs_.colors = {QColor(255, 0, 0)};
    click("Command2");
    set_fonts("Georgia", "Times", "", "Verdana");
    child<QCheckBox>("ssChk")->setChecked(true);
    click("Command3");

    // The new section follows the existing text after one blank line, with the keys in a fixed
    // order and HeadSize and TextSize stored as unquoted indices.
    EXPECT_EQ(read_file(settings()),
              "; mine\n[Body]\nBGColors=Red\n\n[Font]\n"
              "Head1stFont=Georgia\nHead2ndFont=Times\nFirstFont=\nSecondFont=Verdana\n"
              "HeadingColor=#FF0000\nHeadingColorIndex=255\nHeadSize=1\nTextSize=3\n");
    // A successful save shows no message.
    EXPECT_TRUE(dialogs_.messages.empty());

    // The next opening shows what was saved.
    open();
    // The saved indices 1 and 3 select H2 and -1 on the next opening.
    EXPECT_EQ(checked("HeadSizeOpt"), 1);
    EXPECT_EQ(checked("FontSizeOpt"), 3);
    EXPECT_EQ(color_button()->color_integer(), 255);
    EXPECT_EQ(text2(), "#FF0000");
}

TEST_F(FontDialogTest, SaveOfAnUntouchedDialogStoresTheDefaultFaceAndDesignOptions) {
    open();
    child<QCheckBox>("ssChk")->setChecked(true);
    click("Command3");
    // Nothing beside the program: the save goes to the user's configuration folder.
    EXPECT_FALSE(fs::exists(settings()));
    // An untouched dialog saves option 0, option 2 and the default button face as its colour
    // index.
    EXPECT_EQ(read_file(settings_file_for(dir_.path().string())),
              "[Font]\nHead1stFont=\nHead2ndFont=\nFirstFont=\nSecondFont=\nHeadingColor=\n"
              "HeadingColorIndex=-2147483633\nHeadSize=0\nTextSize=2\n");
}

TEST_F(FontDialogTest, ConfirmedFontsStayForTheNextOpening) {
    state_.style.Head1stFont = "Arial";
    state_.style.Head2ndFont = "Verdana";
    state_.style.FirstFont = "Arial";
    state_.style.SecondFont = "Verdana";
    open();
    choose("Head1stFontCmb", "Georgia");
    choose("Head2ndFontCmb", "Times");
    choose("FirstFontCmb", "Courier");
    // Typed rather than chosen, yet OK still takes it as SecondFont.
    list("SecondFontCmb")->setEditText("My Own Font");
    click("Command3");
    EXPECT_EQ(state_.style.Head1stFont, "Georgia");
    EXPECT_EQ(state_.style.SecondFont, "My Own Font");

    open();
    EXPECT_EQ(list("Head1stFontCmb")->currentText(), "Georgia");
    EXPECT_EQ(list("Head2ndFontCmb")->currentText(), "Times");
    EXPECT_EQ(list("FirstFontCmb")->currentText(), "Courier");
    EXPECT_EQ(list("SecondFontCmb")->currentText(), "My Own Font");
    click("Command3");
    // The run's HeadingColor is empty, so the tag carries an empty colour.
    EXPECT_EQ(state_.style.heading_font_tag, "<font face = \"Georgia,Times\" color = \"\">");
    EXPECT_EQ(state_.style.text_font_tag, "<font face = \"Courier,My Own Font\" size = 3>");
}

TEST_F(FontDialogTest, FailedSaveWarnsOnceAndStillApplies) {
    const std::string before = "[Font]\nHeadSize=0\n";
    write_settings(before);
    // The settings file is made read-only so that the save fails.
    fs::permissions(settings(), fs::perms(0444));
    open();
    pick(font_size(0));
    set_fonts("Georgia", "Times", "Arial", "Verdana");
    child<QCheckBox>("ssChk")->setChecked(true);
    click("Command3");

    // A single warning, not a question, that names the file that could not be written.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_FALSE(dialogs_.messages[0].question);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(QString::fromStdString(settings().string())))
        << dialogs_.messages[0].text.toStdString();
    // Option 0 gives +2; the tags are still applied and the dialog still closes, while the file
    // keeps its earlier content.
    EXPECT_EQ(state_.style.text_font_tag, "<font face = \"Arial,Verdana\" size = +2>");
    EXPECT_EQ(state_.style.heading_open, "<H1>");
    EXPECT_EQ(read_file(settings()), before);
    flush_deletes();
    EXPECT_TRUE(dialog_.isNull());
}

TEST_F(FontDialogTest, EndsTheHourglassWhenLoaded) {
    // Pushed twice, so opening must pop every level, not just one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    open();
    // No override cursor remains after opening.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace bookloom
