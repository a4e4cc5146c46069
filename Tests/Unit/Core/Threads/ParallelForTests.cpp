// ParallelFor: every index exactly once, on at most the worker limit of threads.

#include "Core/Threads/ParallelFor.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <map>
#include <mutex>
#include <ostream>
#include <vector>

namespace {

// Run is given lastIndex, so a case covers lastIndex + 1 items and -1 means none; limit goes to
// the constructor as the worker limit.
struct ParallelForCase {
    const char* name;
    int lastIndex;
    int limit;
    int workers;   // expected number of workers
};

// Shown by name in the test list.
void PrintTo(const ParallelForCase& c, std::ostream* out) { *out << c.name; }

class ParallelForRun : public ::testing::TestWithParam<ParallelForCase> {};

TEST_P(ParallelForRun, CallsEveryIndexExactlyOnce)
{
    const ParallelForCase& c = GetParam();
    const int items = c.lastIndex + 1;
    // Atomic, because workers increment at the same time. The size is clamped at 0, so lastIndex
    // -1 gives an empty vector.
    std::vector<std::atomic<int>> counts(items > 0 ? items : 0);
    std::mutex mutex;
    std::vector<int> order;                  // indices in call order
    std::map<int, DWORD> threadOfWorker;     // worker number -> its thread
    bool oneThreadPerWorker = true;
    const DWORD caller = GetCurrentThreadId();

    ParallelFor loop(c.limit);
    // The callback gets the index and the worker number. Apart from counts, everything it shares
    // is updated under the mutex.
    loop.Run(c.lastIndex, [&](int index, int worker) {
        ++counts[index];
        Sleep(index % 3 == 0 ? 1 : 0);   // let the workers take turns
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(index);
        auto known = threadOfWorker.find(worker);
        // The first thread seen for a worker number is recorded; any later call for that worker
        // from another thread clears oneThreadPerWorker.
        if (known == threadOfWorker.end())
            threadOfWorker[worker] = GetCurrentThreadId();
        else if (known->second != GetCurrentThreadId())
            oneThreadPerWorker = false;
    });

    for (int i = 0; i < items; ++i) EXPECT_EQ(counts[i], 1) << "index " << i;
    EXPECT_EQ(static_cast<int>(order.size()), items > 0 ? items : 0);
    EXPECT_TRUE(oneThreadPerWorker);
    // Fewer workers than expected may show up if the items run out before every worker has taken
    // one.
    EXPECT_LE(static_cast<int>(threadOfWorker.size()), c.workers);
    for (const auto& [worker, thread] : threadOfWorker) {
        EXPECT_GE(worker, 0);
        EXPECT_LT(worker, c.workers);
        // The calling thread works too, as the last worker.
        EXPECT_EQ(thread == caller, worker == c.workers - 1) << "worker " << worker;
    }
    // With a single worker the indices must come in ascending order.
    if (c.workers == 1) {
        for (int i = 0; i < items; ++i) EXPECT_EQ(order[i], i);
    }
}

// Two items under a limit of 8 expect 2 workers, one item expects 1, and no items expect 0, so the
// worker count never exceeds the item count.
INSTANTIATE_TEST_SUITE_P(Ranges, ParallelForRun,
                         ::testing::Values(ParallelForCase{"MoreItemsThanWorkers", 199, 3, 3},
                                           ParallelForCase{"FewerItemsThanWorkers", 1, 8, 2},
                                           ParallelForCase{"OneWorker", 9, 1, 1},
                                           ParallelForCase{"OneItem", 0, 4, 1},
                                           ParallelForCase{"NoItems", -1, 4, 0}),
                         [](const ::testing::TestParamInfo<ParallelForCase>& info) { return info.param.name; });

TEST(ParallelForCom, WorkersHaveComWhenAsked)
{
    for (bool initializeCom : {true, false}) {
        std::atomic<int> initialised{0};
        std::atomic<int> fresh{0};
        const DWORD caller = GetCurrentThreadId();
        ParallelFor loop(4, initializeCom);
        loop.Run(15, [&](int, int) {
            // The calling thread is skipped, because its COM state belongs to the test process,
            // not to the loop.
            if (GetCurrentThreadId() == caller) return;
            // S_FALSE means COM was already set up on this thread and S_OK means this call set it
            // up; each success is balanced by CoUninitialize.
            const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            if (result == S_FALSE) ++initialised;
            if (result == S_OK) ++fresh;
            if (SUCCEEDED(result)) CoUninitialize();
        });
        // With COM requested, no worker may find it missing; without the request, no worker may
        // find it already present.
        if (initializeCom)
            EXPECT_EQ(fresh, 0);
        else
            EXPECT_EQ(initialised, 0);
    }
}

}  // namespace
