/*
 * Runs the Body dialog, which edits a page's background image, five colours and two margins. Each
 * colour row pairs an editable list of colour names with a colour button, and a preview panel with
 * four sample captions shows the colours. The constructor builds the controls and fits captions,
 * then load_settings fills the buttons from the colour integers stored in the settings file and
 * the fields from the dialog's own PageStyle copy. Picking a list entry or a colour updates the
 * button and the preview. OK writes the fields back into a StyleChoice, composes the body tag,
 * emits style_accepted and closes; Cancel only closes.
 */
#include "ui/body_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "style/colors.h"
#include "style/page_style.h"
#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/caption_fit.h"
#include "ui/choice_list.h"
#include "ui/color_button.h"
#include "ui/local_text.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

// The layout of one colour row in twips, with the text its list shows and the colour its button
// holds until load_settings runs.
struct RowDesign {
    const char* label_name;
    const char* caption;
    int label_left;
    int label_width;
    int label_height;
    const char* list_name;
    const char* design_text;
    const char* button_name;
    // A colour integer as the button stores it; the background row starts at kDefaultButtonFace,
    // the others at plain colour integers.
    std::int32_t design_color;
    // Shared by the row's label, list and button; rows 1 to 4 share it with their sample caption
    // in kSamples.
    int top;
};

// Rows in Setting order.
constexpr std::array<RowDesign, 5> kRows = {{
    {"Label1", "Background Color", -120, 1575, 255, "BackgroundColor", "Silver", "BGCmd",
     kDefaultButtonFace, 720},
    {"Label3", "Text Color", 120, 1335, 255, "TextColor", "Black", "TextCmd", 0, 1200},
    {"Label4", "Link Color", 120, 1335, 255, "LinkColor", "Blue", "LinkCmd", 16711680, 1680},
    {"Visited", "Visited Link Color", 120, 1335, 255, "VisitedLinkColor", "Purple", "VlinkCmd",
     8388736, 2160},
    {"ActiveLinkColorlable", "Active Link Color", 120, 1335, 255, "ActiveLinkColor", "Red",
     "AlinkCmd", 255, 2640},
}};

// One caption inside the preview panel, with its starting text colour as a colour integer.
struct SampleDesign {
    const char* name;
    const char* caption;
    std::int32_t fore;
    int top;
};

// Sample n belongs to row n + 1 of kRows (Text, Link, Visited, Active), which is why code
// elsewhere indexes samples_ with the setting minus one.
constexpr std::array<SampleDesign, 4> kSamples = {{
    {"Label8", "Text Color", 0, 1200},
    {"Label9", "Link Color", 16711680, 1680},
    {"Label10", "Visited Link Color", 12583104, 2160},
    {"Label11", "Active Link Color", 255, 2640},
}};

// What OK changes in the style.
constexpr std::string PageStyle::*kEditedMembers[] = {
    &PageStyle::BackgroundImage, &PageStyle::BGColors,
    &PageStyle::Bgtext,          &PageStyle::Bglink,
    &PageStyle::Bgalink,         &PageStyle::Bgvlink,
    &PageStyle::Bgtopmargin,     &PageStyle::Bgleftmargin,
    &PageStyle::body_tag,        &PageStyle::background_picture};

// The settings table keeps the index keys of the button colours in Setting order.
static_assert(kBodyColorIndexKeys.size() == kRows.size());

// Captions are right-aligned and centred vertically, so they end just left of their control.
QLabel* right_label(QWidget* parent, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// The order matters: controls must exist before captions are fitted, and load_settings writes into
// the finished controls.
BodyDialog::BodyDialog(const DialogContext& context, PageStyle style)
    : QDialog(nullptr, kDialogWindowFlags),
      context_(context),
      style_(std::move(style)),
      color_picker_(context.dialogs) {
    // A client area of 7650 x 4920 twips, with the window name "Form3" and the title "Body".
    set_up_dialog_window(this, "Form3", QStringLiteral("Body"), 7650, 4920);
    build_controls();
    fit_captions(this);
    load_settings();
}

void BodyDialog::build_controls() {
    place(right_label(this, "Background Image"), "Label2", 0, 240, 1455, 255);
    image_edit_ = place(new QLineEdit(this), "BackgroundImage", 1680, 240, 2175, 285);
    image_edit_->setAccessibleName("Background Image");
    auto* browse_button = place(new QPushButton("&Browse", this), "Command3", 4200, 240, 855, 315);
    connect(browse_button, &QPushButton::clicked, this, &BodyDialog::on_browse_clicked);

    // The panel spans 5400 to 7335 twips across, and the sample captions sit inside it.
    preview_panel_ = place(new QLabel(this), "Label6", 5400, 600, 1935, 2415);
    preview_panel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    preview_panel_->setAutoFillBackground(true);
    for (std::size_t n = 0; n < kSamples.size(); ++n) {
        const SampleDesign& design = kSamples[n];
        samples_[n] =
            place(new QLabel(design.caption, this), design.name, 5760, design.top, 1455, 255);
        samples_[n]->setAutoFillBackground(true);  // opaque: the panel colour shows through it
        set_fore_color(samples_[n], to_qcolor(static_cast<ColorValue>(design.fore)));
    }

    for (std::size_t n = 0; n < kRows.size(); ++n) {
        const RowDesign& design = kRows[n];
        place(right_label(this, design.caption), design.label_name, design.label_left, design.top,
              design.label_width, design.label_height);
        auto* list = place(new QComboBox(this), design.list_name, 1680, design.top, 2175, 315);
        make_choice_list(list);
        list->setEditText(design.design_text);
        name_choice_list(list, design.caption);
        auto* button =
            place(new ColorButton("Co&lor", this), design.button_name, 4200, design.top, 855, 315);
        button->set_color_integer(design.design_color);
        button->setAccessibleName(QString("Color: %1").arg(design.caption));
        rows_[n] = {list, button};
        // Row n becomes Setting n, which holds only because kRows is in Setting order.
        const auto setting = static_cast<Setting>(n);
        // activated fires only when the user picks an entry, not when setEditText changes the
        // text, so loading settings calls no handler.
        connect(list, &QComboBox::activated, this,
                [this, setting] { on_color_list_changed(setting); });
        connect(button, &QPushButton::clicked, this,
                [this, setting] { on_color_clicked(setting); });
    }

    place(new QLabel("Top Margin", this), "TopMarginlbl", 360, 3120, 1095, 255);
    top_margin_edit_ = place(new QLineEdit("0", this), "tmarginTxt", 1680, 3120, 2175, 285);
    top_margin_edit_->setAccessibleName("Top Margin");
    place(new QLabel("Left Margin", this), "Label5", 360, 3600, 1095, 255);
    left_margin_edit_ = place(new QLineEdit("0", this), "lMarginTxt", 1680, 3600, 2175, 285);
    left_margin_edit_->setAccessibleName("Left Margin");

    auto* ok_button = place(new QPushButton("&OK", this), "Command1", 480, 4320, 1335, 255);
    auto* cancel_button =
        place(new QPushButton("&Cancel", this), "Command2", 2280, 4320, 1335, 255);
    // Its state decides at OK whether the button colours travel with the choice for saving.
    save_check_ = place(new QCheckBox("&Save Setting on Exit", this), "SaveSettingsChk", 4440, 4320,
                        2295, 255);
    ok_button->setDefault(true);  // Return in a box presses OK
    connect(ok_button, &QPushButton::clicked, this, &BodyDialog::on_ok_clicked);
    connect(cancel_button, &QPushButton::clicked, this, &BodyDialog::on_cancel_clicked);
    // Keeps the panel beneath every sibling, above all the sample captions inside its rectangle.
    preview_panel_->lower();
}

// Indexes rows_ by the enum's value with no check, so the value must be below five.
const BodyDialog::Row& BodyDialog::row(Setting setting) const {
    return rows_[static_cast<std::size_t>(setting)];
}

void BodyDialog::load_settings() {
    place_on_main_window(this, context_);
    // The settings file is read once per opening; one that cannot be read shows as empty.
    const StoredStyle stored = read_stored_style(context_.settings_file());
    // at() throws if the index is out of range, which the static_assert on the sizes rules out for
    // the five settings.
    const auto stored_color = [&](Setting setting) {
        return stored.body_colors.at(static_cast<std::size_t>(setting));
    };

    // The background colour goes to its button and the four sample captions.
    if (const auto value = stored_color(Setting::Background)) {
        row(Setting::Background).button->set_color_integer(*value);
        for (QLabel* sample : samples_) set_back_color(sample, color_of_integer(*value, palette()));
    }
    // A missing or malformed stored colour leaves the design colour on that button.
    for (const Setting setting :
         {Setting::Text, Setting::Link, Setting::ActiveLink, Setting::VisitedLink}) {
        if (const auto value = stored_color(setting))
            row(setting).button->set_color_integer(*value);
    }

    const PageStyle& style = style_;
    // The lists show PageStyle's texts, not the stored integers, so a list may name a different
    // colour than its button holds.
    row(Setting::Background).list->setEditText(from_local(style.BGColors));
    row(Setting::Text).list->setEditText(from_local(style.Bgtext));
    row(Setting::Link).list->setEditText(from_local(style.Bglink));
    row(Setting::ActiveLink).list->setEditText(from_local(style.Bgalink));
    row(Setting::VisitedLink).list->setEditText(from_local(style.Bgvlink));
    top_margin_edit_->setText(from_local(style.Bgtopmargin));
    left_margin_edit_->setText(from_local(style.Bgleftmargin));

    // The preview follows the buttons' colours, e.g. a stored Link integer shows on sample 1 (Link
    // is setting 2) even when the Link list reads otherwise.
    set_back_color(preview_panel_, row(Setting::Background).button->shown_color());
    for (const Setting setting :
         {Setting::Text, Setting::Link, Setting::VisitedLink, Setting::ActiveLink}) {
        set_fore_color(samples_[static_cast<std::size_t>(setting) - 1],
                       row(setting).button->shown_color());
    }
    image_edit_->setText(from_local(style.BackgroundImage));

    // Every list gets the same names, in the table's order.
    QStringList names;
    for (const NamedColor& color : kColorNames)
        names.append(
            QString::fromLatin1(color.name.data(), static_cast<qsizetype>(color.name.size())));
    for (const Row& r : rows_) {
        // Filling an editable list would put its first entry into the field; the texts stay.
        const QSignalBlocker blocker(r.list);
        const QString text = r.list->currentText();
        r.list->addItems(names);
        // Index -1 selects nothing, so restoring the text that was there before keeps the loaded
        // text in the field.
        r.list->setCurrentIndex(-1);
        r.list->setEditText(text);
    }
}

// The background colour goes to the panel and all four captions; any other setting recolours only
// its own caption's text.
void BodyDialog::preview(Setting setting, const QColor& color) {
    if (setting == Setting::Background) {
        set_back_color(preview_panel_, color);
        for (QLabel* sample : samples_) set_back_color(sample, color);
        return;
    }
    set_fore_color(samples_[static_cast<std::size_t>(setting) - 1], color);
}

void BodyDialog::on_color_list_changed(Setting setting) {
    const Row& r = row(setting);
    const std::string color_name = to_local(r.list->currentText());
    // The list text is looked up as a colour name in its local encoding; the button and preview
    // change only when it is found.
    const auto value = TextColor1(color_name);
    if (!value) return;  // only typed text can miss the table, and typing is no choice
    r.button->set_color_integer(static_cast<std::int32_t>(*value));
    preview(setting, to_qcolor(*value));
}

// Only the Text row sets the picker to raise on cancel; every row asks it to start from its
// initial colour.
void BodyDialog::on_color_clicked(Setting setting) {
    if (setting == Setting::Text) color_picker_.set_cancel_raises(true);
    color_picker_.set_flags(ColorPicker::kInitialColorFlag);
    // A cancelled picker leaves the button, list and preview unchanged.
    if (!color_picker_.show_color(this)) return;
    const ColorValue c = color_picker_.color();
    const Row& r = row(setting);
    // Handled here rather than through preview so the panel is painted before the button and list
    // are updated; the effect on the panel and captions is the same as preview's.
    if (setting == Setting::Background) {
        set_back_color(preview_panel_, to_qcolor(c));
        r.button->set_color_integer(static_cast<std::int32_t>(c));
        r.list->setEditText(from_local(html_color_text(c)));
        for (QLabel* sample : samples_) set_back_color(sample, to_qcolor(c));
        return;
    }
    preview(setting, to_qcolor(c));
    r.button->set_color_integer(static_cast<std::int32_t>(c));
    r.list->setEditText(from_local(html_color_text(c)));
}

void BodyDialog::on_browse_clicked() { browse_into(context_, this, image_edit_); }

void BodyDialog::on_ok_clicked() {
    // The choice starts from the dialog's copy of the style, so members this dialog does not edit
    // keep their values.
    StyleChoice choice{style_, save_check_->isChecked(), {}};
    PageStyle& style = choice.style;
    style.BackgroundImage = to_local(image_edit_->text());
    style.background_picture = picked_picture(image_edit_);
    style.BGColors = to_local(row(Setting::Background).list->currentText());
    style.Bgtext = to_local(row(Setting::Text).list->currentText());
    style.Bglink = to_local(row(Setting::Link).list->currentText());
    style.Bgalink = to_local(row(Setting::ActiveLink).list->currentText());
    style.Bgvlink = to_local(row(Setting::VisitedLink).list->currentText());
    style.Bgtopmargin = to_local(top_margin_edit_->text());
    style.Bgleftmargin = to_local(left_margin_edit_->text());
    // Composed from the texts just read back, so the tag always matches what the fields showed at
    // OK.
    style.body_tag =
        compose_body_tag(style.BackgroundImage, style.BGColors, style.Bgtext, style.Bglink,
                         style.Bgvlink, style.Bgalink, style.Bgleftmargin, style.Bgtopmargin);
    // Only a save carries the button colours, each under the index key of its row, e.g. the Link
    // button's integer under "BglinkIndex".
    if (choice.save) {
        for (std::size_t n = 0; n < rows_.size(); ++n) {
            choice.controls[kBodyColorIndexKeys.at(n)] = rows_[n].button->color_integer();
        }
    }
    // The choice is emitted before closing.
    emit style_accepted(choice);
    close();
}

void BodyDialog::on_cancel_clicked() { close(); }

// The dialog is opened with the members that OK changes and the [Body] table used for saving.
BodyDialog* open_body_dialog(const DialogContext& context) {
    return open_style_dialog<BodyDialog>(context, {}, kEditedMembers, kBodySection);
}

}  // namespace bookloom
