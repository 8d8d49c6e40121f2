/*
 * Exercises the runtime's managed threads, unmanaged launches, timers, deadlines, events and text
 * copy against real threads and the wall clock. A managed routine receives its own CrossThread_T
 * handle, not the owner's pointer, and fetches the owner's context through
 * crossThread_GetParameterPtr; the owner then drives cancel, join and destroy in that order. Each
 * refusal is checked through printed_by, which captures what the call prints, so both the -1
 * result and the exact "[ERROR] - " line are fixed. Any wait on another thread polls with a
 * 10-second ceiling, so a hang ends as a failed expectation instead of a stuck run.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/cross_sys.h"
#include "stdout_capture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock since `start`. It sets the 10-second ceiling of every
// polling loop and checks that a wait lasted at least as long as its result claims.
int64_t ms_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Context of a worker that follows the library's calling order: fetch the context,
// then poll the cancel flag until it reads 1, then exit with a code.
struct Worker {
    // Counts only the polls that read no cancel. It is atomic because wait_for_polls reads it on
    // the test thread while the worker writes it.
    std::atomic<int> polls{0};
    // The argument the routine itself received. It is compared after the join with the handle that
    // create returned to the owner.
    CrossThread_T *routine_arg = nullptr;
    // What GetParameterPtr handed back. It should be the Worker's own address.
    void *parameter_seen = nullptr;
    // Set just before crossThread_Exit. It is read only after the join, and the join orders it
    // after the worker's write.
    bool saw_cancel = false;
    // Set only if crossThread_Exit returns. The test expects it to stay false, which shows that
    // Exit ends the thread.
    bool returned_from_exit = false;
};

// The argument is the thread's handle, so the user context can only be reached through it. The
// loop polls the cancel flag every 10 ms.
uint32_t polling_worker(void *arg)
{
    auto *self = static_cast<CrossThread_T *>(arg);
    void *parameter = nullptr;
    // Fetching the context comes first. Nothing else in the routine can run without it.
    crossThread_GetParameterPtr(self, &parameter);
    auto *worker = static_cast<Worker *>(parameter);
    worker->routine_arg = self;
    worker->parameter_seen = parameter;
    for (;;) {
        int32_t cancel = 0;
        // Besides reading the flag, a successful GetCancel stamps last_poll, which
        // crossThread_IsAlive judges. The liveness test and the refused-poll check below both rely
        // on this.
        crossThread_GetCancel(self, &cancel);
        if (cancel == 1) {
            worker->saw_cancel = true;
            // Exit is given the code 7 and must not return. The two lines after it run only if it
            // does.
            crossThread_Exit(7);
            worker->returned_from_exit = true;
            return 0;
        }
        worker->polls.fetch_add(1);
        crossSleep(10);
    }
}

// Returns once the worker has polled `polls` times. By then it has fetched its context and is
// inside its loop, so a cancel is seen by a poll instead of racing the thread's start. It gives up
// after 10 s.
void wait_for_polls(const Worker &worker, int polls)
{
    const auto start = Clock::now();
    while (worker.polls.load() < polls && ms_since(start) < 10000)
        crossSleep(1);
    ASSERT_GE(worker.polls.load(), polls) << "worker never polled";
}

using CreateFn = int32_t (*)(CrossThread_T **, CrossThreadRoutine_T, void *);

// Both create entry points share one signature, so each test runs them through the same checks.
struct CreateVariant {
    const char *name;
    CreateFn create;
};

const CreateVariant kCreateVariants[] = {
    {"crossThread_Create", crossThread_Create},
    {"crossThread_Create2", crossThread_Create2},
};

TEST(CrossThread, WorkerGetsItsHandleAndTheOwnersContextAndStopsOnCancel)
{
    for (const CreateVariant &variant : kCreateVariants) {
        SCOPED_TRACE(variant.name);
        Worker worker;
        CrossThread_T *thread = nullptr;
        // The owner passes &worker as the parameter; the routine gets the handle and finds &worker
        // through it.
        ASSERT_EQ(variant.create(&thread, polling_worker, &worker), 0);
        ASSERT_NE(thread, nullptr);
        // Two polls prove the loop is running before the cancel is sent.
        wait_for_polls(worker, 2);

        // Cancel only sets the flag; the worker ends at its next poll, within about 10 ms, and
        // Join waits for that.
        EXPECT_EQ(crossThread_Cancel(thread), 0);
        EXPECT_EQ(crossThread_Join(thread), 0);
        EXPECT_TRUE(worker.saw_cancel);
        EXPECT_FALSE(worker.returned_from_exit);
        // The handle the routine saw is the very one the owner holds.
        EXPECT_EQ(worker.routine_arg, thread);
        EXPECT_EQ(worker.parameter_seen, &worker);
        // A second wait on a thread that has ended succeeds at once.
        EXPECT_EQ(crossThread_Join(thread), 0);

        // Destroy takes the address of the owner's pointer so that it can set the pointer to null.
        EXPECT_EQ(crossThread_Destroy(&thread), 0);
        EXPECT_EQ(thread, nullptr);
    }
}

// Destroying the handle neither stops nor waits for the thread. The worker takes
// its context first and leaves its handle alone from then on.
TEST(CrossThread, DestroyWithoutJoinLeavesTheThreadRunning)
{
    // A three-step handshake: the routine reports `started`, spins until `release`, then reports
    // `finished`. Every flag is atomic because the two threads both read and write them.
    struct Context {
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
    } context;
    CrossThread_T *thread = nullptr;
    // The capture-less lambda converts to a plain routine pointer. It touches its handle only
    // once, at the start, to fetch the context.
    ASSERT_EQ(crossThread_Create2(&thread, [](void *arg) -> uint32_t {
        void *parameter = nullptr;
        crossThread_GetParameterPtr(static_cast<CrossThread_T *>(arg), &parameter);
        auto *ctx = static_cast<Context *>(parameter);
        ctx->started.store(true);
        while (!ctx->release.load())
            crossSleep(1);
        ctx->finished.store(true);
        return 0;
    }, &context), 0);
    const auto start = Clock::now();
    // Destroy must wait until the context has been taken, because after it the routine could no
    // longer reach the context through the handle.
    while (!context.started.load() && ms_since(start) < 10000)
        crossSleep(1);
    // The routine is still spinning here, so this destroy happens while the thread runs.
    EXPECT_EQ(crossThread_Destroy(&thread), 0);
    EXPECT_EQ(thread, nullptr);

    context.release.store(true);
    // `finished` turning true after the destroy shows that the thread went on running without its
    // handle.
    while (!context.finished.load() && ms_since(start) < 10000)
        crossSleep(1);
    EXPECT_TRUE(context.finished.load());
}

// The new thread must not need its handle to get going: an owner may destroy the
// handle at once when the routine does not use it.
TEST(CrossThread, HandleMayBeDestroyedRightAfterCreate)
{
    // Static so that the capture-less lambda can reach it. It is reset because a static keeps its
    // value across repeated runs of the test.
    static std::atomic<int> runs{0};
    runs.store(0);
    for (int i = 0; i < 20; ++i) {
        CrossThread_T *thread = nullptr;
        ASSERT_EQ(crossThread_Create2(&thread, [](void *) -> uint32_t {
            runs.fetch_add(1);
            return 0;
        }, nullptr), 0);
        // The handle is destroyed at once, possibly before the new thread has started at all.
        EXPECT_EQ(crossThread_Destroy(&thread), 0);
    }
    const auto start = Clock::now();
    // All 20 routines must still run, even though none of their handles lived past creation.
    while (runs.load() < 20 && ms_since(start) < 10000)
        crossSleep(1);
    EXPECT_EQ(runs.load(), 20);
}

TEST(CrossThread, CreateRefusesMissingArguments)
{
    for (const CreateVariant &variant : kCreateVariants) {
        SCOPED_TRACE(variant.name);
        int32_t result = 0;
        // A missing out-pointer for the handle is refused with -1 and prints nothing.
        EXPECT_EQ(printed_by([&] { result = variant.create(nullptr, polling_worker, nullptr); }), "");
        EXPECT_EQ(result, -1);

        CrossThread_T *thread = nullptr;
        // A missing routine is refused with a line naming the variant that was called, and the
        // handle stays null.
        EXPECT_EQ(printed_by([&] { result = variant.create(&thread, nullptr, nullptr); }),
                  std::string("[ERROR] - ") + variant.name + ": NULL parameter\n");
        EXPECT_EQ(result, -1);
        EXPECT_EQ(thread, nullptr);
    }
}

// Liveness is judged from the last poll's time stamp; a worker that has ended stops
// polling, so setting that stamp shows every window without waiting ten seconds.
TEST(CrossThread, IsAliveFollowsTheLastCancelPoll)
{
    Worker worker;
    CrossThread_T *thread = nullptr;
    ASSERT_EQ(crossThread_Create2(&thread, polling_worker, &worker), 0);
    // Two polls make last_poll recent, so the first check sees a live worker.
    wait_for_polls(worker, 2);
    int32_t alive = -1;
    EXPECT_EQ(crossThread_IsAlive(thread, &alive), 0);
    EXPECT_EQ(alive, 1) << "a worker polling every 10 ms is alive";
    // The worker is stopped so that it no longer overwrites last_poll while the cases below set it
    // by hand.
    crossThread_Cancel(thread);
    ASSERT_EQ(crossThread_Join(thread), 0);

    // `offset_us` is added to a freshly reset timer value and stored as the last poll.
    struct Case {
        const char *name;
        int64_t offset_us;
        int32_t alive;
    };
    // From these cases, the window lies between 9 and 11 s. The last case adds 2^32 - 11,000,000
    // µs; the low 32 bits then equal now - 11,000,000, so the stamp reads as 11 s old and the
    // worker counts as dead.
    const Case cases[] = {
        {"polled just now", 0, 1},
        {"polled 9 s ago", -9000000, 1},
        {"polled 11 s ago", -11000000, 0},
        {"poll stamp in the future counts as alive", 5000, 1},
        {"only the low 32 bits of the stamp count", (int64_t{1} << 32) - 11000000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossTimer_T now = 0;
        crossTimer_reset(&now);
        // The field is written directly; this is possible only because the worker has ended and no
        // longer polls.
        thread->last_poll.store(now + static_cast<uint64_t>(c.offset_us));
        alive = -1;
        EXPECT_EQ(crossThread_IsAlive(thread, &alive), 0);
        EXPECT_EQ(alive, c.alive);
    }
    EXPECT_EQ(crossThread_Destroy(&thread), 0);
}

struct Refusal {
    const char *function;
    std::function<int32_t(CrossThread_T *)> call;
};

// The static sinks give the capture-less lambdas out-targets that outlive the call. The Destroy
// entry takes the address of its own copy of `t`, so the caller's value is left untouched.
std::vector<Refusal> handle_refusals()
{
    static int32_t flag;
    static void *pointer;
    return {
        {"crossThread_Join", [](CrossThread_T *t) { return crossThread_Join(t); }},
        {"crossThread_Cancel", [](CrossThread_T *t) { return crossThread_Cancel(t); }},
        {"crossThread_IsAlive", [](CrossThread_T *t) { return crossThread_IsAlive(t, &flag); }},
        {"crossThread_GetParameterPtr", [](CrossThread_T *t) { return crossThread_GetParameterPtr(t, &pointer); }},
        {"crossThread_GetCancel", [](CrossThread_T *t) { return crossThread_GetCancel(t, &flag); }},
        {"crossThread_Destroy", [](CrossThread_T *t) { return crossThread_Destroy(&t); }},
    };
}

TEST(CrossThread, NullAndForeignHandlesAreRefused)
{
    // A size field other than sizeof(CrossThread_T) marks the record as foreign.
    CrossThread_T foreign{};
    foreign.size = 3;
    for (const Refusal &r : handle_refusals()) {
        SCOPED_TRACE(r.function);
        int32_t result = 0;
        EXPECT_EQ(printed_by([&] { result = r.call(nullptr); }),
                  std::string("[ERROR] - ") + r.function + ": NULL parameter\n");
        EXPECT_EQ(result, -1);
        EXPECT_EQ(printed_by([&] { result = r.call(&foreign); }),
                  std::string("[ERROR] - ") + r.function + ": wrong struct size\n");
        EXPECT_EQ(result, -1);
        // Even crossThread_Cancel leaves the flag at 0, which shows the size check comes before
        // any write.
        EXPECT_EQ(foreign.cancel.load(), 0) << "a refused handle is left unchanged";
    }
    int32_t result = 0;
    // This is a null address of the pointer, as distinct from a null handle behind a valid
    // address.
    EXPECT_EQ(printed_by([&] { result = crossThread_Destroy(nullptr); }),
              "[ERROR] - crossThread_Destroy: NULL parameter\n");
    EXPECT_EQ(result, -1);
}

TEST(CrossThread, MissingOutArgumentsAreRefused)
{
    CrossThread_T record{};
    // With the right size, the record passes the handle check, so only the missing out-argument is
    // left to refuse.
    record.size = sizeof(CrossThread_T);
    const std::pair<const char *, std::function<int32_t()>> calls[] = {
        {"crossThread_GetParameterPtr", [&] { return crossThread_GetParameterPtr(&record, nullptr); }},
        {"crossThread_GetCancel", [&] { return crossThread_GetCancel(&record, nullptr); }},
        {"crossThread_IsAlive", [&] { return crossThread_IsAlive(&record, nullptr); }},
    };
    for (const auto &[function, call] : calls) {
        SCOPED_TRACE(function);
        int32_t result = 0;
        EXPECT_EQ(printed_by([&] { result = call(); }), std::string("[ERROR] - ") + function + ": NULL parameter\n");
        EXPECT_EQ(result, -1);
    }
    // The refused GetCancel stamped nothing, so the stamp is still 0.
    EXPECT_EQ(record.last_poll.load(), 0u) << "a refused poll does not count as one";
}

// ---- unmanaged threads ----

struct LaunchContext {
    CrossEvent_T *done = nullptr;
    void *seen = nullptr;
};

// Unlike a managed routine, an unmanaged one receives the caller's parameter directly. `seen` is
// written before the signal, so the waiter reads it only after the write.
uint32_t report_parameter(void *arg)
{
    auto *context = static_cast<LaunchContext *>(arg);
    context->seen = arg;
    crossEvent_Signal(context->done);
    return 0;
}

using LaunchFn = int32_t (*)(CrossThreadRoutine_T, void *);

TEST(CrossUnmanagedThread, RoutineRunsWithTheCallersParameter)
{
    const std::pair<const char *, LaunchFn> variants[] = {
        {"crossUnmanagedThread_Launch", crossUnmanagedThread_Launch},
        {"crossUnmanagedThread_Launch2", crossUnmanagedThread_Launch2},
    };
    for (const auto &[name, launch] : variants) {
        SCOPED_TRACE(name);
        LaunchContext context;
        // An empty name gives a private event, as the shared-name test shows.
        ASSERT_EQ(crossEvent_Create(&context.done, ""), 0);
        EXPECT_EQ(launch(report_parameter, &context), 0);
        // Wait gives 0 when signalled and the waited time when it times out.
        EXPECT_EQ(crossEvent_Wait(context.done, 10000), 0);
        EXPECT_EQ(context.seen, &context);
        crossEvent_Destroy(&context.done);

        int32_t result = 0;
        // A missing routine is refused with -1 and a line naming the launch variant.
        EXPECT_EQ(printed_by([&] { result = launch(nullptr, &context); }),
                  std::string("[ERROR] - ") + name + ": NULL parameter\n");
        EXPECT_EQ(result, -1);
    }
}

// ---- timers ----

TEST(CrossTimer, ValuesAreWholeMillisecondsSinceProcessStart)
{
    // It starts at 1 so that the reset must overwrite it.
    CrossTimer_T timer = 1;
    ASSERT_EQ(crossTimer_reset(&timer), 0);
    // The value is in microseconds, rounded to whole milliseconds. 120u * 1000 * 1000 µs is 120 s,
    // so the count began at most about two minutes before.
    EXPECT_EQ(timer % 1000, 0u);
    // A clock counted from boot rather than from process start would be far larger.
    EXPECT_LT(timer, 120u * 1000 * 1000);
    // Just after the reset: far below a second even when the thread is held back.
    EXPECT_LE(crossTimer_get_ms(timer), 500);
    EXPECT_GE(crossTimer_get_ms(timer), 0);
    // Microsecond differences keep the millisecond rounding as well.
    EXPECT_EQ(crossTimer_get_us(timer) % 1000, 0);

    // A null timer is refused with -1.
    EXPECT_EQ(crossTimer_reset(nullptr), -1);
}

// Sleeping uses no processor time, so this also shows that elapsed time is wall time.
TEST(CrossTimer, MeasuresASleep)
{
    CrossTimer_T timer = 0;
    crossTimer_reset(&timer);
    crossSleep(150);
    const int32_t ms = crossTimer_get_ms(timer);
    const int32_t us = crossTimer_get_us(timer);
    // The elapsed time follows the wall clock: 150 ms of sleep reads as at least 150 ms, or 150000
    // µs.
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 5000);
    EXPECT_GE(us, 150000);
    EXPECT_EQ(us % 1000, 0);
}

TEST(CrossTimer, DifferencesUseTheLow32BitsAndNegativeOnesStayInMicroseconds)
{
    CrossTimer_T now = 0;
    crossTimer_reset(&now);

    // `now + 5000` lies 5 ms ahead. Its difference stays negative and in microseconds, about -5000
    // rather than -5, which is why it is at most -4000 and a multiple of 1000.
    const int32_t future_ms = crossTimer_get_ms(now + 5000);
    EXPECT_LE(future_ms, -4000) << "a start in the future gives the undivided negative difference";
    EXPECT_EQ(future_ms % 1000, 0);
    EXPECT_LE(crossTimer_get_us(now + 5000), -4000);

    // Adding 2^32 leaves the low 32 bits unchanged, so the difference is the same small one as for
    // `now` itself.
    const int32_t wrapped = crossTimer_get_ms(now + (uint64_t{1} << 32));
    EXPECT_GE(wrapped, 0);
    EXPECT_LE(wrapped, 1000);
}

// Unlike a timer difference, a deadline does not wrap: the longest one a time-out
// can give is still almost all ahead, and one that has passed has nothing left.
TEST(CrossDeadline, CountsDownWithoutWrapping)
{
    // A deadline of 0 has already passed and has nothing left.
    EXPECT_EQ(crossDeadline_left_ms(crossDeadline_in(0)), 0u);
    const CrossDeadline_T soon = crossDeadline_in(100);
    EXPECT_LE(crossDeadline_left_ms(soon), 100u);
    EXPECT_GT(crossDeadline_left_ms(soon), 0u);
    crossSleep(150);
    EXPECT_EQ(crossDeadline_left_ms(soon), 0u);
    // UINT32_MAX ms ahead must still show almost all of it left; it must not wrap to a small or
    // zero value.
    EXPECT_GT(crossDeadline_left_ms(crossDeadline_in(UINT32_MAX)), UINT32_MAX - 5000u);
}

// ---- events ----

class CrossEvent : public testing::Test {
protected:
    void TearDown() override
    {
        // Takes each slot by reference, so a test that destroyed its event through `events_`
        // leaves a null that is skipped here.
        for (CrossEvent_T *&event : events_)
            if (event != nullptr)
                crossEvent_Destroy(&event);
    }

    // Records every event it creates so that TearDown destroys it even when an assertion ends the
    // test early.
    CrossEvent_T *make(const char *name)
    {
        CrossEvent_T *event = nullptr;
        EXPECT_EQ(crossEvent_Create(&event, name), 0);
        events_.push_back(event);
        return event;
    }

    std::vector<CrossEvent_T *> events_;
};

TEST_F(CrossEvent, TimeoutGivesTheWaitedMilliseconds)
{
    CrossEvent_T *event = make("timeout-test");
    struct Case {
        uint32_t timeout;
        int32_t result;
    };
    // Only the low 16 bits of the time-out count; 0 on an idle event gives the
    // same 0 as a signalled wait.
    for (const Case c : {Case{0, 0}, Case{20, 20}, Case{0x10064, 100}}) {
        SCOPED_TRACE(c.timeout);
        const auto start = Clock::now();
        // A wait that times out returns the milliseconds it waited, only the low 16 bits of the
        // time-out count, and 0x10064 gives 0x64, which is 100 ms. It must really last at least
        // that long.
        EXPECT_EQ(crossEvent_Wait(event, c.timeout), c.result);
        EXPECT_GE(ms_since(start), c.result);
    }
}

TEST_F(CrossEvent, SignalIsConsumedByOneWait)
{
    CrossEvent_T *event = make("auto-reset-test");
    EXPECT_EQ(crossEvent_Signal(event), 0);
    EXPECT_EQ(crossEvent_Signal(event), 0);
    EXPECT_EQ(crossEvent_Wait(event, 5000), 0);
    // The two signals do not add up. The first wait resets the event, so the next one runs its
    // full 20 ms.
    EXPECT_EQ(crossEvent_Wait(event, 20), 20) << "signals do not add up, the first wait resets the event";
}

TEST_F(CrossEvent, UnlimitedWaitEndsOnSignal)
{
    CrossEvent_T *event = make("unlimited-test");
    // All three values have 0xFFFF in their low 16 bits, which the wait treats as unlimited. Each
    // ends only on the signal sent 50 ms later.
    for (uint32_t timeout : {0xFFFFu, 0xFFFFFFFFu, 0x3FFFFu}) {
        SCOPED_TRACE(timeout);
        const auto start = Clock::now();
        std::thread signaller([event] {
            crossSleep(50);
            crossEvent_Signal(event);
        });
        EXPECT_EQ(crossEvent_Wait(event, timeout), 0);
        EXPECT_GE(ms_since(start), 50);
        signaller.join();
    }
}

TEST_F(CrossEvent, OneSignalReleasesOneWaiter)
{
    CrossEvent_T *event = make("one-waiter-test");
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            // CROSS_EVENT_INFINITE has no time-out, so the waiter ends only on a signal.
            EXPECT_EQ(crossEvent_Wait(event, CROSS_EVENT_INFINITE), 0);
            released.fetch_add(1);
        });
    crossEvent_Signal(event);
    const auto start = Clock::now();
    while (released.load() == 0 && ms_since(start) < 10000)
        crossSleep(1);
    // After the first release, 50 ms more without a second one shows that the single signal
    // released only one waiter.
    crossSleep(50);
    EXPECT_EQ(released.load(), 1);
    // The second signal frees the remaining waiter so that the joins can finish.
    crossEvent_Signal(event);
    for (std::thread &waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 2);
}

TEST_F(CrossEvent, CreatesWithTheSameNameShareOneEvent)
{
    CrossEvent_T *first = make("shared-name-test");
    CrossEvent_T *second = make("shared-name-test");
    CrossEvent_T *other = make("other-name-test");
    CrossEvent_T *unnamed_a = make("");
    CrossEvent_T *unnamed_b = make("");

    crossEvent_Signal(first);
    // An event with a different name does not see the signal.
    EXPECT_EQ(crossEvent_Wait(other, 20), 20);
    EXPECT_EQ(crossEvent_Wait(second, 5000), 0);
    EXPECT_EQ(crossEvent_Wait(first, 20), 20) << "the signal was consumed through the other handle";

    crossEvent_Signal(unnamed_a);
    EXPECT_EQ(crossEvent_Wait(unnamed_b, 20), 20) << "unnamed events are private";
    // A time-out of 0 on a signalled event returns 0 at once.
    EXPECT_EQ(crossEvent_Wait(unnamed_a, 0), 0);
}

TEST_F(CrossEvent, NamedEventLivesUntilItsLastHandleIsDestroyed)
{
    CrossEvent_T *first = nullptr;
    // Created outside make, because its destroy below nulls only this local pointer, and a copy
    // kept in `events_` would be destroyed a second time.
    ASSERT_EQ(crossEvent_Create(&first, "lifetime-test"), 0);
    CrossEvent_T *second = make("lifetime-test");
    crossEvent_Signal(first);
    EXPECT_EQ(crossEvent_Destroy(&first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(crossEvent_Wait(second, 5000), 0) << "the signal survives while a handle remains";

    crossEvent_Signal(second);
    // Destroying through the slot in `events_` nulls that slot, so TearDown skips it.
    crossEvent_Destroy(&events_.back());
    CrossEvent_T *fresh = make("lifetime-test");
    EXPECT_EQ(crossEvent_Wait(fresh, 20), 20) << "a name used again after its last destroy starts idle";
}

TEST_F(CrossEvent, RefusedArgumentsPrintTheirText)
{
    // A size field of 5 makes the record foreign to every event call.
    CrossEvent_T foreign{};
    foreign.size = 5;
    CrossEvent_T *out = nullptr;
    CrossEvent_T *foreign_ptr = &foreign;
    CrossEvent_T *twice = nullptr;
    ASSERT_EQ(crossEvent_Create(&twice, "destroy-twice-test"), 0);
    // After this destroy, `twice` is null, so destroying it again is refused as already free.
    ASSERT_EQ(crossEvent_Destroy(&twice), 0);

    const std::pair<std::function<int32_t()>, const char *> cases[] = {
        {[&] { return crossEvent_Create(nullptr, "x"); }, "crossEvent_Create: NULL parameter"},
        {[&] { return crossEvent_Create(&out, nullptr); }, "crossEvent_Create: NULL parameter"},
        {[&] { return crossEvent_Wait(nullptr, 0); }, "crossEvent_Wait: NULL parameter"},
        {[&] { return crossEvent_Wait(&foreign, 0); }, "crossEvent_Wait: Wrong struct size"},
        {[&] { return crossEvent_Signal(nullptr); }, "crossEvent_Signal: NULL parameter"},
        {[&] { return crossEvent_Signal(&foreign); }, "crossEvent_Signal: Wrong struct size"},
        {[&] { return crossEvent_Destroy(nullptr); }, "crossEvent_Destroy: NULL parameters"},
        {[&] { return crossEvent_Destroy(&twice); }, "crossEvent_Destroy: Already free"},
        {[&] { return crossEvent_Destroy(&foreign_ptr); }, "crossEvent_Destroy: Wrong struct size"},
    };
    for (const auto &[call, text] : cases) {
        SCOPED_TRACE(text);
        int32_t result = 0;
        EXPECT_EQ(printed_by([&] { result = call(); }), std::string("[ERROR] - ") + text + "\n");
        EXPECT_EQ(result, -1);
    }
    // The refused create leaves `out` null, and the refused destroy leaves the foreign pointer as
    // it was.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(foreign_ptr, &foreign);
}

TEST(CrossText, CopyCutsToTheFieldAndClearsTheRest)
{
    char field[8];
    std::memset(field, 'x', sizeof field);
    // Copies at most size - 1 characters and clears the rest of the field. Cutting "abcdefghij" to
    // 8 bytes gives "abcdefg" and a terminator, and a null source leaves an empty field.
    crossText_Copy(field, sizeof field, "abc");
    EXPECT_EQ(std::memcmp(field, "abc\0\0\0\0\0", 8), 0);
    crossText_Copy(field, sizeof field, "abcdefghij");
    EXPECT_EQ(std::memcmp(field, "abcdefg\0", 8), 0);
    crossText_Copy(field, sizeof field, nullptr);
    EXPECT_EQ(field[0], '\0');
}

} // namespace
