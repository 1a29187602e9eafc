/*
 * Stacks a caption, a fixed gap and a field vertically, either into a given column or into a new
 * bare widget.
 */
#include "shared/widgets/fields/labelled.h"

#include "shared/widgets/boxes.h"

#include <QVBoxLayout>
#include <QWidget>

namespace dk {

void addLabelled(QVBoxLayout *column, QWidget *caption, QWidget *field, int gap)
{
    if (caption) {
        column->addWidget(caption);
        column->addSpacing(gap);
    }
    column->addWidget(field);
}

QWidget *labelled(QWidget *caption, QWidget *field, int gap)
{
    auto *w = new QWidget;
    // The column gets zero spacing, so `gap` is the only space between caption and field.
    addLabelled(bareColumn(w, 0), caption, field, gap);
    return w;
}

} // namespace dk
