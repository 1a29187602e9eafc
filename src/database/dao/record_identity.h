#pragma once
// What a record is on the back-end before it has an id: the fields by which a record the
// back-end lists is recognised as the one a creation sent whose outcome is unknown (a reply
// lost, a time-out). Two records of one kind with the same identity are taken to be the
// same record only when one of them is such a "maybe stored" creation.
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
