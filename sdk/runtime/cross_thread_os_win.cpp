// The Windows C runtime's threads under the runtime's thread functions.
#include "runtime/cross_thread_os.h"

#include <windows.h>

#include <process.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace cross_thread_os {

namespace {

struct Start {
    Entry entry;
    void *arg;
};

unsigned __stdcall trampoline(void *arg)
{
    // The block is copied and freed first because _endthreadex in exit never returns here. The
    // entry's pointer result is cut to the unsigned exit code.
    const Start start = *static_cast<Start *>(arg);
    delete static_cast<Start *>(arg);
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(start.entry(start.arg)));
}

} // namespace

int start(Thread *thread, Entry entry, void *arg)
{
    auto *block = new (std::nothrow) Start{entry, arg};
    if (block == nullptr)
        return ENOMEM;
    const uintptr_t handle = _beginthreadex(nullptr, 0, trampoline, block, 0, nullptr);
    if (handle == 0) {
        // _beginthreadex gives 0 and sets errno on failure; EAGAIN is used when errno is 0.
        const int error = errno != 0 ? errno : EAGAIN;
        delete block;
        return error;
    }
    *thread = reinterpret_cast<Thread>(handle);
    return 0;
}

int join(Thread thread)
{
    // When the wait fails, the handle stays open and EINVAL is returned.
    if (WaitForSingleObject(static_cast<HANDLE>(thread), INFINITE) != WAIT_OBJECT_0)
        return EINVAL;
    CloseHandle(static_cast<HANDLE>(thread));
    return 0;
}

void detach(Thread thread)
{
    CloseHandle(static_cast<HANDLE>(thread));
}

void exit(void *value)
{
    _endthreadex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(value)));
    // The loop keeps the noreturn promise, which the compiler cannot see _endthreadex keep.
    for (;;) {
    }
}

} // namespace cross_thread_os
