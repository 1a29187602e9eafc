#include "shared/widgets/page_stack.h"

#include <QWidgetItem>

namespace dk {

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent)
{
    // Another page asks for other room.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

// What the parent's layout would read of the page itself (its policy, its own minimum and
// maximum), plus the stack's frame.
QSize PageStack::sizeHint() const
{
    QWidget *page = currentWidget();
    if (!page) return QSize(0, 0);
    const QMargins m = contentsMargins();
    return QWidgetItem(page).sizeHint() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PageStack::minimumSizeHint() const
{
    QWidget *page = currentWidget();
    if (!page) return QSize(0, 0);
    const QMargins m = contentsMargins();
    return QWidgetItem(page).minimumSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

} // namespace dk
