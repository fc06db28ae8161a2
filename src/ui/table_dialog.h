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
// that wraps the text of every page. Its boxes start from PageStyle; OK takes them back, composes
// the table tag and, when asked, saves the "Table" section.
class TableDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit TableDialog(const DialogContext& context);

  private:
    void build_controls();

    void show_style();
    void on_color_clicked();
    void on_browse_clicked();
    void on_ok_clicked();
    void on_cancel_clicked();

    DialogContext context_;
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

}  // namespace bookloom
