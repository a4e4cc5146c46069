// The elapsed-time timers.

#include "Core/Base/OvTimer.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Shared by both timer types. After 200 ms of sleep, Elapsed(true) returns at least 150 ms and
// restarts, so the next read is smaller. Reset() must restart the count the same way.
template <class Timer>
void ExpectElapsedGrowsAndResets()
{
    Timer timer;
    Sleep(200);
    const DWORD first = timer.Elapsed(true);   // read and start again
    EXPECT_GE(first, 150u);
    EXPECT_LT(first, 60000u);
    EXPECT_LT(timer.Elapsed(), first);
    Sleep(200);
    const DWORD second = timer.Elapsed();
    EXPECT_GE(second, 150u);
    timer.Reset();
    EXPECT_LT(timer.Elapsed(), second);
}

TEST(Timers, LowPrecisionElapsedGrowsAndResets)
{
    ExpectElapsedGrowsAndResets<OvTimerLowPrecision>();
}

TEST(Timers, PerformanceCounterElapsedGrowsAndResets)
{
    ExpectElapsedGrowsAndResets<OvTimer>();
}

}  // namespace
