#pragma once
// The rows and columns most screens are laid out in: boxes without margins.
#include <QBoxLayout>
#include <initializer_list>

namespace dk {

// A row (column) on `parent` (none: to be put in another layout), no margins, `spacing`
// apart (the style's spacing when negative).
QHBoxLayout *bareRow(QWidget *parent = nullptr, int spacing = -1);
QVBoxLayout *bareColumn(QWidget *parent = nullptr, int spacing = -1);

// A row (column) on `parent` (none: to be put in another layout), `margins` inside it, its
// items `spacing` apart (the style's spacing when negative).
QHBoxLayout *paddedRow(QWidget *parent, const QMargins &margins, int spacing);
QVBoxLayout *paddedColumn(QWidget *parent, const QMargins &margins, int spacing);

// A widget holding `items` side by side without margins, `spacing` apart; a null item is a
// stretch.
QWidget *rowOf(std::initializer_list<QWidget *> items, int spacing = 8);

} // namespace dk
