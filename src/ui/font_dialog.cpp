#include "ui/font_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <string>
#include <tuple>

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

constexpr int kClientWidth = 7605;
constexpr int kClientHeight = 6090;

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kCreatedHeadSize = 0;  // "H1"
constexpr int kCreatedFontSize = 2;  // "Standard"

// What applies at once, and what OK changes.
constexpr std::string PageStyle::*kAtOnceMembers[] = {
    &PageStyle::heading_level, &PageStyle::text_size, &PageStyle::HeadingColor};
constexpr std::string PageStyle::*kEditedMembers[] = {
    &PageStyle::heading_level, &PageStyle::text_size,     &PageStyle::HeadingColor,
    &PageStyle::heading_open,  &PageStyle::heading_close, &PageStyle::heading_font_tag,
    &PageStyle::text_font_tag, &PageStyle::Head1stFont,   &PageStyle::Head2ndFont,
    &PageStyle::FirstFont,     &PageStyle::SecondFont};

// Options sit inside their frame; these are their tops there, in the order of their index.
constexpr std::array<int, 6> kHeadSizeTops = {360, 720, 1080, 1440, 1800, 2160};
constexpr std::array<int, 5> kFontSizeTops = {360, 840, 1320, 1800, 2280};

// An option takes a click anywhere in its area, not only on its circle and caption: the design
// gives each option a wide area for a short caption.
class OptionButton final : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QLabel* label(QWidget* parent, const QString& text, Qt::Alignment alignment) {
    auto* created = new QLabel(text, parent);
    created->setAlignment(alignment | Qt::AlignTop);
    return created;
}

QComboBox* font_list(QWidget* parent) {
    auto* list = new QComboBox(parent);
    // Typed names are used as they stand but never join the list, which holds the screen's
    // fonts only and stays sorted.
    make_choice_list(list);
    // The size is fixed by the design; measuring thousands of names for a size hint is wasted.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return list;
}

// Alphabetical regardless of case, as font names are read; names differing only in case keep a
// fixed order among themselves.
QStringList sorted_families(QStringList families) {
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return families;
}

// Tab enters an option group at its selected option, from where the arrow keys move the selection;
// Qt does this itself only once an option of the group has had the focus.
void tab_to_selected(const QButtonGroup* group) {
    for (QAbstractButton* option : group->buttons()) {
        const Qt::FocusPolicy policy = option->focusPolicy();
        option->setFocusPolicy(option->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

template <std::size_t N>
int selected_index(const std::array<QRadioButton*, N>& options) {
    for (std::size_t n = 0; n < N; ++n) {
        if (options[n]->isChecked()) return static_cast<int>(n);
    }
    return 0;  // a group always has its selection from creation on
}

}  // namespace

FontDialog::FontDialog(const DialogContext& context, PageStyle style, QStringList families)
    : QDialog(nullptr, kDialogWindowFlags),
      context_(context),
      style_(std::move(style)),
      color_picker_(context.dialogs) {
    set_up_dialog_window(this, "Form5", QStringLiteral("Font"), kClientWidth, kClientHeight);
    build_controls();
    fit_captions(this);
    load_settings(std::move(families));
}

void FontDialog::build_controls() {
    place(label(this, QStringLiteral("Heading Properties"), Qt::AlignHCenter), "label1", 720, 120,
          1815, 255);
    place(label(this, QStringLiteral("Text Properties"), Qt::AlignHCenter), "Label2", 4560, 120,
          2655, 375);
    place(label(this, QStringLiteral("1st Choice Font"), Qt::AlignLeft), "Label3", 3120, 480, 1335,
          255);
    place(label(this, QStringLiteral("2nd Choice Font"), Qt::AlignHCenter), "Label4", 3000, 960,
          1455, 255);
    place(label(this, QStringLiteral("Font Color"), Qt::AlignHCenter), "Label5", 3120, 1440, 1335,
          255);

    // Created column by column, so the tab order runs through the heading settings first.
    heading_font_list_ = place(font_list(this), "Head1stFontCmb", 240, 480, 2655, 315);
    heading_second_font_list_ = place(font_list(this), "Head2ndFontCmb", 240, 960, 2655, 315);
    heading_second_font_list_->setEnabled(false);
    heading_color_edit_ = place(new QLineEdit(this), "Text2", 240, 1440, 975, 285);
    heading_color_button_ =
        place(new ColorButton(QStringLiteral("Co&lor"), this), "Command2", 1680, 1440, 1215, 255);

    auto* heading_size_frame = place(new QGroupBox(QStringLiteral("Book Title Size"), this),
                                     "Frame2", 600, 2040, 1575, 2775);
    heading_size_group_ = new QButtonGroup(this);
    for (std::size_t n = 0; n < heading_size_options_.size(); ++n) {
        heading_size_options_[n] =
            place(new OptionButton(latin1(kHeadingLevels.at(n)), heading_size_frame), "HeadSizeOpt",
                  360, kHeadSizeTops[n], 1200, 255);
        heading_size_group_->addButton(heading_size_options_[n], static_cast<int>(n));
    }

    text_font_list_ = place(font_list(this), "FirstFontCmb", 4680, 480, 2655, 315);
    text_second_font_list_ = place(font_list(this), "SecondFontCmb", 4680, 960, 2655, 315);
    text_second_font_list_->setEnabled(false);

    auto* text_size_frame =
        place(new QGroupBox(QStringLiteral("Font Size"), this), "Frame1", 5280, 2040, 1575, 2775);
    text_size_group_ = new QButtonGroup(this);
    for (std::size_t n = 0; n < text_size_options_.size(); ++n) {
        const int height = n + 1 == text_size_options_.size() ? 375 : 255;
        text_size_options_[n] =
            place(new OptionButton(latin1(kTextSizeOptions.at(n).caption), text_size_frame),
                  "FontSizeOpt", 360, kFontSizeTops[n], 1200, height);
        text_size_group_->addButton(text_size_options_[n], static_cast<int>(n));
    }

    save_check_ = place(new QCheckBox(QStringLiteral("&Save Setting on Exit"), this), "ssChk", 3120,
                        5040, 2055, 255);
    ok_button_ =
        place(new QPushButton(QStringLiteral("&OK"), this), "Command3", 1320, 5520, 1935, 375);
    cancel_button_ =
        place(new QPushButton(QStringLiteral("&Cancel"), this), "Command4", 3840, 5520, 1815, 375);

    // Label3 and Label4 name their row in both columns; the names carry the column too.
    const QString heading = QStringLiteral("Heading Properties");
    const QString text = QStringLiteral("Text Properties");
    for (auto [list, name, column] :
         {std::tuple{heading_font_list_, "1st Choice Font", heading},
          std::tuple{heading_second_font_list_, "2nd Choice Font", heading},
          std::tuple{text_font_list_, "1st Choice Font", text},
          std::tuple{text_second_font_list_, "2nd Choice Font", text}}) {
        name_choice_list(list, column.section(' ', 0, 0) + ' ' + QLatin1String(name));
        list->setAccessibleDescription(column);
    }
    heading_color_edit_->setAccessibleName(QStringLiteral("Font Color"));
    heading_color_button_->setAccessibleName(QStringLiteral("Color: Font Color"));

    // The design state: selected before the handlers are connected, so creating runs none.
    heading_size_options_[kCreatedHeadSize]->setChecked(true);
    text_size_options_[kCreatedFontSize]->setChecked(true);

    connect(heading_font_list_, &QComboBox::activated, this, &FontDialog::on_heading_font_changed);
    connect(text_font_list_, &QComboBox::activated, this, &FontDialog::on_text_font_changed);
    connect(heading_size_group_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked) on_heading_size_changed(index);
    });
    connect(text_size_group_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked) on_text_size_changed(index);
    });
    for (const QButtonGroup* group : {heading_size_group_, text_size_group_}) {
        tab_to_selected(group);
        connect(group, &QButtonGroup::idToggled, this, [group] { tab_to_selected(group); });
    }
    connect(heading_color_button_, &QPushButton::clicked, this,
            &FontDialog::on_heading_color_clicked);
    ok_button_->setDefault(true);  // Return in a box presses OK
    connect(ok_button_, &QPushButton::clicked, this, &FontDialog::on_ok_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &FontDialog::on_cancel_clicked);
}

void FontDialog::load_settings(QStringList families) {
    place_on_main_window(this, context_);

    // Sorted once and added in one go: the lists hold thousands of names on some systems.
    const QStringList names = sorted_families(std::move(families));
    for (QComboBox* list :
         {heading_font_list_, heading_second_font_list_, text_font_list_, text_second_font_list_}) {
        list->addItems(names);
    }

    const PageStyle& style = style_;
    heading_font_list_->setEditText(from_local(style.Head1stFont));
    heading_second_font_list_->setEditText(from_local(style.Head2ndFont));
    text_font_list_->setEditText(from_local(style.FirstFont));
    text_second_font_list_->setEditText(from_local(style.SecondFont));
    heading_color_edit_->setText(from_local(style.HeadingColor));

    // The settings file is read once per opening; one that cannot be read shows as empty.
    const StoredStyle stored = read_stored_style(context_.settings_file());
    // The stored option indices count only as the exact digits a save writes.
    if (stored.head_size) heading_size_options_.at(*stored.head_size)->setChecked(true);
    if (stored.text_size) text_size_options_.at(*stored.text_size)->setChecked(true);
    // A missing or unreadable colour leaves the button's plain face.
    if (stored.heading_color) heading_color_button_->set_color_integer(*stored.heading_color);
    heading_color_edit_->setText(from_local(stored.texts.HeadingColor));

    // The main window shows the hourglass while the lists fill; loading is over now.
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void FontDialog::on_heading_font_changed() { heading_second_font_list_->setEnabled(true); }

void FontDialog::on_text_font_changed() { text_second_font_list_->setEnabled(true); }

void FontDialog::on_heading_size_changed(int index) {
    style_.heading_level = to_local(heading_size_options_.at(index)->text());
    emit style_edited(style_);
}

void FontDialog::on_text_size_changed(int index) {
    style_.text_size = to_local(text_size_options_.at(index)->text());
    emit style_edited(style_);
}

void FontDialog::on_heading_color_clicked() {
    color_picker_.set_flags(ColorPicker::kInitialColorFlag);
    // Cancel-raises stays off here, so a cancel comes back as the colour the picker opened on.
    if (!color_picker_.show_color(this)) return;
    const ColorValue color = color_picker_.color();
    heading_color_button_->set_color_integer(static_cast<std::int32_t>(color));
    style_.HeadingColor = html_color_text(color);
    heading_color_edit_->setText(from_local(style_.HeadingColor));
    emit style_edited(style_);
}

void FontDialog::on_ok_clicked() {
    StyleChoice choice{style_, save_check_->isChecked(), {}};
    PageStyle& style = choice.style;
    if (style.heading_level.empty()) style.heading_level = "H1";
    if (style.text_size.empty() || style.text_size == "Standard") style.text_size = "3";
    set_heading_level(style, style.heading_level);

    const std::string head1 = to_local(heading_font_list_->currentText());
    const std::string head2 = to_local(heading_second_font_list_->currentText());
    const std::string first = to_local(text_font_list_->currentText());
    const std::string second = to_local(text_second_font_list_->currentText());
    // The colour the Color button set; what is typed into its box does not count.
    style.heading_font_tag = compose_heading_font_tag(head1, head2, style.HeadingColor);
    style.text_font_tag = compose_text_font_tag(first, second, style.text_size);

    // Kept, so that the next opening shows the fonts in use rather than those of start-up, and a
    // later OK there does not bring the old fonts back.
    style.Head1stFont = head1;
    style.Head2ndFont = head2;
    style.FirstFont = first;
    style.SecondFont = second;

    if (choice.save) {
        choice.controls = {{kHeadingColorIndexKey, heading_color_button_->color_integer()},
                           {kHeadSizeKey, selected_index(heading_size_options_)},
                           {kTextSizeKey, selected_index(text_size_options_)}};
    }
    emit style_accepted(choice);
    close();
}

void FontDialog::on_cancel_clicked() { close(); }

FontDialog* open_font_dialog(const DialogContext& context, QStringList families) {
    return open_style_dialog<FontDialog>(context, kAtOnceMembers, kEditedMembers, kFontSection,
                                         std::move(families));
}

}  // namespace bookloom
