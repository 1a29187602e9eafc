/*
 * A fixed-size widget that paints one named icon in a colour that can change. It ignores mouse
 * events, so clicks reach the widget beneath it.
 */
#include "shared/widgets/icon_view.h"

#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk {

IconView::IconView(const QString &name, int iconSize, const QColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(iconSize), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Callers may later fix a larger box; the icon is still painted at m_size within the whole
    // rect.
    setFixedSize(iconSize, iconSize);
}

void IconView::setColor(const QColor &color)
{
    // An unchanged colour skips the repaint.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize IconView::sizeHint() const
{
    return {m_size, m_size};
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    AppIcon::paint(p, QRectF(rect()), m_name, m_color, m_size);
}

} // namespace dk
