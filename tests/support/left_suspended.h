#pragma once
// A coroutine a test leaves suspended on purpose (a database worker closed, or a process
// ending, while it waits: nobody is answered then) is never freed. What is allocated while a
// LeftSuspended lives, on its thread, is not reported as leaked by a sanitizer build's leak
// check; elsewhere it does nothing.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace dk::test {

class LeftSuspended
{
public:
    LeftSuspended()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~LeftSuspended()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    LeftSuspended(const LeftSuspended &) = delete;
    LeftSuspended &operator=(const LeftSuspended &) = delete;
};

} // namespace dk::test
