#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace bookloom {

// Every modal interaction of the windows goes through here, so tests can script the answers and
// never block on a real modal window.
class DialogServices {
  public:
    virtual ~DialogServices() = default;

    // An input box opening with `suggestion` filled in and selected, with `note` under the prompt
    // when it is not empty; the empty text when the user cancels, and only then.
    virtual QString input_box(QWidget* parent, const QString& prompt, const QString& title,
                              const QString& suggestion, const QString& note = {}) = 0;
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
    // The standard file dialog for opening a book, on `folder`: the path chosen, or the empty
    // text when cancelled.
    virtual QString choose_book(QWidget* parent, const QString& folder) = 0;
    // Opens a page the program wrote in the desktop's default browser; a page that cannot be
    // shown is reported.
    virtual void open_page(QWidget* parent, const QString& path) = 0;
    // The standard folder dialog on `folder`: the folder chosen, or the empty text when cancelled.
    virtual QString choose_folder(QWidget* parent, const QString& folder) = 0;
    // A question with Yes and No buttons (No the default): true for Yes.
    virtual bool confirm(QWidget* parent, const QString& text, const QString& title) = 0;
};

// Opens a page in the desktop's browser without waiting for the browser; calls `failed` with the
// reason, at once or later from the event loop, when the page could not be shown.
using PageFailed = std::function<void(const QString& reason)>;
using PageOpener = std::function<void(const QString& path, PageFailed failed)>;

// The desktop's opener `program` (xdg-open) started on the page and watched until it ends, since
// starting it is not yet showing the page: it fails later when no browser is set up or the browser
// cannot start. A failure after the browser has run for a while is not reported, as the page was
// shown then.
[[nodiscard]] PageOpener desktop_page_opener(QString program = QStringLiteral("xdg-open"));

// The real dialogs.
class QtDialogServices final : public DialogServices {
  public:
    explicit QtDialogServices(PageOpener open_page = desktop_page_opener());

    QString input_box(QWidget* parent, const QString& prompt, const QString& title,
                      const QString& suggestion, const QString& note = {}) override;
    void show_notice(QWidget* parent, const QString& text, const QString& title) override;
    void question_message(QWidget* parent, const QString& text, const QString& title) override;
    void warning_message(QWidget* parent, const QString& text, const QString& title) override;
    std::optional<QColor> choose_color(QWidget* parent, const QColor& initial) override;
    void show_help(QWidget* parent, const QString& help_file) override;
    QString choose_book(QWidget* parent, const QString& folder) override;
    // A page that cannot be shown gets a warning naming it and the reason.
    void open_page(QWidget* parent, const QString& path) override;
    bool confirm(QWidget* parent, const QString& text, const QString& title) override;
    QString choose_folder(QWidget* parent, const QString& folder) override;

  private:
    PageOpener open_page_;
};

}  // namespace bookloom
