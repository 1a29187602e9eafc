#include "provider/table_run.h"

#include "core/platform/alert_sound.h"
#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/json_value.h"
#include "core/utils/log.h"
#include "core/utils/money.h"
#include "core/utils/operator_notices.h"
#include "core/utils/ordered_map.h"
#include "core/utils/time_utils.h"
#include "database/repositories/game_repository.h"
#include "provider/game_provider.h"
#include "provider/member_provider.h"
#include "provider/pricelist_provider.h"
#include "provider/table_provider.h"

#include <algorithm>

namespace dk {

namespace {

// The names the console gives the background work of the runs.
const QString kClearingSession = QStringLiteral("[SESSION] Clearing a table's live session");
const QString kReadingRow = QStringLiteral("[GAME] Reading a running game's row");

QString orNullText(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("null"); }

// The table's session time stands still while it lives (a STOP under way); it runs on from
// the time it is should the STOP not end the game (an ended game's session is gone by then).
class HeldClock
{
public:
    HeldClock(GameProvider &games, qint64 tableId) : m_games(&games), m_tableId(tableId) { games.holdSessionClock(tableId); }
    ~HeldClock()
    {
        if (m_games) m_games->releaseSessionClock(m_tableId);
    }
    HeldClock(const HeldClock &) = delete;
    HeldClock &operator=(const HeldClock &) = delete;

private:
    QPointer<GameProvider> m_games;
    qint64 m_tableId;
};

double priceOf(const PriceListModel &rule, PlayerMode mode)
{
    return rule.cost * (mode == PlayerMode::Double ? 2.0 : 1.0);
}

QString rateTypeOf(const PriceListModel &rule)
{
    return rule.rateType == kPerMinuteRate ? kPerMinuteRate : kFixedRate;
}

} // namespace

// --- TableRun ---

TableRun::TableRun(TableRuns &runs, const TableModel &table)
    : QObject(&runs), m_runs(runs), m_tableId(table.id.value_or(0)), m_table(table)
{
}

namespace {

[[maybe_unused]] const char *nameOf(TableRun::State state)
{
    switch (state) {
    case TableRun::State::Restoring: return "Restoring";
    case TableRun::State::Idle: return "Idle";
    case TableRun::State::Storing: return "Storing";
    case TableRun::State::Running: return "Running";
    case TableRun::State::Stopping: return "Stopping";
    case TableRun::State::Clearing: return "Clearing";
    }
    return "?";
}

// The moves a run makes, each with what makes it.
[[maybe_unused]] bool canMove(TableRun::State from, TableRun::State to)
{
    using S = TableRun::State;
    switch (from) {
    case S::Restoring: return to == S::Idle || to == S::Running;                     // restored: no open row, its open row
    case S::Idle: return to == S::Storing || to == S::Running;                       // START, another counter's row
    case S::Storing: return to == S::Running || to == S::Idle || to == S::Stopping;  // stored, not stored, STOP
    case S::Running: return to == S::Stopping || to == S::Idle;                      // STOP, ended/gone/moved elsewhere
    case S::Stopping: return to == S::Clearing || to == S::Running || to == S::Idle; // ended (or not stored), not ended, ended/gone elsewhere
    case S::Clearing: return to == S::Idle || to == S::Running;                      // no further open row, the next one
    }
    return false;
}

} // namespace

void TableRun::moveTo(State next)
{
    Q_ASSERT_X(canMove(m_state, next), "TableRun::moveTo",
               qPrintable(QStringLiteral("table %1: %2 to %3").arg(m_tableId).arg(QLatin1String(nameOf(m_state)), QLatin1String(nameOf(next)))));
    m_state = next;
    emit changed();
}

GameProvider &TableRun::games() const { return m_runs.games(); }

void TableRun::setTable(const TableModel &table)
{
    if (table == m_table) return;
    m_table = table;
    emit changed();
}

std::optional<PriceListModel> TableRun::selectedRule() const
{
    const QList<PriceListModel> rules = m_runs.pricelists().pricelists();
    if (rules.isEmpty()) return std::nullopt;
    if (m_ruleId) {
        for (const PriceListModel &r : rules) {
            if (r.id == m_ruleId) return r;
        }
    }
    return rules.first();
}

void TableRun::selectRule(const PriceListModel &rule)
{
    m_ruleId = rule.id;
    emit changed();
}

void TableRun::setPlayerMode(PlayerMode mode)
{
    m_playerMode = mode;
    emit changed();
}

QDateTime TableRun::now() const { return games().sessions().now(m_tableId); }

double TableRun::sessionCost() const
{
    const std::optional<TableSession> s = games().sessions().session(m_tableId);
    return s ? s->costAt(now()) : 0.0;
}

bool TableRun::sessionCostRunsOn() const
{
    const std::optional<TableSession> s = games().sessions().session(m_tableId);
    return s && s->costRunsOn();
}

qint64 TableRun::gameCount() const { return games().getGameCount(m_tableId); }

QList<QVariantMap> TableRun::breakdown() const
{
    QList<QVariantMap> out = games().getSessionBreakdown(m_tableId);
    const std::optional<TableSession> s = games().sessions().session(m_tableId);
    if (!s) return out;
    const QDateTime at = now();
    for (qsizetype i = 0; i < out.size(); ++i) out[i].insert(QStringLiteral("cost"), s->gameCostAt(i, at));
    return out;
}

bool TableRun::startedElsewhere() const
{
    const std::optional<TableSession> s = games().sessions().session(m_tableId);
    return s && s->startedElsewhere;
}

bool TableRun::takesNewGames() const { return !GameModel::namesUnknown(m_tableId) && !m_runs.isMissing(m_tableId); }

bool TableRun::start()
{
    if (!canStart()) return false;
    const std::optional<PriceListModel> rule = selectedRule();
    if (!rule) return false;
    const QDateTime now = Clock::now();
    const QString startText = GameProvider::formatTime(now);

    forgetGame(); // nothing of an earlier game stays on the new one
    m_rowStart = startText;
    m_startedAt = now;
    m_startedAtMs = now.toMSecsSinceEpoch();
    m_gameType = rule->gameType;
    m_modeLabel = playerModeText(m_playerMode);
    m_price = priceOf(*rule, m_playerMode);
    m_rateType = rateTypeOf(*rule);

    // Always a fresh session: whatever an earlier game left behind is not billed again.
    games().startSession(m_tableId, SessionGame{m_gameType, m_price, m_modeLabel, m_rateType, now});

    GameModel row;
    row.tableId = m_tableId;
    row.snookerClubId = m_table.snookerClubId;
    row.gameType = m_gameType;
    row.playerMode = m_modeLabel;
    row.startTime = startText;
    row.pricePerMinute = m_price;
    row.status = GameStatus::unpaid;
    row.isSynced = 0;
    m_created = std::make_shared<AsyncEvent>();
    moveTo(State::Storing);
    dk::detach(storeRow(row, m_created), QStringLiteral("[GAME START] Storing the game of table %1").arg(m_tableId));
    return true;
}

QCoro::Task<> TableRun::storeRow(GameModel row, std::shared_ptr<AsyncEvent> done)
{
    QPointer<TableRun> self(this);
    const QString startText = row.startTime.value_or(QString());
    const std::optional<GameModel> stored = co_await games().createGame(row);
    if (!self) {
        done->set();
        co_return;
    }
    if (stored && stored->id) {
        m_gameId = stored->id;
        logLine(QStringLiteral("[GAME START] Table=%1 localId=%2 serverId=%3 time=%4")
                    .arg(m_tableId)
                    .arg(*stored->id)
                    .arg(orNullText(stored->serverId), startText));
        // A member or canteen items chosen while the row was being stored go into it now.
        if (m_member || !m_items.isEmpty()) writeLines();
        done->set();
        // A STOP given meanwhile goes on from here (done).
        if (m_state == State::Storing) moveTo(State::Running);
        else emit changed();
        m_runs.scheduleFollow();
        co_return;
    }
    logLine(QStringLiteral("[GAME START] FAILED to save game locally"));
    forgetGame();
    moveTo(m_state == State::Stopping ? State::Clearing : State::Idle);
    emit failed(kNotSaved);
    emit m_runs.failed(m_tableId, kNotSaved);
    done->set();
    co_await clearSessionOf(m_tableId);
}

bool TableRun::addGame(const PriceListModel &rule, PlayerMode mode)
{
    if (!acceptsChanges()) return false;
    games().addGame(m_tableId, SessionGame{rule.gameType, priceOf(rule, mode), playerModeText(mode), rateTypeOf(rule)});
    emit changed();
    return true;
}

bool TableRun::assignMember(const MemberModel &member)
{
    if (!acceptsChanges()) return false;
    m_member = member;
    m_memberId = member.id;
    writeLines();
    emit changed();
    return true;
}

bool TableRun::addCanteenItems(const QList<SelectedCanteenItem> &items)
{
    if (!acceptsChanges()) return false;
    if (items.isEmpty()) return true;
    m_items += items;
    writeLines();
    emit changed();
    return true;
}

QString TableRun::memberIdsJson() const
{
    return GameModel::memberIdsText(m_memberId ? QList<qint64>{*m_memberId} : QList<qint64>{});
}

QString TableRun::linesJson() const
{
    QVariantList lines;
    for (const SelectedCanteenItem &item : m_items) {
        GameProduct line;
        line.productId = item.product.id.value_or(0);
        line.name = item.product.name;
        line.quantity = item.quantity;
        line.unitCost = item.product.cost;
        line.totalCost = item.product.cost * double(item.quantity);
        lines << QVariant::fromValue(line.toJson());
    }
    return QString::fromUtf8(writeJson(lines));
}

void TableRun::writeLines()
{
    if (!m_gameId) return; // the row's store writes them once it has an id
    m_rowItems = m_items;
    m_rowMember = m_memberId;
    m_rowLinesText = linesJson();
    m_rowMembersText = memberIdsJson();
    ++m_linesWrites;
    // The database worker takes writes in order, so the last change is the one stored.
    dk::detach(games().storeRunningLines(*m_gameId, m_rowMembersText, m_rowLinesText),
               QStringLiteral("[GAME] Members and canteen items of game %1").arg(*m_gameId));
}

namespace {

QList<SelectedCanteenItem> itemsOf(const GameModel &row)
{
    QList<SelectedCanteenItem> items;
    for (const GameProduct &line : row.productsList()) {
        SelectedCanteenItem item;
        item.product.id = line.productId;
        item.product.name = line.name;
        item.product.cost = line.unitCost;
        item.quantity = line.quantity;
        items.append(item);
    }
    return items;
}

std::optional<qint64> memberOf(const GameModel &row)
{
    const QList<qint64> ids = row.memberIdsList();
    return ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.last());
}

bool sameLine(const SelectedCanteenItem &a, const SelectedCanteenItem &b)
{
    return a.product.id == b.product.id && a.quantity == b.quantity && a.product.cost == b.product.cost;
}

// A game's row as stored (`read` false: it could not be read, which is logged).
struct RowRead
{
    bool read = false;
    std::optional<GameModel> row;
};
QCoro::Task<RowRead> readStoredRow(qint64 gameId)
{
    RowRead stored;
    try {
        stored.row = co_await GameRepository::instance().getById(gameId);
        stored.read = true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[GAME] Game %1 not read: %2").arg(gameId).arg(errorText(e)));
    }
    co_return stored;
}

bool sameLines(const QList<SelectedCanteenItem> &a, const QList<SelectedCanteenItem> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameLine);
}

} // namespace

void TableRun::seeRowLines(const GameModel &row)
{
    m_rowItems = itemsOf(row);
    m_rowMember = memberOf(row);
    m_rowLinesText = row.productsRaw.value_or(QStringLiteral("[]"));
    m_rowMembersText = row.memberIdsRaw.value_or(QStringLiteral("[]"));
}

bool TableRun::rowLinesDiffer(const GameModel &row) const
{
    return row.productsRaw.value_or(QStringLiteral("[]")) != m_rowLinesText
           || row.memberIdsRaw.value_or(QStringLiteral("[]")) != m_rowMembersText;
}

void TableRun::takeRowLines(const GameModel &row)
{
    if (!rowLinesDiffer(row)) return;
    const QList<SelectedCanteenItem> theirs = itemsOf(row);
    const QList<SelectedCanteenItem> &base = m_rowItems;
    const QList<SelectedCanteenItem> &mine = m_items;
    QList<SelectedCanteenItem> merged;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const SelectedCanteenItem *here = i < mine.size() ? &mine[i] : nullptr;
        const SelectedCanteenItem *there = i < theirs.size() ? &theirs[i] : nullptr;
        if (here && !sameLine(*here, base[i])) merged << *here;          // changed here
        else if (there && (here || !sameLine(*there, base[i]))) merged << *there; // as it is there
    }
    for (qsizetype i = base.size(); i < theirs.size(); ++i) merged << theirs[i]; // added there
    for (qsizetype i = base.size(); i < mine.size(); ++i) merged << mine[i];     // added here
    const std::optional<qint64> theirMember = memberOf(row);
    const std::optional<qint64> member = m_memberId == m_rowMember ? theirMember : m_memberId;

    seeRowLines(row);
    bool changedHere = false;
    if (!sameLines(merged, m_items)) {
        for (qsizetype i = 0; i < merged.size(); ++i) {
            // A line of this run keeps the product as chosen here.
            for (const SelectedCanteenItem &own : std::as_const(m_items)) {
                if (sameLine(own, merged[i]) && own.product.name == merged[i].product.name) {
                    merged[i] = own;
                    break;
                }
            }
        }
        m_items = merged;
        changedHere = true;
    }
    if (member != m_memberId) {
        m_memberId = member;
        m_member.reset();
        resolveMember();
        changedHere = true;
    }
    if (!changedHere) return;
    logLine(QStringLiteral("[GAME] Table=%1 localId=%2: canteen items and member as another counter left them join "
                           "the game (%3 line(s))")
                .arg(m_tableId)
                .arg(m_gameId.value_or(0))
                .arg(m_items.size()));
    // The row holds what both counters added.
    if (!sameLines(itemsOf(row), m_items) || memberOf(row) != m_memberId) writeLines();
    emit changed();
}

QCoro::Task<> TableRun::readRowLines()
{
    if (!m_gameId) co_return;
    QPointer<TableRun> self(this);
    const qint64 gameId = *m_gameId;
    // The worker takes jobs in order, so a read sent after this run's last write of its lines
    // sees it. A change made here while the read was out is not in what it brings (it would
    // look like the other counter's removal of it): read again.
    for (;;) {
        const quint64 writes = m_linesWrites;
        const RowRead stored = co_await readStoredRow(gameId);
        if (!self || !stored.read || !isRunning() || m_gameId != gameId || !stored.row || !stored.row->isRunning()) co_return;
        if (m_linesWrites != writes) continue;
        takeRowLines(*stored.row);
        co_return;
    }
}

void TableRun::forgetGame()
{
    m_startedAt.reset();
    m_member.reset();
    m_memberId.reset();
    m_items.clear();
    m_gameId.reset();
    m_timeUp = false;
    m_blink = false;
}

QCoro::Task<bool> TableRun::stop()
{
    if (m_state != State::Storing && m_state != State::Running) co_return false;
    QPointer<TableRun> self(this);
    const bool storing = m_state == State::Storing;
    // The end, and with it the bill, is the moment STOP was given, whatever the look at the
    // back-end and the store take after it.
    const HeldClock held(games(), m_tableId);
    moveTo(State::Stopping);

    // A STOP given while the row is still being stored waits for it and then ends that row.
    if (storing) {
        const std::shared_ptr<AsyncEvent> created = m_created;
        co_await created->wait();
        if (!self) co_return false;
    }
    if (m_state == State::Clearing) { // the store failed: nothing is left to stop
        moveTo(State::Idle);
        co_return false;
    }
    // Nothing but this STOP moves the run on from here.
    const qint64 gameId = *m_gameId;
    {
        // Another counter may have stopped it since this counter last pulled: no second bill.
        QList<qint64> game{gameId};
        const std::optional<EndedThere> there = co_await games().endedElsewhere(std::move(game), true);
        if (!self) co_return false;
        if (there) {
            release(GameProvider::endedElsewhereText(*there) + notBilledText(there->game));
            co_return false;
        }
        // What another counter added to the game is billed with it.
        co_await readRowLines();
        if (!self) co_return false;
    }

    // The end as the session's clock has it: its start and the time played up to STOP.
    const QString endText = GameProvider::formatTime(now());
    const double total = billTotal();
    logLine(QStringLiteral("[GAME STOP] Table=%1 localId=%2 endTime=%3 totalPrice=%4")
                .arg(m_tableId)
                .arg(gameId)
                .arg(endText, money::shortest(total)));
    const QString members = memberIdsJson();
    const QString lines = linesJson();
    const QVariantList memberList = m_memberId ? QVariantList{*m_memberId} : QVariantList{};
    const qsizetype lineCount = m_items.size();
    const double canteen = canteenTotal();
    // The session's games as billed, kept with the row: the running one ends with it.
    QList<QVariantMap> played = breakdown();
    for (QVariantMap &g : played) {
        if (isNullish(g.value(QStringLiteral("end")))) g.insert(QStringLiteral("end"), endText);
    }

    GameProvider &holder = games();
    bool ended = co_await holder.endGame(endText, gameId, members, lines, total, std::move(played));
    if (!self) co_return ended;
    if (!ended) {
        // Either the store failed or the row had already ended (then it counts as stopped).
        std::optional<GameModel> row;
        bool read = false;
        try {
            row = co_await GameRepository::instance().getById(gameId);
            read = true;
        } catch (const std::exception &) {
        }
        if (!self) co_return false;
        if (read && !row) { // deleted on another counter meanwhile: nothing is left to bill
            letGo(kGoneText);
            co_return false;
        }
        ended = row && !row->isRunning();
    }
    if (!ended) {
        logLine(QStringLiteral("[GAME STOP] ERROR updating SQLite: ") + holder.error().value_or(kNotStopped));
        moveTo(State::Running);
        emit failed(kNotStopped);
        emit m_runs.failed(m_tableId, kNotStopped);
        co_return false;
    }
    logLine(QStringLiteral("[GAME STOP] SQLite updated with members/products. localId=%1").arg(gameId));
    if (startedElsewhere()) logLine(QStringLiteral("[GAME STOP] Table=%1 localId=%2: %3").arg(m_tableId).arg(gameId).arg(kStartedElsewhere));
    holder.finalizeSession(m_tableId);

    const OrderedMap summary{{"tableId", m_tableId},
                             {"gameTypes", holder.getGameTypes(m_tableId)},
                             {"gameCount", holder.getGameCount(m_tableId)},
                             {"sessionTotalCost", sessionCost()},
                             {"canteenTotal", canteen},
                             {"members", memberList},
                             {"productsCount", lineCount},
                             {"finalTotalPrice", total},
                             {"startedAt", m_startedAt ? QVariant(formatIsoLocal(*m_startedAt)) : QVariant()},
                             {"endedAt", endText}};
    forgetGame();
    moveTo(State::Clearing);
    co_await takeUpNextRow();
    if (!self) co_return true;
    m_runs.scheduleFollow();
    GameProvider::log(QStringLiteral("END GAME FINAL"), summary);
    // The bill is payable at once; the pull of the games may take a while.
    co_await holder.loadUnpaidGames();
    if (!self) co_return true;
    co_await holder.loadGames();
    if (!self) co_return true;
    co_await holder.loadUnpaidGames();
    if (!self) co_return true;
    logLine(QStringLiteral("[GAME STOP] COMPLETE FLOW DONE ✅"));
    co_return true;
}

void TableRun::tick()
{
    if (isRunning() && m_startedAt) {
        const qint64 limit = m_table.defaultMinutes.value_or(0);
        if (limit > 0) {
            const qint64 elapsed = elapsedSeconds();
            if (elapsed / 60 >= limit) {
                if (!m_timeUp) {
                    m_timeUp = true;
                    playAlert();
                }
                if (elapsed % 10 == 0) playAlert();
            }
        }
    }
    if (m_timeUp) m_blink = !m_blink;
    emit ticked();
}

qint64 TableRun::elapsedSeconds() const
{
    // Whole seconds played on the session's clock, without a local-time conversion a second.
    return m_startedAt ? (games().sessions().nowMs(m_tableId) - m_startedAtMs) / 1000 : 0;
}

void TableRun::playAlert() { AlertSound::instance().play(m_tableId); }

void TableRun::resolveMember()
{
    if (m_member || !m_memberId) return;
    if (std::optional<MemberModel> m = m_runs.members().namedByGame(*m_memberId)) {
        m_member = std::move(m);
        emit changed();
    }
}

QCoro::Task<> TableRun::restore()
{
    QPointer<TableRun> self(this);
    const qint64 tableId = m_tableId; // (the failure may come once the run went)
    try {
        co_await games().loadSession(tableId);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SESSION] Live session of table %1 not restored: %2").arg(tableId).arg(errorText(e)));
    }
    if (!self) co_return;
    const QList<GameModel> running = co_await m_runs.runningGames();
    if (!self) co_return;
    if (!takeUpOpenRow(running)) {
        moveTo(State::Idle);
        co_await dropLeftSession();
        if (!self) co_return;
    }
    // Rows that came in since the stored ones were read.
    m_runs.scheduleFollow();
}

QCoro::Task<> TableRun::takeUpPulledRow()
{
    // As the store holds it now: the holder's list may be older than the store.
    QPointer<TableRun> self(this);
    const QList<GameModel> running = co_await m_runs.runningGames();
    if (!self || m_state != State::Idle || takeUpOpenRow(running)) co_return;
    m_waiting = 0;
    co_await dropLeftSession();
    if (self) emit changed();
}

QCoro::Task<> TableRun::takeUpNextRow()
{
    QPointer<TableRun> self(this);
    co_await clearSessionOf(m_tableId);
    if (!self) co_return;
    if (m_waiting > 0) {
        QList<GameModel> running;
        try {
            running = co_await GameRepository::instance().getRunning();
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[GAME] Running games not read: ") + errorText(e));
        }
        if (!self || takeUpOpenRow(running)) co_return;
        m_waiting = 0;
        co_await dropLeftSession();
        if (!self) co_return;
    }
    moveTo(State::Idle);
}

bool TableRun::takeUpOpenRow(const QList<GameModel> &running)
{
    QList<GameModel> open; // oldest first
    for (const GameModel &g : running) {
        if (m_runs.tableOf(g) == m_tableId && g.isRunning() && g.id && !m_runs.isHeldElsewhere(*g.id, this)) open.prepend(g);
    }
    if (open.isEmpty()) return false;
    const GameModel row = open.takeFirst();
    showRow(row, open);
    moveTo(State::Running);
    return true;
}

QCoro::Task<> TableRun::dropLeftSession()
{
    if (games().sessions().hasSession(m_tableId)) co_await clearSessionOf(m_tableId);
}

void TableRun::showRow(const GameModel &row, const QList<GameModel> &waiting)
{
    GameProvider &holder = games();
    const std::optional<TableSession> session = holder.sessions().session(m_tableId);
    std::optional<QDateTime> start = row.startTime ? parseStoredTime(*row.startTime) : std::nullopt;
    if (!start) {
        // Timed from its live session's first game when that is known, else from now.
        if (session && !session->startTimes.isEmpty()) start = parseStoredTime(session->startTimes.first());
        if (!start) start = Clock::now();
        m_runs.notice(*row.id, QStringLiteral("%1: the start of its open game (%2) could not be read; it is timed from %3.")
                          .arg(m_table.tableName, row.startTime.value_or(QStringLiteral("none")),
                               GameProvider::formatTime(*start)));
    }
    m_startedAt = *start;
    m_startedAtMs = start->toMSecsSinceEpoch();
    m_gameType = row.gameType;
    m_modeLabel = row.playerMode;
    m_price = row.pricePerMinute;
    m_gameId = row.id;
    m_member.reset();
    m_memberId.reset();
    m_items = itemsOf(row);
    m_memberId = memberOf(row);
    seeRowLines(row);
    resolveMember();

    // The rate type of the row's game: the session's first game's, else the current rule's.
    QString rate = kFixedRate;
    for (const PriceListModel &r : m_runs.pricelists().pricelists()) {
        if (r.gameType == m_gameType) {
            rate = rateTypeOf(r);
            break;
        }
    }
    if (session && session->gameCount > 0) {
        rate = session->rateTypeAt(0);
    } else {
        holder.startSession(m_tableId, SessionGame{m_gameType, m_price, m_modeLabel, rate, *start});
        // A game the back-end holds with no session here: what was added to it elsewhere is
        // not known here.
        if (row.serverId) holder.markStartedElsewhere(m_tableId);
    }
    m_rateType = rate;

    // The table's further open rows wait for this game's STOP, one after the other.
    m_rowStart = row.startTime.value_or(QStringLiteral("none"));
    setWaiting(waiting);
}

void TableRun::setWaiting(const QList<GameModel> &rows)
{
    m_waiting = rows.size();
    QString before = m_rowStart;
    for (const GameModel &g : rows) {
        const QString start = g.startTime.value_or(QStringLiteral("none"));
        if (g.id) {
            m_runs.noticeWaiting(*g.id, QStringLiteral("%1 has a further open game, started %2; it comes back on the table after the "
                                                "STOP of the game started %3.")
                                     .arg(m_table.tableName, start, before));
        }
        before = start;
    }
}

void TableRun::letGo(const QString &what, const GameModel *ended)
{
    release(QStringLiteral("%1: its game started %2 %3; nothing was billed on this card.").arg(m_table.tableName, m_rowStart, what) +
            (ended ? notBilledText(*ended) : QString()));
}

QString TableRun::notBilledText(const GameModel &ended) const
{
    QStringList missing;
    // The session's games after the first were added here: no other counter knows them.
    const QList<QVariantMap> games = breakdown();
    for (qsizetype i = 1; i < games.size(); ++i) {
        missing << QStringLiteral("+ Game %1 (%2) PKR %3")
                       .arg(games[i].value(QStringLiteral("type")).toString(), games[i].value(QStringLiteral("mode")).toString(),
                            money::whole(games[i].value(QStringLiteral("cost")).toDouble()));
    }
    // Canteen lines of the card that the ended row does not hold.
    QList<SelectedCanteenItem> billed = itemsOf(ended);
    for (const SelectedCanteenItem &item : m_items) {
        const auto same = std::find_if(billed.begin(), billed.end(), [&](const SelectedCanteenItem &b) { return sameLine(b, item); });
        if (same != billed.end()) {
            billed.erase(same);
            continue;
        }
        missing << QStringLiteral("%1 x%2 PKR %3").arg(item.product.name).arg(item.quantity).arg(money::whole(item.product.cost * double(item.quantity)));
    }
    if (missing.isEmpty()) return {};
    return QStringLiteral(" Not in the bill made there: ") + missing.join(QStringLiteral("; ")) + QLatin1Char('.');
}

void TableRun::release(const QString &notice)
{
    if (m_state != State::Running && m_state != State::Stopping) return;
    m_runs.notice(m_gameId.value_or(0), notice);
    forgetGame();
    m_waiting = 0;
    moveTo(State::Idle);
    dk::detach(clearSessionOf(m_tableId), kClearingSession);
    m_runs.scheduleFollow();
}

void TableRun::handOver(const GameModel &row)
{
    // The game moved to another table (its table was deleted on another counter and its
    // games went there): it goes on with its session on that table's card.
    logLine(QStringLiteral("[GAME RESTORE] localId=%1 moved from table %2 to table %3")
                .arg(m_gameId.value_or(0))
                .arg(m_tableId)
                .arg(m_runs.tableOf(row)));
    const qint64 from = m_tableId;
    forgetGame();
    m_waiting = 0;
    if (!games().moveSession(from, m_runs.tableOf(row))) dk::detach(clearSessionOf(from), kClearingSession);
    moveTo(State::Idle);
    m_runs.scheduleFollow();
}

void TableRun::followRow(const GameModel *row, const QList<GameModel> &freeRows, qint64 reads)
{
    if (m_state == State::Idle) {
        if (!freeRows.isEmpty()) dk::detach(takeUpPulledRow(), QStringLiteral("[GAME RESTORE] Taking up an open row"));
        return;
    }
    // A run restoring, storing or stopping looks again once that has ended.
    if (m_state != State::Running) return;
    if (!row) {
        // Not in the list (a table's history may have brought it in): the store tells.
        dk::detach(checkRow(reads), kReadingRow);
        return;
    }
    if (!row->isRunning()) letGo(kEndedText, row);
    else if (m_runs.tableOf(*row) != m_tableId) handOver(*row);
    else {
        if (rowLinesDiffer(*row)) dk::detach(readRowLines(), kReadingRow);
        // Oldest first, as they will come onto the run.
        QList<GameModel> waiting = freeRows;
        std::reverse(waiting.begin(), waiting.end());
        setWaiting(waiting);
    }
}

QCoro::Task<> TableRun::checkRow(qint64 reads)
{
    if (m_rowCheckedAt == reads || !m_gameId) co_return;
    m_rowCheckedAt = reads;
    QPointer<TableRun> self(this);
    const qint64 gameId = *m_gameId;
    const RowRead stored = co_await readStoredRow(gameId);
    if (!stored.read) co_return;
    const std::optional<GameModel> &row = stored.row;
    if (!self || m_state != State::Running || m_gameId != gameId) co_return;
    if (!row) letGo(kGoneText);
    else if (!row->isRunning()) letGo(kEndedText, &*row);
    else if (m_runs.tableOf(*row) != m_tableId) handOver(*row);
}

QCoro::Task<> TableRun::clearSessionOf(qint64 tableId)
{
    try {
        co_await games().clearSession(tableId);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[SESSION] Live session of table %1 not cleared: %2").arg(tableId).arg(errorText(e)));
    }
}

// --- TableRuns ---

TableRuns::TableRuns(GameProvider &games, PricelistProvider &pricelists, MemberProvider &members)
    : QObject(&games), m_games(games), m_pricelists(pricelists), m_members(members)
{
    setObjectName(QStringLiteral("tableRuns"));
    m_timer.setInterval(kTickMs);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TableRuns::tickAll);
    connect(&m_games, &GameProvider::changed, this, [this] {
        // Carried out after the notification, never inside it.
        if (m_games.startTrigger() || m_games.stopTrigger() || m_games.assignMemberTable()) m_requests.request();
    });
    connect(&m_members, &StateHolder::changed, this, [this] {
        for (TableRun *r : std::as_const(m_runs)) r->resolveMember();
    });
    connect(&m_games, &GameProvider::changed, this, &TableRuns::findMissingTables);
    connect(&m_games, &GameProvider::changed, this, [this] {
        ++m_changes; // a restore asking after this reads the stored rows as they are then
        scheduleFollow();
    });
}

bool TableRuns::isHeldElsewhere(qint64 gameId, const TableRun *by) const
{
    for (const TableRun *r : std::as_const(m_runs)) {
        if (r != by && r->isRunning() && r->currentGameId() == gameId) return true;
    }
    return false;
}

qint64 TableRuns::tableOf(const GameModel &game) const
{
    if (!GameModel::namesUnknown(game.tableId) || !m_tables) return game.tableId;
    const std::optional<TableModel> listed = m_tables->namedByGame(game.tableId);
    return listed && listed->id ? *listed->id : game.tableId;
}

void TableRuns::scheduleFollow() { m_follow.request(); }

void TableRuns::followRows()
{
    // Until the holder has read the stored games, the restores go by the rows they read.
    if (!m_games.hasLoaded()) return;
    const QList<GameModel> games = m_games.games();
    QSet<qint64> held;
    for (const TableRun *r : std::as_const(m_runs)) {
        if (r->isRunning() && r->currentGameId()) held.insert(*r->currentGameId());
    }
    QHash<qint64, const GameModel *> byId;
    QHash<qint64, QList<GameModel>> free; // by table: open rows no run shows, newest first
    for (const GameModel &g : games) {
        if (!g.id) continue;
        byId.insert(*g.id, &g);
        if (g.isRunning() && !held.contains(*g.id)) free[tableOf(g)].append(g);
    }
    const QList<TableRun *> runs = m_runs.values();
    for (TableRun *r : runs) {
        const std::optional<qint64> gameId = r->currentGameId();
        r->followRow(gameId ? byId.value(*gameId) : nullptr, free.value(r->tableId()), m_games.reads());
    }
}

QCoro::Task<> TableRuns::reloadTables()
{
    if (m_tablesReloading) { // read again once this read has ended
        m_reloadAgain = true;
        co_return;
    }
    QPointer<TableRuns> self(this);
    m_tablesReloading = true;
    do {
        m_reloadAgain = false;
        QPointer<TableProvider> tables = m_tables;
        if (tables) co_await tables->loadTables();
        if (!self) co_return;
    } while (m_reloadAgain);
    m_tablesReloading = false;
    findMissingTables();
}

void TableRuns::setTables(TableProvider *tables)
{
    if (m_tables == tables) return;
    if (m_tables) disconnect(m_tables, nullptr, this, nullptr);
    m_tables = tables;
    if (tables) {
        connect(tables, &StateHolder::changed, this, &TableRuns::findMissingTables);
        connect(tables, &StateHolder::changed, this, &TableRuns::scheduleFollow); // tableOf reads the list
    }
    findMissingTables();
}

void TableRuns::findMissingTables()
{
    QList<qint64> missing;
    QHash<qint64, QString> starts;
    if (m_tables && m_tables->hasLoaded()) {
        QSet<qint64> listed;
        for (const TableModel &t : m_tables->tables()) listed.insert(t.id.value_or(0));
        // A game on a table the list lacks may have come in with the table (a pull of games
        // brings the tables they name first): the list is read again once for it.
        bool reload = false;
        for (const GameModel &g : m_games.games()) {
            if (g.tableId <= 0 || listed.contains(g.tableId) || m_tablesAskedFor.contains(g.tableId)) continue;
            m_tablesAskedFor.insert(g.tableId);
            reload = true;
        }
        if (reload) dk::detach(reloadTables(), QStringLiteral("[GAME] Reading the tables again"));
        auto add = [&](qint64 tableId, const QString &start) {
            if (listed.contains(tableId) || missing.contains(tableId)) return;
            // Not before the list has been read again for it.
            if (m_tablesReloading && m_tablesAskedFor.contains(tableId)) return;
            missing << tableId;
            starts.insert(tableId, start);
        };
        for (const TableRun *r : std::as_const(m_runs)) {
            if (r->isRunning()) add(r->tableId(), r->startedAt() ? GameProvider::formatTime(*r->startedAt()) : QString());
        }
        for (const GameModel &g : m_games.games()) {
            if (g.isRunning()) add(tableOf(g), g.startTime.value_or(QString()));
        }
        std::sort(missing.begin(), missing.end());
    }
    for (qint64 id : std::as_const(missing)) {
        if (m_toldMissing.contains(id) || m_tablesReloading) continue;
        m_toldMissing.insert(id);
        notice(0, QStringLiteral("%1 is not among the club's tables; its game started %2 is still open. "
                                 "STOP on its card ends it.")
                      .arg(TableModel::unknownName(id))
                      .arg(starts.value(id)));
    }
    if (missing == m_missing) return;
    m_missing = missing;
    emit missingTablesChanged();
}

void TableRuns::notice(qint64 gameId, const QString &text)
{
    logLine(QStringLiteral("[GAME RESTORE] ") + (gameId ? QStringLiteral("localId=%1 ").arg(gameId) : QString()) + text);
    OperatorNotices::instance().add(OperatorNotices::Kind::TableRun, text, this);
}

void TableRuns::noticeWaiting(qint64 gameId, const QString &text)
{
    if (m_toldWaiting.contains(gameId)) return;
    m_toldWaiting.insert(gameId);
    notice(gameId, text);
}

TableRuns &TableRuns::of(GameProvider &games, PricelistProvider &pricelists, MemberProvider &members)
{
    if (auto *runs = games.findChild<TableRuns *>(QStringLiteral("tableRuns"), Qt::FindDirectChildrenOnly)) return *runs;
    return *new TableRuns(games, pricelists, members);
}

TableRun *TableRuns::run(const TableModel &table)
{
    const qint64 id = table.id.value_or(0);
    if (TableRun *r = m_runs.value(id)) {
        r->setTable(table);
        return r;
    }
    auto *r = new TableRun(*this, table);
    m_runs.insert(id, r);
    connect(r, &TableRun::changed, this, &TableRuns::findMissingTables);
    dk::detach(r->restore(), QStringLiteral("[GAME RESTORE] Restoring table %1").arg(id));
    return r;
}

void TableRuns::attach(qint64 tableId)
{
    ++m_views[tableId];
    if (!m_timer.isActive()) m_timer.start();
    takeRequests();
}

void TableRuns::detach(qint64 tableId)
{
    auto it = m_views.find(tableId);
    if (it == m_views.end()) return;
    if (--*it <= 0) m_views.erase(it);
    if (m_views.isEmpty()) m_timer.stop();
}

void TableRuns::tickAll()
{
    noteClockChange();
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        if (TableRun *r = m_runs.value(it.key())) r->tick();
    }
    emit ticked();
}

void TableRuns::noteClockChange()
{
    const qint64 shift = Clock::takeWallShift();
    if (qAbs(shift) <= kClockShiftToTellMs) return;
    int running = 0;
    for (TableRun *r : std::as_const(m_runs))
        if (r->isRunning()) ++running;
    logLine(QStringLiteral("[CLOCK] The computer's clock moved %1 by %2 s; %3 running game(s) go on counting the time played")
                .arg(shift > 0 ? QStringLiteral("forward") : QStringLiteral("back"))
                .arg(qAbs(shift) / 1000)
                .arg(running));
}

QCoro::Task<QList<GameModel>> TableRuns::runningGames()
{
    QPointer<TableRuns> self(this);
    // A read sent since this asking serves it, whatever changed while it was under way: the
    // store answers in the order asked. One read at a time; those who asked before it was
    // sent all go on together when it is in (the restores of a start share one read).
    const quint64 asked = m_changes;
    while (!m_running || m_runningAsOf < asked) {
        if (const std::shared_ptr<AsyncEvent> underWay = m_runningRead) {
            co_await underWay->wait();
            if (!self) co_return {};
            continue;
        }
        const auto read = std::make_shared<AsyncEvent>();
        m_runningRead = read;
        struct Done // whichever way this read ends, whoever waits for it goes on
        {
            std::shared_ptr<AsyncEvent> read;
            ~Done() { read->set(); }
        } done{read};
        // The runs made in this pass of the event loop (a grid of cards) ask first.
        co_await nextTurn();
        if (!self) co_return {};
        const quint64 readAsOf = m_changes;
        try {
            QList<GameModel> rows = co_await GameRepository::instance().getRunning();
            if (!self) co_return {};
            m_running = std::move(rows);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[GAME] Running games not read: ") + errorText(e));
            if (!self) co_return {};
            m_running = QList<GameModel>();
        }
        m_runningAsOf = readAsOf;
        m_runningRead.reset();
    }
    // Every run reads the same list: hand out a copy (a co_return of the member itself would
    // move the cache away from every later caller).
    QList<GameModel> rows = *m_running;
    co_return rows;
}

void TableRuns::takeRequests()
{
    // A request is taken by its table's run whether or not that run can act on it, so that
    // it never lingers to act on a later game.
    if (const std::optional<qint64> t = m_games.startTrigger()) {
        if (TableRun *r = m_runs.value(*t); r && views(*t) > 0) {
            m_games.clearStartTrigger();
            r->start();
        }
    }
    if (const std::optional<qint64> t = m_games.stopTrigger()) {
        if (TableRun *r = m_runs.value(*t); r && views(*t) > 0) {
            m_games.clearStopTrigger();
            dk::detach(r->stop(), QStringLiteral("[GAME STOP] STOP of table %1").arg(*t));
        }
    }
    if (const std::optional<qint64> t = m_games.assignMemberTable()) {
        if (TableRun *r = m_runs.value(*t); r && views(*t) > 0) {
            const std::optional<qint64> memberId = m_games.assignMemberId();
            m_games.clearAssignMemberTrigger();
            if (memberId && r->acceptsChanges()) {
                for (const MemberModel &m : m_members.members()) {
                    if (m.id == memberId) {
                        r->assignMember(m);
                        break;
                    }
                }
            }
        }
    }
}

} // namespace dk
