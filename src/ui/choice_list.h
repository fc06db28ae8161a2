#pragma once

class QComboBox;

namespace bookloom {

// Makes an editable list take typed text as it stands: a typed (or completed) name confirmed with
// Enter or by leaving the field stays typed text and raises no choice, and it never joins the
// list. Only choosing an entry from the list raises QComboBox::activated.
void make_choice_list(QComboBox* list);

}  // namespace bookloom
