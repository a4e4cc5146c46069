#pragma once
// What a layout pass hands to the layout hooks: the client rectangle, the standard spacing,
// and a cursor that places controls top to bottom.

#include <windows.h>

class OvWnd;

class CLayoutHelper {
public:
    CLayoutHelper(const RECT& client, int spacing);
    virtual ~CLayoutHelper() = default;

    const RECT& Client() const { return client_; }
    int Spacing() const { return spacing_; }
    // The top of the free area.
    int Top() const { return top_; }
    // Places a window of the given height across the free width at the top of the free area and
    // moves the top below it and one spacing further; returns its rectangle.
    RECT PlaceRow(OvWnd* window, int height);
    // Adds extra space.
    void Skip(int pixels) { top_ += pixels; }
    // The height the layout consumed from the top of the client rectangle.
    int Consumed() const { return top_ - client_.top; }

protected:
    RECT client_;
    int spacing_;
    int top_;
};
