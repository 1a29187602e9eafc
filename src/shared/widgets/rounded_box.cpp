/*
 * Paints a box from a stored fill, border and radius through paintRoundedCard. makeBackground
 * gives such a box a theme-driven fill.
 */
#include "shared/widgets/rounded_box.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/rounded_card.h"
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
    // A fully rounded box: half the height of the card's shape, which stands half a pixel inside.
    const qreal radius = m_radius < 0 ? (height() - 1) / 2.0 : m_radius;
    if (radius > 0)
        paintRoundedCard(p, QRectF(rect()), m_fill, m_border.alpha() > 0 ? m_border : QColor(), radius);
    else
        p.fillRect(rect(), m_fill);
}

RoundedBox *makeBackground(QWidget *parent)
{
    // The fill starts invalid; the theme callback supplies the background colour.
    auto *box = new RoundedBox(QColor(), Qt::transparent, 0, parent);
    watchTheme(box, [box] { box->setColors(themeOf(box).colors.background, Qt::transparent); });
    return box;
}

} // namespace dk
