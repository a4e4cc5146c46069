#pragma once
// One entry of a suggestion list, and the results of one search: an owned array shared by
// reference count between the category, its cache and the list, with a flag telling that the
// list was cut short.

#include "Core/Text/OvString.h"

#include <memory>
#include <vector>

class OvSuggestionResult {
public:
    OvSuggestionResult() = default;
    OvSuggestionResult(const OvString& text, float score, const OvString& value) : text(text), score(score), value(value) {}

    OvString text;    // shown in the list
    float score = 0;  // higher is better
    OvString value;   // the entry's identity (for the edit control's category: its index)
};

class OvSuggestionResultArray {
public:
    std::vector<OvSuggestionResult> items;
    bool truncated = false;
};

using OvSuggestionResults = std::shared_ptr<OvSuggestionResultArray>;
