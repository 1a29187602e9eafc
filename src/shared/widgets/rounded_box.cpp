#include "shared/widgets/rounded_box.h"

#include <QPainter>

namespace dk {

RoundedBox::RoundedBox(const QColor &fill, qreal radius, const QColor &border, qreal borderWidth, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_radius(radius), m_border(border), m_borderWidth(borderWidth)
{
}

void RoundedBox::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void RoundedBox::setBorder(const QColor &border, qreal width)
{
    m_border = border;
    m_borderWidth = width;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool bordered = m_border.isValid() && m_border.alpha() > 0 && m_borderWidth > 0;
    const qreal inset = bordered ? m_borderWidth / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(bordered ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(r, m_radius, m_radius);
}

} // namespace dk
