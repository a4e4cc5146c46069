/*
 * Checks that the case-insensitive string operations give the same answers whether they run on
 * their own fallback code or on the text service that loading the tools library installs.
 * RunCaseInsensitiveOperations performs each operation once and stores every result in an Answers
 * value. The test runs it once with no service, once after LoadProductLibrary has filled the slot,
 * and then unloads the library and compares the two sets of answers field by field.
 */
#include "Tests/Support/BuildPaths.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

OvString ToolsLibraryPath() { return BuildFile(OV_TOOLS_DLL_PATH); }

// Every operation that searches or orders ignoring case, run once.
struct Answers {
    std::wstring replaced;
    int hits;
    int found;
    int foundPart;
    int start, end;
    std::wstring sorted;
};

Answers RunCaseInsensitiveOperations()
{
    Answers a;
    OvString text(L"The KEY, the key and a Key; keys.");
    const wchar_t* patterns[] = {L"key", L"the"};
    const wchar_t* replacements[] = {L"lock", L"a"};
    // Both patterns match ignoring case: "key" hits KEY, key, Key and the start of keys, and "the"
    // hits The and the, so there are 4 + 2 = 6 hits.
    a.hits = text.Replace(patterns, replacements, 2, false);
    a.replaced = text.c_str();
    const OvStringArray items{L"Settings", L"Installer", L"Properties"};
    a.found = items.FindInArray(L"INSTALLER", false);
    // The third argument false searches inside items, so "PERT" is found within "Properties" at
    // index 2.
    a.foundPart = items.FindInArray(L"PERT", false, false);
    // "<b>" matches "<B>" at positions 2 to 4, so the enclosed text "bold" spans 5 to 9, with the
    // end index one past the last character.
    FindEnclosed(L"x <B>bold</b> y", a.start, a.end, L"<b>", L"</B>", 0, false, false, false);
    OvStringArray sorted{L"delta", L"Alpha", L"charlie", L"Bravo"};
    // The expected result, Alpha,Bravo,charlie,delta, puts items in order ignoring letter case.
    sorted.Sort(1);
    a.sorted = sorted.Join(L",").c_str();
    return a;
}

TEST(OvStringToolsService, LoadedTextServiceGivesTheSameAnswersAsTheOwnFallback)
{
    // The slot must be empty here so that this first run uses the fallback code.
    // UnloadProductLibraries(false) below empties it again.
    ASSERT_EQ(GetTextService(), nullptr);
    const Answers own = RunCaseInsensitiveOperations();
    EXPECT_EQ(own.hits, 6);
    EXPECT_EQ(own.replaced, L"a lock, a lock and a lock; locks.");

    bool loaded = false;
    ASSERT_TRUE(LoadProductLibrary(ToolsLibraryPath().c_str(), kOvToolsLibrary, &loaded));
    ASSERT_NE(GetTextService(), nullptr);
    const Answers service = RunCaseInsensitiveOperations();
    UnloadProductLibraries(false);
    EXPECT_EQ(GetTextService(), nullptr);

    EXPECT_EQ(service.replaced, own.replaced);
    EXPECT_EQ(service.hits, own.hits);
    EXPECT_EQ(service.found, 1);
    EXPECT_EQ(service.found, own.found);
    EXPECT_EQ(service.foundPart, 2);
    EXPECT_EQ(service.foundPart, own.foundPart);
    EXPECT_EQ(service.start, 5);
    EXPECT_EQ(service.end, 9);
    EXPECT_EQ(service.start, own.start);
    EXPECT_EQ(service.end, own.end);
    EXPECT_EQ(service.sorted, L"Alpha,Bravo,charlie,delta");
    EXPECT_EQ(service.sorted, own.sorted);
}

}  // namespace
