/*
 * Stands in for DialogServices in tests. Each method records its arguments in a public vector.
 * Where the real box returns something, the method hands out the front of a public queue that the
 * test fills beforehand. An empty queue answers as a cancel or a No: an empty QString,
 * std::nullopt or false.
 */
#pragma once

#include <QColor>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/dialog_services.h"

namespace bookloom::testing {

// Scripted answers for every modal interaction, and a record of what was shown.
class FakeDialogs final : public DialogServices {
  public:
    // One recorded box. The question flag is true for question_message and confirm, and false for
    // notices and warnings.
    struct Message {
        QString text;
        QString title;
        bool question = false;
    };

    QString input_box(QWidget*, const QString& prompt, const QString& title,
                      const QString& suggestion, const QString& note) override {
        // These four vectors grow together, so the same index in each describes one call.
        prompts.push_back(prompt);
        prompt_notes.push_back(note);
        suggestions.push_back(suggestion);
        prompt_titles.push_back(title);
        if (answers.empty()) return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Notices go to their own vector; questions and warnings share messages.
    void show_notice(QWidget*, const QString& text, const QString& title) override {
        notices.push_back({text, title, false});
    }
    void question_message(QWidget*, const QString& text, const QString& title) override {
        messages.push_back({text, title, true});
    }
    void warning_message(QWidget*, const QString& text, const QString& title) override {
        messages.push_back({text, title, false});
    }
    std::optional<QColor> choose_color(QWidget*, const QColor& initial) override {
        // The initial colour is recorded before the queue is checked, so a cancelled dialog still
        // counts as opened.
        color_dialog_initials.push_back(initial);
        if (colors.empty()) return std::nullopt;
        auto color = colors.front();
        colors.pop_front();
        return color;
    }
    void show_help(QWidget*, const QString& help_file) override { help_files.push_back(help_file); }
    void open_page(QWidget*, const QString& path) override { opened_pages.push_back(path); }
    QString choose_book(QWidget*, const QString& folder) override {
        book_dialog_folders.push_back(folder);
        if (books.empty()) return {};
        QString book = books.front();
        books.pop_front();
        return book;
    }

    std::deque<QString> answers;               // input box answers, in order
    std::deque<std::optional<QColor>> colors;  // colour dialog results; nothing = cancel
    std::vector<QString> prompts;
    std::vector<QString> prompt_titles;
    std::vector<QString> prompt_notes;
    std::vector<QString> suggestions;
    std::vector<Message> notices;
    std::vector<Message> messages;
    std::vector<QColor> color_dialog_initials;
    std::vector<QString> help_files;
    std::vector<QString> opened_pages;  // pages sent to the browser
    bool confirm(QWidget*, const QString& text, const QString& title) override {
        confirmations.push_back({text, title, true});
        // When no answer is queued, the question is answered as No.
        if (confirm_answers.empty()) return false;
        const bool yes = confirm_answers.front();
        confirm_answers.pop_front();
        return yes;
    }
    QString choose_folder(QWidget*, const QString& folder) override {
        folder_dialog_folders.push_back(folder);
        if (folders.empty()) return {};
        QString chosen = folders.front();
        folders.pop_front();
        return chosen;
    }
    std::deque<QString> books;  // paths the open dialog gives; none = cancel
    std::vector<QString> book_dialog_folders;
    std::deque<bool> confirm_answers;  // Yes/No questions; none = No
    std::deque<QString> folders;       // what the folder dialog gives; none = cancel
    std::vector<QString> folder_dialog_folders;
    std::vector<Message> confirmations;
};

}  // namespace bookloom::testing
