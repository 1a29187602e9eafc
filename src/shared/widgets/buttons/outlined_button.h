#pragma once
// The outlined (or quietly filled) button of every screen: an outline that may change with
// the focus around a fill that may change while pressed or pointed at, and the label, icon
// or busy sign, all after its ButtonLook (button_look.h names the application's variants).
#include "shared/widgets/buttons/labelled_button.h"

namespace dk {

class OutlinedButton : public LabelledButton
{
    Q_OBJECT
public:
    using LabelledButton::LabelledButton;

protected:
    void paintShape(QPainter &p) override;
};

} // namespace dk
