/*
 * Measures milliseconds with the performance counter and switches to the base tick-count timer
 * when the two disagree. Both clocks are read and reset together, so they cover the same interval.
 */
#include "Core/Base/OvTimer.h"

OvTimer::OvTimer()
{
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        msPerTick_ = 1000.0 / static_cast<double>(frequency.QuadPart);
    lastCounter_ = Counter();
}

LONGLONG OvTimer::Counter()
{
    LARGE_INTEGER value;
    return QueryPerformanceCounter(&value) ? value.QuadPart : 0;
}

void OvTimer::Reset()
{
    OvTimerLowPrecision::Reset();
    lastCounter_ = Counter();
}

DWORD OvTimer::Elapsed(bool reset)
{
    const LONGLONG counter = Counter();
    const DWORD ticks = OvTimerLowPrecision::Elapsed(reset);
    // Without a performance counter msPerTick_ stays 0, so elapsed is 0, and the check below
    // switches to the ticks once they pass a second.
    double elapsed = static_cast<double>(counter - lastCounter_) * msPerTick_;
    if (reset) lastCounter_ = counter;
    if (elapsed - ticks > 1000.0 || ticks - elapsed > 1000.0) elapsed = ticks;
    return elapsed < 0 ? 0 : static_cast<DWORD>(elapsed);
}
