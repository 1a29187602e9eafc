#include "shared/widgets/rounded_card.h"

#include <QPainter>

namespace dk {

void paintRoundedCard(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, qreal radius,
                      qreal borderWidth)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal in = borderWidth / 2;
    p.setPen(border.isValid() && borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r.adjusted(in, in, -in, -in), radius, radius);
}

void paintRoundedCard(QWidget *w, const QColor &fill, const QColor &border, qreal radius)
{
    QPainter p(w);
    paintRoundedCard(p, QRectF(w->rect()), fill, border, radius);
}

RoundedCard::RoundedCard(QWidget *parent, qreal radius, QRgb fill, QRgb border, qreal borderWidth)
    : QWidget(parent), m_radius(radius), m_fill(QColor::fromRgba(fill)), m_border(QColor::fromRgba(border)),
      m_borderWidth(borderWidth)
{
}

RoundedCard::RoundedCard(const QColor &fill, const QColor &border, qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_fill(fill), m_border(border), m_borderWidth(1)
{
}

void RoundedCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintRoundedCard(p, QRectF(rect()), m_fill, m_border, m_radius, m_borderWidth);
}

} // namespace dk
