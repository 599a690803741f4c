// C run-time time functions of the Windows library.
#include "Platform/Win32/Time.h"

#include <cerrno>
#include <cstdint>
#include <sched.h>

__time64_t _time64(__time64_t* out)
{
    // The value is also stored through out when out is non-null.
    __time64_t now = static_cast<__time64_t>(std::time(nullptr));
    if (out)
        *out = now;
    return now;
}

// Returns EINVAL for a null argument or for a time that localtime_r cannot convert, and 0 on
// success.
errno_t _localtime64_s(struct tm* out, const __time64_t* time)
{
    if (!out || !time)
        return EINVAL;
    time_t t = static_cast<time_t>(*time);
    if (!localtime_r(&t, out))
        return EINVAL;
    return 0;
}

namespace {

// CLOCK_MONOTONIC does not jump when the wall clock is changed; every interval and deadline below
// is based on it.
struct timespec MonotonicNow()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

} // namespace

// Only checks the range 1 to 1000 ms; the timer resolution is not changed. timeEndPeriod applies
// the same check.
MMRESULT timeBeginPeriod(UINT period) { return (period >= 1 && period <= 1000) ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

DWORD timeGetTime()
{
    struct timespec now = MonotonicNow();
    // Milliseconds of the monotonic clock truncated to 32 bits, so the value wraps about every
    // 49.7 days (2^32 ms).
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD milliseconds)
{
    // A zero time only gives up the rest of the time slice.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // An absolute deadline, so a signal that interrupts the sleep does not shorten it.
    struct timespec deadline = MonotonicNow();
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000u);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000u) * 1000000L;
    // Carries an overflowing nanosecond field: 0.9 s past the second plus 250 ms gives 1.15 s,
    // which is stored as one more second and 150000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        deadline.tv_sec += 1;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void SleepUntilTime(DWORD time)
{
    struct timespec now = MonotonicNow();
    const uint64_t nowMs = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // The difference is read as signed 32-bit, so a target past a wrap of timeGetTime still counts
    // as ahead. With now at 0xFFFFFFFE and time 5, ahead is 7. A target at or behind now returns
    // at once.
    const int32_t ahead = static_cast<int32_t>(time - static_cast<DWORD>(nowMs));
    if (ahead <= 0)
        return;
    // The deadline is rebuilt on the full 64-bit clock, so the 32-bit wrap never reaches
    // clock_nanosleep.
    const uint64_t targetMs = nowMs + static_cast<uint64_t>(ahead);
    struct timespec deadline;
    deadline.tv_sec = static_cast<time_t>(targetMs / 1000u);
    deadline.tv_nsec = static_cast<long>(targetMs % 1000u) * 1000000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    struct timespec now = MonotonicNow();
    // The count is in nanoseconds to match the fixed frequency below, so count divided by
    // frequency gives seconds.
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}
