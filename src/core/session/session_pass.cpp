/*
 * Takes a snapshot of the generation, the user id (0 when none) and the token; isCurrent compares
 * that generation with the manager's live one.
 */
#include "core/session/session_pass.h"

#include "core/session/session_manager.h"

namespace dk {

SessionPass SessionPass::current()
{
    const SessionManager &session = SessionManager::instance();
    return SessionPass{session.generation(), session.userId().value_or(0), session.token()};
}

bool SessionPass::isCurrent() const { return generation == SessionManager::instance().generation(); }

} // namespace dk
