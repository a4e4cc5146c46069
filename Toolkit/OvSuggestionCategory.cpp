#include "Toolkit/OvSuggestionCategory.h"

#include "Core/Text/OvStringSearch.h"
#include "Core/Base/OvToolsServices.h"
#include "Toolkit/OvSuggestion.h"

#include <cwctype>

namespace {
// The tools library's search flags of the text service: ignoring case, plus 8 (search for
// suggestions); 0x80000 asks for a match at the start of a word.
constexpr int kSearchMode = 3 | 8;
constexpr int kWordStartFlag = 0x80000;

int Find(IOvTextService* service, const wchar_t* text, const wchar_t* pattern, int mode)
{
    if (service) return service->Find(text, pattern, 0, mode);
    const int n = static_cast<int>(wcslen(text));
    const int m = static_cast<int>(wcslen(pattern));
    int at = FindFolded(text, n, pattern, m, 0);
    if (mode & kWordStartFlag)
        while (at > 0 && std::iswalnum(text[at - 1])) at = FindFolded(text, n, pattern, m, at + 1);
    return at;
}
}  // namespace

OvSuggestionCategory::OvSuggestionCategory(const wchar_t* name) : name_(name) {}

OvSuggestionCategory::~OvSuggestionCategory()
{
    Stop();
}

float OvSuggestionCategory::Score(const wchar_t* candidate, const OvString& typed, const OvStringArray& words, wchar_t first)
{
    if (typed.IsEmpty()) return 1.0f;
    const OvString text(candidate);
    if (typed.Length() == 1) {
        return !text.IsEmpty() && static_cast<wchar_t>(std::towlower(text[0])) == first ? 1.0f : 0.0f;
    }
    const int n = text.Length();
    if (n == 0 || words.GetCount() == 0) return 0.0f;
    IOvTextService* service = GetTextService();
    int smallest = n;
    for (int i = 0; i < words.GetCount(); ++i) {
        const int at = Find(service, text, words[i], kSearchMode);
        if (at < 0) return 0.0f;
        if (at < smallest) smallest = at;
    }
    const int t = typed.Length() > 0 ? typed.Length() : 1;
    float score = (1.0f - static_cast<float>(smallest) / n) * (static_cast<float>(t) / n);
    for (int i = 0; i < words.GetCount(); ++i)
        if (Find(service, text, words[i], kSearchMode | kWordStartFlag) >= 0) score *= 2.0f;
    return score;
}

// 1. Note whether the text extends the previous one whose search finished complete.
// 2. Stop a running search; take the text, its words and a single character's lower case.
// 3. An empty text gives empty results at once (unless the category searches on empty texts).
// 4. A text searched before is answered from the cache.
// 5. Narrowing: a text that extends one that found nothing finds nothing either.
// 6. Otherwise the worker thread searches.
void OvSuggestionCategory::StartSearch(const OvString& text)
{
    bool previousEmpty = false;
    {
        OvLockGuard guard(lock_);
        const bool extends = !text_.IsEmpty() && text.StartsWith(text_) && finished_ && current_ && !current_->truncated;
        previousEmpty = extends && current_->items.empty();
    }
    StopSearch();
    text_ = text;
    words_.RemoveAll();
    words_.Split(text, L" ", true);
    for (int i = words_.GetCount() - 1; i >= 0; --i)
        if (words_[i].IsEmpty()) words_.RemoveAt(i);
    first_ = text.Length() == 1 ? static_cast<wchar_t>(std::towlower(text[0])) : 0;

    if (text.IsEmpty() && !SearchesEmptyText()) {
        Publish(std::make_shared<OvSuggestionResultArray>());
        return;
    }
    if (UsesCache()) {
        OvLockGuard guard(lock_);
        auto found = cache_.find(text.c_str());
        if (found != cache_.end()) {
            current_ = found->second;
            finished_ = true;
            return;
        }
    }
    if (AllowsNarrowing() && previousEmpty) {
        Publish(std::make_shared<OvSuggestionResultArray>());
        return;
    }
    finished_ = false;
    BeforeSearch();
    Start(0, true);
}

void OvSuggestionCategory::StopSearch()
{
    if (IsRunning()) {
        RequestStop(true);
        Stop();
    }
}

bool OvSuggestionCategory::Run()
{
    ++workerSearches_;
    auto results = std::make_shared<OvSuggestionResultArray>();
    {
        OvLockGuard guard(lock_);
        pending_ = results;
    }
    if (!Search(*results) || StopRequested()) return false;
    Publish(results);
    if (OvSuggestion* owner = owner_) owner->NotifySearchEnded();
    return true;
}

void OvSuggestionCategory::Publish(const OvSuggestionResults& results)
{
    OvLockGuard guard(lock_);
    pending_ = results;
    current_.swap(pending_);
    pending_.reset();
    if (UsesCache()) cache_[text_.c_str()] = current_;
    finished_ = true;
}

OvSuggestionResults OvSuggestionCategory::Results() const
{
    OvLockGuard guard(lock_);
    return current_;
}

void OvSuggestionCategory::ClearResults()
{
    OvLockGuard guard(lock_);
    current_.reset();
    pending_.reset();
}
