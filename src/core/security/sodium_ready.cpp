/*
 * Runs sodium_init once through a function-local static; a result of zero or more means ready.
 */
#include "core/security/sodium_ready.h"

#include <sodium.h>

namespace dk {

bool sodiumReady()
{
    static const int rc = sodium_init();
    return rc >= 0;
}

} // namespace dk
