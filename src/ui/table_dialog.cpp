/*
 * Builds the Table dialog, which edits the table values of a page style held as a private copy.
 * The constructor lays out the controls, fits their captions and then fills them from the copy, in
 * that order. A colour picked with Color goes into the copy and out through style_edited at once.
 * OK reads every box into a StyleChoice, composes the table tag from them and sends it through
 * style_accepted before closing; Cancel closes without sending anything. open_table_dialog opens
 * it through open_style_dialog with the members each path changes and the table section.
 */
#include "ui/table_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "style/colors.h"
#include "style/page_style.h"
#include "style/settings.h"
#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/caption_fit.h"
#include "ui/choice_list.h"
#include "ui/color_button.h"
#include "ui/local_text.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

// The client area in the same design units as every place() call below.
constexpr int kClientWidth = 7110;
constexpr int kClientHeight = 5220;

// A caption standing left of the box it names.
QLabel* name_label(QWidget* parent, const char* name, const QString& caption, int left, int top,
                   int width) {
    auto* label = place(new QLabel(caption, parent), name, left, top, width, 255);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Every box starts at left 2400 and is 285 high; its accessible name is copied from its label, so
// the label must be made first.
QLineEdit* text_box(QWidget* parent, const char* name, const QString& text, const QLabel* label,
                    int top, int width) {
    auto* box = place(new QLineEdit(text, parent), name, 2400, top, width, 285);
    box->setAccessibleName(label->text());
    return box;
}

// Returns the widget it was given, so a new button can be placed and stored in one expression.
QPushButton* button(QPushButton* widget, const char* name, int left, int top, int width) {
    place(widget, name, left, top, width, 255);
    return widget;
}

// What a picked colour changes at once, and what OK changes.
constexpr std::string PageStyle::*kAtOnceMembers[] = {&PageStyle::tablebgcolor};
// table_tag is listed because OK recomputes it from the other six values.
constexpr std::string PageStyle::*kEditedMembers[] = {
    &PageStyle::tableimage,  &PageStyle::tablebgcolor, &PageStyle::tablewidth,
    &PageStyle::tableborder, &PageStyle::tablespacing, &PageStyle::tablepadding,
    &PageStyle::table_tag};

// An empty border, spacing or padding box stands for the number 0.
std::string number_or_zero(const QString& text) {
    // Example: "" gives "0" and "3" gives "3". Only border, spacing and padding use this; an empty
    // width or image stays empty.
    return text.isEmpty() ? std::string("0") : to_local(text);
}

}  // namespace

// The style is taken by value: edits work on this copy until a signal sends it out.
TableDialog::TableDialog(const DialogContext& context, PageStyle style)
    : QDialog(nullptr, kDialogWindowFlags),
      context_(context),
      style_(std::move(style)),
      color_picker_(context_.dialogs) {
    set_up_dialog_window(this, "Form4", QStringLiteral("Table"), kClientWidth, kClientHeight);
    build_controls();
    fit_captions(this);
    show_style();
}

void TableDialog::build_controls() {
    const QLabel* image_label = name_label(this, "Label2", "Background Image", 360, 720, 1815);
    image_edit_ = text_box(this, "tblbgimageTxt", QString(), image_label, 720, 1695);
    browse_button_ = button(new QPushButton("&Browse", this), "Command3", 4320, 720, 975);

    const QLabel* color_label = name_label(this, "Label6", "Background Color", 360, 1200, 1815);
    color_edit_ = text_box(this, "Text1", QString(), color_label, 1200, 1695);
    color_button_ = new ColorButton("Co&lor", this);
    button(color_button_, "tblBGcolorCmd", 4320, 1200, 975);
    color_button_->setAccessibleName("Color: " + color_label->text());

    const QLabel* width_label = name_label(this, "Label1", "Width %", 480, 1680, 1695);
    width_list_ = place(new QComboBox(this), "Combo1", 2400, 1680, 1700, 315);
    width_list_->setEditable(true);
    // Typed text stays as typed: no completion from the list, no entry added on Enter.
    width_list_->setCompleter(nullptr);
    width_list_->setInsertPolicy(QComboBox::NoInsert);
    width_list_->setEditText("100");
    name_choice_list(width_list_, width_label->text());

    const QLabel* border_label = name_label(this, "Label3", "Border Width", 480, 2160, 1695);
    border_edit_ = text_box(this, "Text2", "0", border_label, 2160, 1700);
    const QLabel* spacing_label = name_label(this, "Label5", "Cell Spacing", 480, 2640, 1695);
    spacing_edit_ = text_box(this, "Text4", "0", spacing_label, 2640, 1700);
    const QLabel* padding_label = name_label(this, "Label4", "Cell Padding", 480, 3120, 1695);
    padding_edit_ = text_box(this, "Text3", "0", padding_label, 3120, 1700);

    save_check_ =
        place(new QCheckBox("&Save Settings on Exit", this), "SSChk", 2040, 3840, 2655, 255);

    ok_button_ = button(new QPushButton("&OK", this), "Command1", 1560, 4440, 1455);
    cancel_button_ = button(new QPushButton("&Cancel", this), "Command2", 3360, 4440, 1215);

    connect(color_button_, &QPushButton::clicked, this, &TableDialog::on_color_clicked);
    connect(browse_button_, &QPushButton::clicked, this, &TableDialog::on_browse_clicked);
    ok_button_->setDefault(true);  // Return in a box presses OK
    connect(ok_button_, &QPushButton::clicked, this, &TableDialog::on_ok_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &TableDialog::on_cancel_clicked);
}

void TableDialog::show_style() {
    place_on_main_window(this, context_);
    // Fills 100, 95, …, 50 (eleven entries). Filling an empty editable combo makes its first entry
    // current and replaces the edit text, so the style's width is set only after the list is
    // filled.
    for (int width = 100; width >= 50; width -= 5) width_list_->addItem(QString::number(width));

    const PageStyle& style = style_;
    image_edit_->setText(from_local(style.tableimage));
    color_edit_->setText(from_local(style.tablebgcolor));
    spacing_edit_->setText(from_local(style.tablespacing));
    padding_edit_->setText(from_local(style.tablepadding));
    width_list_->setEditText(from_local(style.tablewidth));
    border_edit_->setText(from_local(style.tableborder));
}

void TableDialog::on_color_clicked() {
    color_picker_.set_flags(ColorPicker::kInitialColorFlag);
    // Cancel-raises is off, so a cancel comes back as the colour the picker opened on.
    if (!color_picker_.show_color(this)) return;
    const ColorValue chosen = color_picker_.color();
    color_button_->set_color_integer(static_cast<std::int32_t>(chosen));
    // The style takes the bare digits at once; the box shows them with "#", which OK takes over.
    style_.tablebgcolor = to_html_color(chosen);
    emit style_edited(style_);
    color_edit_->setText(from_local(html_color_text(chosen)));
}

void TableDialog::on_browse_clicked() { browse_into(context_, this, image_edit_); }

void TableDialog::on_ok_clicked() {
    // The choice starts from the copy, so members this dialog has no box for, and the colour
    // picked at once, carry over; every table value is then replaced from the boxes.
    StyleChoice choice{style_, save_check_->isChecked(), {}};
    PageStyle& style = choice.style;
    style.tablebgcolor = to_local(color_edit_->text());
    style.tablewidth = to_local(width_list_->currentText());
    style.tableborder = number_or_zero(border_edit_->text());
    style.tablespacing = number_or_zero(spacing_edit_->text());
    style.tablepadding = number_or_zero(padding_edit_->text());
    style.tableimage = to_local(image_edit_->text());
    // The tag is composed from the six values just read, so it always matches them.
    style.table_tag =
        compose_dialog_table_tag(style.tableimage, style.tablebgcolor, style.tableborder,
                                 style.tablespacing, style.tablepadding, style.tablewidth);
    // Emitted before close(), so receivers get the choice while the dialog still exists.
    emit style_accepted(choice);
    close();
}

// Sends nothing; a colour already picked has gone out through style_edited.
void TableDialog::on_cancel_clicked() { close(); }

TableDialog* open_table_dialog(const DialogContext& context) {
    // The colour alone changes at once; the seven edited members change on OK and are saved in the
    // table section.
    return open_style_dialog<TableDialog>(context, kAtOnceMembers, kEditedMembers, kTableSection);
}

}  // namespace bookloom
