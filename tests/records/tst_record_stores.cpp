// The stores of tables, pricing rules, expenses, members and canteen products.
#include "support/test_registry.h"
#include "support/wait.h"

#include "database/dao/record_dao.h"
#include "database/database_helper.h"
#include "database/db_error.h"
#include "database/sql.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

using namespace dk;
using test::await;

namespace {

// Called before every test through init, so each test starts with the database helper reset and
// the application data directory removed.
void freshDatabase()
{
    DatabaseHelper::instance().resetForTests();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// Builds an unsaved table row; by default it has no server id, belongs to club 7 and is unsynced,
// and the club-filter test relies on club 7 being this default.
TableModel table(const QString &name, std::optional<qint64> serverId = {}, qint64 club = 7, qint64 synced = 0)
{
    TableModel t;
    t.tableName = name;
    t.serverId = serverId;
    t.snookerClubId = club;
    t.isSynced = synced;
    return t;
}

MemberModel member(const QString &name, std::optional<qint64> serverId = {}, qint64 club = 7, qint64 synced = 0)
{
    MemberModel m;
    m.name = name;
    m.serverId = serverId;
    m.snookerClubId = club;
    m.isSynced = synced;
    return m;
}

// Every expense built here costs 10 and belongs to club 7, so the tests tell expenses apart only
// by name, date and server id.
ExpenseModel expense(const QString &name, const QString &date, std::optional<qint64> serverId = {})
{
    ExpenseModel e;
    e.name = name;
    e.date = date;
    e.cost = 10;
    e.serverId = serverId;
    e.snookerClubId = 7;
    return e;
}

// Keeps the order of the list it is given, so comparing its result also checks the order a query
// returned.
template <typename M>
QStringList namesOf(const QList<M> &records)
{
    QStringList names;
    for (const M &r : records) {
        // The requires expression is checked at compile time: models with a tableName member give
        // that, and all others give name.
        if constexpr (requires { r.tableName; }) names << r.tableName;
        else names << r.name;
    }
    return names;
}

} // namespace

class RecordStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { freshDatabase(); }
    void cleanup() { DatabaseHelper::instance().resetForTests(); }

    // Both rows are soft-deleted, but only "Pushed" has a server id (40). After the deletes it
    // appears only in getPendingDeletes, and "Local" appears in no list at all.
    void softDeletedRowsShowOnlyAsPendingDeletes()
    {
        TableDao dao;
        const qint64 pushed = await(dao.insert(table("Pushed", 40)));
        const qint64 local = await(dao.insert(table("Local")));
        await(dao.insert(table("Kept")));
        await(dao.softDelete(pushed));
        await(dao.softDelete(local));

        QCOMPARE(namesOf(await(dao.getAll())), QStringList{"Kept"});
        QCOMPARE(namesOf(await(dao.getUnsynced())), QStringList{"Kept"});
        // A soft-deleted row is not found by its server id.
        QVERIFY(!await(dao.getByServerId(40)));
        // Only the deletion the back-end must hear about.
        QCOMPARE(namesOf(await(dao.getPendingDeletes())), QStringList{"Pushed"});
        // getRow still returns the soft-deleted row, flagged isDeleted and unsynced.
        const auto row = await(dao.getRow(pushed));
        QVERIFY(row && row->isDeleted);
        QCOMPARE(row->record.isSynced, 0);
    }

    // Inserting with a server id acts differently for each kind. A table with a visible row of
    // that id replaces the row in place. A member revives its soft-deleted row. An expense always
    // gets a new row.
    void insertWithServerIdFollowsTheKind()
    {
        TableDao tables;
        const qint64 visible = await(tables.insert(table("Old", 5)));
        // The same local id comes back, and the row now holds "New" in place of "Old".
        QCOMPARE(await(tables.insert(table("New", 5, 7, 1))), visible);
        QCOMPARE(namesOf(await(tables.getAll())), QStringList{"New"});
        // A server id held only by a soft-deleted row gives a new row; the deletion stays.
        await(tables.softDelete(visible));
        QVERIFY(await(tables.insert(table("Again", 5))) != visible);
        QCOMPARE(await(tables.getPendingDeletes()).size(), 1);

        MemberDao members;
        const qint64 gone = await(members.insert(member("Ali", 9)));
        await(members.softDelete(gone));
        // Member 9 was soft-deleted, yet the insert returns the same id and clears isDeleted.
        QCOMPARE(await(members.insert(member("Ali B", 9, 7, 1))), gone);
        const auto restored = await(members.getRow(gone));
        QVERIFY(!restored->isDeleted);
        QCOMPARE(restored->record.name, QStringLiteral("Ali B"));

        ExpenseDao expenses;
        const qint64 first = await(expenses.insert(expense("Tea", "2025-01-01", 3)));
        // Two expenses with equal name, date and server id 3 still give two rows.
        QVERIFY(await(expenses.insert(expense("Tea", "2025-01-01", 3))) != first);
    }

    void listOrderAndMemberDuplicates()
    {
        ExpenseDao expenses;
        await(expenses.insert(expense("A", "2025-01-01")));
        await(expenses.insert(expense("B", "2025-02-01")));
        await(expenses.insert(expense("C", "2025-01-01")));
        // The newest date comes first (B, 2025-02-01). Within 2025-01-01, C, inserted after A,
        // comes before A.
        QCOMPARE(namesOf(await(expenses.getAll())), (QStringList{"B", "C", "A"}));

        MemberDao members;
        await(members.insert(member("First")));
        // Raw SQL bypasses the DAO, so both twins are stored even though they share server id 4.
        await(DatabaseHelper::instance().run([](QSqlDatabase &db) {
            // Two rows with one server id, as an older version could leave them.
            for (const char *name : {"Twin 1", "Twin 2"})
                sql::exec(db, "INSERT INTO members (server_id, snooker_club_id, name) VALUES (?, ?, ?)", {4, 7, name});
        }));
        await(members.insert(member("Last")));
        // getAll lists only the first twin, and the rows keep insertion order. getUnsynced below
        // still counts all four rows.
        QCOMPARE(namesOf(await(members.getAll())), (QStringList{"First", "Twin 1", "Last"}));
        QCOMPARE(await(members.getUnsynced()).size(), 4);
    }

    void readsSeeOnlyTheGivenClub()
    {
        TableDao dao;
        await(dao.insert(table("Ours", {}, 7)));
        await(dao.insert(table("Theirs", 3, 8)));
        QCOMPARE(namesOf(await(dao.getAll(7))), QStringList{"Ours"});
        QCOMPARE(namesOf(await(dao.getUnsynced(7))), QStringList{"Ours"});
        // Server id 3 exists only in club 8, so the lookup scoped to club 7 finds nothing.
        QVERIFY(!await(dao.getByServerId(3, 7)));
        QVERIFY(await(dao.hasRows(7)));
        QVERIFY(!await(dao.hasRows(9)));
        // Without a club argument, getAll returns rows of every club.
        QCOMPARE(await(dao.getAll()).size(), 2);
    }

    // An update from a copy taken before the row was pushed keeps the stored server id.
    void updateKeepsTheStoredServerIdAndDeletion()
    {
        TableDao dao;
        TableModel created = table("T1");
        created.id = await(dao.insert(created));
        // markSynced stores server id 55 on the row, while the local copy keeps none.
        await(dao.markSynced(*created.id, 55));

        TableModel edited = created.copyWith({.tableName = QStringLiteral("T1 edited")});
        QVERIFY(!edited.serverId);
        // The edited copy has no serverId, yet update keeps the stored 55 and changes only the
        // name.
        await(dao.update(edited));
        const auto row = await(dao.getRow(*created.id));
        QCOMPARE(row->record.serverId, std::optional<qint64>(55));
        QCOMPARE(row->record.tableName, QStringLiteral("T1 edited"));

        // Nor does an edit from an older copy bring a deleted member back.
        MemberDao members;
        MemberModel m = member("Ali");
        m.id = await(members.insert(m));
        await(members.markSynced(*m.id, 8));
        await(members.softDelete(*m.id));
        // Updating from a copy taken before softDelete neither clears the deletion nor drops
        // server id 8.
        await(members.update(m.copyWith({.currentBalance = 90.0})));
        const auto stored = await(members.getRow(*m.id));
        QVERIFY(stored->isDeleted);
        QCOMPARE(stored->record.serverId, std::optional<qint64>(8));
        QCOMPARE(await(members.getPendingDeletes()).size(), 1);
    }

    // A row is marked synced only while it still holds what was pushed.
    void markPushedOnlyWhenUnchanged()
    {
        ProductDao dao;
        ProductModel p;
        p.name = "Tea";
        p.category = "Drinks";
        p.cost = 50;
        p.quantity = 4;
        p.snookerClubId = 7;
        p.id = await(dao.insert(p));

        const ProductModel pushed = p;
        ProductModel edited = p.copyWith({.quantity = 3});
        await(dao.update(edited));
        // The row changed after the pushed snapshot was taken (quantity 4 became 3). markPushed
        // returns false and still stores server id 12, but leaves isSynced at 0.
        QVERIFY(!await(dao.markPushed(pushed, 12)));
        auto row = await(dao.getRow(*p.id));
        QCOMPARE(row->record.serverId, std::optional<qint64>(12));
        QCOMPARE(row->record.isSynced, 0);

        // The record passed now matches the stored row, so the mark succeeds and isSynced becomes
        // 1.
        QVERIFY(await(dao.markPushed(row->record, 12)));
        QCOMPARE(await(dao.getRow(*p.id))->record.isSynced, 1);

        // A row deleted while its push ran stays a pending deletion.
        await(dao.softDelete(*p.id));
        // After the soft delete, the same record no longer marks the row synced.
        QVERIFY(!await(dao.markPushed(row->record, 12)));
        QCOMPARE(await(dao.getPendingDeletes()).size(), 1);
    }

    // Trace of the merge: server id 1 (synced) is updated; id 2 (unsynced) and id 3 (soft-deleted)
    // are kept and reported; id 4 in club 7, absent from the list, is removed; id 6 is inserted.
    // The row without a server id and the club 8 row are untouched.
    void mergeLeavesUnpushedWorkAlone()
    {
        TableDao dao;
        const qint64 synced = await(dao.insert(table("Synced", 1, 7, 1)));
        const qint64 pending = await(dao.insert(table("Pending edit", 2, 7, 0)));
        const qint64 deleted = await(dao.insert(table("Deleted", 3, 7, 1)));
        await(dao.softDelete(deleted));
        const qint64 vanished = await(dao.insert(table("Vanished", 4, 7, 1)));
        const qint64 unpushed = await(dao.insert(table("Never pushed")));
        const qint64 foreign = await(dao.insert(table("Other club", 4, 8, 1)));

        const QList<TableModel> server{table("Synced (server)", 1), table("Pending (server)", 2),
                                       table("Deleted (server)", 3), table("Brand new", 6)};
        MergeResult r = await(dao.mergeFromServer(server, 7, QSet<qint64>{1, 2, 3, 6}));
        QCOMPARE(r.inserted, 1);
        QCOMPARE(r.updated, 1);
        QCOMPARE(r.removed, 1);
        QCOMPARE(r.keptPending, QList<qint64>{pending});
        QCOMPARE(r.keptDeleted, QList<qint64>{deleted});

        QCOMPARE(await(dao.getRow(synced))->record.tableName, QStringLiteral("Synced (server)"));
        QCOMPARE(await(dao.getRow(pending))->record.tableName, QStringLiteral("Pending edit"));
        QVERIFY(await(dao.getRow(deleted))->isDeleted);
        QVERIFY(!await(dao.getRow(vanished)));
        QVERIFY(await(dao.getRow(unpushed)));
        QVERIFY(await(dao.getRow(foreign)));
        // The surviving rows keep their insertion order, and the inserted "Brand new" comes last.
        QCOMPARE(namesOf(await(dao.getAll(7))),
                 (QStringList{"Synced (server)", "Pending edit", "Never pushed", "Brand new"}));

        // The same list again changes nothing; an empty list removes nothing.
        r = await(dao.mergeFromServer(server, 7, QSet<qint64>{1, 2, 3, 6}));
        // On the second run the stored rows already match the list, so no counter moves.
        QCOMPARE(r.inserted + r.updated + r.removed, 0);
        // An empty list with an empty id set deletes nothing; the four club 7 rows remain.
        r = await(dao.mergeFromServer({}, 7, QSet<qint64>{}));
        QCOMPARE(r.removed, 0);
        QCOMPARE(await(dao.getAll(7)).size(), 4);
    }

    void databaseFailuresReachTheCaller()
    {
        TableDao dao;
        // An empty table name makes the insert fail, and the failure reaches the caller as a
        // DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, await(dao.insert(table(QString()))));
        // Statements that match no row succeed.
        await(dao.update(table("No id")));
        await(dao.markSynced(99, 1));
        await(dao.hardDelete(99));
        QVERIFY(await(dao.getAll()).isEmpty());
    }
};

DK_REGISTER_TEST(RecordStoreTest)

#include "tst_record_stores.moc"
