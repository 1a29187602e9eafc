#pragma once
// Club accounts of the stand-in: creation, tokens and the user objects of its replies.
#include "core/utils/ordered_map.h"
#include "store.h"

namespace dk::backend {

// Creates the club (or sets a new password on the club with that e-mail) and returns it.
ClubRow createOrResetClub(Store &store, const QString &email, const QString &password, const QString &username);
// Issues a new bearer token for the club; only its digest is stored.
QByteArray issueToken(Store &store, qint64 clubId);

// The login reply's "user".
OrderedMap userItem(const ClubRow &club);
// The user-data reply's "data", with its "snooker_club".
OrderedMap userData(const ClubRow &club);

} // namespace dk::backend
