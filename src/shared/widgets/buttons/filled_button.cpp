#include "shared/widgets/buttons/filled_button.h"

#include "shared/widgets/focus_ring.h"

#include <QPainter>

namespace dk {

void FilledButton::paintShape(QPainter &p)
{
    const qreal in = m_look.inset;
    p.setPen(Qt::NoPen);
    p.setBrush(shadedFill());
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), m_look.radius, m_look.radius);
}

void FilledButton::paintFocusMark(QPainter &p)
{
    if (!hasFocus() || !isEnabled()) return;
    if (m_look.focusMark == ButtonLook::FocusMark::InnerLine) {
        p.setPen(QPen(m_look.focusColour.at(this), m_look.focusWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), m_look.radius - 2, m_look.radius - 2);
    } else if (m_look.focusMark == ButtonLook::FocusMark::Ring) {
        FocusRing::paint(p, QRectF(rect()), m_look.radius, m_look.focusColour.at(this), Qt::white);
    }
}

} // namespace dk
