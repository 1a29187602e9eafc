/*
 * Shows a member's ledger and takes cash payments. LedgerModel holds the history entries and
 * exposes each column as a role. LedgerRow paints each row into the four cells that ledgerColumns
 * also gives LedgerHead. LedgerTable stacks the head over the list and sizes itself to the rows.
 * LedgerDialog shows the member through showMember and any payment in doubt through
 * showUnconfirmed. receiveCash and decide await the provider and pass each outcome to tell, which
 * refreshes the member where needed, shows a message bar and calls showUnconfirmed again.
 */
#include "screens/dashboard/tabs/members_tab/ledger_dialog.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/tones.h"
#include "provider/member_provider.h"
#include "screens/dashboard/tabs/members_tab/members_shared_widgets.h"
#include "shared/widgets/amount_paste.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/character_filter.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/theme_watch.h"
#include "shared/widgets/rounded_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace dk::members {

int LedgerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LedgerModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a row past the end gives an empty value.
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const HistoryEntry &e = m_entries[index.row()];
    switch (role) {
    case DateRole: return fmtDate(e.date);
    // The display role falls through to the description, so a plain view shows the description.
    case Qt::DisplayRole:
    case DescriptionRole: return e.description;
    case AmountRole: return entryAmountText(e);
    case AmountColorRole: return entryAmountColor(e);
    case BalanceRole: return entryBalanceText(e);
    default: return {};
    }
}

void LedgerModel::setEntries(const QList<HistoryEntry> &entries)
{
    // Equal entries skip the reset, so a reload with no change leaves the view alone.
    if (entries == m_entries) return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

namespace {

constexpr int kRowHeight = 44;

// The column cells of the ledger: 3 : 4 : 2 : 2.
QList<QRect> ledgerColumns(const QRect &r)
{
    // 12 px of padding on each side; every cell keeps the row's full height.
    const QRect inner = r.adjusted(12, 0, -12, 0);
    // The width is split into 11 units and the last column takes the remainder, so rounding leaves
    // no gap. For example, an inner width of 500 gives a unit of 45 and widths of 135, 180, 90 and
    // 95.
    const int unit = inner.width() / 11;
    const int widths[] = {3 * unit, 4 * unit, 2 * unit, inner.width() - 9 * unit};
    QList<QRect> cells;
    int x = inner.left();
    for (int w : widths) {
        cells << QRect(x, r.top(), w, r.height());
        x += w;
    }
    return cells;
}

class LedgerRow : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every row is kRowHeight high, which matches the view's uniform item sizes and the height
    // formula in LedgerTable.
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &) const override { return {o.rect.width(), kRowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The fonts are built once and shared by every paint.
        static const QFont small = interFont(11);
        static const QFont body = interFont(12);
        static const QFont bold = interFont(12, 700);
        // Colours come from the scheme of the widget being painted, so a theme change shows on the
        // next paint.
        const AppColorScheme &c = AppColorSchemeX::colors(option.widget);
        const QList<QRect> cells = ledgerColumns(option.rect);
        p->save();
        p->setFont(small);
        p->setPen(c.textSecondary);
        // Date and description are elided to fit their cells with a small gap; amount and balance
        // are drawn whole and right-aligned.
        p->drawText(cells[0], Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(index.data(LedgerModel::DateRole).toString(), Qt::ElideRight, cells[0].width() - 4));
        p->setFont(body);
        p->setPen(c.textPrimary);
        p->drawText(cells[1].adjusted(0, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(body).elidedText(index.data(LedgerModel::DescriptionRole).toString(), Qt::ElideRight,
                                                  cells[1].width() - 6));
        p->setFont(bold);
        p->setPen(index.data(LedgerModel::AmountColorRole).value<QColor>());
        p->drawText(cells[2], Qt::AlignRight | Qt::AlignVCenter, index.data(LedgerModel::AmountRole).toString());
        p->setFont(body);
        p->setPen(c.textPrimary);
        p->drawText(cells[3], Qt::AlignRight | Qt::AlignVCenter, index.data(LedgerModel::BalanceRole).toString());
        // A rule is drawn under every row but the last, which rests on the table's own border.
        if (index.row() < index.model()->rowCount() - 1) {
            p->setPen(QPen(c.border, 1));
            p->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
        }
        p->restore();
    }
};

class LedgerHead : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &c = AppColorSchemeX::colors(this);
        QPainter p(this);
        // A scheme counts as dark when its background lightness is below 128; the head then fills
        // with the surface colour.
        const bool dark = c.background.lightness() < 128;
        p.fillRect(rect(), dark ? c.surface : c.background);
        p.setPen(QPen(c.border, 1));
        p.drawLine(rect().bottomLeft(), rect().bottomRight());
        // The head uses the same column split as the rows, so the titles line up with the cells.
        const QList<QRect> cells = ledgerColumns(rect());
        p.setFont(interFont(9, 700, 0.6));
        p.setPen(c.textSecondary);
        p.drawText(cells[0], Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DATE"));
        p.drawText(cells[1], Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DESCRIPTION"));
        p.drawText(cells[2], Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("AMOUNT"));
        p.drawText(cells[3], Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("BALANCE"));
    }
};

// The bordered table of the ledger: at most 280 px high, scrolling inside itself.
class LedgerTable : public QWidget
{
public:
    LedgerTable(LedgerModel *model, QListView *&viewOut, QWidget *parent) : QWidget(parent), m_model(model)
    {
        // A 1 px padding keeps the head and the list inside the border painted in paintEvent.
        auto *col = paddedColumn(this, {1, 1, 1, 1}, 0);
        auto *head = new LedgerHead(this);
        head->setFixedHeight(32);
        col->addWidget(head);
        m_view = new QListView(this);
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setSelectionMode(QAbstractItemView::NoSelection);
        m_view->setFocusPolicy(Qt::NoFocus);
        m_view->setUniformItemSizes(true);
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        m_view->setModel(model);
        m_view->setItemDelegate(new LedgerRow(m_view));
        col->addWidget(m_view);
        // The view is handed back through viewOut, so the dialog keeps its own pointer to it.
        viewOut = m_view;
        // A reset changes the row count and with it the size hint, so the layout is asked to
        // recompute.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    }
    // The height is 34 px for the 32 px head and the two border pixels, plus 44 per row, capped at
    // 280. For example, 3 rows give 166, while 6 rows would give 298 and are cut to 280, with the
    // rest scrolling.
    QSize sizeHint() const override { return {400, qMin(280, 34 + int(m_model->rowCount()) * kRowHeight)}; }
    // The minimum equals the hint, so the layout cannot squeeze the table below its rows or its
    // cap.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintRoundedCard(this, QColor(), AppColorSchemeX::colors(this).border, 10);
    }

private:
    LedgerModel *m_model;
    QListView *m_view;
};

// The pale green box around the amount field and the button.
class CollectBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppColorSchemeX::colors(this).background.lightness() < 128;
        // A dark scheme gets a 10% green fill and a 50% green border; a light one gets the fixed
        // green wash and a 35% border.
        paintRoundedCard(this, dark ? withOpacity(tone::color(tone::green), 0.10) : QColor::fromRgba(tone::greenWash),
                         withOpacity(tone::color(tone::green), dark ? 0.5 : 0.35), 12);
    }
};

// The 46-px amount input: "PKR", a thin divider and the text field.
class AmountBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &c = AppColorSchemeX::colors(this);
        const bool dark = c.background.lightness() < 128;
        // A dark scheme fills the box with the input colour, a light one with white.
        paintRoundedCard(this, dark ? c.inputFill : tone::color(tone::white), c.border, 10);
    }
};

} // namespace

LedgerDialog *LedgerDialog::show(QWidget *context, MemberProvider &provider, const MemberModel &member,
                                 std::function<void()> onClosed)
{
    auto *dialog = new LedgerDialog(provider, member);
    ModalOptions options;
    // 20 px insets around the dialog inside the modal host.
    options.insets = QMargins(20, 20, 20, 20);
    ModalHost::show(
        context, dialog,
        [onClosed](const QVariant &) {
            if (onClosed) onClosed();
        },
        options);
    // Focus goes to the amount field once the dialog is shown, so typing starts there.
    dialog->m_amount->setFocus();
    return dialog;
}

LedgerDialog::LedgerDialog(MemberProvider &provider, const MemberModel &member)
    : DialogFrame(DialogFrameLook::member(560)), m_provider(provider), m_member(member)
{
    setObjectName(QStringLiteral("ledgerDialog"));
    QVBoxLayout *col = body();

    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    // The member's name gives way (elided, whole in the tooltip), the close cross stays.
    m_title = new ElidedLabel(QString(), this);
    watchTheme(m_title, [title = m_title] { applyTextStyle(title, {interFont(16, 700), mainText(title)}); });
    titles->addWidget(m_title);
    titles->addWidget(dialogLabel(QStringLiteral("Manage account history and payments"), interFont(12), mutedText, this));
    top->addLayout(titles, 1);
    top->addWidget(closeCross([this] { ModalHost::close(this); }, this), 0, Qt::AlignTop);
    col->addLayout(top);
    col->addSpacing(18);

    auto *box = new CollectBox(this);
    auto *bl = paddedColumn(box, {16, 14, 16, 16}, 10);
    bl->addWidget(dialogLabel(
        QStringLiteral("COLLECT PAYMENT"), interFont(11, 700, 0.8),
        [](const QWidget *) { return tone::color(tone::green); }, box));
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *amountBox = new AmountBox(box);
    amountBox->setFixedHeight(46);
    auto *al = paddedRow(amountBox, {14, 0, 10, 0}, 10);
    al->addWidget(dialogLabel(QStringLiteral("PKR"), interFont(13, 700), mutedText, amountBox));
    auto *divider = new QWidget(amountBox);
    divider->setFixedSize(1, 22);
    divider->setAutoFillBackground(true);
    watchTheme(divider, [divider] {
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, AppColorSchemeX::colors(divider).border);
        divider->setPalette(pal);
    });
    al->addWidget(divider);
    m_amount = new QLineEdit(amountBox);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setFrame(false);
    m_amount->setPlaceholderText(QStringLiteral("Enter cash amount"));
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits only when typed; a paste is read as one amount of whole rupees (below).
    m_amount->setValidator(CharacterFilter::digits(m_amount));
    m_amount->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    watchTheme(m_amount, [this] { applyTextStyle(m_amount, {interFont(14), AppColorSchemeX::colors(m_amount).textPrimary}); });
    // Return in the amount field does the same as pressing RECEIVE CASH.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { receiveCash(); });
    al->addWidget(m_amount, 1);
    row->addWidget(amountBox, 1);
    m_receive = new FilledButton(
        ButtonLook::memberFilled(tone::color(tone::green)), QStringLiteral("RECEIVE CASH"), [this] { receiveCash(); },
        box);
    m_receive->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is fixed at its natural width, so the amount box takes all the spare room in the
    // row.
    m_receive->setFixedWidth(m_receive->sizeHint().width());
    row->addWidget(m_receive);
    bl->addLayout(row);
    // Red lines under the amount: why a paste was not entered, and a payment not confirmed yet.
    auto note = [box, bl](const QString &name) {
        QLabel *l = dialogLabel(
            QString(), interFont(12, 600), [](const QWidget *) { return tone::color(tone::red); }, box);
        l->setObjectName(name);
        l->setWordWrap(true);
        bl->addWidget(l);
        return l;
    };
    m_pasteNote = note(QStringLiteral("pasteNote"));
    // A refused paste writes its reason into the first red note.
    AmountPaste::attach(m_amount, AmountRule::wholeRupees(), AmountPaste::noteIn(m_pasteNote));
    m_unconfirmed = note(QStringLiteral("unconfirmedPayment"));
    // The operator's answer when the back-end's ledger cannot tell.
    m_decision = new QWidget(box);
    auto *answers = bareRow(m_decision, 10);
    m_recorded = new FilledButton(
        ButtonLook::memberFilled(tone::color(tone::green)), QStringLiteral("RECORDED"), [this] { decide(true); },
        m_decision);
    m_notRecorded = new OutlinedButton(
        ButtonLook::memberOutlined(), QStringLiteral("NOT RECORDED"), [this] { decide(false); }, m_decision);
    answers->addWidget(m_recorded);
    answers->addWidget(m_notRecorded);
    answers->addStretch(1);
    bl->addWidget(m_decision);
    col->addWidget(box);
    col->addSpacing(20);

    auto *line = new QHBoxLayout;
    line->addWidget(dialogLabel(QStringLiteral("Recent Transactions"), interFont(14, 700), mainText, this), 1);
    line->addWidget(dialogLabel(QStringLiteral("Current Balance: "), interFont(13, 700), mainText, this));
    m_balanceValue = new QLabel(this);
    m_balanceValue->setObjectName(QStringLiteral("balanceValue"));
    m_balanceValue->setTextFormat(Qt::PlainText);
    line->addWidget(m_balanceValue);
    col->addLayout(line);
    col->addSpacing(12);

    m_ledger = new LedgerModel(this);
    // Page 0 is the "No transactions yet" label and page 1 the table; showsNoTransactions reads
    // which one is current.
    m_body = new QStackedWidget(this);
    auto *none = dialogLabel(QStringLiteral("No transactions yet"), interFont(13), mutedText, m_body);
    none->setAlignment(Qt::AlignCenter);
    none->setMinimumHeight(80);
    m_body->addWidget(none);
    m_body->addWidget(new LedgerTable(m_ledger, m_view, m_body));
    col->addWidget(m_body);

    // The constructor uses the same two calls that tell uses after an outcome, so the first view
    // and later refreshes come from one path.
    showMember();
    showUnconfirmed();
}

QString LedgerDialog::unconfirmedText(double amount)
{
    return QStringLiteral("The payment of PKR %1 is not confirmed by the server yet. RECEIVE CASH checks it first; "
                          "no other payment is taken until then.")
        .arg(wholeRupees(amount));
}

QString LedgerDialog::unclearText(double amount)
{
    return QStringLiteral("The server's ledger cannot show whether the payment of PKR %1 was recorded: another payment "
                          "may explain it. Check the ledger below: RECORDED if the payment is in it, NOT RECORDED if not.")
        .arg(wholeRupees(amount));
}

QString LedgerDialog::foundText(double amount)
{
    return QStringLiteral("The payment of PKR %1 was recorded by the server. Nothing more was taken.").arg(wholeRupees(amount));
}

QString LedgerDialog::missingText(double amount)
{
    return QStringLiteral("The payment of PKR %1 did not reach the server. Nothing was taken.").arg(wholeRupees(amount));
}

bool LedgerDialog::showsNoTransactions() const
{
    return m_body->currentIndex() == 0;
}

void LedgerDialog::showMember()
{
    m_title->setFullText(QStringLiteral("Member Ledger: ") + m_member.name);
    m_balanceValue->setText(ledgerBalanceText(m_member.currentBalance));
    applyTextStyle(m_balanceValue, {interFont(13, 700), ledgerBalanceColor(m_member.currentBalance)});
    m_ledger->setEntries(m_member.history.entries());
    // The stack is fixed to the current page's hint because a QStackedWidget otherwise sizes to
    // its largest page; without this, an empty ledger would keep the table's height.
    m_body->setCurrentIndex(m_member.history.isEmpty() ? 0 : 1);
    m_body->setFixedHeight(m_body->currentWidget()->sizeHint().height());
    updateGeometry();
}

void LedgerDialog::showUnconfirmed()
{
    const std::optional<PaymentInDoubt> pending = m_provider.paymentToReport(m_member);
    // unclear is asked only when a payment is pending. With none pending, the note is emptied and
    // hidden, and so is the RECORDED / NOT RECORDED row.
    const bool unclear = pending && m_provider.paymentUnclear(m_member);
    m_unconfirmed->setText(!pending ? QString() : unclear ? unclearText(pending->amount) : unconfirmedText(pending->amount));
    m_unconfirmed->setVisible(pending.has_value());
    m_decision->setVisible(unclear);
    updateGeometry();
}

QString LedgerDialog::notTakenText(const QString &why)
{
    // The reason is trimmed and given a final full stop if it lacks one, e.g. "limit reached "
    // gives "Payment not taken. limit reached.".
    QString text = QStringLiteral("Payment not taken. ") + why.trimmed();
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

void LedgerDialog::tell(const PaymentOutcome &outcome)
{
    using State = PaymentOutcome::State;
    // An earlier payment's outcome (decided or not) and an unclear one bring the back-end's
    // copy: its ledger is what the operator decides by.
    if (outcome.member && (outcome.taken() || outcome.earlier || outcome.state == State::Unclear)) {
        m_member = *outcome.member;
        showMember();
    }
    switch (outcome.state) {
    case State::Taken:
        m_amount->clear();
        // A new payment that was taken shows no bar; only an earlier one found on the server is
        // announced.
        if (outcome.earlier) MessageBarHost::show(this, foundText(outcome.amount));
        break;
    case State::Unknown:
        MessageBarHost::showError(this, unconfirmedText(outcome.amount), 6000);
        break;
    case State::Unclear:
        MessageBarHost::showError(this, unclearText(outcome.amount), 6000);
        break;
    case State::Refused:
        if (outcome.earlier) {
            MessageBarHost::showError(this, missingText(outcome.amount), 6000);
            break;
        }
        // A refused new payment is reported in the same way as one that was not sent.
        [[fallthrough]];
    case State::NotSent:
        // A connection failure or an empty reason gets the generic kPaymentFailed for 4 s; a
        // reason given with the outcome is shown for 6 s.
        if (outcome.connection || outcome.failure.isEmpty()) MessageBarHost::showError(this, kPaymentFailed, 4000);
        else MessageBarHost::showError(this, notTakenText(outcome.failure), 6000);
        break;
    }
    // Runs after every outcome, so the note and the decision row follow the provider's new state.
    showUnconfirmed();
}

QCoro::Task<> LedgerDialog::decide(bool taken)
{
    // m_isProcessing is shared with receiveCash, so the dialog has only one request to the
    // provider in flight.
    if (m_isProcessing) co_return;
    m_isProcessing = true;
    // Only the pressed button shows its loading state.
    m_recorded->setLoading(taken);
    m_notRecorded->setLoading(!taken);
    QPointer<LedgerDialog> self(this);
    const PaymentOutcome outcome = co_await m_provider.decidePayment(m_member, taken);
    // If the dialog is gone or its modal is closing, nothing is shown and the flags are left as
    // they are.
    if (!self) co_return;
    ModalRoute *route = ModalRoute::of(this);
    if (!route || route->isClosing()) co_return;
    tell(outcome);
    m_isProcessing = false;
    m_recorded->setLoading(false);
    m_notRecorded->setLoading(false);
}

QCoro::Task<> LedgerDialog::receiveCash()
{
    if (m_isProcessing) co_return;
    // While an earlier payment is not confirmed, a press only finds out what became of it.
    const bool checking = m_provider.paymentToReport(m_member).has_value();
    bool ok = false;
    const double amount = m_amount->text().trimmed().toDouble(&ok);
    // With no payment pending, an empty, unparsable or non-positive amount does nothing. With one
    // pending, the press goes ahead whatever is typed.
    if (!checking && (!ok || amount <= 0)) co_return;
    m_isProcessing = true;
    m_receive->setLoading(true);
    QPointer<LedgerDialog> self(this);
    // Text that does not parse is sent as 0, a case only the checking press reaches.
    const PaymentOutcome outcome = co_await m_provider.receivePayment(m_member, ok ? amount : 0);
    if (!self) co_return;
    ModalRoute *route = ModalRoute::of(this);
    if (!route || route->isClosing()) co_return;
    tell(outcome);
    m_isProcessing = false;
    m_receive->setLoading(false);
}

} // namespace dk::members
