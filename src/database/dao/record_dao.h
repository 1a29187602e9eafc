#pragma once
// The stores of the club's synchronised records (tables, pricing rules, expenses, members,
// canteen products): one generic data-access object, told by a StoreShape how its kind
// differs. They are the only code that runs SQL on these five tables, and they hold no
// state; every statement runs on the database worker with bound values.
//
// Flags: is_synced = 1 while the row equals the back-end's copy, 0 while a local change
// waits to be pushed; is_deleted = 1 while a local deletion waits to be pushed. Soft-deleted
// rows are hidden from every list but getPendingDeletes.
//
// Reads take an optional club id: when given, only that club's rows are seen, so that the
// rows another account left on this computer are never shown or pushed.
#include "core/models/expense_model.h"
#include "core/models/member_model.h"
#include "core/models/price_list_model.h"
#include "core/models/product_model.h"
#include "core/models/table_model.h"
#include "database/safeguards/creation_marks.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace dk {

struct StoreShape
{
    // What insert() does with a record that carries a server id.
    enum class InsertRule {
        OverwriteVisibleRow, // overwrite the non-deleted row with that server id, if any
        AlwaysNewRow,        // always add a row
        MergeAnyRow,         // overwrite any row with it (a soft-deleted one is restored)
    };

    QString table;
    QString listOrder;                     // ORDER BY of getAll
    InsertRule insertRule;
    bool rowCarriesDeletedFlag = false;    // the record's own map holds is_deleted
    bool listsFirstOfEachServerId = false; // getAll drops later rows with a server id seen before
};

// A stored row with its deletion flag (the records of most kinds do not carry it).
template <typename M>
struct StoredRow
{
    M record;
    bool isDeleted = false;
    // The identity its creation was sent with while nobody knows whether the back-end stored
    // it (a reply lost); none once the outcome is known.
    std::optional<QString> maybeStored;
};

// What merging the back-end's list into a store did.
struct MergeResult
{
    int inserted = 0;
    int updated = 0;
    int removed = 0;
    QList<qint64> keptPending;  // local ids of rows left alone: their own change is unpushed
    QList<qint64> keptDeleted;  // local ids of rows left alone: their deletion is unpushed
    QList<qint64> adopted;      // local ids of "maybe stored" creations that took a listed record's id
    QList<qint64> ambiguous;    // local ids of "maybe stored" creations that more than one listed
                                // record could be: they lost their mark, to be sent as their own
};


template <typename M>
class RecordDao
{
public:
    explicit RecordDao(const StoreShape &shape) : m_shape(shape) {}

    const StoreShape &shape() const { return m_shape; }

    // The rows not marked deleted, in the kind's list order.
    QCoro::Task<QList<M>> getAll(std::optional<qint64> club = std::nullopt) const;
    // Rows with a pending change (not deleted), in natural order.
    QCoro::Task<QList<M>> getUnsynced(std::optional<qint64> club = std::nullopt) const;
    // Soft-deleted rows that the back-end knows (they have a server id).
    QCoro::Task<QList<M>> getPendingDeletes(std::optional<qint64> club = std::nullopt) const;
    // The first non-deleted row with that server id.
    QCoro::Task<std::optional<M>> getByServerId(qint64 serverId, std::optional<qint64> club = std::nullopt) const;

    // Stores the record and returns its local id (see StoreShape::InsertRule).
    QCoro::Task<qint64> insert(M record) const;
    // Writes the record's whole row by its local id. A record without a server id keeps the
    // server id the row already holds (a copy taken before the row was pushed must not
    // make the back-end's record unknown again); a member's pending deletion is kept (only
    // insert of a back-end copy restores a deleted member).
    QCoro::Task<> update(M record) const;
    QCoro::Task<> markSynced(qint64 localId, qint64 serverId) const;
    QCoro::Task<> softDelete(qint64 localId) const;
    QCoro::Task<> hardDelete(qint64 localId) const;

    // --- Steps of the repositories beyond the basic nine ---

    // The row with this local id, deleted or not.
    QCoro::Task<std::optional<StoredRow<M>>> getRow(qint64 localId) const;
    // Whether the club has any row that is visible or waits for its deletion to be pushed.
    QCoro::Task<bool> hasRows(qint64 club) const;
    // Removes the club's soft-deleted rows that never reached the back-end (a "maybe stored"
    // one may have: it stays until that is known).
    QCoro::Task<> purgeUnpushedDeletes(qint64 club) const;
    // After a push of `pushed`: stores the server id, and marks the row synced only when it
    // is not deleted and still holds what was pushed. Answers whether it was marked synced.
    QCoro::Task<bool> markPushed(M pushed, qint64 serverId) const;
    // Stores the server id of a created row and leaves its pending flag as it is.
    QCoro::Task<> storeServerId(qint64 localId, qint64 serverId) const;

    // --- Creations whose outcome is unknown ("maybe stored") ---
    // Before a row without server id is sent as a creation: marks it as sent now with
    // `identity` and `body`, outcome unknown until its answer clears the mark (see
    // creation_marks.h).
    QCoro::Task<> markBeingSent(qint64 localId, QString identity, QByteArray body) const;
    // The creation was refused: the back-end does not hold it.
    QCoro::Task<> clearMark(qint64 localId) const;
    // Whether the club has a row so marked (deleted ones included).
    QCoro::Task<bool> hasMaybeStored(qint64 club) const;
    // Before such creations are sent again: every listed record (with its server id) that is
    // shown to be a marked row's creation (see creation_marks.h; `sentMatch` tells how a record
    // holds what a row sent) is adopted by it (the row takes the server id and stays pending,
    // so its own values go out as an update); a row that more than one record could be loses
    // its mark. The rows left unmatched that none of the list's `unreadable` items could be
    // were not stored and lose their mark; the others stay marked.
    QCoro::Task<AdoptResult> adoptFromServer(QList<M> records, qint64 club, QList<UnreadableItem> unreadable,
                                             SentMatchOf<M> sentMatch) const;
    // Writes the back-end's records (each with isSynced 1) in one transaction: a record whose
    // server id has no row of the club is adopted by the "maybe stored" row it is shown to be
    // (by `sentMatch`; none when it is not given), or else added; a synced row is overwritten
    // when it differs; a row with an unpushed change or an unpushed deletion is left alone.
    // When `listedIds` is given and not empty, the club's synced rows whose server id it lacks
    // are removed.
    QCoro::Task<MergeResult> mergeFromServer(QList<M> records, qint64 club,
                                             std::optional<QSet<qint64>> listedIds = std::nullopt,
                                             SentMatchOf<M> sentMatch = {}) const;

private:
    StoreShape m_shape;
};

extern template class RecordDao<TableModel>;
extern template class RecordDao<PriceListModel>;
extern template class RecordDao<ExpenseModel>;
extern template class RecordDao<MemberModel>;
extern template class RecordDao<ProductModel>;

class TableDao : public RecordDao<TableModel> { public: TableDao(); };
class PricelistDao : public RecordDao<PriceListModel> { public: PricelistDao(); };
class ExpenseDao : public RecordDao<ExpenseModel> { public: ExpenseDao(); };
class MemberDao : public RecordDao<MemberModel> { public: MemberDao(); };
class ProductDao : public RecordDao<ProductModel> { public: ProductDao(); };

} // namespace dk
