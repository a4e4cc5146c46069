#pragma once
// The elements of an edit control's text. The base answers an empty text; a text token is a run
// of characters ("\n" for a line break) with the stack of tags open around it.

#include "Toolkit/OvEditCtrlTag.h"

class OvEditCtrlToken {
public:
    virtual ~OvEditCtrlToken() = default;
    virtual OvString GetText() const { return OvString(); }
};

class OvEditCtrlTextToken : public OvEditCtrlToken {
public:
    OvEditCtrlTextToken() = default;
    OvEditCtrlTextToken(const OvString& text, const OvEditCtrlTagStack& tags) : text_(text), tags_(tags) {}

    OvString GetText() const override { return text_; }
    const OvString& Text() const { return text_; }
    int Length() const { return text_.Length(); }
    const OvEditCtrlTagStack& Tags() const { return tags_; }
    void SetText(const OvString& text) { text_ = text; }
    void SetTags(const OvEditCtrlTagStack& tags) { tags_ = tags; }

    // Same text and the same tags (by value).
    bool operator==(const OvEditCtrlTextToken& other) const
    {
        return text_.Equals(other.text_) && SameTags(tags_, other.tags_);
    }

    // The text with '&', '<', '>' and '"' written as entities; with lineBreaks also "\n" as
    // "<br />".
    static OvString EscapeHtml(const wchar_t* text, bool lineBreaks, int length = -1);

private:
    OvString text_;
    OvEditCtrlTagStack tags_;
};
