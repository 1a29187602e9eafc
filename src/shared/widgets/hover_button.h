#pragma once
// A painted button that knows whether the pointer is over it and repaints when that changes;
// the buttons that tint on hover build on it and only paint. Enter activates it (KeyButton).
#include "shared/widgets/key_button.h"

namespace dk {

class HoverButton : public KeyButton
{
    Q_OBJECT
public:
    using KeyButton::KeyButton;

    bool isHovered() const { return m_hover; }

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }

private:
    bool m_hover = false;
};

} // namespace dk
