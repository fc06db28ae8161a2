/*
 * Drives the Body dialog, which edits the page style's background, text and link colours, margins
 * and background image, and composes the body tag from them. The fixture opens it through
 * open_body_dialog with a DialogContext made of a shared AppState, fake dialogs, a temporary
 * folder and a browse function that counts calls and keeps the last confirmed image name. Tests
 * act through named child widgets: choose emits activated as a user pick would, and click presses
 * buttons. Checks read button colour integers, preview label colours, list texts, the resulting
 * style and the settings file. As the tests use them, Command1 is OK, Command2 is Cancel and
 * Command3 is Browse.
 */
#include "ui/body_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "style/settings.h"
#include "style/settings_location.h"
#include "temp_dir.h"
#include "ui/app_state.h"
#include "ui/color_button.h"
#include "ui/fake_dialogs.h"

namespace bookloom {
namespace {

using testing::read_file;
using testing::write_file;

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

class BodyDialogTest : public ::testing::Test {
  protected:
    // A fresh context is built on every call, so a second open() in one test reads the stored
    // settings and the state anew. The browse function returns browse_result_ when one is set, and
    // otherwise the previous pick, as a cancelled picker would.
    void open() {
        DialogContext context{state_, dialogs_, QString::fromStdString(dir_.path().string()),
                              nullptr, [this](QWidget*) {
                                  ++browses_;
                                  if (!browse_result_.empty()) picked_image_ = browse_result_;
                                  return picked_image_;
                              }};
        dialog_ = open_body_dialog(context);
        dialog_->show();
    }
    // dialog_ is a QPointer, so nothing is deleted twice when the dialog is already gone after OK
    // or Cancel.
    void TearDown() override { delete dialog_.data(); }

    template <typename T = QWidget>
    T* child(const char* name) const {
        // A missing name is reported by the expectation, but null is still handed back to the
        // caller.
        T* found = dialog_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ColorButton* button(const char* name) const { return child<ColorButton>(name); }
    QColor fore(const char* name) const { return fore_color(child(name)); }
    QColor back(const char* name) const { return back_color(child(name)); }
    QString text(const char* name) const {
        // Colour rows are combo boxes and margins are line edits. Trying the combo box first lets
        // one helper read both kinds.
        if (auto* list = dialog_->findChild<QComboBox*>(name)) return list->currentText();
        return child<QLineEdit>(name)->text();
    }
    void choose(const char* list_name, const QString& entry) {
        auto* list = child<QComboBox>(list_name);
        const int index = list->findText(entry);
        ASSERT_GE(index, 0);
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices. Emitting
        // it by hand makes the dialog treat this as a pick, unlike setEditText, which the tests
        // use for typing.
        emit list->activated(index);
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // The file the dialog uses: beside the program when one is there, else the user's.
    std::string settings_text() const { return read_file(settings_file_for(dir_.path().string())); }

    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    QPointer<BodyDialog> dialog_;
    int browses_ = 0;
    // Empty means the next browse acts as cancelled and returns picked_image_ unchanged.
    std::string browse_result_;
    std::string picked_image_;  // the Browse memory: the name picked last in this run
};

// Button colours come from the design while the list texts come from the page style.
TEST_F(BodyDialogTest, OpensWithDesignColoursAndTheTextsOfThePageStyle) {
    state_.style.BGColors = "White";
    state_.style.Bglink = "#123456";
    state_.style.Bgtopmargin = "7";
    state_.style.BackgroundImage = "paper.jpg";
    open();
    EXPECT_EQ(dialog_->windowTitle(), "Body");
    EXPECT_EQ(button("BGCmd")->color_integer(), kDefaultButtonFace);
    EXPECT_EQ(button("TextCmd")->color_integer(), 0);
    // The colour integers keep red in the low byte and blue in the high one. For example, 16711680
    // = 255*65536 shows as QColor(0, 0, 255) on Label9 below.
    EXPECT_EQ(button("LinkCmd")->color_integer(), 16711680);
    EXPECT_EQ(button("VlinkCmd")->color_integer(), 8388736);
    EXPECT_EQ(button("AlinkCmd")->color_integer(), 255);
    EXPECT_EQ(fore("Label9"), QColor(0, 0, 255));
    EXPECT_EQ(fore("Label10"), QColor(128, 0, 128));  // the button's colour, not the design's
    EXPECT_EQ(text("BackgroundColor"), "White");
    EXPECT_EQ(text("TextColor"), "");
    EXPECT_EQ(text("LinkColor"), "#123456");
    EXPECT_EQ(text("tmarginTxt"), "7");
    EXPECT_EQ(text("lMarginTxt"), "");
    EXPECT_EQ(text("BackgroundImage"), "paper.jpg");
    for (const char* name :
         {"BackgroundColor", "TextColor", "LinkColor", "VisitedLinkColor", "ActiveLinkColor"}) {
        auto* list = child<QComboBox>(name);
        ASSERT_EQ(list->count(), 16) << name;
        EXPECT_EQ(list->itemText(0), "Aqua");
        EXPECT_EQ(list->itemText(15), "Yellow");
        // This holds even for BackgroundColor showing "White": the text is set without selecting a
        // list entry.
        EXPECT_EQ(list->currentIndex(), -1) << name;
    }
    EXPECT_FALSE(child<QCheckBox>("SaveSettingsChk")->isChecked());
}

TEST_F(BodyDialogTest, ButtonColoursComeFromTheStoredIndexKeys) {
    // The Index keys hold colour integers. A key that is not a number, or is empty, falls back to
    // the design colour, and BGColors=Ignored does not reach the lists.
    write_file(dir_.path() / "bookloom.ini",
               "[Body]\nBGColorsIndex=255\nBgtextIndex=65535\nBglinkIndex=blue\n"
               "BgvlinkIndex=-2147483633\nBgalinkIndex=\nBGColors=Ignored\n");
    state_.style.BGColors = "Red";
    open();
    // 255 is red in the low byte, so the background sample and every link sample get a red back
    // colour.
    EXPECT_EQ(button("BGCmd")->color_integer(), 255);
    EXPECT_EQ(back("Label6"), kRed);
    for (const char* sample : {"Label8", "Label9", "Label10", "Label11"}) {
        EXPECT_EQ(back(sample), kRed) << sample;
    }
    // 65535 = 255 + 255*256 is red plus green, shown as yellow on the text sample.
    EXPECT_EQ(button("TextCmd")->color_integer(), 65535);
    EXPECT_EQ(fore("Label8"), QColor(255, 255, 0));
    EXPECT_EQ(button("LinkCmd")->color_integer(), 16711680);  // not a number: design colour
    // -2147483633 is read back as kDefaultButtonFace, the same value that
    // DefaultButtonFaceIsStoredAndReadBack finds written for it.
    EXPECT_EQ(button("VlinkCmd")->color_integer(), kDefaultButtonFace);
    EXPECT_EQ(button("AlinkCmd")->color_integer(), 255);  // empty: design colour
    EXPECT_EQ(text("BackgroundColor"), "Red");            // texts come from the page style
}

TEST_F(BodyDialogTest, ChoosingANamedColourColoursTheButtonAndThePreview) {
    struct Case {
        const char* list;
        const char* button;
        const char* sample;  // whose fore colour follows; none for the background
    };
    const Case cases[] = {{"TextColor", "TextCmd", "Label8"},
                          {"LinkColor", "LinkCmd", "Label9"},
                          {"VisitedLinkColor", "VlinkCmd", "Label10"},
                          {"ActiveLinkColor", "AlinkCmd", "Label11"}};
    open();
    for (const Case& c : cases) {
        choose(c.list, "Navy");
        // Navy is 8388608 = 128*65536, blue in the high byte, which matches QColor(0, 0, 128) on
        // the sample.
        EXPECT_EQ(button(c.button)->color_integer(), 8388608) << c.list;
        EXPECT_EQ(fore(c.sample), QColor(0, 0, 128)) << c.list;
        EXPECT_EQ(text(c.list), "Navy");
    }
    choose("BackgroundColor", "Lime");
    // Lime is 4259584 = 64*65536 + 255*256, so the samples show QColor(0, 255, 64).
    EXPECT_EQ(button("BGCmd")->color_integer(), 4259584);
    EXPECT_EQ(back("Label6"), QColor(0, 255, 64));
    EXPECT_EQ(back("Label11"), QColor(0, 255, 64));

    // Typing is no choice: nothing follows the text.
    child<QComboBox>("LinkColor")->setEditText("Red");
    // The button still holds the Navy picked above, because editing the text emits no activated.
    EXPECT_EQ(button("LinkCmd")->color_integer(), 8388608);
}

TEST_F(BodyDialogTest, ColourButtonsShareOnePicker) {
    open();
    // A first cancel applies the black the picker opened on.
    click("LinkCmd");
    // Picker colours are written to the list as # followed by uppercase hex red, green and blue,
    // as #FF0000 for kRed below.
    EXPECT_EQ(text("LinkColor"), "#000000");
    EXPECT_EQ(button("LinkCmd")->color_integer(), 0);
    EXPECT_EQ(fore("Label9"), kBlack);

    dialogs_.colors = {kRed};
    click("BGCmd");
    EXPECT_EQ(text("BackgroundColor"), "#FF0000");
    EXPECT_EQ(back("Label6"), kRed);
    // The background colour reaches every sample's back, Label10 included.
    EXPECT_EQ(back("Label10"), kRed);

    // The next button opens on the colour last confirmed, not on its own.
    click("VlinkCmd");
    // color_dialog_initials records the colour each picker opened on. The last one is the red
    // confirmed for BGCmd, not the Visited button's own purple.
    EXPECT_EQ(dialogs_.color_dialog_initials.back(), kRed);
    EXPECT_EQ(text("VisitedLinkColor"), "#FF0000");
}

TEST_F(BodyDialogTest, AfterTheTextButtonACancelChangesNothing) {
    open();
    click("TextCmd");  // cancelled with the option already on
    EXPECT_EQ(text("TextColor"), "");
    EXPECT_EQ(button("TextCmd")->color_integer(), 0);
    // After the Text button's cancel, later cancels (here on LinkCmd) leave both text and button
    // as they were. A confirmed colour, as on AlinkCmd, still applies.
    click("LinkCmd");
    EXPECT_EQ(text("LinkColor"), "");
    EXPECT_EQ(button("LinkCmd")->color_integer(), 16711680);
    dialogs_.colors = {QColor(0, 128, 0)};
    click("AlinkCmd");
    EXPECT_EQ(text("ActiveLinkColor"), "#008000");
}

TEST_F(BodyDialogTest, BrowseCopiesThePickedImageHoweverTheWindowClosed) {
    picked_image_ = "old.gif";
    open();
    click("Command3");
    EXPECT_EQ(text("BackgroundImage"), "old.gif");  // cancelled: the last confirmed name
    browse_result_ = "sky.gif";
    click("Command3");
    EXPECT_EQ(text("BackgroundImage"), "sky.gif");
    // Browse is called on each click, even when it returns the earlier name.
    EXPECT_EQ(browses_, 2);
}

TEST_F(BodyDialogTest, OkWithoutSavingComposesTheBodyTag) {
    open();
    choose("LinkColor", "Navy");
    child<QComboBox>("TextColor")->setEditText("Orange");
    child<QLineEdit>("tmarginTxt")->setText("");
    child<QLineEdit>("lMarginTxt")->setText("12");
    // Typed texts count on OK: Orange reaches Bgtext and the tag although it set no button colour.
    // Every attribute is written, the empty ones as "".
    click("Command1");
    EXPECT_TRUE(dialog_.isNull() || !dialog_->isVisible());
    EXPECT_EQ(state_.style.Bglink, "Navy");
    EXPECT_EQ(state_.style.Bgtext, "Orange");
    EXPECT_EQ(state_.style.body_tag,
              "<body background =\"\" bgcolor = \"\" text = \"Orange\" link = \"Navy\" vlink = "
              "\"\" alink = \"\" leftmargin = \"12\" topmargin = \"\">");
    // Without the save box checked, no settings file is created.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bookloom.ini"));
}

TEST_F(BodyDialogTest, OkWithSavingWritesTheWholeSectionInOrder) {
    // The leading comment and the other section are kept. The Body section is appended after a
    // blank line, each value followed by its Index key, with alink before vlink.
    write_file(dir_.path() / "bookloom.ini", "; mine\n[Table]\ntablewidth=80\n");
    state_.style.Bgleftmargin = "5";
    open();
    choose("BackgroundColor", "White");
    child<QComboBox>("TextColor")->setEditText("Orange");
    child<QCheckBox>("SaveSettingsChk")->setChecked(true);
    click("Command1");
    // Bgleftmargin=5 comes from the state even though the field was never edited, and White is
    // stored as 16777215.
    EXPECT_EQ(settings_text(),
              "; mine\n[Table]\ntablewidth=80\n\n[Body]\nBackgroundImage=\nBGColors=White\n"
              "BGColorsIndex=16777215\nBgtext=Orange\nBgtextIndex=0\nBglink=\n"
              "BglinkIndex=16711680\nBgalink=\nBgalinkIndex=255\nBgvlink=\nBgvlinkIndex=8388736\n"
              "Bgtopmargin=\nBgleftmargin=5\n");
}

TEST_F(BodyDialogTest, DefaultButtonFaceIsStoredAndReadBack) {
    open();
    child<QCheckBox>("SaveSettingsChk")->setChecked(true);
    click("Command1");
    EXPECT_NE(settings_text().find("BGColorsIndex=-2147483633\n"), std::string::npos);
    // Saving with no bookloom.ini in the folder goes to the file settings_file_for chooses, not
    // into the folder.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bookloom.ini"));  // the user's file
    // Reopening reads the stored value back into the button.
    open();
    EXPECT_EQ(button("BGCmd")->color_integer(), kDefaultButtonFace);
}

TEST_F(BodyDialogTest, SaveThatCannotBeWrittenWarnsAndKeepsTheFile) {
    const std::string before = "[Body]\nBgtext=Black\n";
    write_file(dir_.path() / "bookloom.ini", before);
    // A read-only file makes the save fail.
    chmod((dir_.path() / "bookloom.ini").c_str(), 0444);
    open();
    child<QComboBox>("TextColor")->setEditText("Teal");
    child<QCheckBox>("SaveSettingsChk")->setChecked(true);
    click("Command1");
    // The failure gives exactly one notice, not a question, naming the file. The style is still
    // applied, and the file stays byte for byte as before.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("bookloom.ini"));
    EXPECT_FALSE(dialogs_.messages[0].question);
    EXPECT_EQ(state_.style.Bgtext, "Teal");
    EXPECT_NE(state_.style.body_tag.find("text = \"Teal\""), std::string::npos);
    EXPECT_EQ(settings_text(), before);
}

TEST_F(BodyDialogTest, CancelKeepsEverything) {
    state_.style.body_tag = "<body>";
    open();
    choose("LinkColor", "Navy");
    dialogs_.colors = {kRed};
    click("BGCmd");
    child<QCheckBox>("SaveSettingsChk")->setChecked(true);
    click("Command2");
    // Cancel drops picked colours, edited links and the checked save box alike.
    EXPECT_EQ(state_.style.body_tag, "<body>");
    EXPECT_EQ(state_.style.Bglink, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bookloom.ini"));
}

TEST_F(BodyDialogTest, OkHandsTheEditedValuesOutAndChangesNoStyleItself) {
    PageStyle given;
    given.BGColors = "White";
    given.tablewidth = "80";  // not the dialog's: handed back as given
    const DialogContext context{
        state_, dialogs_, QString::fromStdString(dir_.path().string()), nullptr, {}};
    // Made with the constructor instead of open_body_dialog, so no handler applies or saves the
    // result. The style_accepted signal is the only output.
    dialog_ = new BodyDialog(context, given);
    std::vector<StyleChoice> handed_out;
    // Connected with dialog_ as context so the lambda goes away with the dialog. handed_out shows
    // there is exactly one emission.
    QObject::connect(dialog_, &BodyDialog::style_accepted, dialog_,
                     [&handed_out](const StyleChoice& choice) { handed_out.push_back(choice); });
    EXPECT_EQ(text("BackgroundColor"), "White");
    choose("LinkColor", "Navy");
    child<QCheckBox>("SaveSettingsChk")->setChecked(true);
    click("Command1");

    ASSERT_EQ(handed_out.size(), 1u);
    const StyleChoice& choice = handed_out[0];
    EXPECT_EQ(choice.style.BGColors, "White");
    EXPECT_EQ(choice.style.Bglink, "Navy");
    EXPECT_EQ(choice.style.tablewidth, "80");
    EXPECT_NE(choice.style.body_tag.find("link = \"Navy\""), std::string::npos);
    EXPECT_TRUE(choice.save);
    // controls maps each colour Index key to its button's colour integer, one entry per key.
    EXPECT_EQ(choice.controls.at(kBodyColorIndexKeys[2]), 8388608);  // Navy on the Link button
    EXPECT_EQ(choice.controls.size(), kBodyColorIndexKeys.size());
    // Nothing was applied or saved: that is for whoever opened it.
    EXPECT_EQ(state_.style.Bglink, "");
    EXPECT_EQ(state_.style.body_tag, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bookloom.ini"));
}

TEST_F(BodyDialogTest, OkTakesOnlyTheBodyValuesSoOtherDialogsChangesStay) {
    open();
    // Another dialog's OK while this one is open.
    state_.style.tablewidth = "70";
    state_.style.table_tag = "<table width = \"70%\">";
    state_.style.HeadingColor = "#FF0000";
    choose("LinkColor", "Navy");
    click("Command1");
    // Only the body values are copied onto the state, so the table and heading values set
    // meanwhile survive.
    EXPECT_EQ(state_.style.Bglink, "Navy");
    EXPECT_EQ(state_.style.tablewidth, "70");
    EXPECT_EQ(state_.style.table_tag, "<table width = \"70%\">");
    EXPECT_EQ(state_.style.HeadingColor, "#FF0000");
}

TEST_F(BodyDialogTest, EveryRowCaptionSitsLevelWithItsList) {
    open();
    const std::pair<const char*, const char*> rows[] = {
        {"Label1", "BackgroundColor"},
        {"Label3", "TextColor"},
        {"Label4", "LinkColor"},
        {"Visited", "VisitedLinkColor"},
        {"ActiveLinkColorlable", "ActiveLinkColor"}};
    // Each caption's middle lies the same distance from its list's top as in the first row.
    const auto offset = [this](const char* label, const char* list) {
        // Caption centre minus list top. Comparing with the first row instead of a fixed number
        // allows any common offset.
        return child(label)->geometry().center().y() - child(list)->geometry().top();
    };
    const int first = offset(rows[0].first, rows[0].second);
    for (const auto& [label, list] : rows) EXPECT_EQ(offset(label, list), first) << label;
}

}  // namespace
}  // namespace bookloom
