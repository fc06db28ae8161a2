#pragma once

class QComboBox;
class QString;

namespace bookloom {

// Makes an editable list take typed text as it stands: a typed (or completed) name confirmed with
// Enter or by leaving the field stays typed text and raises no choice, and it never joins the
// list. Only choosing an entry from the list raises QComboBox::activated.
void make_choice_list(QComboBox* list);

// Names an editable list and its text field alike, so a screen reader announces either by what
// the list holds.
void name_choice_list(QComboBox* list, const QString& name);

}  // namespace bookloom
