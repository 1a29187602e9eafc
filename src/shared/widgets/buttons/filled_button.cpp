#include "shared/widgets/buttons/filled_button.h"

#include "core/theme/tones.h"
#include "shared/widgets/focus_ring.h"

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

void FilledButton::paintFocusMark(QPainter &p)
{
    if (!hasFocus() || !isEnabled()) return;
    if (m_look.focusMark == ButtonLook::FocusMark::InnerLine) {
        p.setPen(QPen(m_look.focusColour.at(this), m_look.focusWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), m_look.radius - 2, m_look.radius - 2);
    } else if (m_look.focusMark == ButtonLook::FocusMark::Ring) {
        FocusRing::paint(p, QRectF(rect()), m_look.radius, m_look.focusColour.at(this), tone::color(tone::white));
    }
}

} // namespace dk
