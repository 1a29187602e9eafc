/*
 * Paints an outlined button's shape over the whole button, not shapeArea. The fill follows the
 * state, and the outline is the border, or the focus border while focused; with borderWidth 0 no
 * outline is drawn at all.
 */
#include "shared/widgets/buttons/outlined_button.h"

#include <QPainter>

namespace dk {

void OutlinedButton::paintShape(QPainter &p)
{
    QColor fill = m_look.fill.at(this);
    // Pressed wins over pointed at; with neither tint set, the look's plain fill stays.
    if (isDown() && m_look.pressedFill.isSet())
        fill = m_look.pressedFill.at(this);
    else if (underMouse() && m_look.hoverFill.isSet())
        fill = m_look.hoverFill.at(this);
    if (m_look.borderWidth > 0) {
        const ButtonTint &edge = hasFocus() && m_look.focusBorder.isSet() ? m_look.focusBorder : m_look.border;
        p.setPen(QPen(edge.at(this), m_look.borderWidth));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(fill);
    const qreal in = m_look.inset;
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), m_look.radius, m_look.radius);
}

} // namespace dk
