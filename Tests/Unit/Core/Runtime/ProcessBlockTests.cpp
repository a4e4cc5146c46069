// The process's shared blocks: named shared memory and the main thread recorded in the process
// information block.

#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvStringFormat.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SharedMemoryTest, NamedBlockSharedWithinAndReopened)
{
    // The process id in the name keeps test processes running side by side from opening each
    // other's block.
    const OvString name = OvFormat(L"Ov Test Block %d", static_cast<int64_t>(GetCurrentProcessId()));
    OvSharedMemory first;
    ASSERT_TRUE(first.Open(name, 64));
    // The first Open creates the block. The second Open of the same name reports that it existed
    // and maps the same bytes, so the value written through first is read through second.
    EXPECT_FALSE(first.Existed());
    static_cast<char*>(first.Data())[10] = 42;
    OvSharedMemory second;
    ASSERT_TRUE(second.Open(name, 64));
    EXPECT_TRUE(second.Existed());
    EXPECT_EQ(static_cast<char*>(second.Data())[10], 42);
    second.Close();
    EXPECT_FALSE(second.IsOpen());
    // An empty name or a zero size is refused and leaves the object closed.
    EXPECT_FALSE(second.Open(L"", 64));
    EXPECT_FALSE(second.Open(name, 0));
    EXPECT_FALSE(second.IsOpen());
}

TEST(MainThread, IsTheThreadThatFilledTheProcessBlock)
{
    ASSERT_NE(OvProcessInfo::Block(), nullptr);
    EXPECT_TRUE(IsMainThread());
    int onWorker = -1;
    // The same question asked on a worker thread must answer false, since only the thread that
    // filled the process block counts.
    std::thread([&] { onWorker = IsMainThread() ? 1 : 0; }).join();
    EXPECT_EQ(onWorker, 0);
}

}  // namespace
