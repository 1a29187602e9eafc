#pragma once
// The step between billing a group of games and taking the payment: shows the bill the
// system computed, takes the amount actually charged (whole rupees) and the way it is paid
// (cash, or khata when the games have a member). On a valid amount it closes and hands the
// amount and mode to the caller; it records nothing itself. A tap outside does not close it;
// Esc closes it as Cancel does, without an answer.
#include "core/models/member_model.h"
#include "core/models/payment_mode.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;

namespace dk {

class DialogFrame;
class ElidedLabel;
class FilledButton;
class OutlinedButton;
class ModalRoute;
class DigitsField;

class ConfirmAmountDialog : public QObject
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Confirm Amount");
    static inline const QString kRefused = QStringLiteral("Amount must be greater than 0 to print receipt.");
    using OnConfirm = std::function<void(double amount, LocalPaymentMode mode)>;

    // Opens the dialog over the window of `context`; the outcome reaches the caller only
    // through onConfirm (at most once). With a member the notice and the khata tile show.
    static ModalRoute *show(QWidget *context, std::optional<MemberModel> member, OnConfirm onConfirm,
                            double systemBill);

    // The dialog shown in `route`, or null.
    static ConfirmAmountDialog *of(ModalRoute *route);

    LocalPaymentMode mode() const { return m_mode; }
    DialogFrame *frame() const { return m_frame; }
    DigitsField *field() const { return m_field; }
    FilledButton *cashTile() const { return m_cash; }
    FilledButton *khataTile() const { return m_khata; }
    FilledButton *proceedButton() const { return m_proceed; }
    OutlinedButton *cancelButton() const { return m_cancel; }
    QLabel *noticeLabel() const { return m_notice; } // null without a member
    ElidedLabel *paymentForLabel() const { return m_paymentFor; } // null without a member
    QLabel *pasteNote() const { return m_pasteNote; }  // why a paste was not entered; hidden otherwise

    // The amount "Proceed to Payment" would charge now: the field's number, or the system
    // bill when the field is empty; none when the text is not a finite number.
    std::optional<double> enteredAmount() const;

    void proceed();
    void setMode(LocalPaymentMode mode);

private:
    ConfirmAmountDialog(std::optional<MemberModel> member, OnConfirm onConfirm, double systemBill);
    void paintTiles();

    std::optional<MemberModel> m_member;
    OnConfirm m_onConfirm;
    double m_systemBill;
    LocalPaymentMode m_mode = LocalPaymentMode::cash;
    bool m_confirmed = false;
    DialogFrame *m_frame = nullptr;
    DigitsField *m_field = nullptr;
    FilledButton *m_cash = nullptr;
    FilledButton *m_khata = nullptr;
    FilledButton *m_proceed = nullptr;
    OutlinedButton *m_cancel = nullptr;
    QLabel *m_notice = nullptr;
    ElidedLabel *m_paymentFor = nullptr;
    QLabel *m_pasteNote = nullptr;
};

} // namespace dk
