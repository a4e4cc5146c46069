#pragma once
// The owner of middle-button scrolling (CMiddleScrollHelper): told on every tick how far to move.

class IMiddleScrollOwner {
public:
    virtual ~IMiddleScrollOwner() = default;
    // Adds the offsets to the owner's scroll positions (clamped to its bars) and redraws.
    virtual void MiddleScroll(int horizontal, int vertical) = 0;
    // The mode has ended (the helper may be deleted from here on, not within this call).
    virtual void MiddleScrollEnded() {}
};
