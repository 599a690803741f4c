/*
 * Tests the Win32 event, wait, critical-section, thread and COM apartment calls as gtest cases.
 * Handles keeps each handle its Event and Thread helpers create and closes them all when it goes
 * out of scope. SetLater and SleepFor run on a second thread, so a test can block in
 * WaitForSingleObject or WaitForMultipleObjects while that thread signals an event or ends.
 * Table-driven cases list the state an event must be in after each call. Elapsed times are only
 * checked as lower bounds, with long timeouts as the upper limit.
 */
#include "Platform/COM/ComApartment.h"
#include "Platform/Win32/Windows.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <pthread.h>
#include <set>
#include <vector>

namespace {

// Owns the handles a test creates; each helper appends to list and returns the new handle, so no
// test has to close them by hand.
struct Handles {
    std::vector<HANDLE> list;
    // Runs at the end of the enclosing scope, so a test's events and thread handles stay open
    // until all its waits are done.
    ~Handles()
    {
        for (HANDLE h : list)
            CloseHandle(h);
    }
    HANDLE Event(BOOL manual, BOOL initial)
    {
        list.push_back(CreateEventA(nullptr, manual, initial, nullptr));
        return list.back();
    }
    // The default stack is passed through to _beginthreadex; StackIsRaisedToTheMinimumAndIdsDiffer
    // checks how small requests are treated.
    HANDLE Thread(_beginthreadex_proc_type f, void* arg, unsigned stack = 65536)
    {
        list.push_back(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, stack, f, arg, 0, nullptr)));
        return list.back();
    }
};

// Sleeps the given milliseconds, then signals the event.
struct DelayedSet {
    // Milliseconds to sleep before SetEvent.
    DWORD delay;
    HANDLE event;
};

// Thread procedure that ends a waiter's block on the main thread after job->delay ms; the
// DelayedSet must outlive the thread, and each caller keeps it on its own stack until its wait
// returns.
unsigned WINAPI SetLater(void* raw)
{
    auto* job = static_cast<DelayedSet*>(raw);
    Sleep(job->delay);
    SetEvent(job->event);
    return 0;
}

// The sleep length comes in the pointer argument itself, cast from an integer, so no storage has
// to outlive the thread.
unsigned WINAPI SleepFor(void* raw)
{
    Sleep(static_cast<DWORD>(reinterpret_cast<uintptr_t>(raw)));
    return 0;
}

// Uses steady_clock, which the system clock cannot move, as an independent check on the wait's own
// timing.
double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(SyncTest, ResetModes)
{
    // Each step: 's' SetEvent, 'r' ResetEvent, 'w' a zero-time wait that must succeed,
    // 't' one that must time out.
    struct Case {
        const char* what;
        BOOL manual;
        BOOL initial;
        const char* steps;
    } cases[] = {
        {"auto-reset lets one wait through", FALSE, FALSE, "tswt"},
        {"auto-reset created signalled", FALSE, TRUE, "wt"},
        {"setting twice is one signal", FALSE, FALSE, "sswt"},
        {"manual-reset stays until reset", TRUE, FALSE, "tswwrt"},
        {"manual-reset created signalled", TRUE, TRUE, "wwrtswrt"},
    };
    // A fresh Handles per case, so each case starts from a newly created event.
    for (const Case& c : cases) {
        Handles h;
        HANDLE e = h.Event(c.manual, c.initial);
        ASSERT_NE(e, nullptr);
        for (const char* p = c.steps; *p; ++p) {
            switch (*p) {
            case 's': EXPECT_TRUE(SetEvent(e)) << c.what; break;
            case 'r': EXPECT_TRUE(ResetEvent(e)) << c.what; break;
            // Trace of "wwrtswrt" on a manual-reset event created signalled: two waits pass and
            // leave it signalled, reset makes the next wait time out, set lets one wait through,
            // and a last reset makes it time out again.
            case 'w': EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << c.what << " step " << (p - c.steps); break;
            case 't': EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << c.what << " step " << (p - c.steps); break;
            }
        }
    }
}

TEST(SyncTest, WaitTimesOutAfterItsTime)
{
    Handles h;
    HANDLE e = h.Event(FALSE, FALSE);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
    // Only a lower bound: the wait may overrun 30 ms under load but must never return early.
    EXPECT_GE(MillisecondsSince(start), 30.0);
}

TEST(SyncTest, WakesAWaiterOnAnotherThread)
{
    Handles h;
    HANDLE e = h.Event(FALSE, FALSE);
    DelayedSet job{20, e};
    h.Thread(SetLater, &job);
    // Blocks until SetLater signals after about 20 ms; 5000 ms only caps a hang.
    EXPECT_EQ(WaitForSingleObject(e, 5000), WAIT_OBJECT_0);
    // The successful wait consumed the auto-reset signal, so nothing is left.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, BadHandles)
{
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The second close of the same handle must fail, and so must any use of it afterwards.
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    // Named events are refused with nullptr.
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
}

TEST(SyncTest, AnyGivesTheLowestSignalledAndTakesOnlyIt)
{
    struct Case {
        const char* what;
        bool signalled[3];
        DWORD expected;
        bool stillSignalled[3];
    } cases[] = {
        {"none", {false, false, false}, WAIT_TIMEOUT, {false, false, false}},
        {"last", {false, false, true}, WAIT_OBJECT_0 + 2, {false, false, false}},
        {"middle and last", {false, true, true}, WAIT_OBJECT_0 + 1, {false, false, true}},
        {"all", {true, true, true}, WAIT_OBJECT_0, {false, true, true}},
    };
    for (const Case& c : cases) {
        Handles h;
        HANDLE events[3];
        for (int i = 0; i < 3; ++i)
            events[i] = h.Event(FALSE, c.signalled[i]);
        // Worked case "middle and last": objects 1 and 2 are signalled, the wait reports index 1,
        // resets only event 1, and event 2 is still signalled for the checks below.
        EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), c.expected) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(WaitForSingleObject(events[i], 0) == WAIT_OBJECT_0, c.stillSignalled[i]) << c.what << " " << i;
    }
}

TEST(SyncTest, AnyWakesOnTheOneThatIsSet)
{
    Handles h;
    // A manual-reset event in the middle shows the wait does not depend on event type.
    HANDLE events[3] = {h.Event(FALSE, FALSE), h.Event(TRUE, FALSE), h.Event(FALSE, FALSE)};
    DelayedSet job{20, events[2]};
    h.Thread(SetLater, &job);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 5000), WAIT_OBJECT_0 + 2);
}

TEST(SyncTest, AThreadEndingEndsTheWait)
{
    Handles h;
    // A thread handle is a waitable object: it becomes signalled when the thread returns after its
    // 20 ms sleep, which wakes wait-any at index 1.
    HANDLE objects[2] = {h.Event(FALSE, FALSE), h.Thread(SleepFor, reinterpret_cast<void*>(uintptr_t{20}))};
    EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, 5000), WAIT_OBJECT_0 + 1);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(objects[1], 0), WAIT_OBJECT_0);
}

TEST(SyncTest, AllWaitsForEveryOne)
{
    Handles h;
    HANDLE events[2] = {h.Event(FALSE, TRUE), h.Event(FALSE, FALSE)};
    // Only the first event is signalled, so wait-all must time out.
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    // A failed wait-all takes nothing.
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);
    // The check above consumed the auto-reset signal of events[0], so it is set again before the
    // real wait-all.
    SetEvent(events[0]);
    DelayedSet job{20, events[1]};
    h.Thread(SetLater, &job);
    // Returns only once SetLater has set events[1], with events[0] still signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 5000), WAIT_OBJECT_0);
    // The successful wait-all consumed both auto-reset events, so neither is signalled now.
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, BadArguments)
{
    Handles h;
    HANDLE good = h.Event(TRUE, TRUE);
    HANDLE mixed[2] = {good, reinterpret_cast<HANDLE>(uintptr_t{0x1234})};
    // One bad entry fails the whole wait, though the good event is signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
    // Counts of zero or above MAXIMUM_WAIT_OBJECTS are refused as WAIT_FAILED.
    EXPECT_EQ(WaitForMultipleObjects(0, mixed, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, mixed, FALSE, 0), WAIT_FAILED);
}

namespace {

// Counter guarded by lock, shared by all CountUnderLock threads.
struct Shared {
    CRITICAL_SECTION lock;
    long counter = 0;
};

// Four threads each do 20000 locked increments; the read and the write are separate steps, so if
// the lock let two threads in at once some increments would be lost and the total would fall short
// of 80000.
unsigned WINAPI CountUnderLock(void* raw)
{
    auto* shared = static_cast<Shared*>(raw);
    for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&shared->lock);
        EnterCriticalSection(&shared->lock); // the owner may enter again
        long seen = shared->counter;
        shared->counter = seen + 1;
        LeaveCriticalSection(&shared->lock);
        LeaveCriticalSection(&shared->lock);
    }
    return 0;
}

} // namespace

// Checks both that the owner may enter again and that other threads are kept out.
TEST(SyncTest, RecursiveAndExclusive)
{
    Shared shared;
    // The critical section must be initialised before any thread starts and deleted only after
    // they have all ended.
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&shared.lock, 2000));
    {
        Handles h;
        std::vector<HANDLE> threads;
        for (int i = 0; i < 4; ++i)
            threads.push_back(h.Thread(CountUnderLock, &shared));
        // Wait-all with INFINITE returns only when all four threads have ended, so counter is
        // final before the block closes the handles.
        EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    }
    // 4 threads x 20000 increments = 80000.
    EXPECT_EQ(shared.counter, 4 * 20000);
    DeleteCriticalSection(&shared.lock);
}

namespace {

// Filled in by ProbeStack on the new thread and read by the test after the thread has ended.
struct StackProbe {
    size_t stackSize = 0;
    DWORD id = 0;
};

// Reads the running thread's real stack size from pthread attributes; if pthread_getattr_np fails,
// stackSize stays 0 and the size check fails.
unsigned WINAPI ProbeStack(void* raw)
{
    auto* probe = static_cast<StackProbe*>(raw);
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &probe->stackSize);
        pthread_attr_destroy(&attributes);
    }
    probe->id = GetCurrentThreadId();
    return 0;
}

} // namespace

TEST(SyncTest, StackIsRaisedToTheMinimumAndIdsDiffer)
{
    // Requests 0 (the default), 64 KiB and 4 MiB: the stack must be at least the larger of the
    // request and kThreadStackMinimum.
    for (unsigned asked : {0u, 65536u, 4u * 1024u * 1024u}) {
        StackProbe probe;
        unsigned id = 0;
        // The thread id is returned through the last argument and must match what the thread
        // itself reports.
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, asked, ProbeStack, &probe, 0, &id));
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(thread));
        EXPECT_GE(probe.stackSize, std::max<size_t>(asked, kThreadStackMinimum)) << asked;
        EXPECT_EQ(probe.id, id);
        EXPECT_NE(probe.id, GetCurrentThreadId());
    }
    // Starting suspended is refused with 0, so ProbeStack never runs and its null argument is
    // never read.
    EXPECT_EQ(_beginthreadex(nullptr, 0, ProbeStack, nullptr, CREATE_SUSPENDED, nullptr), 0u);
}

TEST(SyncTest, HandleClosedWhileTheThreadRuns)
{
    // Closing the handle while the 30 ms thread still runs must not end the thread or free
    // anything it still uses.
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, SleepFor, reinterpret_cast<void*>(uintptr_t{30}), 0, nullptr));
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    // 60 ms outlasts the 30 ms thread, so it ends while the test is still running.
    Sleep(60); // the thread ends on its own, touching nothing freed (the sanitizers would say)
}

// COM initialisation is counted per thread: a repeat in the same mode returns S_FALSE, a different
// mode RPC_E_CHANGED_MODE.
TEST(SyncTest, PerThreadCounting)
{
    struct Result {
        HRESULT first, again, otherMode;
    };
    // Runs the same three calls on a second thread, started after the main thread has initialised,
    // to show the main thread's count does not carry over.
    auto run = [](void* raw) -> unsigned {
        auto* r = static_cast<Result*>(raw);
        r->first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        r->again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        r->otherMode = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Two uninitialise calls balance the two successful calls; the failed third call is not
        // counted.
        CoUninitialize();
        CoUninitialize();
        return 0;
    };
    Result main{}, other{};
    main.first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The main thread initialises first, so the worker's S_OK proves it has a count of its own.
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, run, &other, 0, nullptr));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    main.again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    main.otherMode = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const Result& r : {main, other}) {
        EXPECT_EQ(r.first, S_OK);
        EXPECT_EQ(r.again, S_FALSE);
        EXPECT_EQ(r.otherMode, RPC_E_CHANGED_MODE);
        EXPECT_TRUE(SUCCEEDED(r.again));
        EXPECT_TRUE(FAILED(r.otherMode));
    }
    // Two calls match the main thread's S_OK and S_FALSE; the refused mode change added nothing.
    CoUninitialize();
    CoUninitialize();
    // Fully uninitialised: the next call starts afresh, in either mode.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}
