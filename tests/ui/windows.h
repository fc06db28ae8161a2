#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace bookloom::testing {

// Deletes the top-level windows a test left open. Deleting a window also deletes its lists'
// popups, which are top-level widgets too, so the list is held through guarded pointers.
template <typename Predicate>
void delete_windows(Predicate matches) {
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) windows.append(widget);
    for (const QPointer<QWidget>& widget : windows) {
        if (widget && !widget->parentWidget() && matches(widget.data())) delete widget.data();
    }
}

}  // namespace bookloom::testing
