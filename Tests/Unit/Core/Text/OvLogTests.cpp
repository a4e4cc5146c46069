// The log front with a fake sink in the log slot: lines kept until a sink is there, then handed
// over in order with their own time, and the scope's Start and Finish lines.

#include "Core/Base/OvServiceSlots.h"
#include "Core/Text/OvLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RecordingSink : IOvLogSink {
    std::vector<std::wstring> lines;
    void Log(const wchar_t* scope, const wchar_t* text) override
    {
        lines.push_back(std::wstring(scope) + L": " + text);
    }
    void LogAt(const SYSTEMTIME& time, const wchar_t* scope, const wchar_t* text) override
    {
        lines.push_back(L"kept " + std::wstring(scope) + L": " + text);
        keptYears.push_back(time.wYear);
    }
    std::vector<int> keptYears;
};

TEST(OvLogFront, KeptLinesAreHandedOverInOrderOnceASinkIsThere)
{
    RecordingSink sink;
    OvLogWrite(L"LogFront::Early", L"one");
    OvLogReport(L"LogFront::Early", L"two %d", 2);
    OvLogFlushPending();   // no sink yet: nothing happens, nothing is lost
    {
        OvScopedSlot<IOvLogSink*> slot(OvServices().log, &sink);
        OvLogWrite(L"LogFront::Now", L"three");
    }
    OvLogWrite(L"LogFront::Late", L"four");   // kept again
    ASSERT_EQ(sink.lines, (std::vector<std::wstring>{L"kept LogFront::Early: one", L"kept LogFront::Early: two 2",
                                                     L"LogFront::Now: three"}));
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(sink.keptYears, (std::vector<int>{now.wYear, now.wYear}));

    RecordingSink next;
    OvScopedSlot<IOvLogSink*> slot(OvServices().log, &next);
    OvLogFlushPending();
    EXPECT_EQ(next.lines, (std::vector<std::wstring>{L"kept LogFront::Late: four"}));
}

TEST(OvLogFront, ScopeWritesStartAndFinishOrNothingWhenDisabled)
{
    RecordingSink sink;
    OvScopedSlot<IOvLogSink*> slot(OvServices().log, &sink);
    {
        OvLogScope scope(L"LogFront::Scope");
        scope.Log(L"middle");
        scope.SetResult(7);
    }
    {
        OvLogScope quiet(L"LogFront::Quiet", false);
        quiet.Log(L"unseen");
    }
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0], L"LogFront::Scope: Start");
    EXPECT_EQ(sink.lines[1], L"LogFront::Scope: middle");
    EXPECT_EQ(sink.lines[2].rfind(L"LogFront::Scope: Finish (result: 7) (", 0), 0u) << sink.lines[2];
}

}  // namespace
