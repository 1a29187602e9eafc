/*
 * Paints a filled button's shape: the rounded shape, inset within shapeArea, in the fill
 * shadedFill picks for the state, over a copy of it dropped shadowDrop pixels when the look sets a
 * shadow.
 */
#include "shared/widgets/buttons/filled_button.h"

#include <QPainter>

namespace dk {

void FilledButton::paintShape(QPainter &p)
{
    const qreal in = m_look.inset;
    const QRectF shape = QRectF(shapeArea()).adjusted(in, in, -in, -in);
    p.setPen(Qt::NoPen);
    if (m_look.shadow.isSet()) {
        p.setBrush(m_look.shadow.at(this));
        p.drawRoundedRect(shape.translated(0, m_look.shadowDrop), m_look.radius, m_look.radius);
    }
    p.setBrush(shadedFill());
    p.drawRoundedRect(shape, m_look.radius, m_look.radius);
}

} // namespace dk
