#pragma once
// The suggestion list of one text box: its categories, the popup under the box, the typed text
// and the owner window. Categories search on their own threads; when one ends, the popup is
// refilled on the user-interface thread 50 ms later.

#include "Core/Threads/OvCmdTarget.h"
#include "Toolkit/OvSuggestionCategory.h"
#include "Toolkit/OvWndPtr.h"

#include <memory>
#include <vector>

class OvSuggestionWnd;

class OvSuggestion {
public:
    explicit OvSuggestion(OvWnd* owner);
    virtual ~OvSuggestion();
    OvSuggestion(const OvSuggestion&) = delete;
    OvSuggestion& operator=(const OvSuggestion&) = delete;

    // Takes a category (searched in the order added).
    void AddCategory(std::unique_ptr<OvSuggestionCategory> category);
    const std::vector<std::unique_ptr<OvSuggestionCategory>>& Categories() const { return categories_; }

    // The typed text changed: stops every category; an empty text or no categories close the
    // popup; otherwise the popup is made when missing, the categories start (only the one that
    // claims the text, when one does) and the popup is filled and placed.
    void Update(const OvString& text);
    // Stops every category, clears their results and destroys the popup.
    void Close();
    bool IsOpen() const;
    OvSuggestionWnd* Window() const { return window_; }
    const OvString& Text() const { return text_; }

    // Keys while the popup is open: Up and Down choose, Enter takes the chosen entry, Escape
    // closes. True when the key was used.
    bool HandleKey(UINT key);
    // Takes the result at index of the category (the list's chosen row).
    void Take(int category, int result);

    // Fills the popup from the categories' results and places it under the owner.
    void FillAndPositionWindow();
    // Any thread: a category's search ended.
    void NotifySearchEnded();

protected:
    // What taking an entry does (the edit control's puts it into the box).
    virtual void OnTaken(const OvSuggestionResult&, OvSuggestionCategory*) {}
    OvWnd* Owner() const { return owner_.Get(); }

private:
    class Notifier;
    void StopCategories();

    OvWndPtr owner_;
    std::vector<std::unique_ptr<OvSuggestionCategory>> categories_;
    OvSuggestionWnd* window_ = nullptr;
    OvString text_;
    std::unique_ptr<Notifier> notifier_;
    RECT mouseArea_ = {0, 0, 0, 0};
};
