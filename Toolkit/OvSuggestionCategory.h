#pragma once
// One source of suggestions: it searches for the typed text on a worker thread of its own and
// keeps its results (current and pending, exchanged under its lock) and a cache from typed texts
// to result arrays. The search itself is the kind of category's (Search).

#include "Core/Base/OvLock.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Threads/OvThread.h"
#include "Toolkit/OvSuggestionResult.h"

#include <atomic>
#include <map>

class OvSuggestion;

class OvSuggestionCategory : public OvThread {
public:
    explicit OvSuggestionCategory(const wchar_t* name);
    ~OvSuggestionCategory() override;

    const OvString& Name() const { return name_; }
    // The title of the category's header in the list.
    virtual OvString Title() const { return name_; }
    // Whether the category takes the text for itself (then only it searches).
    virtual bool ClaimsText(const OvString&) const { return false; }

    // Starts a search for text (see the source for the steps); on the user-interface thread.
    void StartSearch(const OvString& text);
    // Asks a running search to stop, then waits for it.
    void StopSearch();
    // The current results (none before the first search).
    OvSuggestionResults Results() const;
    void ClearResults();
    // The last search has finished (its results are current).
    bool Finished() const { return finished_; }
    // Searches that ran on the worker thread (the others were answered at once).
    int WorkerSearches() const { return workerSearches_; }
    const OvString& TypedText() const { return text_; }

    // The owner told when a worker search ends (from the worker thread).
    void SetOwner(OvSuggestion* owner) { owner_ = owner; }

    // The score of a candidate against the typed text and its words (see the source).
    static float Score(const wchar_t* candidate, const OvString& typed, const OvStringArray& words, wchar_t first);

protected:
    // The search on the worker thread: fills results from text, words and first character;
    // returns early when StopRequested(). False when stopped.
    virtual bool Search(OvSuggestionResultArray& results) = 0;
    // Called on the user-interface thread before a worker search starts (to take a snapshot of
    // the data searched).
    virtual void BeforeSearch() {}
    virtual bool UsesCache() const { return true; }
    virtual bool AllowsNarrowing() const { return true; }
    virtual bool SearchesEmptyText() const { return false; }

    OvString text_;
    OvStringArray words_;
    wchar_t first_ = 0;

private:
    bool Run() override;
    void Publish(const OvSuggestionResults& results);

    OvString name_;
    mutable OvLock lock_;
    OvSuggestionResults current_;
    OvSuggestionResults pending_;
    std::map<std::wstring, OvSuggestionResults> cache_;
    std::atomic<bool> finished_{true};
    std::atomic<int> workerSearches_{0};
    OvSuggestion* owner_ = nullptr;
};
