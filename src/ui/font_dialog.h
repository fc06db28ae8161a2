#pragma once

#include <QDialog>
#include <QFontDatabase>
#include <QStringList>
#include <array>

#include "ui/color_picker.h"
#include "ui/dialog_context.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bookloom {

class ColorButton;

// The Font dialog: heading and text fonts, heading colour, heading level and text size. OK hands
// out the recomposed heading and text font tags and whether to store the "Font" section of the
// settings file.
class FontDialog final : public QDialog {
    Q_OBJECT
  public:
    // `families` are the font names the four lists offer; the screen's fonts unless a caller
    // has reason to offer others.
    // Opens on `style`. The heading level, text size and a picked heading colour apply at once,
    // even when the dialog is cancelled: they are handed out through style_edited, the rest on OK
    // through style_accepted. The dialog changes no style itself.
    FontDialog(const DialogContext& context, PageStyle style,
               QStringList families = QFontDatabase::families());

    // The values it opened on with those that applied at once, opening included (the stored
    // options selected then).
    [[nodiscard]] const PageStyle& style() const { return style_; }

    // Handlers; the design's control names stay as the widgets' object names.
    void on_heading_font_changed();
    void on_text_font_changed();
    void on_heading_size_changed(int index);
    void on_text_size_changed(int index);
    void on_heading_color_clicked();
    void on_ok_clicked();
    void on_cancel_clicked();

  signals:
    void style_edited(const bookloom::PageStyle& style);
    void style_accepted(const bookloom::StyleChoice& choice);

  private:
    void build_controls();
    void load_settings(QStringList families);

    DialogContext context_;
    PageStyle style_;
    ColorPicker color_picker_;  // CommonDialog1

    QComboBox* heading_font_list_ = nullptr;               // Head1stFontCmb
    QComboBox* heading_second_font_list_ = nullptr;        // Head2ndFontCmb
    QComboBox* text_font_list_ = nullptr;                  // FirstFontCmb
    QComboBox* text_second_font_list_ = nullptr;           // SecondFontCmb
    QLineEdit* heading_color_edit_ = nullptr;              // Text2
    ColorButton* heading_color_button_ = nullptr;          // Command2
    std::array<QRadioButton*, 6> heading_size_options_{};  // HeadSizeOpt
    std::array<QRadioButton*, 5> text_size_options_{};     // FontSizeOpt
    QButtonGroup* heading_size_group_ = nullptr;
    QButtonGroup* text_size_group_ = nullptr;
    QCheckBox* save_check_ = nullptr;       // ssChk
    QPushButton* ok_button_ = nullptr;      // Command3
    QPushButton* cancel_button_ = nullptr;  // Command4
};

// A Font dialog on the program's style, which takes in what it hands out and saves the section
// when asked: the one the main window opens. It keeps working after the main window has closed.
[[nodiscard]] FontDialog* open_font_dialog(const DialogContext& context,
                                           QStringList families = QFontDatabase::families());

}  // namespace bookloom
