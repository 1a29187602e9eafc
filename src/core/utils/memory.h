#pragma once
// Handing freed memory back to the system.

namespace dk {

// After a long list has been let go, the C library keeps the pages it took for it (spread
// over the arenas of the threads that read it), and the process stays at its peak resident
// size. glibc's malloc_trim gives every wholly free page back; elsewhere this does nothing.
// Handing back takes its time (some 50 ms for 30 MB, more on a busy machine): call it off the
// window's thread, once a large piece of work is over.
void releaseFreedMemory();

} // namespace dk
