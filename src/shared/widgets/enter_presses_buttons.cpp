/*
 * Installs one application-wide event filter that makes an unmodified Return or Enter on the
 * focused, enabled button click it.
 */
#include "shared/widgets/enter_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace dk {

void EnterPressesButtons::install()
{
    static EnterPressesButtons *filter = nullptr;
    // The static pointer makes later calls do nothing, and without a QApplication nothing is
    // installed.
    if (filter || !qApp)
        return;
    filter = new EnterPressesButtons(qApp);
    qApp->installEventFilter(filter);
}

bool EnterPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // KeypadModifier is masked off so keypad Enter counts; any other modifier lets the key
    // through.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The key is swallowed even when the button is disabled or the key repeats, so holding Enter
    // clicks once.
    if (button->isEnabled() && !key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace dk
