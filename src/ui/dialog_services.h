#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace bookloom {

// Every modal interaction of the windows goes through here, so tests can script the answers and
// never block on a real modal window.
class DialogServices {
  public:
    virtual ~DialogServices() = default;

    // An input box opening with `suggestion` filled in and selected; the empty text when the user
    // cancels.
    virtual QString input_box(QWidget* parent, const QString& prompt, const QString& title,
                              const QString& suggestion) = 0;
    // A message with the information icon that does not block: the window stays usable.
    virtual void show_notice(QWidget* parent, const QString& text, const QString& title) = 0;
    // A message box with the question icon and one OK button.
    virtual void question_message(QWidget* parent, const QString& text, const QString& title) = 0;
    // A message box with the warning icon and one OK button.
    virtual void warning_message(QWidget* parent, const QString& text, const QString& title) = 0;
    // The colour dialog opened on `initial`: the colour confirmed, or nothing when cancelled.
    virtual std::optional<QColor> choose_color(QWidget* parent, const QColor& initial) = 0;
    // Opens the help file at its contents in the help viewer.
    virtual void show_help(QWidget* parent, const QString& help_file) = 0;
    // Opens a page the program wrote in the desktop's default browser.
    virtual void open_page(QWidget* parent, const QString& path) = 0;
};

// The real dialogs.
class QtDialogServices final : public DialogServices {
  public:
    QString input_box(QWidget* parent, const QString& prompt, const QString& title,
                      const QString& suggestion) override;
    void show_notice(QWidget* parent, const QString& text, const QString& title) override;
    void question_message(QWidget* parent, const QString& text, const QString& title) override;
    void warning_message(QWidget* parent, const QString& text, const QString& title) override;
    std::optional<QColor> choose_color(QWidget* parent, const QColor& initial) override;
    void show_help(QWidget* parent, const QString& help_file) override;
    void open_page(QWidget* parent, const QString& path) override;
};

}  // namespace bookloom
