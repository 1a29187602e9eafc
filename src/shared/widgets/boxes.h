#pragma once
// The rows and columns most screens are laid out in: boxes without margins.
#include <QBoxLayout>

namespace dk {

// A row (column) on `parent` (none: to be put in another layout), no margins, `spacing`
// apart (the style's spacing when negative).
QHBoxLayout *bareRow(QWidget *parent = nullptr, int spacing = -1);
QVBoxLayout *bareColumn(QWidget *parent = nullptr, int spacing = -1);

} // namespace dk
