/*
 * Builders for margin-less and padded box layouts. padded() creates a box of the given type on
 * `parent`, sets its margins, and sets its spacing only when that is not negative. bare() is
 * padded() with zero margins. The four public functions wrap these two, and rowOf() builds a new
 * widget holding a bare row.
 */
#include "shared/widgets/boxes.h"

#include <QWidget>

namespace dk {

namespace {

template <typename Box>
Box *padded(QWidget *parent, const QMargins &margins, int spacing)
{
    auto *box = new Box(parent);
    box->setContentsMargins(margins);
    // A negative spacing leaves the layout's own default, which comes from the style.
    if (spacing >= 0) box->setSpacing(spacing);
    return box;
}

template <typename Box>
Box *bare(QWidget *parent, int spacing)
{
    return padded<Box>(parent, QMargins(), spacing);
}

} // namespace

QHBoxLayout *bareRow(QWidget *parent, int spacing) { return bare<QHBoxLayout>(parent, spacing); }
QVBoxLayout *bareColumn(QWidget *parent, int spacing) { return bare<QVBoxLayout>(parent, spacing); }

QHBoxLayout *paddedRow(QWidget *parent, const QMargins &margins, int spacing)
{
    return padded<QHBoxLayout>(parent, margins, spacing);
}

QVBoxLayout *paddedColumn(QWidget *parent, const QMargins &margins, int spacing)
{
    return padded<QVBoxLayout>(parent, margins, spacing);
}

// Each null item becomes a stretch of factor 1: {a, nullptr, b} pushes b to the right edge, and
// {nullptr, a, nullptr} centres a.
QWidget *rowOf(std::initializer_list<QWidget *> items, int spacing)
{
    auto *w = new QWidget;
    auto *l = bareRow(w, spacing);
    for (QWidget *i : items) {
        if (i)
            l->addWidget(i);
        else
            l->addStretch(1);
    }
    return w;
}

} // namespace dk
