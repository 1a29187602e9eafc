/*
 * Paints a fixed-size circle, with an optional ring, and an icon centred over the whole widget.
 */
#include "shared/widgets/circle_icon.h"

#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk {

CircleIcon::CircleIcon(const QString &icon, int diameter, qreal iconPx, const QColor &fill, const QColor &iconColour,
                       const QColor &ring, qreal ringWidth, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_iconPx(iconPx), m_fill(fill), m_iconColour(iconColour), m_ring(ring),
      m_ringWidth(ringWidth)
{
    setFixedSize(diameter, diameter);
}

void CircleIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_ringWidth > 0 ? QPen(m_ring, m_ringWidth) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    // Inset by half the ring's width so the ring stays inside the widget; with width 0 there is no
    // inset and no pen.
    const qreal in = m_ringWidth / 2;
    p.drawEllipse(QRectF(rect()).adjusted(in, in, -in, -in));
    AppIcon::paint(p, QRectF(rect()), m_icon, m_iconColour, m_iconPx);
}

} // namespace dk
