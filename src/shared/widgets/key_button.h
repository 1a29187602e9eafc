#pragma once
// A painted button that the keyboard works as on every desktop: Enter and Return activate it
// as Space does, and paintFocusRing draws the theme's focus ring while it has the focus.
#include "core/theme/tones.h"
#include "shared/widgets/focus_ring.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace dk {

class KeyButton : public QAbstractButton
{
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (isEnabled() && !e->isAutoRepeat()) click();
            e->accept();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
    // The ring inside the button's outline (rounded by `radius`), with a white line inside it
    // so that it shows on any fill.
    void paintFocusRing(QPainter &p, qreal radius) const
    {
        if (hasFocus()) FocusRing::paint(p, QRectF(rect()), radius, FocusRing::colour(this), tone::color(tone::white));
    }
};

} // namespace dk
