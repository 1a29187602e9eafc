#pragma once
// "Member Ledger": one member's balance and ledger as the back-end keeps it, and the box in
// which the owner receives cash towards the dues (recorded on the back-end at once, so it
// needs a connection). The dialog shows its own copy of the member, replaced only by the
// answer of a successful receipt.
#include "core/models/member_model.h"
#include "database/repositories/record_repositories.h"
#include "screens/dashboard/tabs/members_tab/member_dialog_card.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace dk {
class ElidedLabel;
class MemberProvider;
}

namespace dk::members {

class MemberField;

// The ledger's entries as a list model; each row's texts under the roles below.
class LedgerModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { DateRole = Qt::UserRole + 1, DescriptionRole, AmountRole, AmountColorRole, BalanceRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setEntries(const QList<HistoryEntry> &entries);

private:
    QList<HistoryEntry> m_entries;
};

class LedgerDialog : public DialogFrame
{
    Q_OBJECT
public:
    // A payment not taken for the connection (offline, or its answer never came).
    static inline const QString kPaymentFailed = QStringLiteral("Payment requires internet connection");
    // A payment not taken for another reason (`why`).
    static QString notTakenText(const QString &why);
    // A payment posted without an answer: the dialog says so, and RECEIVE CASH first finds out.
    static QString unconfirmedText(double amount);
    // The back-end's ledger cannot tell: the operator looks at it and says.
    static QString unclearText(double amount);
    static QString foundText(double amount);
    static QString missingText(double amount);

    static LedgerDialog *show(QWidget *context, MemberProvider &provider, const MemberModel &member,
                              std::function<void()> onClosed = {});

    const MemberModel &member() const { return m_member; }
    QLineEdit *amountField() const { return m_amount; }
    FilledButton *receiveButton() const { return m_receive; }
    QLabel *balanceLabel() const { return m_balanceValue; }
    LedgerModel *ledger() const { return m_ledger; }
    QListView *ledgerView() const { return m_view; }
    bool showsNoTransactions() const;
    bool isProcessing() const { return m_isProcessing; }
    // The line that tells of a payment whose outcome is not known yet (hidden otherwise).
    QLabel *unconfirmedNote() const { return m_unconfirmed; }
    // The operator's answer to a payment the ledger cannot tell (shown only then).
    FilledButton *recordedButton() const { return m_recorded; }
    OutlinedButton *notRecordedButton() const { return m_notRecorded; }
    // The line under the amount that says why a paste was not entered (hidden otherwise).
    QLabel *pasteNote() const { return m_pasteNote; }

    QCoro::Task<> receiveCash();
    // The operator's word on an unclear payment: it is in the ledger (taken) or not.
    QCoro::Task<> decide(bool taken);

private:
    LedgerDialog(MemberProvider &provider, const MemberModel &member);
    void showMember();
    void showUnconfirmed();
    void tell(const PaymentOutcome &outcome);

    MemberProvider &m_provider;
    MemberModel m_member;
    ElidedLabel *m_title;
    QLineEdit *m_amount;
    FilledButton *m_receive;
    QLabel *m_balanceValue;
    LedgerModel *m_ledger;
    QListView *m_view;
    QStackedWidget *m_body;
    QLabel *m_unconfirmed;
    QWidget *m_decision;
    FilledButton *m_recorded;
    OutlinedButton *m_notRecorded;
    QLabel *m_pasteNote;
    bool m_isProcessing = false;
};

} // namespace dk::members
