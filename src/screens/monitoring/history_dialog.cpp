/*
 * Builds the per-table session history dialog and the rows it lists. The dialog's body keeps one
 * of three views in m_content: a spinner, an empty note, or a column header over a scrolling list
 * of HistoryRow widgets, chosen by rebuild from this table's games only. The constructor connects
 * the game holder's changed signal to rebuild, draws once from the holder's current list, and
 * starts load, which fetches the table's history, keeps its own copy in m_loaded and rebuilds
 * again. A timer started in load lets the spinner give way once a look's budget passes, provided
 * the holder already holds this table's history. openFullHistory closes the dialog before the PIN
 * check, then opens the dashboard on its game history tab.
 */
#include "screens/monitoring/history_dialog.h"

#include "app/app_providers.h"
#include "core/network/operator_look.h"
#include "core/routes/navigator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/tones.h"
#include "core/utils/money.h"
#include "core/utils/time_utils.h"
#include "provider/game_provider.h"
#include "screens/dashboard/pin_verification_screen.h"
#include "screens/shell/main_shell.h"
#include "shared/widgets/boxes.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/fills.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_tile.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/modal_host.h"
#include "shared/widgets/monitoring/card_dialogs.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_button.h"
#include "shared/widgets/unreadable_records.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dk {

namespace {

// The four columns: 3 : 1 : 1 and a fixed 70 for the amount.
QHBoxLayout *columns(QWidget *a, QWidget *b, QWidget *d, QWidget *amount)
{
    // The header row and every HistoryRow go through this, so captions line up with the cells
    // below. The stretch factors share what is left after the fixed amount and three 8 px gaps; in
    // a 500 px row that is 500 - 70 - 24 = 406 px, roughly 244, 81 and 81.
    auto *l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(a, 3);
    l->addWidget(b, 1);
    l->addWidget(d, 1);
    amount->setFixedWidth(70);
    l->addWidget(amount);
    return l;
}

// Indexed by QDate::month() - 1 in fmtDate, so month 1 to 12 maps to entries 0 to 11.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A stored time read as local date and time (spaces as "T").
std::optional<QDateTime> readTime(const QString &text)
{
    QString t = text;
    // Stored times may separate date and time with a space; turning it into "T" lets the forms
    // below match either layout.
    t.replace(QLatin1Char(' '), QLatin1Char('T'));
    // Forms are tried in order and the first valid parse wins; with no zone in the text the result
    // is local time.
    for (const char *form : {"yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.z", "yyyy-MM-ddTHH:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(form));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// The player mode on a pale tint of its colour: green for single play, blue for double.
Chip *modeBadge(const QString &mode)
{
    ChipLook look;
    // Case-insensitive; any mode other than "single", empty included, gets blue.
    look.text = mode.compare(QStringLiteral("single"), Qt::CaseInsensitive) == 0 ? tone::color(tone::green) : tone::color(tone::blue);
    look.fill = look.text;
    // The fill is the text's own hue at 10% opacity.
    look.fill.setAlphaF(0.10);
    look.padH = 6;
    look.padV = 1;
    look.font = interFont(10, 700);
    auto *chip = new Chip(mode, look);
    // Maximum width keeps the chip at its natural size instead of stretching along the row.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

} // namespace

// --- HistoryRow ---

QString HistoryRow::fmtTime(const std::optional<QString> &text)
{
    if (!text) return QStringLiteral("--");
    if (const std::optional<QDateTime> d = readTime(*text)) {
        const int h = d->time().hour();
        // 12-hour clock: hour 0 gives 12 AM, 12 gives 12 PM, 13 gives 1 PM.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        return QStringLiteral("%1:%2 %3")
            .arg(h12)
            .arg(d->time().minute(), 2, 10, QLatin1Char('0'))
            .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    // Unreadable text: with 16 or more characters, positions 11 to 15 are taken, the HH:mm part of
    // a "yyyy-MM-dd HH:mm" layout; shorter text comes back unchanged.
    return text->size() >= 16 ? text->mid(11, 5) : *text;
}

QString HistoryRow::fmtDate(const std::optional<QString> &text)
{
    if (!text) return QStringLiteral("--");
    if (const std::optional<QDateTime> d = readTime(*text))
        return QString::number(d->date().day()) + QLatin1Char(' ') + QLatin1String(kMonths[d->date().month() - 1]);
    // Unreadable text of 10 or more characters gives positions 5 to 9, the "MM-dd" part, month
    // first.
    return text->size() >= 10 ? text->mid(5, 5) : *text;
}

// The details cell holds an icon, a "time | date" line of the start, and the mode badge beside the
// game type; end time, duration and amount fill the other columns.
HistoryRow::HistoryRow(const GameModel &game, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyRow"));
    auto *details = new QWidget;
    auto *d = bareRow(details, 10);
    d->addWidget(iconSquare(QStringLiteral("history"), 16, 32));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(3);
    QLabel *first = interLabel(fmtTime(game.startTime) + QStringLiteral(" | ") + fmtDate(game.startTime), 13, 600, tone::color(tone::ink));
    first->setObjectName(QStringLiteral("historyStart"));
    lines->addWidget(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    Chip *badge = modeBadge(game.playerMode);
    badge->setObjectName(QStringLiteral("modeBadge"));
    second->addWidget(badge);
    QLabel *type = interLabel(game.gameType, 11, 400, tone::color(tone::muted));
    // Ignored width lets a long game type be squeezed instead of widening the details column.
    type->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    second->addWidget(type, 1);
    lines->addLayout(second);
    d->addLayout(lines, 1);
    QLabel *end = interLabel(fmtTime(game.endTime), 12, 500, tone::color(tone::inkSoft));
    end->setObjectName(QStringLiteral("historyEnd"));
    QLabel *duration = interLabel(game.durationDisplay(), 11, 600, tone::color(tone::mutedDeep));
    duration->setObjectName(QStringLiteral("historyDuration"));
    // Kept at its natural width inside a box with a trailing stretch, so the duration sits left in
    // its column.
    duration->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *durBox = new QWidget;
    auto *db = bareRow(durBox);
    db->addWidget(duration);
    db->addStretch();
    // A game with no total price shows "Rs 0".
    QLabel *amount = interLabel(QStringLiteral("Rs ") + money::whole(game.totalPrice.value_or(0)), 13, 700, tone::color(tone::green));
    amount->setObjectName(QStringLiteral("historyAmount"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *l = columns(details, end, durBox, amount);
    l->setContentsMargins(0, 8, 0, 8);
    setLayout(l);
}

// --- HistoryDialog ---

namespace {
// White, the rows 14 px apart, as high as they ask.
DialogFrameLook historyLook()
{
    // heightForWidth off means the frame takes the rows' own height; rebuild calls updateGeometry
    // when the view changes.
    DialogFrameLook k = DialogFrameLook::white(HistoryDialog::kMaxWidth);
    k.spacing = 14;
    k.heightForWidth = false;
    return k;
}
} // namespace

HistoryDialog::HistoryDialog(const QString &tableName, qint64 tableId, QWidget *opener, QWidget *parent)
    : DialogFrame(historyLook(), parent), m_tableId(tableId), m_opener(opener),
      m_games(&AppProviders::current()->games())
{
    setObjectName(QStringLiteral("historyDialog"));
    QVBoxLayout *l = body();
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(interLabel(QStringLiteral("Session History"), 18, 700, tone::color(tone::inkDeep)));
    QLabel *sub = interLabel(QStringLiteral("Recent sessions for ") + tableName, 13, 400, tone::color(tone::muted));
    sub->setObjectName(QStringLiteral("historySubtitle"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new IconButton(QStringLiteral("close"), 18, tone::color(tone::muted));
    close->setSquare(32, 8, tone::color(tone::softFill));
    // Both close buttons go through ModalHost so the route hosting the dialog is ended too.
    connect(close, &QAbstractButton::clicked, this, [this] { ModalHost::close(this); });
    m_close = close;
    head->addWidget(close, 0, Qt::AlignTop);
    l->addLayout(head);
    l->addWidget(ruleLine(tone::color(tone::line)));
    m_content = new QVBoxLayout;
    m_content->setSpacing(0);
    l->addLayout(m_content, 1);
    auto *bottom = new QHBoxLayout;
    auto *closeText = new TextButton(
        QStringLiteral("Close"),
        TextButtonLook::tinted(tone::color(tone::muted), interFont(14, 500), QStringLiteral("close")));
    connect(closeText, &QAbstractButton::clicked, this, [this] { ModalHost::close(this); });
    m_closeText = closeText;
    bottom->addWidget(closeText);
    bottom->addStretch();
    auto *full = new TextButton(
        QStringLiteral("View Full History"),
        TextButtonLook::tinted(tone::color(tone::green), interFont(14, 600), QStringLiteral("arrow_forward")));
    connect(full, &QAbstractButton::clicked, this, [this] { openFullHistory(); });
    m_full = full;
    bottom->addWidget(full);
    l->addLayout(bottom);
    // Connected before the first draw so holder changes during the load redraw the dialog.
    connect(m_games, &GameProvider::changed, this, &HistoryDialog::rebuild);
    // m_view starts at -1, so this first rebuild never returns early and always puts a view in
    // place.
    rebuild();
    // The returned task is not awaited; the constructor returns while the load goes on.
    load();
}

QCoro::Task<> HistoryDialog::load()
{
    // The dialog may be closed and deleted while the load waits; self is checked after the await
    // before any member is touched.
    QPointer<HistoryDialog> self(this);
    GameProvider *games = m_games;
    // The stored games (shown once read) are the history while the back-end is slow to
    // answer: the progress sign goes after a look's budget at the latest.
    QTimer::singleShot(OperatorLook::budget(), this, [this] {
        m_budgetPassed = true;
        rebuild();
    });
    // The count of records that could not be read is reported to the operator after the load ends.
    const int unreadable = co_await games->loadTableHistory(m_tableId);
    if (!self) co_return;
    showUnreadableRecords(this, unreadable, RecordNoun::games);
    // Read at once, before another table's load can replace the holder's list.
    m_loaded = games->tableHistory();
    rebuild();
}

void HistoryDialog::rebuild()
{
    // The dialog's own reading, once it exists, wins over the holder's list, which another table's
    // load may have replaced.
    const QList<GameModel> all = m_loaded ? *m_loaded : m_games->tableHistory();
    QList<GameModel> mine;
    for (const GameModel &g : all) {
        // The holder's list can belong to another table, so only rows with this table's id are
        // kept.
        if (g.tableId == m_tableId) mine << g;
    }
    // Still loading until this dialog's own reading ends, unless the budget has passed and the
    // holder's list is already this table's.
    const bool loading = !m_loaded && !(m_budgetPassed && m_games->tableHistoryTable() == m_tableId);
    const int view = mine.isEmpty() ? (loading ? 0 : 1) : 2; // progress, empty note, rows
    // Nothing changed: the widgets, and with them the list's scroll position, are left as they
    // are. This relies on GameModel equality.
    if (view == m_view && mine == m_shown) return;
    m_view = view;
    m_shown = mine;
    // Every entry was added as a widget, so deleting each item's widget clears the whole previous
    // view.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The widgets these pointed to were just deleted; showsProgress and showsEmptyNote read them.
    m_progress = nullptr;
    m_empty = nullptr;
    if (mine.isEmpty() && loading) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 30, 0, 30);
        h->addStretch();
        h->addWidget(new Spinner(28, 2, tone::color(tone::green)));
        h->addStretch();
        m_progress = w;
        m_content->addWidget(w);
    } else if (mine.isEmpty()) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 24, 0, 24);
        v->setSpacing(10);
        v->addWidget(new IconView(QStringLiteral("history"), 56, tone::color(tone::hintGrey)), 0, Qt::AlignHCenter);
        QLabel *t = interLabel(QStringLiteral("No sessions found for this table"), 14, 500, tone::color(tone::faint));
        t->setAlignment(Qt::AlignCenter);
        v->addWidget(t);
        m_empty = w;
        m_content->addWidget(w);
    } else {
        auto *header = new QWidget;
        const auto caption = [](const QString &s) { return interLabel(s, 11, 700, tone::color(tone::faint)); };
        QLabel *amount = caption(QStringLiteral("AMOUNT"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QHBoxLayout *hl = columns(caption(QStringLiteral("SESSION DETAILS")), caption(QStringLiteral("END TIME")),
                                  caption(QStringLiteral("DURATION")), amount);
        hl->setContentsMargins(0, 0, 0, 8);
        header->setLayout(hl);
        m_content->addWidget(header);
        m_content->addWidget(ruleLine(tone::color(tone::line)));
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *list = new QWidget;
        fillBackground(list, tone::color(tone::white));
        auto *rows = bareColumn(list, 0);
        for (const GameModel &g : mine) rows->addWidget(new HistoryRow(g));
        rows->addStretch();
        area->setWidget(list);
        // Minimum and maximum are both set, so the area is exactly the list's height up to 280 px
        // and scrolls beyond: a 150 px list gets 152, a 400 px list gets 280.
        area->setMaximumHeight(std::min(kListMaxHeight, list->sizeHint().height() + 2));
        area->setMinimumHeight(std::min(kListMaxHeight, list->sizeHint().height() + 2));
        m_content->addWidget(area);
    }
    // The frame is asked to resize to the new view's height.
    updateGeometry();
}

QCoro::Task<> HistoryDialog::openFullHistory()
{
    // Copied before closing, since closing may delete this dialog and its members.
    QPointer<QWidget> opener = m_opener;
    ModalHost::close(this);
    if (!opener) co_return;
    const bool allowed = co_await PinVerificationScreen::checkAndShow(opener);
    // A refused PIN, or an opener destroyed or hidden during the check, ends the flow silently.
    if (!allowed || !opener || !opener->isVisible()) co_return;
    // The dashboard opens on tab 5, the game history.
    MainShell::open(opener, MainShell::kDashboardIndex, QVariantMap{{QStringLiteral("initialTab"), kGameHistoryTab}});
}

// context is both the modal host's anchor and the opener used later by View Full History.
ModalRoute *showHistoryDialog(QWidget *context, const QString &tableName, qint64 tableId)
{
    ModalOptions o;
    o.insets = QMargins(32, 40, 32, 40);
    return ModalHost::show(context, new HistoryDialog(tableName, tableId, context), {}, o);
}

} // namespace dk
