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

// The Font dialog: heading and text fonts, heading colour, heading level and text size. OK
// recomposes the heading and text font tags and, with its save box ticked, stores the "Font"
// section of the settings file.
class FontDialog final : public QDialog {
    Q_OBJECT
  public:
    // `families` are the font names the four lists offer; the screen's fonts unless a caller
    // has reason to offer others.
    explicit FontDialog(const DialogContext& context,
                        QStringList families = QFontDatabase::families());

    // Handlers, named after the controls that raise them.
    void Head1stFontCmb_Click();
    void FirstFontCmb_Click();
    void HeadSizeOpt_Click(int index);
    void FontSizeOpt_Click(int index);
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

  private:
    void build_controls();
    void Form_Load(QStringList families);

    DialogContext context_;
    ColorPicker CommonDialog1;

    QComboBox* Head1stFontCmb = nullptr;
    QComboBox* Head2ndFontCmb = nullptr;
    QComboBox* FirstFontCmb = nullptr;
    QComboBox* SecondFontCmb = nullptr;
    QLineEdit* Text2 = nullptr;
    ColorButton* Command2 = nullptr;
    std::array<QRadioButton*, 6> HeadSizeOpt{};
    std::array<QRadioButton*, 5> FontSizeOpt{};
    QButtonGroup* head_sizes_ = nullptr;
    QButtonGroup* font_sizes_ = nullptr;
    QCheckBox* ssChk = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
};

}  // namespace bookloom
