// The route of case-insensitive search and ordering through the text-service slot (filled by the
// runtime layer while the tools library is loaded; here by a fake), and the own fallback.

#include "Core/Base/OvServiceSlots.h"
#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Finds as the own search does, orders the other way round, and records each call's mode.
struct RecordingTextService : IOvTextService {
    std::vector<std::wstring> calls;
    int Find(const wchar_t* text, const wchar_t* pattern, int from, int mode) override
    {
        calls.push_back(L"Find " + std::wstring(pattern) + L" " + std::to_wstring(mode));
        return FindFolded(text, static_cast<int>(wcslen(text)), pattern, static_cast<int>(wcslen(pattern)), from);
    }
    int Compare(const wchar_t* a, const wchar_t* b, int mode, int flag) override
    {
        calls.push_back(L"Compare " + std::to_wstring(mode) + L" " + std::to_wstring(flag));
        return -CompareTextOwn(a, b, mode);
    }
};

TEST(OvStringTextService, CaseInsensitiveSearchAndOrderGoThroughTheSlot)
{
    ASSERT_EQ(GetTextService(), nullptr) << "nothing fills the slot in this program";
    RecordingTextService service;
    {
        OvScopedSlot<IOvTextService*> slot(OvServices().text, &service);
        ASSERT_EQ(GetTextService(), &service);

        OvString text(L"The KEY, the key and a Key; keys.");
        const wchar_t* patterns[] = {L"key"};
        const wchar_t* replacements[] = {L"lock"};
        EXPECT_EQ(text.Replace(patterns, replacements, 1, false), 4);
        EXPECT_STREQ(text.c_str(), L"The lock, the lock and a lock; locks.");
        const OvStringArray items{L"Settings", L"Installer"};
        EXPECT_EQ(items.FindInArray(L"INSTALLER", false), 1);
        EXPECT_GT(CompareText(L"a", L"b", 1, 0), 0) << "the service's order, not the own one";
        // An exact search never asks the service.
        EXPECT_EQ(OvTextSearch(true).Find(L"Key key", 7, L"key", 3, 0), 4);
    }
    ASSERT_FALSE(service.calls.empty());
    EXPECT_EQ(service.calls.front(), L"Find key 3");
    EXPECT_EQ(service.calls.back(), L"Compare 1 0");
    for (const std::wstring& call : service.calls) EXPECT_NE(call, L"Find key 0");

    // Emptied again: the own ordering and search.
    EXPECT_EQ(GetTextService(), nullptr);
    const size_t calls = service.calls.size();
    EXPECT_LT(CompareText(L"a", L"B", 1, 0), 0);
    EXPECT_EQ(OvTextSearch(false).Find(L"The KEY", 7, L"key", 3, 0), 4);
    EXPECT_EQ(service.calls.size(), calls);
}

}  // namespace
