/*
 * Builds the unpaid-bills panel of the monitoring screen. Its list holds one card per bill from
 * unpaid_bills::group, preceded by cards for bills found paid on another counter; the panel adds a
 * selection for merging and, on each card, a Print chip that starts the bill's payment. rebuild
 * turns state into widgets: it regroups the provider's unpaid games, drops stale selections,
 * reuses cards by bill key, reorders them, and updates the header count and the Merge button.
 * Provider changes are routed to scheduleRebuild. The game ids in m_selectedIds and m_paying are
 * shared by the toggle, merge and payment paths. A payment runs printTicket, then
 * ConfirmAmountDialog, then the confirm coroutine, which holds QPointers because the panel or the
 * window may be gone before it finishes.
 */
#include "screens/monitoring/billing/unpaid_games_panel.h"

#include "app/app_providers.h"
#include "core/models/session_bill.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/table_provider.h"
#include "screens/monitoring/billing/confirm_amount_dialog.h"
#include "screens/monitoring/billing/session_receipt_dialog.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/buttons/filled_button.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/dialog_frame.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/key_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_parts.h"
#include "shared/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace dk {


namespace {

// Text styles used throughout: plain white, dimmed white and green accent, each at a given size
// and weight.
TextStyle white(qreal size, int weight = 400) { return {interFont(size, weight), tone::color(tone::white)}; }
TextStyle dim(qreal size, int weight = 400) { return {interFont(size, weight), tone::color(tone::white128)}; }
TextStyle accent(qreal size, int weight = 600) { return {interFont(size, weight), tone::color(tone::green)}; }

// Amounts show with a "PKR " prefix in money::shortest form.
QString shortestPkr(double amount) { return QStringLiteral("PKR ") + money::shortest(amount); }

// A checkable 22×22 box painted by hand; BillCard forwards its clicks as the bill's selection
// toggle.
class CheckMark : public KeyButton
{
public:
    explicit CheckMark(QWidget *parent) : KeyButton(parent)
    {
        setCheckable(true);
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 2 px inset keeps the 1.6 px outline and the rounded corners inside the widget's
        // bounds.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor edge = tone::color(isChecked() ? tone::green : tone::white110);
        // A disabled box (its bill is being paid) fades its outline to 40% of its alpha.
        if (!isEnabled()) edge.setAlphaF(edge.alphaF() * 0.4);
        p.setPen(QPen(edge, 1.6));
        p.setBrush(isChecked() ? tone::color(tone::green) : QColor(Qt::transparent));
        p.drawRoundedRect(r, 4, 4);
        if (isChecked()) AppIcon::paint(p, r, QStringLiteral("check"), tone::color(tone::white), 15);
        paintFocusRing(p, 6);
    }
};

// The bill's print chip: printer and "Print" in green on a faint green fill inside a green
// outline; grey on a fainter fill while printing cannot start.
ChipLook printLook(bool enabled)
{
    const QColor green = tone::color(tone::green);
    const QColor ink = enabled ? green : tone::color(tone::white128);
    ChipLook look;
    // The enabled chip has an 18% green fill, the disabled one 6%; text and border share one ink
    // colour.
    look.fill = withAlphaF(green, enabled ? 0.18 : 0.06);
    look.text = ink;
    look.border = ink;
    look.radius = 13;
    look.padH = 9;
    look.height = 26;
    look.width = 68;
    look.font = interFont(12, 600);
    look.icon = QStringLiteral("print");
    look.iconPx = 15;
    look.iconGap = 3;
    return look;
}

} // namespace

// --- one bill ---

BillCard::BillCard(QWidget *parent) : QWidget(parent)
{
    // The whole card opens the bill's details on a click; the check mark handles selection on its
    // own.
    setCursor(Qt::PointingHandCursor);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSpacing(10);
    m_check = new CheckMark(this);
    l->addWidget(m_check, 0, Qt::AlignTop);
    // clicked fires only on user action, not on setChecked, so setState can set the check without
    // emitting toggled and starting another rebuild.
    connect(m_check, &QAbstractButton::clicked, this, [this](bool checked) { emit toggled(checked); });
    // The highlight runs from 0 to 1 over 150 ms; paintEvent reads its value, and each step
    // repaints.
    m_highlight.setDuration(150);
    m_highlight.setStartValue(0.0);
    m_highlight.setEndValue(1.0);
    connect(&m_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool BillCard::setState(const State &state)
{
    // rebuild calls setState on every card each time, so an unchanged state returns false and
    // leaves the card alone.
    if (m_hasState && state == m_state) return false;
    const bool selectionChanged = !m_hasState || state.selected != m_state.selected;
    // Content is rebuilt only when the bill or the table name changes. A change of selection or
    // payment only touches the check, the chip, the spinner and the highlight.
    const bool contentChanged = !m_hasState || state.bill != m_state.bill || state.tableName != m_state.tableName;
    m_state = state;
    m_hasState = true;
    m_check->setChecked(state.selected);
    // While its bill is being paid (inert) the card cannot be selected.
    m_check->setEnabled(!state.inert);
    if (contentChanged) build();
    // m_print is null for a bill whose sum is not above 0, so that bill has neither chip nor
    // spinner to switch.
    if (m_print) {
        m_print->setEnabled(!state.inert);
        // While its payment runs (it may look at the back-end first) the bill shows it is busy.
        m_print->setVisible(!state.inert);
        m_paying->setVisible(state.inert);
    }
    if (selectionChanged) {
        m_highlight.setDirection(state.selected ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A hidden card does not animate. Setting the time to 150 (the full duration) or 0 lands
        // the highlight directly on 1 or 0.
        if (isVisible()) m_highlight.start();
        else m_highlight.setCurrentTime(state.selected ? 150 : 0);
    }
    update();
    return true;
}

void BillCard::build()
{
    // m_builds counts how many times the content was rebuilt.
    ++m_builds;
    // Deleting the old content also deletes the chip and the spinner inside it, so both pointers
    // are cleared before a bill without a chip can leave them pointing at deleted widgets.
    delete m_content;
    m_print = nullptr;
    m_paying = nullptr;
    m_content = new QWidget(this);
    auto *col = bareColumn(m_content, 4);
    const UnpaidBill &bill = m_state.bill;
    const GameModel &first = bill.first();
    // group keys a bill by its ticket, so the first game's ticket is the one the whole bill
    // shares.
    if (first.ticketId) col->addWidget(makeLabel(QStringLiteral("🎫 Ticket #") + QString::number(*first.ticketId), accent(11)));
    auto *top = new QHBoxLayout;
    QLabel *name = makeElidedLabel(m_state.tableName, white(14, 600)); // gives way to the amount
    top->addWidget(name, 1);
    top->addWidget(makeLabel(shortestPkr(bill.sum()), accent(14, 700)));
    col->addLayout(top);
    // Only a bill with a positive sum gets a Print chip; a free bill cannot be paid from here.
    if (bill.sum() > 0) {
        auto *chip = new ChipButton(QStringLiteral("Print"), printLook(true), printLook(false), m_content);
        connect(chip, &QAbstractButton::clicked, this, [this] { emit printRequested(); });
        m_print = chip;
        // The chip's place holds the busy sign while the payment runs.
        auto *place = new QWidget(m_content);
        // The place is fixed at the chip's height, so swapping the chip for the spinner does not
        // shift the card's rows.
        place->setFixedHeight(chip->sizeHint().height());
        auto *row = new QHBoxLayout(place);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(chip);
        m_paying = new Spinner(18, 2, tone::color(tone::green), place);
        m_paying->setObjectName(QStringLiteral("payingSpinner"));
        m_paying->hide();
        row->addWidget(m_paying, 0, Qt::AlignVCenter);
        col->addWidget(place);
    }
    // The row appears only when the first game has members, but the count adds each game's member
    // list, so an id that appears in two games counts twice.
    if (first.hasMembers()) {
        qsizetype members = 0;
        for (const GameModel &g : bill.games) members += g.memberIdsList().size();
        col->addWidget(makeLabel(QStringLiteral("👤 ") + QString::number(members) + QStringLiteral(" member(s)"), dim(12)));
    }
    if (first.hasProducts()) {
        qsizetype lines = 0;
        for (const GameModel &g : bill.games) lines += g.productsList().size();
        col->addWidget(makeLabel(QStringLiteral("🍔 ") + QString::number(lines) + QStringLiteral(" items"), dim(12)));
    }
    // The times are those of the first game, the newest, not the span of the whole bill.
    col->addWidget(makeLabel(unpaid_bills::formatTime(first.startTime) + QStringLiteral(" → ") +
                             unpaid_bills::formatTime(first.endTime),
                         dim(12)));
    // The card's layout is the QHBoxLayout made in the constructor; the content goes after the
    // check mark and takes the stretch.
    static_cast<QHBoxLayout *>(layout())->addWidget(m_content, 1);
}

QStringList BillCard::texts() const
{
    QStringList out;
    if (!m_content) return out;
    // findChildren searches recursively, so labels nested inside inner layouts' widgets are
    // included too.
    for (QLabel *l : m_content->findChildren<QLabel *>()) out << l->text();
    return out;
}

void BillCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Before any animation has run, currentValue may be invalid, so the value falls back to the
    // selection.
    const qreal t = m_highlight.currentValue().isValid() ? m_highlight.currentValue().toReal() : (m_state.selected ? 1 : 0);
    // White at 10 (of 255), 24 once selected; the outline from white to green.
    QColor fill = tone::color(tone::white);
    // Example: halfway through, t = 0.5 gives an alpha of 17.
    fill.setAlpha(int(10 + t * 14));
    const QColor green = tone::color(tone::green);
    // Each channel moves from 1 (white) towards green by t, and the alpha moves from 0.08 to 1. At
    // t = 0 the outline is white at 8%.
    QColor edge = QColor::fromRgbF(1 + (green.redF() - 1) * t, 1 + (green.greenF() - 1) * t, 1 + (green.blueF() - 1) * t,
                                   0.08 + t * 0.92);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Accepting the press makes the release come to this card as well.
void BillCard::mousePressEvent(QMouseEvent *e) { e->accept(); }

void BillCard::mouseReleaseEvent(QMouseEvent *e)
{
    // A release dragged outside the card opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) emit detailsRequested();
}

// --- a bill paid on another counter ---

PaidThereCard::PaidThereCard(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paidThereCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new IconView(QStringLiteral("error_outline"), 16, tone::color(tone::red), this));
    head->addWidget(makeLabel(kTitle, white(13, 700)), 1);
    col->addLayout(head);
    m_text = makeLabel(text, white(12));
    m_text->setWordWrap(true);
    col->addWidget(m_text);
    // Close only asks the panel. The card goes away when the provider's paid-there list changes
    // and showPaidThere rebuilds the cards.
    m_close = new FilledButton(ButtonLook::cardPill(tone::color(tone::white40), tone::color(tone::white), QString(), 26),
                               kClose, [this] { emit closeRequested(); }, this);
    col->addWidget(m_close, 0, Qt::AlignRight);
}

QString PaidThereCard::text() const { return m_text->text(); }

void PaidThereCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = tone::color(tone::red);
    p.setPen(QPen(red, 1));
    // Red outline on a 16% red fill.
    p.setBrush(withAlphaF(red, 0.16));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- the panel ---

UnpaidGamesPanel::UnpaidGamesPanel(QWidget *parent) : QWidget(parent), m_providers(AppProviders::current())
{
    setObjectName(QStringLiteral("unpaidGamesPanel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tone::color(tone::nightPanel));
    setPalette(pal);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("receipt"), 20, tone::color(tone::green), devicePixelRatioF()));
    head->addWidget(icon);
    head->addSpacing(6);
    head->addWidget(makeLabel(kTitle, white(16, 700)), 1);
    m_selectedCount = makeLabel(QString(), accent(12, 600), this);
    m_selectedCount->hide();
    head->addWidget(m_selectedCount);
    col->addLayout(head);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus); // the bills' controls take the focus, not the list
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(10);
    // The trailing stretch keeps the cards at the top; cards are inserted before it by index.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    // The scroll area fills its content's background: the panel's own shows through.
    m_list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);
    m_empty = makeLabel(kEmpty, dim(14), this);
    m_empty->setAlignment(Qt::AlignCenter);
    // The empty label and the scroll area share the same space; rebuild shows exactly one of them.
    col->addWidget(m_empty, 1);

    m_merge = new FilledButton(ButtonLook::monitoringMerge(), kMerge,
                               [this] { detach(merge(), QStringLiteral("[GAME] Merge")); }, this);
    col->addWidget(m_merge);

    if (m_providers) {
        connect(&m_providers->games(), &GameProvider::changed, this, &UnpaidGamesPanel::scheduleRebuild);
        connect(&m_providers->tables(), &TableProvider::changed, this, &UnpaidGamesPanel::scheduleRebuild);
        // The load runs detached. The rebuild below shows whatever the provider holds now, and
        // later changes arrive through changed.
        detach(m_providers->games().loadUnpaidGames(), QStringLiteral("[GAME] Loading the unpaid games"));
    }
    rebuild();
}

QList<BillCard *> UnpaidGamesPanel::cards() const
{
    QList<BillCard *> out;
    // Cards come in bill order from m_bills, not in the hash's order.
    for (const UnpaidBill &b : m_bills) out << m_cards.value(b.key);
    return out;
}

QList<PaidThereCard *> UnpaidGamesPanel::paidThereCards() const { return m_paidThereCards; }

void UnpaidGamesPanel::scheduleRebuild() { m_rebuild.request(); }

QString UnpaidGamesPanel::tableName(qint64 tableId) const
{
    // Without providers the table gets TableModel's name for an unknown id.
    return m_providers ? m_providers->tables().nameOf(tableId) : TableModel::unknownName(tableId);
}

bool UnpaidGamesPanel::isPaying(const UnpaidBill &bill) const
{
    for (const GameModel &g : bill.games) {
        // A bill counts as paying as soon as any one of its games is in m_paying.
        if (g.id && m_paying.contains(*g.id)) return true;
    }
    return false;
}

void UnpaidGamesPanel::rebuild()
{
    m_bills = unpaid_bills::group(m_providers ? m_providers->games().unpaidGames() : QList<GameModel>{});

    // Only listed unpaid games stay selected (a bill paid meanwhile leaves the selection).
    QSet<qint64> listed;
    for (const UnpaidBill &b : m_bills) {
        for (qint64 id : b.gameIds()) listed.insert(id);
    }
    // Example: with 3 and 8 selected, if game 8 has left the unpaid list, the selection becomes 3.
    m_selectedIds.removeIf([&listed](qint64 id) { return !listed.contains(id); });

    // The paid-there cards are placed first, because the bills' positions count from after them.
    showPaidThere();
    QHash<qint64, BillCard *> kept;
    int position = int(m_paidThereCards.size()); // the bills come after the ones paid there
    for (const UnpaidBill &b : m_bills) {
        // take removes each reused card from m_cards, so the cards left over belong to bills that
        // are gone and are deleted below.
        BillCard *card = m_cards.take(b.key);
        if (!card) {
            card = new BillCard(m_list);
            ++m_cardsCreated;
            const qint64 key = b.key;
            // The handlers capture the key, not the bill, because m_bills is replaced on every
            // rebuild; each handler looks the bill up again when it fires.
            connect(card, &BillCard::toggled, this, [this, key](bool on) {
                // Each toggle() rebuilds m_bills: the bill's games are taken first.
                QList<qint64> ids;
                for (const UnpaidBill &bill : m_bills)
                    if (bill.key == key && !isPaying(bill)) ids = bill.gameIds();
                for (qint64 id : ids) toggle(id, on);
            });
            connect(card, &BillCard::printRequested, this, [this, key] {
                for (const UnpaidBill &bill : m_bills) {
                    if (bill.key == key) printTicket(bill);
                }
            });
            connect(card, &BillCard::detailsRequested, this, [this, key] {
                for (const UnpaidBill &bill : m_bills) {
                    if (bill.key == key) showTicketDetails(bill);
                }
            });
        }
        const bool selected =
            std::any_of(m_selectedIds.begin(), m_selectedIds.end(), [&b](qint64 id) { return b.hasGame(id); });
        // State in order: bill, table name, selected, inert (payment running).
        card->setState({b, tableName(b.first().tableId), selected, isPaying(b)});
        // A card is moved only when it is out of place, so an unchanged order leaves the layout
        // alone.
        if (m_listLayout->indexOf(card) != position) {
            m_listLayout->removeWidget(card);
            m_listLayout->insertWidget(position, card);
        }
        card->show();
        ++position;
        kept.insert(b.key, card);
    }
    for (BillCard *stale : std::as_const(m_cards)) delete stale;
    m_cards = std::move(kept);

    const bool empty = m_bills.isEmpty() && m_paidThereCards.isEmpty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    m_selectedCount->setVisible(!m_selectedIds.isEmpty());
    // The count is of games, not bills: a selected bill of three games shows "3 selected".
    m_selectedCount->setText(QString::number(m_selectedIds.size()) + QStringLiteral(" selected"));
    m_merge->setEnabled(canMerge());
}

// The bills found paid on another counter, over the unpaid ones; built again only when they
// change.
void UnpaidGamesPanel::showPaidThere()
{
    const QList<GameProvider::PaidThere> paid = m_providers ? m_providers->games().paidThere() : QList<GameProvider::PaidThere>{};
    // Comparing with the last list keeps every rebuild from recreating these cards.
    if (paid == m_paidThere) return;
    m_paidThere = paid;
    qDeleteAll(m_paidThereCards);
    m_paidThereCards.clear();
    for (const GameProvider::PaidThere &one : paid) {
        auto *card = new PaidThereCard(one.text, m_list);
        const qint64 gameId = one.gameId;
        connect(card, &PaidThereCard::closeRequested, this, [this, gameId] {
            if (m_providers) m_providers->games().closePaidThere(gameId);
        });
        // The cards take indices 0 to n-1, ahead of every bill card.
        m_listLayout->insertWidget(int(m_paidThereCards.size()), card);
        card->show();
        m_paidThereCards << card;
    }
    // The list shows them from its top.
    if (!paid.isEmpty()) static_cast<QScrollArea *>(m_scroll)->verticalScrollBar()->setValue(0);
}

void UnpaidGamesPanel::toggle(qint64 gameId, bool value)
{
    if (value) {
        // Appending without duplicates keeps the selection in the order the games were picked.
        if (!m_selectedIds.contains(gameId)) m_selectedIds.append(gameId);
    } else {
        m_selectedIds.removeAll(gameId);
    }
    rebuild();
}

bool UnpaidGamesPanel::canMerge() const
{
    // A merge already running blocks a second one.
    if (m_merging) return false;
    for (const UnpaidBill &b : m_bills) {
        const bool selected =
            std::any_of(m_selectedIds.begin(), m_selectedIds.end(), [&b](qint64 id) { return b.hasGame(id); });
        // A selected bill whose payment runs blocks the merge.
        if (selected && isPaying(b)) return false;
    }
    return unpaid_bills::canMerge(m_bills, m_selectedIds);
}

QCoro::Task<> UnpaidGamesPanel::merge()
{
    // The check is repeated here because the detached task starts later than the click, and the
    // state may have changed by then.
    if (!canMerge() || !m_providers) co_return;
    GameProvider &games = m_providers->games();
    // The ids are copied because the selection may change while the merge is awaited.
    const QList<qint64> ids = m_selectedIds;
    m_merging = true;
    m_merge->setEnabled(false);
    try {
        const qint64 ticket = co_await guarded(this, games.mergeGames(ids));
        MessageBarHost::show(this, QStringLiteral("Ticket Created: ") + QString::number(ticket));
        // The selection is cleared only on success; after a failure it stays, so the merge can be
        // tried again.
        m_selectedIds.clear();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[GAME] Merge failed: ") + QString::fromUtf8(e.what()));
    }
    // m_merging is reset on both paths, and rebuild then re-enables Merge through canMerge.
    m_merging = false;
    rebuild();
}

std::optional<UnpaidGamesPanel::Snapshot> UnpaidGamesPanel::snapshotOf(const UnpaidBill &bill) const
{
    Snapshot s;
    s.bill = bill;
    s.ticketId = bill.first().ticketId;
    s.amount = bill.sum();
    s.games = unpaid_bills::breakdown(bill, m_providers ? m_providers->games().sessionGames()
                                                        : QHash<qint64, QList<QVariantMap>>{});
    if (m_providers) {
        for (qint64 id : unpaid_bills::memberIds(bill)) {
            // The payer is the first member, in bill order, that namedByGame resolves; with none
            // the snapshot has no payer.
            if (auto m = m_providers->members().namedByGame(id)) {
                s.payer = *m;
                break;
            }
        }
    }
    s.canteenItems = unpaid_bills::canteenItems(bill);
    const auto start = unpaid_bills::startTime(bill);
    const auto end = unpaid_bills::endTime(bill);
    // A single unreadable stored time refuses the whole snapshot; printTicket then reports the
    // payment as failed.
    if (!start || !end) return std::nullopt;
    s.startTime = *start;
    s.endTime = *end;
    s.tableName = tableName(bill.first().tableId);
    return s;
}

void UnpaidGamesPanel::printTicket(const UnpaidBill &bill)
{
    if (isPaying(bill) || bill.games.isEmpty()) return;
    const std::optional<Snapshot> snapshot = snapshotOf(bill);
    if (!snapshot) {
        logLine(QStringLiteral("❌ PAYMENT ERROR: a stored start or end time of the bill cannot be read"));
        MessageBarHost::show(this, kPaymentFailed);
        return;
    }
    // The callback runs after the dialog closes, by which time the panel or its window may have
    // been deleted; the QPointers become null in that case.
    QPointer<UnpaidGamesPanel> self(this);
    QPointer<QWidget> window = this->window();
    // The snapshot is copied into the callback, so later rebuilds do not change what gets paid.
    const Snapshot s = *snapshot;
    ConfirmAmountDialog::show(
        this, s.payer,
        [self, window, s](double amount, LocalPaymentMode mode) {
            detach(confirm(self, window, s, amount, mode), QStringLiteral("[GAME] Payment"));
        },
        s.amount);
}

void UnpaidGamesPanel::setPaying(const QList<qint64> &ids, bool paying)
{
    for (qint64 id : ids) {
        if (paying) m_paying.insert(id);
        else m_paying.remove(id);
    }
    // The rebuild turns the bill's card inert and shows its spinner, or the reverse.
    rebuild();
}

QCoro::Task<> UnpaidGamesPanel::confirm(QPointer<UnpaidGamesPanel> panel, QPointer<QWidget> window, Snapshot s,
                                        double amount, LocalPaymentMode mode)
{
    // The payment is taken as it was confirmed: its amount, and its time (the ticket's, the
    // khata debt's), whatever the look at the back-end takes after it.
    const QDateTime confirmedAt = Clock::now();
    // The providers are read again here, because this coroutine may outlive the panel that started
    // it.
    AppProviders *providers = AppProviders::current();
    const QList<qint64> ids = s.bill.gameIds();
    if (panel) {
        // A second confirm for the same bill returns here, because the first marked its games as
        // paying before any await.
        if (panel->isPaying(s.bill)) co_return; // this bill's payment runs already
        panel->setPaying(ids, true);
    }
    bool paid = false;
    std::optional<QString> paidThere; // the bill was paid on another counter
    try {
        // Each refusal throws BillNotPaid, so all of them end in the single catch with paid left
        // false.
        if (!providers) throw BillNotPaid("no state holders");
        GameProvider &games = providers->games();
        // A bill another counter has taken meanwhile is not taken again (one look for the
        // whole bill, within the operator's budget).
        const std::optional<EndedThere> there = co_await games.endedElsewhere(ids, false);
        if (there) {
            paidThere = GameProvider::endedElsewhereText(*there);
            throw BillNotPaid("paid on another counter");
        }
        qint64 ticket = 0;
        // A ticketed bill is paid under its ticket. Otherwise a ticket is made now, stamped with
        // the confirmation time.
        if (s.ticketId) {
            ticket = *s.ticketId;
        } else {
            logLine(QStringLiteral("⚡ CREATING TICKET ON CONFIRM"));
            ticket = co_await games.mergeGames(ids, confirmedAt);
            logLine(QStringLiteral("✅ NEW TICKET: ") + QString::number(ticket));
        }
        if (mode == LocalPaymentMode::cash) {
            // A cash payment records no member.
            const std::optional<MemberModel> nobody;
            co_await games.payBill(ids, ticket, mode, nobody, amount, confirmedAt);
        } else {
            logLine(QStringLiteral("💰 KHATA MODE START"));
            // Khata puts a debt on the payer, so a bill without a resolved payer is refused.
            if (!s.payer) {
                logLine(QStringLiteral("❌ NO MEMBER FOUND"));
                throw BillNotPaid("no member to put the khata on");
            }
            logLine(QStringLiteral("👤 Adding khata to: ") + s.payer->name);
            const std::optional<MemberModel> debtor = co_await games.payBill(ids, ticket, mode, s.payer, amount, confirmedAt);
            // The debtor returned by payBill, when there is one, replaces the stored member.
            if (debtor) providers->members().takeStored(*debtor);
            logLine(QStringLiteral("✅ KHATA DONE"));
        }
        paid = true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("❌ PAYMENT ERROR: ") + QString::fromUtf8(e.what()));
    }
    // This runs only when the payment failed for a reason other than paid-there. If the games were
    // paid meanwhile, the unpaid list is reloaded so that the paid-there card appears.
    if (!paid && !paidThere && providers) {
        // Refused because a game was paid meanwhile (a pull brought the other counter's payment).
        paidThere = co_await providers->games().paidMeanwhile(ids, s.ticketId);
        if (paidThere) co_await providers->games().loadUnpaidGames();
    }
    // The paying marks are cleared before any result is shown, on both the success and the failure
    // path.
    if (panel) panel->setPaying(ids, false);
    if (!paid) {
        // A bill paid there stays on the panel (its card, until closed); any other refusal is
        // told in a bar.
        if (window && !(paidThere && panel)) MessageBarHost::show(window, paidThere.value_or(kPaymentFailed));
        if (panel) emit panel->paymentFinished(false);
        co_return;
    }
    SessionBill bill;
    bill.tableName = s.tableName;
    bill.startTime = s.startTime;
    bill.endTime = s.endTime;
    // gameCount counts breakdown entries, so a game listed with its played games counts each of
    // them.
    bill.gameCount = int(s.games.size());
    bill.games = s.games;
    // The amount is the one confirmed in the dialog, which may differ from the bill's sum.
    bill.amount = amount;
    bill.canteenItems = s.canteenItems;
    bill.member = s.payer;
    bill.paymentMode = mode;
    if (window) SessionReceiptDialog::show(window, bill);
    if (panel) emit panel->paymentFinished(true);
}

// --- details ---

namespace {

// Caption and value on one row. strong is used for the total, in bold with the value in green.
QWidget *detailRow(const QString &caption, const QString &value, bool strong = false)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(makeLabel(caption + QStringLiteral(":"), strong ? white(14, 700) : dim(13)), 1);
    QLabel *v = makeLabel(value, strong ? accent(14, 700) : white(13, 500));
    v->setAlignment(Qt::AlignRight);
    l->addWidget(v);
    return w;
}

// One game of a session: "8 Ball (Single)" (giving way) and its price, over its start and end.
QWidget *playedRow(const QVariantMap &game)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->addWidget(makeElidedLabel(billGameType(game) + QStringLiteral(" (") + billGameMode(game) + QStringLiteral(")"),
                                   white(13)),
                   1);
    QLabel *cost = makeLabel(shortestPkr(billGameCost(game)), white(13, 500));
    cost->setAlignment(Qt::AlignRight);
    top->addWidget(cost);
    col->addLayout(top);
    const auto time = [&game](const char *key) {
        const QVariant v = game.value(QLatin1String(key));
        // A null-like value counts as missing and shows as "--".
        return unpaid_bills::formatTime(isNullish(v) ? std::nullopt : std::optional<QString>(v.toString()));
    };
    col->addWidget(makeLabel(time("start") + QStringLiteral(" → ") + time("end"), dim(12)));
    return w;
}

QWidget *boxed(QWidget *content, QRgb fill)
{
    content->setObjectName(QStringLiteral("detailBox"));
    // A plain QWidget paints a stylesheet background only with WA_StyledBackground, and the
    // selector by object name keeps the child labels uncoloured.
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#detailBox { background: %1; border-radius: 10px; }")
                               .arg(tone::color(fill).name(QColor::HexArgb)));
    return content;
}

} // namespace

void UnpaidGamesPanel::showTicketDetails(const UnpaidBill &bill)
{
    auto *panel = new DialogFrame(DialogFrameLook::nightScrolling(380));
    panel->setObjectName(QStringLiteral("ticketDetails"));
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(10);
    col->addWidget(makeLabel(QStringLiteral("Ticket Details"), white(17, 700)));
    for (const GameModel &g : bill.games) {
        auto *box = new QWidget;
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        bl->setSpacing(2);
        bl->addWidget(detailRow(QStringLiteral("Table"), QString::number(GameModel::shownId(g.tableId))));
        bl->addWidget(detailRow(QStringLiteral("Amount"), shortestPkr(g.totalPrice.value_or(0))));
        // Here the stored times are shown as raw text, not through formatTime.
        bl->addWidget(detailRow(QStringLiteral("Start"), g.startTime ? *g.startTime : QStringLiteral("-")));
        bl->addWidget(detailRow(QStringLiteral("End"), g.endTime ? *g.endTime : QStringLiteral("-")));
        // The games of the session, each with its price, as the bill lists them.
        if (m_providers) {
            // Played games are listed only when they add up to the game's charge; otherwise the
            // game shows no such rows.
            for (const QVariantMap &played : unpaid_bills::playedGames(g, m_providers->games().sessionGames()))
                bl->addWidget(playedRow(played));
        }
        for (qint64 id : g.memberIdsList()) {
            std::optional<MemberModel> m = m_providers ? m_providers->members().namedByGame(id) : std::nullopt;
            // Names give way (elided), so that a long one keeps the values beside their captions.
            bl->addWidget(makeElidedLabel(QStringLiteral("• ") + (m ? m->name : QStringLiteral("Unknown")), white(13)));
        }
        for (const GameProduct &line : g.productsList()) {
            auto *lineBox = new QWidget;
            auto *ll = new QVBoxLayout(lineBox);
            ll->setContentsMargins(10, 6, 10, 6);
            ll->setSpacing(1);
            ll->addWidget(makeElidedLabel(line.name, white(13, 600)));
            ll->addWidget(makeLabel(QStringLiteral("Qty: ") + QString::number(line.quantity) + QStringLiteral(" × ") +
                                    money::shortest(line.unitCost) + QStringLiteral(" = ") + money::shortest(line.totalCost),
                                dim(12)));
            bl->addWidget(boxed(lineBox, tone::white10));
        }
        col->addWidget(boxed(box, tone::white13));
    }
    // The total is the bill's sum of game totals, canteen lines included.
    col->addWidget(detailRow(QStringLiteral("TOTAL"), shortestPkr(bill.sum()), true));
    panel->body()->addWidget(new cards::DarkScroll(inner));
    ModalHost::show(this, panel);
}

} // namespace dk
