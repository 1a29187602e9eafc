#pragma once
// The session a run of pushes and pulls belongs to, taken when the run starts: its club (whose
// rows the run reads, writes and merges) and its bearer token. Once that session has ended (a
// sign-out, an expired token, another club signed in), nothing more is sent under it: what the
// run had not sent stays pending for its own club, and what it had sent is found out by that
// club's next synchronisation.
#include <QString>
#include <optional>

namespace dk {

struct SessionPass
{
    quint64 generation = 0;
    qint64 club = 0;                // the signed-in user's id, 0 when none is stored
    std::optional<QString> token;

    // The session as it is now.
    static SessionPass current();
    // Whether it is still the session of this computer.
    bool isCurrent() const;
};

} // namespace dk
