#pragma once
// libsodium, initialised once for the whole run.

namespace dk {

// Initialises libsodium on the first call (the call is safe from any thread); false when it
// could not be initialised, and every use of it would be unsafe: the caller throws its error.
bool sodiumReady();

} // namespace dk
