/*
 * Checks the Thread and Event wrappers. Thread::Start runs a function on a new thread. Destroying
 * a Thread waits for that thread to end and closes its handle. A second Start keeps the first
 * thread, and Start with no function runs an overridden Run. An Event closes the handle it holds
 * when it is destroyed.
 */
#include "System/Common/KernelObject.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Work {
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    HANDLE go = nullptr; // the function waits for this before it ends (when set)
};

// Sets done only after a 20 ms sleep, so a caller sees done as true only if it waited for the
// thread to end.
unsigned CountRun(void* raw)
{
    auto* work = static_cast<Work*>(raw);
    ++work->runs;
    if (work->go)
        WaitForSingleObject(work->go, INFINITE);
    Sleep(20);
    work->done = true;
    return 0;
}

unsigned Other(void*) { return 0; }

} // namespace

TEST(KernelObjectTest, DestroyingJoins)
{
    Work work;
    {
        Thread thread;
        ASSERT_TRUE(thread.Start(CountRun, &work));
        EXPECT_NE(thread.m_hHandle, nullptr);
        EXPECT_NE(thread.m_nThreadId, 0u);
    }
    // This passes only because the Thread destructor waited for CountRun to finish.
    EXPECT_TRUE(work.done);
    EXPECT_EQ(work.runs, 1);
}

TEST(KernelObjectTest, StartingTwiceMakesOneThread)
{
    Work work;
    Event go;
    // The event is manual-reset, so once it is set it stays signalled for the waiting thread.
    go.m_hHandle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    work.go = go.m_hHandle;
    {
        Thread thread;
        ASSERT_TRUE(thread.Start(CountRun, &work));
        HANDLE first = thread.m_hHandle;
        // The second Start reports success but keeps the first thread and its function.
        EXPECT_TRUE(thread.Start(Other, nullptr));
        EXPECT_EQ(thread.m_hHandle, first);
        EXPECT_EQ(thread.m_pfnFunction, &CountRun);
        // The event is set before the scope ends, or else the waiting destructor would block
        // forever on go.
        SetEvent(go.m_hHandle);
    }
    EXPECT_EQ(work.runs, 1);
}

TEST(KernelObjectTest, DestroyingUnstartedOrFinished)
{
    {
        Thread never;
        EXPECT_EQ(never.m_hHandle, nullptr);
    }
    HANDLE closed;
    {
        Work work;
        Thread thread;
        thread.Start(CountRun, &work);
        closed = thread.m_hHandle;
        EXPECT_EQ(WaitForSingleObject(closed, 5000), WAIT_OBJECT_0);
    }
    // The handle was closed with the object.
    EXPECT_FALSE(CloseHandle(closed));
}

TEST(KernelObjectTest, RunIsVirtual)
{
    struct Custom : Thread {
        std::atomic<int> calls{0};
        void Run() override { ++calls; }
    };
    auto custom = std::make_unique<Custom>();
    // With no function given, the overridden Run is what the thread executes.
    custom->Start(nullptr, nullptr);
    WaitForSingleObject(custom->m_hHandle, INFINITE);
    EXPECT_EQ(custom->calls, 1);
}

TEST(KernelObjectTest, ClosesItsHandle)
{
    HANDLE handle;
    {
        Event event;
        event.m_hHandle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        handle = event.m_hHandle;
        EXPECT_TRUE(SetEvent(handle));
    }
    // SetEvent fails on a closed handle, which shows that the Event destructor closed it.
    EXPECT_FALSE(SetEvent(handle));
}
