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

    void Form_Load();
    void tblBGcolorCmd_Click();
    void Command3_Click();
    void Command1_Click();
    void Command2_Click();

    DialogContext context_;
    ColorPicker CommonDialog1;

    QLineEdit* tblbgimageTxt = nullptr;
    QPushButton* Command3 = nullptr;
    QLineEdit* Text1 = nullptr;
    ColorButton* tblBGcolorCmd = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text3 = nullptr;
    QCheckBox* SSChk = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

}  // namespace bookloom
