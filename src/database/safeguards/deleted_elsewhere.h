#pragma once
// A record deleted on another counter while it changed here: its update (or the read before
// it) is answered "not found". It is not left pending for ever. A row that holds what this
// counter added and the back-end never saw (a member's khata dues, a product's stock sold or
// delivered here) is kept: it becomes a new record, created again on the back-end with what
// it holds, and the operator is told (see core/utils/operator_notices.h). A plain edit is dropped here: the
// row goes (its back-end id stays known to what names it, see departed_ids.h), with a
// console line.
#include <QCoroTask>
#include <QString>

namespace dk::deleted_elsewhere {

enum class Outcome {
    Unchanged, // the row is no longer pending under that back-end id: nothing was done
    Dropped,   // a plain edit: the row went
    Kept,      // the row lost its back-end id and waits to be created again
};

// In one transaction on the database worker.
QCoro::Task<Outcome> settle(QString table, qint64 localId, qint64 serverId);

} // namespace dk::deleted_elsewhere
