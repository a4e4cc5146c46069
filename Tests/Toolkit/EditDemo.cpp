// The edit page of the toolkit demo: a multi-line read-only box holding a licence of a few
// hundred lines in the HTML subset (name "Licence"), and a single-line editable box (name
// "Entry") offering suggestions from three categories: "Fruits" and "Places" and a slow
// "Archive" that takes three seconds for every search. It writes what happens to its standard
// output: "scroll <pixels>", "text <entry text>", "taken <index> <text>", "result <n>".

#include "Tests/Toolkit/EditDemo.h"

#include "Tests/Support/ConsoleLine.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Tests/Support/LicenceText.h"
#include "Tests/Support/TestButtonCtrl.h"
#include "Toolkit/OvEditCtrl.h"
#include "Toolkit/OvEditSuggestion.h"
#include "Toolkit/OvPopupWnd.h"

#include <string>

namespace {

void Say(const std::wstring& text)
{
    WriteConsoleLine(text, true);
}

// Builds an OvStringArray from a braced list; the suggestion lambdas return a new array from it
// each time they run.
OvStringArray Array(std::initializer_list<const wchar_t*> items)
{
    OvStringArray array;
    for (const wchar_t* item : items) array.Add(item);
    return array;
}

// A suggestion category whose search takes three seconds and then gives one entry.
class ArchiveCategory : public OvSuggestionCategory {
public:
    ArchiveCategory() : OvSuggestionCategory(L"Archive") {}
    // Stop is called here, in the derived destructor, while the Search override still belongs to
    // the object; by the time the base destructor runs, the object is no longer an
    // ArchiveCategory.
    ~ArchiveCategory() override { Stop(); }

protected:
    // WaitForStop(3000) waits up to three seconds. Any result other than WAIT_TIMEOUT means the
    // wait ended early, so the search returns false and adds nothing. After a full wait it adds
    // one entry, "archived " followed by text_, with the further values 1.0f and L"0".
    bool Search(OvSuggestionResultArray& results) override
    {
        if (WaitForStop(3000) != WAIT_TIMEOUT) return false;
        results.items.emplace_back(OvString(L"archived ") + text_, 1.0f, L"0");
        return true;
    }
};

class EditDemoPopup : public OvPopupWnd {
public:
    explicit EditDemoPopup(const wchar_t* title) : title_(title) {}
    OvString GetTitle() const override { return title_; }
    SIZE PreferredSize() override { return {Scale(560), Scale(420)}; }

    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        licence_ = OvEditCtrl::Add(this, RECT{0, 0, 0, 0});
        licence_->SetAccessibleName(L"Licence");
        licence_->SetMultiLine(true);
        licence_->SetMode(OvEditCtrl::kReadOnly);
        licence_->SetHtml(true);
        licence_->SetText(MakeLicenceText(30000, true).c_str(), OvEditCtrl::kHtml);
        // e.first is written as the number on the "scroll" line.
        licence_->OnEvent(OvEditCtrl::kScrolled, [](OvCallbackEvent& e) { Say(L"scroll " + std::to_wstring(e.first)); });
        licence_->OnQuery(OvEditCtrl::kLinkClicked, [](WPARAM, LPARAM target) -> LRESULT {
            // The clicked link's target arrives in LPARAM as a wide string.
            Say(std::wstring(L"link ") + reinterpret_cast<const wchar_t*>(target));
            return 1;
        });
        entry_ = OvEditCtrl::Add(this, RECT{0, 0, 0, 0});
        entry_->SetAccessibleName(L"Entry");
        // Three categories for one entry: Fruits through SetSuggestionEntries, then Places and the
        // slow Archive, both added to Suggestions() as unique_ptr.
        entry_->SetSuggestionEntries(
            [] { return Array({L"Apple", L"Apricot", L"Avocado", L"Banana", L"Blackberry", L"Cherry", L"Grape", L"Melon"}); },
            L"Fruits");
        entry_->Suggestions()->AddCategory(std::make_unique<OvEditSuggestionCategory>(
            L"Places", [] { return Array({L"Apeldoorn", L"Naples", L"Oslo", L"Bergen", L"Granada"}); }));
        entry_->Suggestions()->AddCategory(std::make_unique<ArchiveCategory>());
        entry_->OnEvent(OvEditCtrl::kTextChanged,
                        [this](OvCallbackEvent&) { Say(std::wstring(L"text ") + entry_->GetText(OvEditCtrl::kPlain).c_str()); });
        // e.first carries the index of the taken suggestion; the line then adds the entry's plain
        // text as it reads when the handler runs.
        entry_->OnEvent(OvEditCtrl::kSuggestionTaken, [this](OvCallbackEvent& e) {
            Say(L"taken " + std::to_wstring(e.first) + L" " + entry_->GetText(OvEditCtrl::kPlain).c_str());
        });
        ok_ = new TestButtonCtrl(L"OK");
        ok_->Create(this, RECT{0, 0, 0, 0});
        AddChild(ok_);
        ok_->OnEvent(TestButtonCtrl::kClicked, [this](OvCallbackEvent&) { Finish(1); });
        return true;
    }

    // Built bottom-up: OK in the bottom-right corner, the entry one gap above it ending Scale(200)
    // short of the right edge, and the licence filling the rest. For example, with a client height
    // of 420, a gap of 8, a row of 24 and no scaling, OK spans 388 to 412, the entry 356 to 380
    // and the licence 8 to 348.
    void Layout(CLayoutHelper& layout) override
    {
        const RECT client = layout.Client();
        const int gap = layout.Spacing();
        const int row = ControlRowHeight();
        const int entryHeight = Scale(24);
        const int bottom = client.bottom - gap;
        ok_->Move(RECT{client.right - gap - Scale(80), bottom - row, client.right - gap, bottom});
        entry_->Move(RECT{gap, bottom - row - gap - entryHeight, client.right - gap - Scale(200), bottom - row - gap});
        licence_->Move(RECT{gap, gap, client.right - gap, bottom - row - 2 * gap - entryHeight});
    }

    void OK() override { Finish(1); }
    void Cancel() override { Finish(2); }
    void FocusLicence() { licence_->SetFocus(); }

private:
    // All three ways out, the button, OK() and Cancel(), come through here, so the "result" line
    // always comes before EndModal.
    void Finish(int result)
    {
        Say(L"result " + std::to_wstring(result));
        EndModal(result);
    }

    OvString title_;
    OvEditCtrl* licence_ = nullptr;
    OvEditCtrl* entry_ = nullptr;
    TestButtonCtrl* ok_ = nullptr;
};

}  // namespace

int RunEditDemo(const wchar_t* title)
{
    EditDemoPopup popup(title);
    // Returns -2 without saying "shown" when the popup cannot be created; otherwise the licence
    // box takes the first focus.
    if (!popup.CreatePopup(nullptr, 0, 0, true, true)) return -2;
    popup.FocusLicence();
    Say(L"shown");
    return popup.RunModal();
}
