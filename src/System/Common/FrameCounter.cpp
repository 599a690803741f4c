// The application's frame counter and time step as the object model reads them.
#include "System/Common/FrameCounter.h"

namespace {
// The registered clock; its null pointers read the stand-ins.
AppFrameClock s_Clock;
// These variables are used for any clock field that was registered as null. Starting the time
// scale at 1 leaves the game speed unchanged.
uint32_t s_nStandInFrameCount = 0;
float s_fStandInDeltaTime = 0.0f;
float s_fStandInRawDeltaTime = 0.0f;
float s_fStandInTimeScale = 1.0f;

// Each accessor falls back field by field, so a clock that registers only some pointers mixes them
// with these variables. Returning references lets the setters write through.
uint32_t& FrameCount() { return s_Clock.pFrameCount ? *s_Clock.pFrameCount : s_nStandInFrameCount; }
float& DeltaTime() { return s_Clock.pDeltaTime ? *s_Clock.pDeltaTime : s_fStandInDeltaTime; }
float& RawDeltaTime() { return s_Clock.pRawDeltaTime ? *s_Clock.pRawDeltaTime : s_fStandInRawDeltaTime; }
float& TimeScale() { return s_Clock.pTimeScale ? *s_Clock.pTimeScale : s_fStandInTimeScale; }
} // namespace

// Points at s_fStandInDeltaTime from the start, so the inline GetAppDeltaTime can be read before
// any clock is registered.
float* FrameCounterDetail::g_pDeltaTime = &s_fStandInDeltaTime;

void RegisterAppFrameClock(const AppFrameClock& clock)
{
    s_Clock = clock;
    // The inline getter reads this cached pointer and skips DeltaTime(), so the pointer must be
    // recomputed after every registration.
    FrameCounterDetail::g_pDeltaTime = &DeltaTime();
}

void UnregisterAppFrameClock(const void* owner)
{
    if (s_Clock.pOwner == owner)
        s_Clock = AppFrameClock{};
    // Recomputed even when the owner does not match; in that case it points where it did before.
    FrameCounterDetail::g_pDeltaTime = &DeltaTime();
}

uint32_t GetAppFrameCount() { return FrameCount(); }

// Writes the variable directly, so it has no effect while a registered clock supplies its own
// count.
void SetStandInFrameCount(uint32_t count) { s_nStandInFrameCount = count; }

void SetAppDeltaTime(float seconds) { DeltaTime() = seconds; }

float GetAppRawDeltaTime() { return RawDeltaTime(); }

void SetAppRawDeltaTime(float seconds) { RawDeltaTime() = seconds; }

float GetAppTimeScale() { return TimeScale(); }

void SetAppTimeScale(float scale) { TimeScale() = scale; }

void ResetAppFramePacer()
{
    // Does nothing when no reset callback is registered.
    if (s_Clock.pfnResetPacer)
        s_Clock.pfnResetPacer(s_Clock.pOwner);
}
