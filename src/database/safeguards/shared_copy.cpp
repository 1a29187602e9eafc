/*
 * Keeps, beside each synced record table's rows, the copy last shared with the back-end and any
 * count-changing push still in doubt, and builds pushes from them. Two triggers per table keep
 * shared_copy: one fills it from the OLD fields when a synced row with a server id becomes
 * pending, and one clears it together with push_sent once the row is synced again. merge() builds
 * what a push sends from the server's copy, the shared copy and the local row. recordPush stores a
 * count-changing push before it leaves and keptOf reads both back; seenIn, pushNotTaken and
 * pushTaken settle the push afterwards.
 */
#include "database/safeguards/shared_copy.h"

#include "core/utils/time_utils.h"
#include "database/database_helper.h"
#include "database/sql.h"

#include <QHash>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace dk::shared_copy {

namespace {

QVariant sqlValue(const QJsonValue &v)
{
    // Null and undefined become a null SQL value, so a cleared field is written as NULL.
    if (v.isNull() || v.isUndefined()) return QVariant();
    return v.toVariant();
}

QJsonObject objectOf(const QVariant &text)
{
    // A null column means nothing was kept; text that does not parse also gives an empty object.
    if (text.isNull()) return {};
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString textOf(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

QString pushText(const PushInDoubt &p)
{
    return textOf(QJsonObject{{"before", p.before}, {"before_updated_at", p.beforeUpdatedAt}, {"sent", p.sent},
                              {"pushed", p.pushed}, {"sent_at", p.sentAt}});
}

std::optional<PushInDoubt> pushFrom(const QVariant &stored)
{
    // A null push_sent means no push is in doubt; a missing key reads as an empty object or
    // string.
    if (stored.isNull()) return std::nullopt;
    const QJsonObject o = objectOf(stored);
    PushInDoubt p;
    p.before = o.value("before").toObject();
    p.beforeUpdatedAt = o.value("before_updated_at").toString();
    p.sent = o.value("sent").toObject();
    p.pushed = o.value("pushed").toObject();
    p.sentAt = o.value("sent_at").toString();
    return p;
}

// Counts are compared and summed as whole numbers: 2.6 counts as 3.
qint64 countOf(const QJsonValue &v) { return qint64(std::llround(v.toDouble())); }

const QStringList kTables{QStringLiteral("tables"), QStringLiteral("pricelists"), QStringLiteral("expenses"),
                          QStringLiteral("products"), QStringLiteral("members")};

QStringList triggersOf(const QString &table, const Fields &fields)
{
    QStringList pairs;
    // Each carried field becomes a pair such as 'name', OLD.name for json_object, so the copy
    // holds only the fields a push carries.
    for (const Field &f : fields) pairs << QStringLiteral("'%1', OLD.%1").arg(f.column);
    return {
        // A synced row is the back-end's copy: the change that makes it pending keeps it.
        QStringLiteral("CREATE TRIGGER %1_shared_copy AFTER UPDATE OF is_synced ON %1 "
                       "WHEN OLD.is_synced = 1 AND NEW.is_synced = 0 AND OLD.server_id IS NOT NULL "
                       "BEGIN UPDATE %1 SET shared_copy = json_object(%2) WHERE id = NEW.id; END")
            .arg(table, pairs.join(QStringLiteral(", "))),
        // Synced again: the row is the copy.
        QStringLiteral("CREATE TRIGGER %1_shared_copy_synced AFTER UPDATE OF is_synced ON %1 "
                       "WHEN NEW.is_synced = 1 AND (NEW.shared_copy IS NOT NULL OR NEW.push_sent IS NOT NULL) "
                       "BEGIN UPDATE %1 SET shared_copy = NULL, push_sent = NULL WHERE id = NEW.id; END")
            .arg(table),
    };
}

} // namespace

const Fields &fieldsOf(const QString &table)
{
    static const QHash<QString, Fields> fields{
        {QStringLiteral("tables"), {{QStringLiteral("table_name")}, {QStringLiteral("default_minutes")}}},
        {QStringLiteral("pricelists"), {{QStringLiteral("game_type")}, {QStringLiteral("cost")}, {QStringLiteral("rate_type")}}},
        {QStringLiteral("expenses"), {{QStringLiteral("name")}, {QStringLiteral("cost")}, {QStringLiteral("date")}}},
        {QStringLiteral("products"),
         {{QStringLiteral("name")}, {QStringLiteral("cost")}, {QStringLiteral("category")}, {QStringLiteral("quantity"), true}}},
        {QStringLiteral("members"), {{QStringLiteral("name")}, {QStringLiteral("number")}}},
    };
    static const Fields none;
    const auto it = fields.constFind(table);
    // A table not listed gets the empty list.
    return it == fields.cend() ? none : *it;
}

QStringList columnSteps()
{
    QStringList steps;
    // Two ALTER steps for each of the five tables, ten in all, in table order.
    for (const QString &table : kTables)
        for (const char *column : {"shared_copy TEXT", "push_sent TEXT"})
            steps << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, QLatin1String(column));
    return steps;
}

QStringList triggers()
{
    QStringList all;
    for (const QString &table : kTables) all << triggersOf(table, fieldsOf(table));
    return all;
}

bool same(const QJsonValue &a, const QJsonValue &b)
{
    // Numbers within 1e-9 of each other are alike, so 5 and 5.0 match.
    if (a.isDouble() && b.isDouble()) return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    const bool aNone = a.isNull() || a.isUndefined();
    const bool bNone = b.isNull() || b.isUndefined();
    // Null and a missing key count as one value, and either differs from anything else.
    if (aNone || bNone) return aNone && bNone;
    return a == b;
}

Merge merge(const Fields &fields, const QJsonObject &server, const QJsonObject &shared, const QJsonObject &local)
{
    Merge m;
    for (const Field &f : fields) {
        const QJsonValue mine = local.value(f.column);
        const QJsonValue base = shared.value(f.column);
        // A field the server's copy lacks is taken as unchanged there.
        const QJsonValue theirs = server.contains(f.column) ? server.value(f.column) : base;
        if (f.counted) {
            // Example: shared 10, local 7 (three sold), server 12 (a delivery elsewhere) sends 12
            // + (7 - 10) = 9; a result below 0 is sent as 0.
            const qint64 change = countOf(mine) - countOf(base);
            m.sent.insert(f.column, std::max<qint64>(0, countOf(theirs) + change));
            continue;
        }
        const bool changedHere = !same(mine, base);
        // A field changed here always goes as changed here; a different change on the server is
        // only named in bothChanged.
        if (changedHere && !same(theirs, base) && !same(theirs, mine)) m.bothChanged << f.column;
        m.sent.insert(f.column, changedHere ? mine : theirs);
    }
    return m;
}

PushInDoubt::Seen PushInDoubt::seenIn(const Fields &fields, const QJsonObject &server, const QString &serverUpdatedAt) const
{
    bool counts = false, asSent = true, asBefore = true;
    for (const Field &f : fields) {
        if (!f.counted) continue;
        // Only counted fields decide. A push whose counts all equal those read before moves
        // nothing, so sending it again cannot count twice.
        if (!same(sent.value(f.column), before.value(f.column))) counts = true;
        asSent = asSent && same(server.value(f.column), sent.value(f.column));
        asBefore = asBefore && same(server.value(f.column), before.value(f.column));
    }
    // Sending again what changes no count is harmless.
    if (!counts) return Seen::NotTaken;
    if (asSent) return Seen::Taken;
    if (asBefore) return Seen::NotTaken;
    // An update time unchanged since the read before means nothing was written there since, so the
    // push did not land.
    if (!beforeUpdatedAt.isEmpty() && serverUpdatedAt == beforeUpdatedAt) return Seen::NotTaken;
    return Seen::Unclear;
}

QCoro::Task<Kept> keptOf(QString table, qint64 localId)
{
    auto job = [table, localId](QSqlDatabase &db) {
        Kept kept;
        const auto rows = sql::select(db, QStringLiteral("SELECT shared_copy, push_sent FROM %1 WHERE id = ?").arg(table), {localId});
        // A missing row gives an empty Kept.
        if (rows.isEmpty()) return kept;
        const QVariant shared = rows.first().value(QStringLiteral("shared_copy"));
        if (!shared.isNull()) kept.shared = objectOf(shared);
        kept.push = pushFrom(rows.first().value(QStringLiteral("push_sent")));
        return kept;
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<> recordPush(QString table, qint64 localId, PushInDoubt push)
{
    // A push given no send time is stamped with the current time.
    if (push.sentAt.isEmpty()) push.sentAt = isoNow();
    // The text is built before the job is queued, so the stored push is fixed at the call.
    auto job = [table, localId, text = pushText(push)](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("UPDATE %1 SET push_sent = ? WHERE id = ?").arg(table), {text, localId});
    };
    co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<> pushNotTaken(QString table, qint64 localId)
{
    auto job = [table, localId](QSqlDatabase &db) {
        sql::exec(db, QStringLiteral("UPDATE %1 SET push_sent = NULL WHERE id = ?").arg(table), {localId});
    };
    co_await DatabaseHelper::instance().run(job);
}

QCoro::Task<bool> pushTaken(QString table, Fields fields, qint64 localId, QJsonObject pushed, QJsonObject sent,
                            bool marksSynced)
{
    auto job = [=](QSqlDatabase &db) {
        return sql::transaction(db, [&] {
            const auto rows = sql::select(db, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {localId});
            if (rows.isEmpty()) return false;
            const QVariantMap &row = rows.first();
            // A deleted row is never marked synced, though its fields are still rewritten.
            bool unchanged = row.value(QStringLiteral("is_deleted")).toInt() == 0;
            OrderedMap write;
            for (const Field &f : fields) {
                const QVariant stored = row.value(f.column);
                const QJsonValue now = stored.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(stored);
                const bool asPushed = same(now, pushed.value(f.column));
                unchanged = unchanged && asPushed;
                if (f.counted)
                    write.insert(f.column, countOf(now) + countOf(sent.value(f.column)) - countOf(pushed.value(f.column)));
                else write.insert(f.column, sqlValue(asPushed ? sent.value(f.column) : now));
            }
            const bool synced = unchanged && marksSynced;
            // When the row stays pending, the sent copy becomes the shared copy, the base of its
            // next merge.
            write.insert(QStringLiteral("shared_copy"), synced ? QVariant() : QVariant(textOf(sent)));
            // The push is settled either way, so push_sent is always cleared.
            write.insert(QStringLiteral("push_sent"), QVariant());
            if (synced) write.insert(QStringLiteral("is_synced"), 1);
            sql::update(db, table, write, QStringLiteral("id = ?"), {localId});
            return synced;
        });
    };
    co_return co_await DatabaseHelper::instance().run(job);
}

} // namespace dk::shared_copy
