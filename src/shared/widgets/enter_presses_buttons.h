#pragma once
// Enter and Return press the focused button, as Space does, on every screen and in every
// dialog (a desktop's convention; Qt's own buttons take Space alone). Installed once on the
// application.
#include <QObject>

namespace dk {

class EnterPressesButtons : public QObject
{
public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace dk
