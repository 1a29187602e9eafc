/*
 * Draws rounded cards in two ways: by style sheet for plain frames, and by a painter helper shared
 * with RoundedCard and RoundedBox. The helper insets the shape by half the outline width, so the
 * stroke stays inside the given rect. RoundedCard stores its colours, radius and outline width,
 * and repaints on setColors.
 */
#include "shared/widgets/rounded_card.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/theme_watch.h"

#include <QFrame>
#include <QPainter>

namespace dk {

QFrame *cardFrame(int radius, QWidget *parent)
{
    auto *f = new QFrame(parent);
    // The id selector in the sheet matches only this frame, so child QFrames do not inherit the
    // card's background and border.
    f->setObjectName(QStringLiteral("dkCard"));
    f->setStyleSheet(QStringLiteral("QFrame#dkCard{background:%1;border:1px solid %2;border-radius:%3px;}")
                         .arg(cssColour(tone::color(tone::white)), cssColour(tone::color(tone::line)))
                         .arg(radius));
    return f;
}


void paintRoundedCard(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, qreal radius,
                      qreal borderWidth)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel line on a 100×40 rect draws the shape at (1,1) with a size of 98×38; the line then
    // lies entirely inside the rect.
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

void RoundedCard::setColors(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void RoundedCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A negative radius means fully rounded ends: a height of 41 gives 20.
    const qreal radius = m_radius < 0 ? (height() - 1) / 2.0 : m_radius;
    if (radius > 0)
        paintRoundedCard(p, QRectF(rect()), m_fill, m_border.alpha() > 0 ? m_border : QColor(), radius,
                         m_borderWidth);
    else
        p.fillRect(rect(), m_fill);
}

RoundedCard *makeBackground(QWidget *parent)
{
    // The fill stays invalid, so nothing is filled until the theme callback sets the background
    // colour.
    auto *box = new RoundedCard(QColor(), Qt::transparent, 0, parent);
    watchTheme(box, [box] { box->setColors(themeOf(box).colors.background, Qt::transparent); });
    return box;
}

} // namespace dk
