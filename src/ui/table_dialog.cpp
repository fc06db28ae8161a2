#include "ui/table_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "style/colors.h"
#include "style/page_style.h"
#include "style/settings.h"
#include "ui/app_icon.h"
#include "ui/app_state.h"
#include "ui/caption_fit.h"
#include "ui/color_button.h"
#include "ui/local_text.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

constexpr int kClientWidth = 7110;
constexpr int kClientHeight = 5220;

// A caption standing left of the box it names.
QLabel* name_label(QWidget* parent, const char* name, const QString& caption, int left, int top,
                   int width) {
    auto* label = place(new QLabel(caption, parent), name, left, top, width, 255);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* text_box(QWidget* parent, const char* name, const QString& text, const QLabel* label,
                    int top, int width) {
    auto* box = place(new QLineEdit(text, parent), name, 2400, top, width, 285);
    box->setAccessibleName(label->text());
    return box;
}

QPushButton* button(QPushButton* widget, const char* name, int left, int top, int width) {
    place(widget, name, left, top, width, 255);
    widget->setAccessibleName(widget->text());
    return widget;
}

// An empty border, spacing or padding box stands for the number 0.
std::string number_or_zero(const QString& text) {
    return text.isEmpty() ? std::string("0") : to_local(text);
}

}  // namespace

TableDialog::TableDialog(const DialogContext& context)
    : QDialog(nullptr, kDialogWindowFlags), context_(context), CommonDialog1(context_.dialogs) {
    set_up_dialog_window(this, "Form4", QStringLiteral("Table"), kClientWidth, kClientHeight);
    build_controls();
    fit_captions(this);
    Form_Load();
}

void TableDialog::build_controls() {
    const QLabel* Label2 = name_label(this, "Label2", "Background Image", 360, 720, 1815);
    tblbgimageTxt = text_box(this, "tblbgimageTxt", QString(), Label2, 720, 1695);
    Command3 = button(new QPushButton("Browse", this), "Command3", 4320, 720, 975);

    const QLabel* Label6 = name_label(this, "Label6", "Background Color", 360, 1200, 1815);
    Text1 = text_box(this, "Text1", QString(), Label6, 1200, 1695);
    tblBGcolorCmd = new ColorButton("Color", this);
    button(tblBGcolorCmd, "tblBGcolorCmd", 4320, 1200, 975);

    const QLabel* Label1 = name_label(this, "Label1", "Width %", 480, 1680, 1695);
    Combo1 = place(new QComboBox(this), "Combo1", 2400, 1680, 1700, 315);
    Combo1->setEditable(true);
    // Typed text stays as typed: no completion from the list, no entry added on Enter.
    Combo1->setCompleter(nullptr);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setEditText("100");
    Combo1->setAccessibleName(Label1->text());

    const QLabel* Label3 = name_label(this, "Label3", "Border Width", 480, 2160, 1695);
    Text2 = text_box(this, "Text2", "0", Label3, 2160, 1700);
    const QLabel* Label5 = name_label(this, "Label5", "Cell Spacing", 480, 2640, 1695);
    Text4 = text_box(this, "Text4", "0", Label5, 2640, 1700);
    const QLabel* Label4 = name_label(this, "Label4", "Cell Padding", 480, 3120, 1695);
    Text3 = text_box(this, "Text3", "0", Label4, 3120, 1700);

    SSChk = place(new QCheckBox("Save Settings on Exit", this), "SSChk", 2040, 3840, 2655, 255);
    SSChk->setAccessibleName(SSChk->text());

    Command1 = button(new QPushButton("OK", this), "Command1", 1560, 4440, 1455);
    Command2 = button(new QPushButton("Cancel", this), "Command2", 3360, 4440, 1215);

    connect(tblBGcolorCmd, &QPushButton::clicked, this, &TableDialog::tblBGcolorCmd_Click);
    connect(Command3, &QPushButton::clicked, this, &TableDialog::Command3_Click);
    Command1->setDefault(true);  // Return in a box presses OK
    connect(Command1, &QPushButton::clicked, this, &TableDialog::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &TableDialog::Command2_Click);
}

void TableDialog::Form_Load() {
    place_on_main_window(this, context_);
    for (int width = 100; width >= 50; width -= 5) Combo1->addItem(QString::number(width));

    const PageStyle& style = context_.state.style;
    tblbgimageTxt->setText(from_local(style.tableimage));
    Text1->setText(from_local(style.tablebgcolor));
    Text4->setText(from_local(style.tablespacing));
    Text3->setText(from_local(style.tablepadding));
    Combo1->setEditText(from_local(style.tablewidth));
    Text2->setText(from_local(style.tableborder));
}

void TableDialog::tblBGcolorCmd_Click() {
    CommonDialog1.set_flags(ColorPicker::kInitialColorFlag);
    // Cancel-raises is off, so a cancel comes back as the colour the picker opened on.
    if (!CommonDialog1.show_color(this)) return;
    const ColorValue chosen = CommonDialog1.color();
    tblBGcolorCmd->set_color_integer(static_cast<std::int32_t>(chosen));
    // The style takes the bare digits at once; the box shows them with "#", which OK takes over.
    context_.state.style.tablebgcolor = to_html_color(chosen);
    Text1->setText(from_local(html_color_text(chosen)));
}

void TableDialog::Command3_Click() {
    const QPointer<TableDialog> alive(this);
    if (context_.browse) context_.browse(this);
    if (!alive) return;
    // Also after a cancel: the box then gets the name the last confirmed Browse window left.
    tblbgimageTxt->setText(from_local(context_.state.picked_image));
}

void TableDialog::Command1_Click() {
    PageStyle& style = context_.state.style;
    style.tablebgcolor = to_local(Text1->text());
    style.tablewidth = to_local(Combo1->currentText());
    style.tableborder = number_or_zero(Text2->text());
    style.tablespacing = number_or_zero(Text4->text());
    style.tablepadding = number_or_zero(Text3->text());
    style.tableimage = to_local(tblbgimageTxt->text());
    style.table_tag =
        compose_dialog_table_tag(style.tableimage, style.tablebgcolor, style.tableborder,
                                 style.tablespacing, style.tablepadding, style.tablewidth);
    // A failed save has been reported; the choices still apply for this run.
    if (SSChk->isChecked()) save_section_or_warn(context_, this, kTableSection, {});
    close();
}

void TableDialog::Command2_Click() { close(); }

}  // namespace bookloom
