#pragma once

#include <QDialog>

#include "ui/color_picker.h"
#include "ui/dialog_context.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace bookloom {

class ColorButton;

// The Table dialog: background image and colour, width, border, spacing and padding of the table
// that wraps the text of every page. Its boxes start from the style it is given; OK hands them
// out with the composed table tag and whether to save the "Table" section.
class TableDialog final : public QDialog {
    Q_OBJECT
  public:
    // Opens on `style`. A picked colour is handed out at once through style_edited, the boxes
    // on OK through style_accepted; the dialog changes no style itself.
    TableDialog(const DialogContext& context, PageStyle style);

    // The values it opened on, with a colour picked since.
    [[nodiscard]] const PageStyle& style() const { return style_; }

  signals:
    // A colour was picked: it applies at once, as bare digits, even if the dialog is cancelled.
    void style_edited(const bookloom::PageStyle& style);
    void style_accepted(const bookloom::StyleChoice& choice);

  private:
    void build_controls();

    void show_style();
    void on_color_clicked();
    void on_browse_clicked();
    void on_ok_clicked();
    void on_cancel_clicked();

    DialogContext context_;
    PageStyle style_;           // the values it opened on, with a picked colour
    ColorPicker color_picker_;  // CommonDialog1

    QLineEdit* image_edit_ = nullptr;       // tblbgimageTxt
    QPushButton* browse_button_ = nullptr;  // Command3
    QLineEdit* color_edit_ = nullptr;       // Text1
    ColorButton* color_button_ = nullptr;   // tblBGcolorCmd
    QComboBox* width_list_ = nullptr;       // Combo1
    QLineEdit* border_edit_ = nullptr;      // Text2
    QLineEdit* spacing_edit_ = nullptr;     // Text4
    QLineEdit* padding_edit_ = nullptr;     // Text3
    QCheckBox* save_check_ = nullptr;       // SSChk
    QPushButton* ok_button_ = nullptr;      // Command1
    QPushButton* cancel_button_ = nullptr;  // Command2
};

// A Table dialog on the program's style, which takes in what it hands out and saves the section
// when asked: the one the main window opens. It keeps working after the main window has closed.
[[nodiscard]] TableDialog* open_table_dialog(const DialogContext& context);

}  // namespace bookloom
