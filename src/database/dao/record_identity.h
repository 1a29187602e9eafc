#pragma once
// What a record is on the back-end before it has an id, kept with the mark of a creation
// sent whose outcome is unknown (a reply lost, a time-out). A game's identity (its table and
// start) is never edited: a listed game is that creation only if it has the identity. A
// record of another kind may have been edited since (renamed, given a number): whether it is
// that creation is told by what it holds (see maybe_stored.h).
#include "core/models/expense_model.h"
#include "core/models/member_model.h"
#include "core/models/price_list_model.h"
#include "core/models/product_model.h"
#include "core/models/table_model.h"

#include <QString>

namespace dk {

// A table: its name.
QString identityOf(const TableModel &t);
// A pricing rule: its game type.
QString identityOf(const PriceListModel &p);
// An expense: its name, date and cost.
QString identityOf(const ExpenseModel &e);
// A member: its number, else (none sent) its name.
QString identityOf(const MemberModel &m);
// A canteen product: its name.
QString identityOf(const ProductModel &p);
// A game: its table (the back-end's id of it) and its start time.
QString gameIdentity(qint64 wireTableId, const std::optional<QString> &startTime);

} // namespace dk
