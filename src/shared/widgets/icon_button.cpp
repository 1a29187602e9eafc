/*
 * Paints a named-icon button in one of two looks chosen by m_side. With a positive m_side it is a
 * filled rounded square that darkens on hover and press. With m_side at 0 it shows a translucent
 * circle of the icon's colour on hover, press or focus. The fixed size follows sizeHint and is
 * reset whenever the square or the splash radius changes. Hover is tracked by the enter and leave
 * events.
 */
#include "shared/widgets/icon_button.h"
#include "core/theme/tones.h"

#include "shared/widgets/app_icon.h"

#include <QPainter>

namespace dk {

IconButton::IconButton(const QString &iconName, int iconSize, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_name(iconName), m_iconSize(iconSize), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking the button does not take focus from a field.
    setFocusPolicy(Qt::TabFocus);
    // Fixed here from sizeHint, which is why setSquare and setSplashRadius fix the size again.
    setFixedSize(sizeHint());
}

void IconButton::setIconName(const QString &name)
{
    m_name = name;
    update();
}

void IconButton::setIconColor(const QColor &c)
{
    m_color = c;
    update();
}

void IconButton::setSquare(int side, qreal radius, const QColor &fill)
{
    m_side = side;
    m_radius = radius;
    m_fill = fill;
    setFixedSize(sizeHint());
    update();
}

void IconButton::setSplashRadius(int r)
{
    m_splash = r;
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const
{
    // Example: icon 20 with the default splash 18 gives a 36×36 button; a set square side
    // overrides both.
    const int s = m_side > 0 ? m_side : qMax(m_iconSize, 2 * m_splash);
    return {s, s};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_side > 0) {
        QColor fill = m_fill;
        if (isDown())
            fill = fill.darker(108);
        else if (m_hover)
            fill = fill.darker(104);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, m_radius, m_radius);
    } else if (m_hover || isDown() || hasFocus()) {
        QColor splash = m_color;
        // The splash is the icon colour at 16% alpha while pressed and 8% on hover or focus.
        splash.setAlphaF(isDown() ? 0.16 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(splash);
        p.drawEllipse(r.center(), m_splash, m_splash);
    }
    // When disabled the icon uses the faint tone regardless of its set colour.
    AppIcon::paint(p, r, m_name, isEnabled() ? m_color : tone::color(tone::faint), m_iconSize);
}

void IconButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void IconButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace dk
