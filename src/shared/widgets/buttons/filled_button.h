#pragma once
// The filled button of every screen: its fill (darker while pressed or pointed at), a
// focus mark, and the label, icon or busy sign, all after its ButtonLook (button_look.h
// names the application's variants).
#include "shared/widgets/buttons/labelled_button.h"

namespace dk {

class FilledButton : public LabelledButton
{
    Q_OBJECT
public:
    using LabelledButton::LabelledButton;

protected:
    void paintShape(QPainter &p) override;
};

} // namespace dk
