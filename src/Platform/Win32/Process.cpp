// Threads of the C run-time.
#include "Platform/Win32/Process.h"

#include "Platform/Win32/KernelHandle.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>

namespace {

// Ids start at 1 so that 0 in t_nThreadId can mean "none yet"; GetCurrentThreadId and
// _beginthreadex both draw from this one counter, so no two threads get the same id.
std::atomic<DWORD> g_nNextThreadId{1};
thread_local DWORD t_nThreadId = 0;

// Allocated by _beginthreadex and handed to the new thread, which deletes it in ThreadEntry; if
// pthread_create fails, _beginthreadex deletes it instead.
struct ThreadStart {
    KernelHandle* object;
    _beginthreadex_proc_type function;
    void* argument;
    DWORD id;
};

void* ThreadEntry(void* raw)
{
    // The fields are copied out before the block is deleted, so nothing here touches it once the
    // thread function starts.
    ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    // Set before the thread function runs, so GetCurrentThreadId inside it returns the same id
    // that _beginthreadex gave the caller.
    t_nThreadId = start.id;
    start.function(start.argument);
    // The signal and the release of the thread's reference happen together under the kernel lock.
    std::lock_guard<std::mutex> guard(KernelLock());
    SignalKernelHandle(start.object);
    ReleaseKernelHandle(start.object);
    return nullptr;
}

} // namespace

DWORD GetCurrentThreadId()
{
    // A thread not started through _beginthreadex gets its id from the counter on its first call.
    if (t_nThreadId == 0)
        t_nThreadId = g_nNextThreadId++;
    return t_nThreadId;
}

uintptr_t _beginthreadex(void*, unsigned stackSize, _beginthreadex_proc_type startAddress, void* argument,
                         unsigned initFlag, unsigned* threadId)
{
    if (!startAddress || initFlag != 0) {
        // Suspended start is not offered: nothing in the game creates a thread that way.
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto* object = new KernelHandle(KernelHandle::Kind::Thread, true, false);
    object->references = 2; // the caller's handle and the running thread
    HANDLE handle = RegisterKernelHandle(object);
    auto* start = new ThreadStart{object, startAddress, argument, g_nNextThreadId++};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A zero or small stackSize gives kThreadStackMinimum.
    pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, kThreadStackMinimum));
    // Detached, the thread is never joined; its end is seen only through the signalled handle
    // object.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // Read before pthread_create, since once the thread runs it may already have deleted start.
    const DWORD id = start->id;
    int rc = pthread_create(&thread, &attributes, ThreadEntry, start);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete start;
        std::lock_guard<std::mutex> guard(KernelLock());
        // The thread never ran, so its reference was never used; the count drops to one before the
        // release.
        object->references = 1;
        ReleaseKernelHandle(object);
        SetLastError(ErrorFromErrno(rc));
        return 0;
    }
    if (threadId)
        *threadId = id;
    return reinterpret_cast<uintptr_t>(handle);
}
