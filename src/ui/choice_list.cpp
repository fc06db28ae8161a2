#include "ui/choice_list.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace bookloom {

void make_choice_list(QComboBox* list) {
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    // The list's own completer and its end-of-editing match would report typed text as a
    // choice; this completer raises none, and that match is cut off.
    QObject::disconnect(list->lineEdit(), &QLineEdit::editingFinished, list, nullptr);
    auto* completer = new QCompleter(list->model(), list);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    // The line edit deletes the list's own completer, which it owns, when this one replaces it.
    list->lineEdit()->setCompleter(completer);
}

void name_choice_list(QComboBox* list, const QString& name) {
    list->setAccessibleName(name);
    if (list->lineEdit() != nullptr) list->lineEdit()->setAccessibleName(name);
}

}  // namespace bookloom
