#pragma once
// A caption over its field: the one way the forms stack a label above what it names.
class QVBoxLayout;
class QWidget;

namespace dk {

// Adds `caption`, `gap` pixels, then `field` to `column` (a null caption: the field alone).
void addLabelled(QVBoxLayout *column, QWidget *caption, QWidget *field, int gap = 6);

// The same in a widget of its own, to be put in a row or column.
QWidget *labelled(QWidget *caption, QWidget *field, int gap = 6);

} // namespace dk
