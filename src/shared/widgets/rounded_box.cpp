#include "shared/widgets/rounded_box.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/theme_watch.h"

#include <QPainter>

namespace dk {

RoundedBox::RoundedBox(const QColor &fill, const QColor &border, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
{
}

void RoundedBox::setColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_radius < 0 ? r.height() / 2 : m_radius;
    p.setPen(m_border.alpha() > 0 ? QPen(m_border, 1) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.fillRect(rect(), m_fill);
}

RoundedBox *makeBackground(QWidget *parent)
{
    auto *box = new RoundedBox(QColor(), Qt::transparent, 0, parent);
    watchTheme(box, [box] { box->setColors(themeOf(box).colors.background, Qt::transparent); });
    return box;
}

} // namespace dk
