#pragma once
// "Update Security PIN": current, new and confirmation PIN (digits only, at most four). The
// checks run in order (mismatch, four digits, the current PIN when one is stored) and the
// first that fails opens an alert; otherwise the change goes to the back-end, and a PIN it
// took is kept on this computer for the PIN gate.
#include <QCoroTask>
#include <QWidget>

#include "screens/dashboard/tabs/club_settings_tab/dialog_controls.h"
#include "shared/widgets/dialog_frame.h"

namespace dk {
class ModalRoute;
}

namespace dk::club_settings {


class UpdatePinDialog : public DialogFrame
{
    Q_OBJECT
public:
    static ModalRoute *show(QWidget *context);

    explicit UpdatePinDialog(QWidget *parent = nullptr);
    PinField *currentField() const { return m_current; }
    PinField *newField() const { return m_new; }
    PinField *confirmField() const { return m_confirm; }
    DialogButtons *buttons() const { return m_buttons; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> save();
    // An alert above this dialog with one "OK"; a tap beside it closes it too.
    ModalRoute *showErrorDialog(const QString &title, const QString &text);

private:
    void setLoading(bool loading);
    PinField *m_current;
    PinField *m_new;
    PinField *m_confirm;
    DialogButtons *m_buttons;
    bool m_loading = false;
};

} // namespace dk::club_settings
