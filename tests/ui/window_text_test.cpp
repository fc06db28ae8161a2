// What every window shows as text: one font for the whole program, and captions that fit their
// controls with a margin to spare, with the font the program asks for and with the desktop's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "temp_dir.h"
#include "ui/about_box.h"
#include "ui/app_state.h"
#include "ui/body_dialog.h"
#include "ui/browse_window.h"
#include "ui/design_font.h"
#include "ui/dialog_context.h"
#include "ui/dialog_services.h"
#include "ui/fake_dialogs.h"
#include "ui/font_dialog.h"
#include "ui/help_viewer.h"
#include "ui/main_window.h"
#include "ui/table_dialog.h"

namespace bookloom {
namespace {

// Room a caption keeps free on either side inside its control (inside a button's bevel, inside a
// label's frame).
constexpr int kCaptionMargin = 2;
// A group box's title starts this far in from the frame's corner and keeps as much at its end.
constexpr int kGroupTitleIndent = 6;

// Every window of the program, built on a program folder of its own, torn down together.
class ProgramWindows {
  public:
    ProgramWindows() {
        main_ = std::make_unique<MainWindow>(state_, dialogs_, folder());
        add(main_.get());
        add(open_body_dialog(context_));
        add(open_table_dialog(context_));
        add(open_font_dialog(context_, {QStringLiteral("Arial"), QStringLiteral("Times")}));
        add(new BrowseWindow(folder(), nullptr, nullptr));
        add(new AboutBox(QStringLiteral("bookloom"), {1, 0, 0}));
        auto* help = new HelpViewer;
        (void)help->load(QStringLiteral(BOOKLOOM_HELP_FILE));
        add(help);
    }
    ~ProgramWindows() {
        for (const QPointer<QWidget>& window : windows_) {
            if (window && window != main_.get()) delete window.data();
        }
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    [[nodiscard]] const std::vector<QPointer<QWidget>>& windows() const { return windows_; }

  private:
    void add(QWidget* window) {
        window->show();
        windows_.emplace_back(window);
    }
    [[nodiscard]] QString folder() const { return QString::fromStdString(dir_.path().string()); }

    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    QWidget stand_in_main_;
    DialogContext context_{state_, dialogs_, folder(), &stand_in_main_, {}};
    std::unique_ptr<MainWindow> main_;
    std::vector<QPointer<QWidget>> windows_;
};

QString describe(const QWidget* control, const QString& text, QSize needed, QSize room) {
    return QStringLiteral("%1 %2 \"%3\": needs %4x%5, has %6x%7")
        .arg(control->window()->objectName(), control->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// What a control needs for its caption against the room it has; empty when the caption fits.
QString misfit(const QWidget* control) {
    const QFontMetrics metrics(control->font());
    const auto check = [&](const QString& text, QSize needed, QSize room) {
        if (needed.width() <= room.width() && needed.height() <= room.height()) return QString();
        return describe(control, text, needed, room);
    };
    const auto line = [&](const QString& text) {
        return QSize(metrics.horizontalAdvance(text) + 2 * kCaptionMargin, metrics.height());
    };

    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QString text = label->text();
        if (text.isEmpty()) return {};
        const QSize room = label->contentsRect().size();
        if (label->wordWrap()) {
            return check(text, QSize(room.width(), label->heightForWidth(label->width())),
                         label->size());
        }
        return check(text, line(text), room);
    }
    const bool check_box = qobject_cast<const QCheckBox*>(control) != nullptr;
    if (check_box || qobject_cast<const QRadioButton*>(control)) {
        // Indicator, spacing, caption and the focus frame around it, as the style lays them out
        // (the widget's size hint is kept from before a font change); the caption's own line
        // height against the control's.
        const auto* button = static_cast<const QAbstractButton*>(control);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QSize laid_out = button->style()->sizeFromContents(
            check_box ? QStyle::CT_CheckBox : QStyle::CT_RadioButton, &option,
            metrics.size(Qt::TextShowMnemonic, button->text()), button);
        return check(button->text(), QSize(laid_out.width(), metrics.height()), control->size());
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QSize room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
        return check(button->text(), line(button->text()), room);
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        const QSize needed(metrics.horizontalAdvance(group->title()) + 2 * kGroupTitleIndent,
                           metrics.height());
        return check(group->title(), needed, group->size());
    }
    return {};
}

QStringList misfits(const ProgramWindows& program) {
    QStringList found;
    for (const QPointer<QWidget>& window : program.windows()) {
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(window)) continue;
            const QString problem = misfit(control);
            if (!problem.isEmpty()) found.append(problem);
        }
    }
    return found;
}

// Restores the program's font when a test has put another one on the application.
class ApplicationFontGuard {
  public:
    ApplicationFontGuard() = default;
    ~ApplicationFontGuard() { QApplication::setFont(saved_); }
    ApplicationFontGuard(const ApplicationFontGuard&) = delete;
    ApplicationFontGuard& operator=(const ApplicationFontGuard&) = delete;

  private:
    QFont saved_ = QApplication::font();
};

struct FontCase {
    const char* name;
    std::function<QFont()> font;
};

void PrintTo(const FontCase& font_case, std::ostream* out) { *out << font_case.name; }

class CaptionsFit : public ::testing::TestWithParam<FontCase> {};

TEST_P(CaptionsFit, InEveryWindow) {
    const ApplicationFontGuard guard;
    QApplication::setFont(GetParam().font());
    const ProgramWindows program;
    const QStringList problems = misfits(program);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, CaptionsFit,
    ::testing::Values(
        FontCase{"ProgramFont",
                 [] { return design_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont)); }},
        // Where none of the design's families is installed, the desktop's family takes over.
        FontCase{"DesktopFamilyAtDesignSize",
                 [] {
                     QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
                     font.setPointSizeF(8);
                     return font;
                 }},
        FontCase{"DesktopFont",
                 [] { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// The fonts of the modal box `open` shows, and of its labels, read while it is open; the box is
// then closed.
QList<QFont> fonts_of_modal_box(const std::function<void()>& open) {
    QList<QFont> fonts;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        poll.stop();
        fonts.append(box->font());
        for (const QLabel* label : box->findChildren<QLabel*>()) fonts.append(label->font());
        box->close();
    });
    poll.start();
    open();
    return fonts;
}

TEST(OneFont, EveryWindowAndBoxUsesTheDesignFont) {
    const QFont expected = design_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const auto same = [&expected](const QFont& font) {
        return QFontInfo(font).family() == QFontInfo(expected).family() &&
               font.pointSizeF() == expected.pointSizeF();
    };

    const ProgramWindows program;
    for (const QPointer<QWidget>& window : program.windows()) {
        EXPECT_TRUE(same(window->font())) << window->objectName().toStdString() << ": "
                                          << window->font().toString().toStdString();
    }
    const auto* help = program.windows().back()->findChild<QWidget*>("helpBrowser");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(same(help->font()));

    QtDialogServices dialogs;
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"question", [&] { dialogs.question_message(nullptr, "Question?", "bookloom"); }},
        {"warning", [&] { dialogs.warning_message(nullptr, "Warning.", "bookloom"); }},
        {"input", [&] { (void)dialogs.input_box(nullptr, "Prompt", "bookloom", "2"); }},
        {"colour", [&] { (void)dialogs.choose_color(nullptr, Qt::red); }},
    };
    for (const auto& [name, open] : boxes) {
        const QList<QFont> fonts = fonts_of_modal_box(open);
        ASSERT_FALSE(fonts.isEmpty()) << name;
        for (const QFont& font : fonts) {
            EXPECT_TRUE(same(font)) << name << ": " << font.toString().toStdString();
        }
    }
}

}  // namespace
}  // namespace bookloom
