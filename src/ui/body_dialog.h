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
    // Opens on `style`. OK hands the edited values out through style_accepted; the dialog
    // changes no style itself.
    BodyDialog(const DialogContext& context, PageStyle style);

    // One colour setting: its list, its button and the preview labels it colours.
    enum class Setting { Background, Text, Link, VisitedLink, ActiveLink };

    void on_color_list_changed(Setting setting);  // an entry was chosen in the setting's list
    void on_color_clicked(Setting setting);       // the setting's colour button was pressed
    void on_browse_clicked();                     // Browse
    void on_ok_clicked();                         // OK
    void on_cancel_clicked();                     // Cancel

  signals:
    void style_accepted(const bookloom::StyleChoice& choice);

  private:
    struct Row {
        QComboBox* list;
        ColorButton* button;
    };

    void load_settings();
    void build_controls();
    [[nodiscard]] const Row& row(Setting setting) const;
    // The preview effect of a colour given to a setting.
    void preview(Setting setting, const QColor& color);

    DialogContext context_;
    PageStyle style_;           // the values it opened on
    ColorPicker color_picker_;  // CommonDialog1

    QLineEdit* image_edit_ = nullptr;        // BackgroundImage
    QLineEdit* top_margin_edit_ = nullptr;   // tmarginTxt
    QLineEdit* left_margin_edit_ = nullptr;  // lMarginTxt
    QLabel* preview_panel_ = nullptr;        // Label6
    std::array<QLabel*, 4> samples_{};       // Label8 to Label11
    std::array<Row, 5> rows_{};
    QCheckBox* save_check_ = nullptr;  // SaveSettingsChk
};

// A Body dialog on the program's style whose OK is taken into it, and saved when asked: the one
// the main window opens. It keeps working after the main window has closed.
[[nodiscard]] BodyDialog* open_body_dialog(const DialogContext& context);

}  // namespace bookloom
