/*
 * Runs the suggestion popup of one text box. Update stops every category, starts new searches
 * (only the claiming category's, when one claims the text) and fills the popup from whatever has
 * finished. Worker threads call NotifySearchEnded, which posts a command to the Notifier; on the
 * user-interface thread, the Notifier's timer calls FillAndPositionWindow. HandleKey and Take turn
 * a chosen row back into a category result, close the popup, and hand the result to OnTaken.
 */
#include "Toolkit/OvSuggestion.h"

#include "Core/Text/OvLog.h"
#include "Toolkit/OvSuggestionWnd.h"
#include "Toolkit/OvMonitor.h"

#include <algorithm>

// The hidden window that brings a worker's "search ended" to the user-interface thread, where
// the popup is refilled 50 ms later (later notifications within that time join it).
class OvSuggestion::Notifier : public OvCmdTarget {
public:
    static constexpr uint32_t kSearchEnded = 100;
    static constexpr UINT kRefillTimer = 1;
    explicit Notifier(OvSuggestion& owner) : owner_(owner) {}

protected:
    void OnCommand(const OvCommand& command) override
    {
        // Only the search-ended command arms the refill timer; other commands are ignored.
        if (command.kind == kSearchEnded) SetTimer(kRefillTimer, 50);
    }
    void OnTimer(UINT id) override
    {
        if (id != kRefillTimer) return;
        // The timer is killed before refilling, so each burst of notifications leads to one
        // refill, not one every 50 ms.
        KillTimer(kRefillTimer);
        owner_.FillAndPositionWindow();
    }

private:
    OvSuggestion& owner_;
};

// The notifier keeps a reference to this suggestion, so it is owned here and destroyed with it.
OvSuggestion::OvSuggestion(OvWnd* owner) : owner_(owner), notifier_(std::make_unique<Notifier>(*this)) {}

OvSuggestion::~OvSuggestion()
{
    // Close runs while the categories still exist, so their searches are stopped and the popup is
    // gone before the categories are destroyed.
    Close();
    categories_.clear();
}

void OvSuggestion::AddCategory(std::unique_ptr<OvSuggestionCategory> category)
{
    // The category needs its owner to report finished searches through NotifySearchEnded.
    category->SetOwner(this);
    categories_.push_back(std::move(category));
}

void OvSuggestion::NotifySearchEnded()
{
    OvCommand command = {Notifier::kSearchEnded, 0, 0, 0, 0};
    // Posting rather than calling moves the refill off the worker thread onto the notifier's
    // thread.
    notifier_->PostCommand(command);
}

void OvSuggestion::StopCategories()
{
    OvLogScope scope(L"OvSuggestion::StopCategories", false);
    // Every category is first asked to stop, so all workers wind down together, before each one is
    // waited for.
    for (auto& category : categories_) category->RequestStop(true);
    for (auto& category : categories_) category->StopSearch();
}

bool OvSuggestion::IsOpen() const
{
    return window_ && window_->IsCreated() && window_->IsVisible();
}

void OvSuggestion::Update(const OvString& text)
{
    StopCategories();
    if (text.IsEmpty() || categories_.empty() || !owner_) {
        Close();
        return;
    }
    // A popup object whose window no longer exists is deleted and replaced.
    if (!window_ || !window_->IsCreated()) {
        delete window_;
        window_ = new OvSuggestionWnd(*this);
        // On failure, the error is logged and no popup object is kept, so the next Update tries
        // again.
        if (!window_->CreateList(owner_.Get())) {
            OvLogReport(L"OvSuggestion::Update", L"The suggestion popup could not be created (%d)", static_cast<int>(GetLastError()));
            delete window_;
            window_ = nullptr;
            return;
        }
    }
    text_ = text;
    OvSuggestionCategory* claiming = nullptr;
    for (auto& category : categories_)
        if (!claiming && category->ClaimsText(text)) claiming = category.get();
    for (auto& category : categories_) {
        if (claiming && category.get() != claiming) {
            category->ClearResults();
            continue;
        }
        category->StartSearch(text);
    }
    // Cached or at-once results are shown now; running searches are added later through the
    // notifier.
    FillAndPositionWindow();
}

void OvSuggestion::Close()
{
    StopCategories();
    for (auto& category : categories_) category->ClearResults();
    if (window_) {
        OvSuggestionWnd* window = window_;
        window_ = nullptr;
        if (window->IsCreated()) window->Destroy();
        delete window;
    }
}

void OvSuggestion::FillAndPositionWindow()
{
    // A refill timer can fire after Close; without a live popup, it does nothing.
    if (!window_ || !window_->IsCreated() || !owner_) return;
    std::vector<OvSuggestionReportCtrl::Item> items;
    bool searching = false;
    bool any = false;
    for (size_t c = 0; c < categories_.size(); ++c) {
        OvSuggestionCategory& category = *categories_[c];
        // Unfinished categories add no rows of their own, only the shared "Searching..." row at
        // the end.
        if (!category.Finished()) {
            searching = true;
            continue;
        }
        const OvSuggestionResults results = category.Results();
        if (!results) continue;
        // An empty result set is skipped unless it was truncated, in which case only its header
        // shows, marked "(no results)".
        if (results->items.empty() && !results->truncated) continue;
        any = true;
        OvSuggestionReportCtrl::Item header;
        header.kind = OvSuggestionReportCtrl::kHeader;
        header.text = category.Title();
        if (results->items.empty()) header.text += L" (no results)";
        items.push_back(header);
        // The three best, best first.
        std::vector<int> order(results->items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        // The stable sort keeps equal scores in found order. Example: scores 0.2, 0.5, 0.5, 0.1
        // give the order 1, 2, 0, 3, and the first three are shown.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return results->items[a].score > results->items[b].score; });
        for (size_t i = 0; i < order.size() && i < 3; ++i) {
            OvSuggestionReportCtrl::Item item;
            item.kind = OvSuggestionReportCtrl::kResult;
            item.text = results->items[order[i]].text;
            item.category = static_cast<int>(c);
            item.result = order[i];
            items.push_back(item);
        }
        if (results->items.size() > 3) {
            OvSuggestionReportCtrl::Item more;
            more.kind = OvSuggestionReportCtrl::kMore;
            // Example: 7 results give "See all 7 results", or "See first 7 results" when the
            // search was truncated.
            more.text.Format(results->truncated ? L"See first %d results" : L"See all %d results",
                             static_cast<int>(results->items.size()));
            items.push_back(more);
        }
    }
    if (searching) {
        OvSuggestionReportCtrl::Item item;
        item.kind = OvSuggestionReportCtrl::kSearching;
        item.text = L"Searching...";
        items.push_back(item);
    }
    OvLogScope scope(L"OvSuggestion::FillAndPositionWindow", false);
    if (!any && !searching) {
        // With nothing to show, the popup is hidden but kept for the next Update.
        window_->Show(false);
        return;
    }
    window_->SetItems(items);
    // The area returned by Place is stored in mouseArea_.
    mouseArea_ = window_->Place(owner_.Get());
}

bool OvSuggestion::HandleKey(UINT key)
{
    // Keys are only used while the popup is open, so the text box handles them otherwise.
    if (!IsOpen()) return false;
    OvSuggestionReportCtrl& list = window_->List();
    switch (key) {
    case VK_DOWN: list.MoveSelection(1); return true;
    case VK_UP: list.MoveSelection(-1); return true;
    case VK_ESCAPE: Close(); return true;
    case VK_RETURN: {
        const OvSuggestionReportCtrl::Item* item = list.Selected();
        // Enter with no chosen row closes the popup and returns false, leaving Enter to the
        // caller.
        if (!item) {
            Close();
            return false;
        }
        Take(item->category, item->result);
        return true;
    }
    default: return false;
    }
}

void OvSuggestion::Take(int category, int result)
{
    // Indexes from a stale row are checked against the current categories and results;
    // out-of-range ones are ignored.
    if (category < 0 || category >= static_cast<int>(categories_.size())) return;
    OvSuggestionCategory* source = categories_[category].get();
    const OvSuggestionResults results = source->Results();
    if (!results || result < 0 || result >= static_cast<int>(results->items.size())) return;
    // The result is copied before Close clears the category's results, so OnTaken receives it
    // after the popup is gone.
    const OvSuggestionResult taken = results->items[result];
    Close();
    OnTaken(taken, source);
}
