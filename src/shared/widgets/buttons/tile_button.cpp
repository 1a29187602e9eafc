/*
 * Builds a square icon tile whose colour can blend toward a faint tint of its icon colour while
 * pointed at, and a close tile made from an IconButton. The tile runs its tap callback on each
 * click. On enter it animates a 0..1 hover value forward, and on leave backward. Painting reads
 * that value while the animation runs and the hovered flag once it has stopped.
 */
#include "shared/widgets/buttons/tile_button.h"

#include "core/theme/tones.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/icon_button.h"

#include <QPainter>

namespace dk {

TileButton::TileButton(const QString &icon, int iconPx, QRgb iconColour, QRgb tileColour, std::function<void()> onTap,
                       bool hoverTint, int side, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_iconPx(iconPx), m_iconColour(tone::color(iconColour)),
      m_tileColour(tone::color(tileColour)), m_hoverTint(hoverTint)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(icon);
    m_hover.setDuration(kHoverMs);
    m_hover.setStartValue(0.0);
    m_hover.setEndValue(1.0);
    connect(&m_hover, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The callback is moved into the lambda; an empty one makes clicks do nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void TileButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tile = m_tileColour;
    if (m_hoverTint) {
        QColor tint = m_iconColour;
        tint.setAlphaF(0.15);
        // While the animation runs its value is the blend; once stopped, the hovered flag alone
        // decides, so the tile rests fully tinted or plain.
        const qreal t = m_hover.state() == QAbstractAnimation::Running ? m_hover.currentValue().toReal()
                                                                       : (m_hovered ? 1.0 : 0.0);
        // Tile colour to the tint composed over white, by t.
        const QColor over = QColor::fromRgbF(1 - 0.15 + 0.15 * tint.redF(), 1 - 0.15 + 0.15 * tint.greenF(),
                                             1 - 0.15 + 0.15 * tint.blueF());
        // Blends each channel linearly: at t = 0.5 every channel lies halfway between the tile's
        // and the tinted white's. The result is opaque whatever the tile's alpha was.
        tile = QColor::fromRgbF(tile.redF() + (over.redF() - tile.redF()) * t,
                                tile.greenF() + (over.greenF() - tile.greenF()) * t,
                                tile.blueF() + (over.blueF() - tile.blueF()) * t);
    }
    // Focus shows as a thin outline in the icon colour; the half-pixel inset keeps that line
    // inside the widget.
    p.setPen(hasFocus() ? QPen(m_iconColour, 1.2) : Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    AppIcon::paint(p, QRectF(rect()), m_icon, m_iconColour, m_iconPx);
}

void TileButton::enterEvent(QEnterEvent *e)
{
    QAbstractButton::enterEvent(e);
    m_hovered = true;
    if (m_hoverTint) {
        m_hover.setDirection(QAbstractAnimation::Forward);
        m_hover.start();
    }
}

void TileButton::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    m_hovered = false;
    if (m_hoverTint) {
        m_hover.setDirection(QAbstractAnimation::Backward);
        m_hover.start();
    }
}

QAbstractButton *closeTile(std::function<void()> onTap)
{
    // Builds a 30-pixel close square holding an 18-pixel muted close icon; an empty callback makes
    // its clicks do nothing.
    auto *b = new IconButton(QStringLiteral("close"), 18, tone::color(tone::muted));
    b->setSquare(30, 8, tone::color(tone::softFill));
    b->setAccessibleName(QStringLiteral("close"));
    QObject::connect(b, &QAbstractButton::clicked, b, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return b;
}

} // namespace dk
