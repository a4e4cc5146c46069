// Suggestion lists: scoring, the edit control's category rules, the category's worker thread
// with its cache and narrowing, and the popup under an edit control chosen with the keys, with a
// slow category that does not hold up typing.

#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvEditCtrl.h"
#include "Toolkit/OvEditSuggestion.h"
#include "Toolkit/OvSuggestionWnd.h"

#include <cmath>

namespace {

OvStringArray Array(std::initializer_list<const wchar_t*> items)
{
    OvStringArray array;
    for (const wchar_t* item : items) array.Add(item);
    return array;
}

OvSuggestionResultArray SearchFor(const OvStringArray& entries, const wchar_t* typed)
{
    OvStringArray words;
    words.Split(typed, L" ", true);
    const OvString text(typed);
    const wchar_t first = text.Length() == 1 ? static_cast<wchar_t>(towlower(text[0])) : 0;
    OvSuggestionResultArray results;
    EXPECT_TRUE(OvEditSuggestionCategory::SearchEntries(entries, text, words, first, results, nullptr));
    return results;
}

std::vector<std::wstring> Texts(const OvSuggestionResultArray& results)
{
    std::vector<std::wstring> texts;
    for (const OvSuggestionResult& result : results.items) texts.push_back(result.text.c_str());
    return texts;
}

class Suggestions : public ToolkitWindowTest {};

TEST_F(Suggestions, ScoreFollowsPositionLengthAndWordStarts)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* candidate;
        float score;
    } cases[] = {
        {L"", L"anything", 1.0f},
        {L"a", L"Apple", 1.0f},
        {L"A", L"apple", 1.0f},
        {L"a", L"banana", 0.0f},
        {L"pp", L"Apple", 0.8f * 0.4f},           // (1 - 1/5) x (2/5), not at a word start
        {L"ap", L"Apple", 0.4f * 2},              // at the start: doubled
        {L"ap", L"grape", 0.6f * 0.4f},
        {L"red ap", L"Red Apple", 6.0f / 9 * 4},  // two words at word starts
        {L"red ap", L"Green Apple", 0.0f},        // every word must be found
        {L"AP", L"apple", 0.8f},                  // case does not matter
    };
    for (const auto& c : cases) {
        OvStringArray words;
        words.Split(c.typed, L" ", true);
        const OvString typed(c.typed);
        const wchar_t first = typed.Length() == 1 ? static_cast<wchar_t>(towlower(typed[0])) : 0;
        EXPECT_NEAR(OvSuggestionCategory::Score(c.candidate, typed, words, first), c.score, 1e-4)
            << "'" << OvString(c.typed).Length() << "' " << static_cast<const void*>(c.candidate);
    }
}

TEST_F(Suggestions, EditCategoryRules)
{
    // A single letter lists only the entries beginning with it, in any case.
    EXPECT_EQ(Texts(SearchFor(Array({L"Banana", L"blueberry", L"Apple", L"bBb", L"Cabbage"}), L"b")),
              (std::vector<std::wstring>{L"Banana", L"blueberry", L"bBb"}));
    // More than 20 matches for a text under 3 characters: none, cut short.
    OvStringArray many;
    for (int i = 1; i <= 150; ++i) many.Add(OvFormat(L"item %d", i));
    OvStringArray twentyFive;
    for (int i = 0; i < 25; ++i) twentyFive.Add(many[i]);
    const OvSuggestionResultArray shortText = SearchFor(twentyFive, L"it");
    EXPECT_TRUE(shortText.items.empty());
    EXPECT_TRUE(shortText.truncated);
    const OvSuggestionResultArray longer = SearchFor(twentyFive, L"ite");
    EXPECT_EQ(longer.items.size(), 25u);
    EXPECT_FALSE(longer.truncated);
    // At 100 results the search stops.
    const OvSuggestionResultArray hundred = SearchFor(many, L"item");
    EXPECT_EQ(hundred.items.size(), 100u);
    EXPECT_TRUE(hundred.truncated);
    // The only match typed exactly is no suggestion; duplicates are dropped; the value is the index.
    EXPECT_TRUE(SearchFor(Array({L"Apple", L"Melon"}), L"apple").items.empty());
    EXPECT_EQ(SearchFor(Array({L"Apple", L"Apple pie"}), L"apple").items.size(), 2u);
    const OvSuggestionResultArray duplicates = SearchFor(Array({L"Pear", L"Apple", L"Apple"}), L"app");
    ASSERT_EQ(duplicates.items.size(), 1u);
    EXPECT_STREQ(duplicates.items[0].value.c_str(), L"1");
}

class CountingCategory : public OvEditSuggestionCategory {
public:
    explicit CountingCategory(OvStringArray entries)
        : OvEditSuggestionCategory(L"Test", [entries] { return entries; })
    {
    }
};

TEST_F(Suggestions, CategorySearchesOnItsThreadAndAnswersRepeatsAndNarrowedTextsAtOnce)
{
    CountingCategory category(Array({L"Apple", L"Apricot", L"Grape"}));
    category.StartSearch(L"ap");
    ASSERT_TRUE(PumpServicesUntil([&] { return category.Finished(); }, 5000));
    EXPECT_EQ(category.WorkerSearches(), 1);
    const OvSuggestionResults first = category.Results();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->items.size(), 3u);
    // The same text again comes from the cache.
    category.StartSearch(L"apr");
    ASSERT_TRUE(PumpServicesUntil([&] { return category.Finished(); }, 5000));
    category.StartSearch(L"ap");
    EXPECT_TRUE(category.Finished());
    EXPECT_EQ(category.Results(), first);
    EXPECT_EQ(category.WorkerSearches(), 2);
    // A text extending one that found nothing finds nothing, without a search.
    category.StartSearch(L"zq");
    ASSERT_TRUE(PumpServicesUntil([&] { return category.Finished(); }, 5000));
    EXPECT_EQ(category.WorkerSearches(), 3);
    category.StartSearch(L"zqx");
    EXPECT_TRUE(category.Finished());
    EXPECT_TRUE(category.Results()->items.empty());
    EXPECT_EQ(category.WorkerSearches(), 3);
    // An empty text has no results and no search.
    category.StartSearch(L"");
    EXPECT_TRUE(category.Finished());
    EXPECT_TRUE(category.Results()->items.empty());
    EXPECT_EQ(category.WorkerSearches(), 3);
}

// A category that takes seconds for every search (it can be stopped at once).
class SlowCategory : public OvSuggestionCategory {
public:
    SlowCategory() : OvSuggestionCategory(L"Slow") {}
    ~SlowCategory() override { Stop(); }

protected:
    bool Search(OvSuggestionResultArray& results) override
    {
        if (WaitForStop(2500) != WAIT_TIMEOUT) return false;
        results.items.emplace_back(OvString(L"slow ") + text_, 1.0f, L"0");
        return true;
    }
    bool UsesCache() const override { return false; }
};

class SuggestionPopup : public Suggestions {
protected:
    void SetUp() override
    {
        Suggestions::SetUp();
        if (HasFatalFailure()) return;
        popup_.onCreate = [this](TestPopup& p) {
            edit_ = OvEditCtrl::Add(&p, RECT{10, 10, 210, 34});
            edit_->SetSuggestionEntries([] { return Array({L"Apple", L"Apricot", L"Avocado", L"Banana", L"Grape"}); },
                                        L"Fruits");
            edit_->Suggestions()->AddCategory(std::make_unique<OvEditSuggestionCategory>(
                L"Places", [] { return Array({L"Apeldoorn", L"Oslo", L"Naples"}); }));
            edit_->OnEvent(OvEditCtrl::kSuggestionTaken, [this](OvCallbackEvent& e) { taken_ = static_cast<int>(e.first); });
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 400, 200, true, true));
        PumpThroughServices();
        edit_->SetFocus();
    }
    void TearDown() override
    {
        popup_.Destroy();
        Suggestions::TearDown();
    }
    void Type(const wchar_t* text)
    {
        for (const wchar_t* c = text; *c; ++c) edit_->OnChar(*c, 0);
    }
    std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        OvSuggestionWnd* window = edit_->Suggestions()->Window();
        if (!window) return rows;
        for (const auto& item : window->List().Items()) rows.push_back(item.text.c_str());
        return rows;
    }
    bool Searching()
    {
        const std::vector<std::wstring> rows = Rows();
        return !rows.empty() && rows.back() == L"Searching...";
    }

    TestPopup popup_;
    OvEditCtrl* edit_ = nullptr;
    int taken_ = -1;
};

TEST_F(SuggestionPopup, TypingShowsTwoCategoriesAndTheKeysTakeAnEntry)
{
    Type(L"ap");
    ASSERT_TRUE(PumpServicesUntil([&] { return edit_->Suggestions()->IsOpen() && !Searching() && !Rows().empty(); }, 5000));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Fruits", L"Apple", L"Apricot", L"Grape", L"Places", L"Apeldoorn", L"Naples"}));
    // The popup lies under the box and did not take the focus.
    const RECT box = edit_->GetWindowRect();
    RECT list;
    GetWindowRect(edit_->Suggestions()->Window()->GetHandle(), &list);
    EXPECT_EQ(list.top, box.bottom);
    EXPECT_TRUE(edit_->HasFocus());
    edit_->OnKeyDown(VK_DOWN, 0);
    edit_->OnKeyDown(VK_DOWN, 0);
    edit_->OnKeyDown(VK_DOWN, 0);
    edit_->OnKeyDown(VK_UP, 0);
    ASSERT_NE(edit_->Suggestions()->Window()->List().Selected(), nullptr);
    EXPECT_STREQ(edit_->Suggestions()->Window()->List().Selected()->text.c_str(), L"Apricot");
    EXPECT_TRUE(edit_->WantsKey(VK_RETURN, WM_KEYDOWN));   // Enter goes to the list, not to the popup's OK
    edit_->OnKeyDown(VK_RETURN, 0);
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"Apricot");
    EXPECT_EQ(taken_, 1);
    EXPECT_FALSE(edit_->Suggestions()->IsOpen());
    // Escape closes the list; an empty text closes it too.
    edit_->SetText(L"", OvEditCtrl::kPlain);
    Type(L"b");
    ASSERT_TRUE(PumpServicesUntil([&] { return edit_->Suggestions()->IsOpen() && !Searching(); }, 5000));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Fruits", L"Banana"}));
    edit_->OnKeyDown(VK_ESCAPE, 0);
    EXPECT_FALSE(edit_->Suggestions()->IsOpen());
    Type(L"a");
    edit_->OnKeyDown(VK_BACK, 0);
    edit_->OnKeyDown(VK_BACK, 0);
    PumpThroughServices();
    EXPECT_FALSE(edit_->Suggestions()->IsOpen());
}

TEST_F(SuggestionPopup, ASlowCategoryDoesNotHoldUpTyping)
{
    edit_->Suggestions()->AddCategory(std::make_unique<SlowCategory>());
    const DWORD start = GetTickCount();
    Type(L"a");
    PumpThroughServices();
    Type(L"pr");
    PumpThroughServices();
    EXPECT_LT(GetTickCount() - start, 1000u);   // each key stops the slow search at once
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"apr");
    // The fast categories show while the slow one still searches.
    ASSERT_TRUE(PumpServicesUntil([&] { return Rows().size() > 1; }, 3000));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Fruits", L"Apricot", L"Searching..."}));
    // Its results come later.
    ASSERT_TRUE(PumpServicesUntil([&] { return !Searching() && !Rows().empty(); }, 8000));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Fruits", L"Apricot", L"Slow", L"slow apr"}));
    // Closing while it searches returns at once.
    Type(L"i");
    const DWORD closing = GetTickCount();
    edit_->Suggestions()->Close();
    EXPECT_LT(GetTickCount() - closing, 1000u);
}

}  // namespace
