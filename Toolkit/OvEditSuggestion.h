#pragma once
// The suggestion pair an edit control makes for itself: the category searches the entries its
// text box offers (asked of the box each time a search starts), and a taken entry replaces the
// box's text.

#include "Toolkit/OvSuggestion.h"

#include <functional>

class OvEditCtrl;

class OvEditSuggestionCategory : public OvSuggestionCategory {
public:
    static constexpr int kShortTextLimit = 20;   // more results for a text under 3 characters: none
    static constexpr int kResultLimit = 100;

    OvEditSuggestionCategory(const wchar_t* title, std::function<OvStringArray()> entries);
    ~OvEditSuggestionCategory() override;

    // The search over a list of entries (also used directly by tests).
    static bool SearchEntries(const OvStringArray& entries, const OvString& typed, const OvStringArray& words,
                              wchar_t first, OvSuggestionResultArray& results, const std::function<bool()>& stop);

protected:
    void BeforeSearch() override;
    bool Search(OvSuggestionResultArray& results) override;

private:
    std::function<OvStringArray()> entries_;
    OvStringArray snapshot_;
};

class OvEditSuggestion : public OvSuggestion {
public:
    explicit OvEditSuggestion(OvEditCtrl* edit);
    // The edit control's own category (made on first call, searched first).
    void SetEntries(std::function<OvStringArray()> entries, const wchar_t* title);

protected:
    void OnTaken(const OvSuggestionResult& result, OvSuggestionCategory* category) override;

private:
    OvEditCtrl* edit_;
    bool hasOwnCategory_ = false;
};
