// What a screen reader finds in every window: each control it can land on says what it is, and no
// two controls of a window share a name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "temp_dir.h"
#include "ui/about_box.h"
#include "ui/app_state.h"
#include "ui/body_dialog.h"
#include "ui/browse_window.h"
#include "ui/dialog_services.h"
#include "ui/fake_dialogs.h"
#include "ui/font_dialog.h"
#include "ui/help_viewer.h"
#include "ui/main_window.h"
#include "ui/table_dialog.h"

namespace bookloom {
namespace {

// Roles a user lands on and works with; texts, frames, list entries and scroll bars are not asked.
bool is_control(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::MenuItem:
        case QAccessible::Document:
            return true;
        default:
            return false;
    }
}

// "role 'name'" of every shown control under `node`, with a path to find it by.
void collect(QAccessibleInterface* node, const QString& path,
             std::multimap<QString, QString>& names) {
    for (int n = 0; n < node->childCount(); ++n) {
        QAccessibleInterface* child = node->child(n);
        if (child == nullptr || child->state().invisible) continue;
        const QString where = path + "/" + (child->object() ? child->object()->objectName() : "") +
                              "#" + QString::number(child->role(), 16);
        // An editable list's text field is the list itself: it needs a name, but no own one.
        const bool list_field =
            node->role() == QAccessible::ComboBox && child->role() == QAccessible::EditableText;
        if (list_field && child->text(QAccessible::Name).isEmpty()) names.emplace("", where);
        if (is_control(child->role()) && !list_field) {
            names.emplace(child->text(QAccessible::Name), where);
        }
        collect(child, where, names);
    }
}

// Controls without a name, and names given to more than one control.
QStringList problems_of(QWidget* window) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    if (root == nullptr) return {"no accessible interface"};
    std::multimap<QString, QString> names;
    collect(root, window->objectName(), names);
    QStringList problems;
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (it->first.trimmed().isEmpty()) problems.append("unnamed: " + it->second);
        if (names.count(it->first) > 1 && !it->first.trimmed().isEmpty()) {
            problems.append("twin name \"" + it->first + "\": " + it->second);
        }
    }
    return problems;
}

// Every window of the program, each made by its function.
class ProgramWindows : public ::testing::Test {
  protected:
    testing::TempDir dir_;
    AppState state_;
    testing::FakeDialogs dialogs_;
    const QString folder_ = QString::fromStdString(dir_.path().string());
    DialogContext context_{state_, dialogs_, folder_, nullptr, {}};
    AppState& state = state_;
    testing::FakeDialogs& dialogs = dialogs_;
    const QString& folder = folder_;
    DialogContext& context = context_;
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = {
        {"main window", [&] { return new MainWindow(state, dialogs, folder); }},
        {"Body", [&] { return open_body_dialog(context); }},
        {"Table", [&] { return open_table_dialog(context); }},
        {"Font",
         [&] {
             return open_font_dialog(context, {"Arial", "Times"});
         }},
        {"Browse", [&] { return new BrowseWindow(folder, nullptr, nullptr); }},
        {"About",
         [] {
             return new AboutBox("bookloom", {1, 0, 0});
         }},
        {"Help", [] { return new HelpViewer; }},
    };
};

TEST_F(ProgramWindows, EveryControlHasItsOwnName) {
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        QPointer<QWidget> window = make();
        window->show();
        const QStringList problems = problems_of(window);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        delete window.data();
    }

    // The question box, while it is open.
    QtDialogServices services;
    QStringList problems = {"the question box did not open"};
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        poll.stop();
        problems = problems_of(box);
        static_cast<QDialog*>(box)->reject();
    });
    poll.start();
    (void)services.input_box(nullptr, "Where is the name?", "Chapter Name", "0", "A suggestion.");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Every button and check box has an access key; only buttons of one caption (the Body dialog's
// colour buttons) share one, and Alt then steps through them.
TEST_F(ProgramWindows, EveryButtonHasAnAccessKey) {
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        QPointer<QWidget> window = make();
        std::map<QChar, QString> keys;
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (qobject_cast<const QRadioButton*>(button) != nullptr) continue;
            const QString caption = button->text();
            if (caption.isEmpty()) continue;  // a tool button of a scroll bar or the like
            const qsizetype mark = caption.indexOf('&');
            EXPECT_TRUE(mark >= 0 && mark + 1 < caption.size()) << caption.toStdString();
            if (mark < 0 || mark + 1 >= caption.size()) continue;
            const auto [taken, fresh] = keys.emplace(caption[mark + 1].toLower(), caption);
            EXPECT_TRUE(fresh || taken->second == caption)
                << caption.toStdString() << " and " << taken->second.toStdString();
        }
        delete window.data();
    }
}

}  // namespace
}  // namespace bookloom
