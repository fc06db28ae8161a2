#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "ui/color_picker.h"
#include "ui/dialog_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace bookloom {

class ColorButton;

// The Body dialog: page background image and colour, text and link colours, margins. Each colour
// shows as a text in its list (what the pages get) and as the colour of the button beside it,
// which drives the preview.
class BodyDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit BodyDialog(const DialogContext& context);

    // One colour setting: its list, its button and the preview labels it colours.
    enum class Setting { Background, Text, Link, VisitedLink, ActiveLink };

    void List_Click(Setting setting);   // an entry was chosen in the setting's list
    void Color_Click(Setting setting);  // the setting's colour button was pressed
    void Command3_Click();              // Browse
    void Command1_Click();              // OK
    void Command2_Click();              // Cancel

  private:
    struct Row {
        QComboBox* list;
        ColorButton* button;
    };

    void Form_Load();
    void build_controls();
    [[nodiscard]] const Row& row(Setting setting) const;
    // The preview effect of a colour given to a setting.
    void preview(Setting setting, const QColor& color);

    DialogContext context_;
    ColorPicker CommonDialog1;
    std::string color_name;

    QLineEdit* BackgroundImage = nullptr;
    QLineEdit* tmarginTxt = nullptr;
    QLineEdit* lMarginTxt = nullptr;
    QLabel* Label6 = nullptr;
    std::array<QLabel*, 4> samples_{};  // Label8 to Label11
    std::array<Row, 5> rows_{};
    QCheckBox* SaveSettingsChk = nullptr;
};

}  // namespace bookloom
