/*
 * Suggestions for an edit control: before each search the category takes a snapshot of its entries
 * and scores each against the typed text. A taken result replaces the control's whole text and
 * reports the entry's index through the control's callbacks.
 */
#include "Toolkit/OvEditSuggestion.h"

#include "Toolkit/OvEditCtrl.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <set>
#include <string>

OvEditSuggestionCategory::OvEditSuggestionCategory(const wchar_t* title, std::function<OvStringArray()> entries)
    : OvSuggestionCategory(title), entries_(std::move(entries))
{
}

OvEditSuggestionCategory::~OvEditSuggestionCategory()
{
    // Search reads snapshot_ and entries_, so any running search is stopped before these members
    // are destroyed.
    Stop();
}

void OvEditSuggestionCategory::BeforeSearch()
{
    // The search runs on this fixed copy, and an empty list when no entries function was given.
    snapshot_ = entries_ ? entries_() : OvStringArray();
}

bool OvEditSuggestionCategory::Search(OvSuggestionResultArray& results)
{
    return SearchEntries(snapshot_, text_, words_, first_, results, [this] { return StopRequested(); });
}

// Each entry scoring above 0 and not seen before becomes a result (text, score, index). More
// than 20 results for a text shorter than 3 characters drop them all and mark the array cut
// short; at 100 results the search stops, cut short. A single result equal to the typed text
// is no suggestion.
bool OvEditSuggestionCategory::SearchEntries(const OvStringArray& entries, const OvString& typed,
                                             const OvStringArray& words, wchar_t first,
                                             OvSuggestionResultArray& results, const std::function<bool()>& stop)
{
    // Keyed on the exact text, so of duplicate entries only the first one's index is kept.
    std::set<std::wstring> seen;
    for (int i = 0; i < entries.GetCount(); ++i) {
        if (stop && stop()) return false;
        const OvString& entry = entries[i];
        const float score = Score(entry, typed, words, first);
        if (score <= 0 || !seen.insert(entry.c_str()).second) continue;
        OvString index;
        // The index is kept as decimal text; OnTaken reads it back with _wtoi.
        index.Format(L"%d", i);
        results.items.emplace_back(entry, score, index);
        // For typed "ab", the 21st result empties the list and ends the search with truncated set
        // and success.
        if (static_cast<int>(results.items.size()) > kShortTextLimit && typed.Length() < 3) {
            results.items.clear();
            results.truncated = true;
            return true;
        }
        if (static_cast<int>(results.items.size()) >= kResultLimit) {
            results.truncated = true;
            break;
        }
    }
    // This compares without case, so typing "abc" hides a lone "ABC" as well.
    if (results.items.size() == 1 && results.items[0].text.EqualsNoCase(typed)) results.items.clear();
    return true;
}

OvEditSuggestion::OvEditSuggestion(OvEditCtrl* edit) : OvSuggestion(edit), edit_(edit) {}

void OvEditSuggestion::SetEntries(std::function<OvStringArray()> entries, const wchar_t* title)
{
    // Only the first call adds a category; later calls are ignored, even with other entries.
    if (hasOwnCategory_) return;
    hasOwnCategory_ = true;
    AddCategory(std::make_unique<OvEditSuggestionCategory>(title, std::move(entries)));
}

void OvEditSuggestion::OnTaken(const OvSuggestionResult& result, OvSuggestionCategory*)
{
    // Replacing the text can run callbacks that destroy the control, so the probe is checked
    // before it is touched again.
    OvWndDeleteProbe probe(edit_);
    edit_->SelectAll();
    edit_->ReplaceSelection(result.text, OvEditCtrlData::kPlain);
    if (probe.Fired()) return;
    // The WPARAM is the entry's position in the snapshot.
    edit_->FireCallbacks(OvEditCtrl::kSuggestionTaken, static_cast<WPARAM>(_wtoi(result.value)));
}
