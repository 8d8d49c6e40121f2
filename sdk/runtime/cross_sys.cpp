/*
 * Implements the runtime's timers, deadlines, threads, events and text copy on top of std::chrono,
 * the standard mutex and condition variable, and the cross_thread_os layer. Timer values are
 * milliseconds since process start scaled to microseconds. Deadlines keep all 64 bits, while
 * intervals use only the low 32. A new thread gets its routine through a heap start block, which
 * the thread frees itself. A managed thread's CrossThread_T links owner and worker through its
 * cancel flag and last-poll time. Events are cores shared within the process: a locked registry
 * finds a core by name and counts its handles, and each CrossEvent_T points at one core and
 * releases it on destroy.
 */
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>

#include "runtime/cross_sys.h"
#include "runtime/cross_thread_os.h"

namespace {

// ---- timers ----

using Clock = std::chrono::steady_clock;

// A function-local static is initialised exactly once, even when several threads make the first
// call together. Every timer value is measured from this point.
const Clock::time_point &process_start()
{
    static const Clock::time_point start = Clock::now();
    return start;
}

// Taken while the library loads, so timer values count from process start and
// not from the first call.
[[maybe_unused]] const Clock::time_point &g_process_start = process_start();

// Microseconds since process start, in whole milliseconds.
uint64_t timer_now()
{
    // Example: 2.5 s after start, the duration is 2500 ms and the result is 2500000. Any part
    // below a millisecond is dropped before scaling.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - process_start());
    return static_cast<uint64_t>(ms.count()) * 1000u;
}

// Only the low 32 bits of both values count, so intervals wrap after about 2147 s.
int32_t elapsed_us(uint64_t start)
{
    // Subtracting as unsigned keeps a wrap correct: a start whose low bits are 0xFFFFFC18 and a
    // now of 0x000003E8 give 2000.
    return static_cast<int32_t>(static_cast<uint32_t>(timer_now()) - static_cast<uint32_t>(start));
}

// A negative difference (a start in the future) is given back undivided.
int32_t us_to_ms(int32_t d)
{
    return d < 0 ? d : d / 1000;
}

// ---- handle checks ----

// The thread functions say "wrong struct size", the event functions "Wrong struct size".
template <class Record>
bool refused(const Record *record, const char *function, const char *wrong_size)
{
    if (record == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameter", function);
        return true;
    }
    // The size field marks a record built by its create function. A first field holding anything
    // else gets the wrong-size message.
    if (record->size != sizeof(Record)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: %s", function, wrong_size);
        return true;
    }
    return false;
}

bool thread_refused(const CrossThread_T *thread, const char *function)
{
    return refused(thread, function, "wrong struct size");
}

// For the functions that also write a result: the place for it must be given.
bool thread_refused(const CrossThread_T *thread, const void *out, const char *function)
{
    if (thread_refused(thread, function))
        return true;
    if (out == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameter", function);
        return true;
    }
    return false;
}

bool event_refused(const CrossEvent_T *event, const char *function)
{
    return refused(event, function, "Wrong struct size");
}

// ---- threads ----

void *exit_value(uint32_t code)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(code));
}

// What a new thread runs. It lives apart from the CrossThread_T so that a thread
// never reads a handle that its owner may already have destroyed.
struct ThreadStart {
    CrossThreadRoutine_T routine;
    void *arg;
};

void *thread_entry(void *arg)
{
    // The block is copied and freed before the routine runs, because a routine that calls
    // crossThread_Exit never returns here to free it.
    const ThreadStart start = *static_cast<ThreadStart *>(arg);
    delete static_cast<ThreadStart *>(arg);
    return exit_value(start.routine(start.arg));
}

// The system's error number, or ENOMEM when the start block cannot be allocated.
int start_thread(cross_thread_os::Thread *handle, CrossThreadRoutine_T routine, void *arg)
{
    // On success the new thread owns the block and frees it in thread_entry. Only when no thread
    // started is it freed here.
    auto *start = new (std::nothrow) ThreadStart{routine, arg};
    if (start == nullptr)
        return ENOMEM;
    const int rc = cross_thread_os::start(handle, thread_entry, start);
    if (rc != 0)
        delete start;
    return rc;
}

int32_t launch_unmanaged(const char *function, CrossThreadRoutine_T routine, void *parameter)
{
    if (routine == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameter", function);
        return -1;
    }
    cross_thread_os::Thread handle;
    const int rc = start_thread(&handle, routine, parameter);
    if (rc != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: CreateThread failed", function);
        return rc;
    }
    // Nobody will join an unmanaged thread: let it clean up after itself.
    cross_thread_os::detach(handle);
    return 0;
}

int32_t create_managed(const char *function, CrossThread_T **out, CrossThreadRoutine_T routine, void *parameter)
{
    if (out == nullptr)
        return -1;
    if (routine == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: NULL parameter", function);
        return -1;
    }
    auto *thread = new (std::nothrow) CrossThread_T{};
    if (thread == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: calloc failed", function);
        return -1;
    }
    thread->size = sizeof(CrossThread_T);
    thread->parameter = parameter;
    // The record is filled before the start because the new thread may run at once. It receives
    // this record, not the caller's parameter, which stays reachable through
    // crossThread_GetParameterPtr.
    const int rc = start_thread(&thread->thread, routine, thread);
    if (rc != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: pthread_create failed", function);
        // No thread holds the record after a failed start, so it is freed here. rc is the system's
        // error number, not -1.
        delete thread;
        return rc;
    }
    *out = thread;
    return 0;
}

// ---- events ----

} // namespace

// One per event name (or per unnamed create); every handle of that name refers to it.
struct CrossEventCore {
    std::mutex lock;
    std::condition_variable wake;
    bool signalled = false;
    std::string name;
    int handles = 0;
};

namespace {

// Named events live in this process only: a registry by name gives every create of
// the same name the same event until its last handle is destroyed.
struct EventRegistry {
    std::mutex lock;
    std::unordered_map<std::string, CrossEventCore *> by_name;
};

EventRegistry &event_registry()
{
    static EventRegistry registry;
    return registry;
}

CrossEventCore *acquire_event(const char *name)
{
    EventRegistry &registry = event_registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // make_unique, the name copy and the map insert can each throw bad_alloc. The unique_ptr owns
    // the core until release, so a failed insert still frees it.
    try {
        // An empty name is never looked up or registered, so each unnamed create gets a core of
        // its own.
        if (name[0] != '\0') {
            auto found = registry.by_name.find(name);
            if (found != registry.by_name.end()) {
                // handles counts the CrossEvent_T records on this core; each release_event takes
                // one away.
                ++found->second->handles;
                return found->second;
            }
        }
        auto core = std::make_unique<CrossEventCore>();
        core->name = name;
        core->handles = 1;
        if (!core->name.empty())
            registry.by_name.emplace(core->name, core.get());
        return core.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void release_event(CrossEventCore *core)
{
    EventRegistry &registry = event_registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // This runs under the registry lock, so a create of the same name cannot find the core between
    // the count reaching zero and the delete.
    if (--core->handles > 0)
        return;
    // The name is erased before the delete, so the map never holds a freed core. A later create of
    // that name makes a fresh core that starts non-signalled.
    if (!core->name.empty())
        registry.by_name.erase(core->name);
    delete core;
}

} // namespace

// ---- timers ----

extern "C" int32_t crossTimer_reset(CrossTimer_T *timer)
{
    if (timer == nullptr)
        return -1;
    *timer = timer_now();
    return 0;
}

extern "C" int32_t crossTimer_get_ms(CrossTimer_T start)
{
    return us_to_ms(elapsed_us(start));
}

extern "C" int32_t crossTimer_get_us(CrossTimer_T start)
{
    return elapsed_us(start);
}

extern "C" CrossDeadline_T crossDeadline_in(uint32_t milliseconds)
{
    // Example: at timer 2000000, 500 ms gives 2500000. The 64-bit sum does not wrap the way the
    // 32-bit intervals do.
    return timer_now() + uint64_t{milliseconds} * 1000u;
}

extern "C" uint32_t crossDeadline_left_ms(CrossDeadline_T deadline)
{
    const uint64_t now = timer_now();
    if (deadline <= now)
        return 0;
    // Example: a deadline of 5000000 at now 2000000 leaves 3000 ms. Fractions of a millisecond are
    // dropped.
    const uint64_t left = (deadline - now) / 1000u;
    return left > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(left);
}

extern "C" void crossSleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- threads ----

extern "C" int32_t crossUnmanagedThread_Launch(CrossThreadRoutine_T routine, void *parameter)
{
    return launch_unmanaged("crossUnmanagedThread_Launch", routine, parameter);
}

extern "C" int32_t crossUnmanagedThread_Launch2(CrossThreadRoutine_T routine, void *parameter)
{
    return launch_unmanaged("crossUnmanagedThread_Launch2", routine, parameter);
}

extern "C" int32_t crossThread_Create(CrossThread_T **thread, CrossThreadRoutine_T routine, void *parameter)
{
    return create_managed("crossThread_Create", thread, routine, parameter);
}

extern "C" int32_t crossThread_Create2(CrossThread_T **thread, CrossThreadRoutine_T routine, void *parameter)
{
    return create_managed("crossThread_Create2", thread, routine, parameter);
}

extern "C" int32_t crossThread_Join(CrossThread_T *thread)
{
    if (thread_refused(thread, "crossThread_Join"))
        return -1;
    // Waiting again for a thread that has ended succeeds at once.
    if (thread->joined)
        return 0;
    // joined stays false when the join fails, so a later Join or Destroy still deals with the
    // system thread.
    const int rc = cross_thread_os::join(thread->thread);
    if (rc == 0)
        thread->joined = true;
    return rc;
}

extern "C" int32_t crossThread_Cancel(CrossThread_T *thread)
{
    if (thread_refused(thread, "crossThread_Cancel"))
        return -1;
    // This only raises the flag. The thread runs on until its routine reads the flag through
    // crossThread_GetCancel and returns.
    thread->cancel.store(1);
    return 0;
}

extern "C" int32_t crossThread_IsAlive(CrossThread_T *thread, int32_t *alive)
{
    // A thread counts as alive while its last crossThread_GetCancel was at most 10000 ms ago. A
    // poll 3 s ago gives 3000000 us, which is 3000 ms, so alive is 1; a poll 12 s ago gives 0.
    if (thread_refused(thread, alive, "crossThread_IsAlive"))
        return -1;
    *alive = us_to_ms(elapsed_us(thread->last_poll.load())) <= 10000 ? 1 : 0;
    return 0;
}

extern "C" int32_t crossThread_Destroy(CrossThread_T **thread)
{
    if (thread == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossThread_Destroy: NULL parameter");
        return -1;
    }
    if (thread_refused(*thread, "crossThread_Destroy"))
        return -1;
    CrossThread_T *record = *thread;
    // Destroy does not wait: a thread nobody joined releases its own resources when it ends.
    if (!record->joined)
        cross_thread_os::detach(record->thread);
    record->size = 0;
    delete record;
    *thread = nullptr;
    return 0;
}

extern "C" int32_t crossThread_GetParameterPtr(CrossThread_T *thread, void **parameter)
{
    if (thread_refused(thread, parameter, "crossThread_GetParameterPtr"))
        return -1;
    *parameter = thread->parameter;
    return 0;
}

extern "C" int32_t crossThread_GetCancel(CrossThread_T *thread, int32_t *cancel)
{
    if (thread_refused(thread, cancel, "crossThread_GetCancel"))
        return -1;
    *cancel = thread->cancel.load();
    // Each poll also stamps the time that crossThread_IsAlive checks, so a worker counts as alive
    // only while it keeps polling.
    thread->last_poll.store(timer_now());
    return 0;
}

extern "C" void crossThread_Exit(uint32_t code)
{
    // The code becomes the thread's exit value as a pointer-sized integer. The calling thread ends
    // here and the call does not return.
    cross_thread_os::exit(exit_value(code));
}

// ---- events ----

extern "C" int32_t crossEvent_Create(CrossEvent_T **event, const char *name)
{
    if (event == nullptr || name == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossEvent_Create: NULL parameter");
        return -1;
    }
    auto *record = new (std::nothrow) CrossEvent_T{};
    if (record == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossEvent_Create: calloc failed");
        return -1;
    }
    // Several records may share one core: the record is the caller's handle, and the core holds
    // the shared state.
    record->event = acquire_event(name);
    if (record->event == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossEvent_Create: CreateEvent failed (error: %d)", ENOMEM);
        delete record;
        return -1;
    }
    record->size = sizeof(CrossEvent_T);
    *event = record;
    return 0;
}

extern "C" int32_t crossEvent_Wait(CrossEvent_T *event, uint32_t timeout)
{
    if (event_refused(event, "crossEvent_Wait"))
        return -1;
    // Only the low 16 bits are used: 0xFFFF waits without limit, and 70000 becomes 4464 ms.
    const uint32_t ms = timeout & 0xFFFFu;
    CrossEventCore &core = *event->event;
    std::unique_lock<std::mutex> guard(core.lock);
    // The predicate rechecks the flag after every wake. A spurious wake, or a waiter woken after
    // another waiter took the signal, goes back to waiting.
    const auto is_set = [&core] { return core.signalled; };
    if (ms == CROSS_EVENT_INFINITE)
        core.wake.wait(guard, is_set);
    else if (!core.wake.wait_for(guard, std::chrono::milliseconds(ms), is_set))
        return static_cast<int32_t>(ms);
    // Auto-reset: the waiter that sees the signal consumes it.
    core.signalled = false;
    return 0;
}

extern "C" int32_t crossEvent_Signal(CrossEvent_T *event)
{
    if (event_refused(event, "crossEvent_Signal"))
        return -1;
    CrossEventCore &core = *event->event;
    std::lock_guard<std::mutex> guard(core.lock);
    // The flag is a bool, not a count: two signals with no wait between them satisfy only one
    // later wait. Waking one waiter matches the one that can take the flag.
    core.signalled = true;
    core.wake.notify_one();
    return 0;
}

extern "C" int32_t crossEvent_Destroy(CrossEvent_T **event)
{
    if (event == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossEvent_Destroy: NULL parameters");
        return -1;
    }
    if (*event == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossEvent_Destroy: Already free");
        return -1;
    }
    if (event_refused(*event, "crossEvent_Destroy"))
        return -1;
    // The shared core is released before the record is freed. The core lives on while other
    // handles of the same name remain.
    release_event((*event)->event);
    (*event)->size = 0;
    delete *event;
    *event = nullptr;
    return 0;
}

extern "C" void crossText_Copy(char *destination, size_t size, const char *source)
{
    if (destination == nullptr || size == 0)
        return;
    size_t length = 0;
    if (source != nullptr)
        while (length + 1 < size && source[length] != '\0')
            ++length;
    if (length > 0)
        memcpy(destination, source, length);
    // Example: size 4 with "hello" gives "hel" and one zero. "a" gives 'a' and three zeros, and a
    // null source zeroes all 4 bytes.
    memset(destination + length, 0, size - length);
}
