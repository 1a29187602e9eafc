#pragma once
// The head of a dashboard tab: the title with its "Home › <crumb>" line, and the search field.
#include <QString>

class QWidget;

namespace dk {

// The title in bold with "Home › <crumb>" under it (the crumb in the accent green).
QWidget *titleBlock(const QString &title, const QString &crumb);

// A search field: search icon, white fill, light grey outline that turns green with focus.
// A width of 0 lets it take the width it is given.
QWidget *tabSearchField(const QString &hint, int width, int height = 38);

} // namespace dk
