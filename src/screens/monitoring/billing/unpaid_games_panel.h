#pragma once
// The right-hand column of the desktop monitoring screen: every unpaid game, gathered into
// bills. Bills are selected and merged into one ticket, paid in cash or on a member's khata
// (the "Print" chip, ending with the session bill), and their details opened. A bill whose
// payment runs takes no taps; a bill is paid once, wholly or not at all.
#include "core/models/member_model.h"
#include "core/models/payment_mode.h"
#include "core/models/session_bill.h"
#include "core/utils/coalesced.h"
#include "provider/game_provider.h"
#include "screens/monitoring/billing/unpaid_bills.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace dk {

class AppProviders;

// One bill of the panel. Its look is rebuilt only when what it shows changes.
class BillCard : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        UnpaidBill bill;
        QString tableName;
        bool selected = false;
        bool inert = false; // its payment runs
        bool operator==(const State &) const = default;
    };

    explicit BillCard(QWidget *parent = nullptr);
    // False when the state is the one shown already.
    bool setState(const State &state);
    const State &state() const { return m_state; }

    QAbstractButton *checkBox() const { return m_check; }
    QAbstractButton *printChip() const { return m_print; } // null when the sum is 0
    QWidget *payingSign() const { return m_paying; }       // shown in the chip's place while paying
    QStringList texts() const;
    int builds() const { return m_builds; }

signals:
    void toggled(bool selected);
    void printRequested();
    void detailsRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void build();

    State m_state;
    bool m_hasState = false;
    QWidget *m_content = nullptr;
    QAbstractButton *m_check = nullptr;
    QAbstractButton *m_print = nullptr;
    QWidget *m_paying = nullptr;
    QVariantAnimation m_highlight;
    int m_builds = 0;
};

// A bill found paid on another counter: its table, the amount and what to do, kept at the
// top of the list until the operator closes it.
class PaidThereCard : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Paid on another counter");
    static inline const QString kClose = QStringLiteral("Close");

    PaidThereCard(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    QAbstractButton *closeButton() const { return m_close; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_text;
    QAbstractButton *m_close;
};

class UnpaidGamesPanel : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Unpaid Sessions");
    static inline const QString kEmpty = QStringLiteral("No unpaid games");
    static inline const QString kMerge = QStringLiteral("Merge into Ticket");
    static inline const QString kPaymentFailed = QStringLiteral("Payment failed");

    explicit UnpaidGamesPanel(QWidget *parent = nullptr);

    const QList<qint64> &selectedIds() const { return m_selectedIds; }
    const QList<UnpaidBill> &bills() const { return m_bills; }
    BillCard *cardOf(qint64 key) const { return m_cards.value(key); }
    QList<BillCard *> cards() const;
    // The bills found paid on another counter, oldest first.
    QList<PaidThereCard *> paidThereCards() const;
    QAbstractButton *mergeButton() const { return m_merge; }
    QLabel *selectedLabel() const { return m_selectedCount; }
    QLabel *emptyLabel() const { return m_empty; }
    bool isPaying(const UnpaidBill &bill) const;
    int cardsCreated() const { return m_cardsCreated; }

    void toggle(qint64 gameId, bool value);
    bool canMerge() const;
    QCoro::Task<> merge();
    // The payment flow of one bill: takes the bill as it is now and opens the amount dialog.
    void printTicket(const UnpaidBill &bill);
    void showTicketDetails(const UnpaidBill &bill);
    // Rebuilds the bills from the game holder's unpaid list (done after its notifications).
    void rebuild();

    // The bill as its payment takes it, before anything is changed.
    struct Snapshot
    {
        UnpaidBill bill;
        std::optional<qint64> ticketId;
        double amount = 0;
        QList<QVariantMap> games;
        std::optional<MemberModel> payer;
        QList<SelectedCanteenItem> canteenItems;
        QDateTime startTime;
        QDateTime endTime;
        QString tableName;
    };
    std::optional<Snapshot> snapshotOf(const UnpaidBill &bill) const;
    // The confirm action of the amount dialog.
    static QCoro::Task<> confirm(QPointer<UnpaidGamesPanel> panel, QPointer<QWidget> window, Snapshot snapshot,
                                 double amount, LocalPaymentMode mode);

signals:
    // A payment ended: paid (the bill is shown) or not.
    void paymentFinished(bool paid);

private:
    void scheduleRebuild();
    void showPaidThere();
    QString tableName(qint64 tableId) const;
    void setPaying(const QList<qint64> &ids, bool paying);

    AppProviders *m_providers;
    QList<qint64> m_selectedIds;
    QList<UnpaidBill> m_bills;
    QHash<qint64, BillCard *> m_cards;
    QList<GameProvider::PaidThere> m_paidThere; // as the cards show them
    QList<PaidThereCard *> m_paidThereCards;
    QSet<qint64> m_paying;
    bool m_merging = false;
    Coalesced m_rebuild{this, [this] { rebuild(); }};
    int m_cardsCreated = 0;
    QLabel *m_selectedCount;
    QLabel *m_empty;
    QWidget *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QAbstractButton *m_merge;
};

} // namespace dk
