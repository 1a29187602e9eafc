/*
 * Paints a QFrame as one rounded rectangle of its fill colour, with a 1-pixel border only when the
 * border colour is valid; a maxWidth above 0 caps its width.
 */
#include "screens/dashboard/tabs/game_history_tab/panel.h"

#include <QPainter>

namespace dk::game_history {

Panel::Panel(const QColor &fill, const QColor &border, int radius, int maxWidth)
    : m_fill(fill), m_border(border), m_radius(radius)
{
    if (maxWidth > 0) setMaximumWidth(maxWidth);
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
    p.setBrush(m_fill);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it is not cut off at the
    // widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace dk::game_history
