#pragma once
// Delivers texts to a window of another process: each text is written into the channel's string
// ring (OvStringRing) under the channel's named lock, then message 34768 is posted to the window
// to wake it. Texts longer than 128 characters, or too large for the room left in the ring, go
// through a temporary file whose path is sent instead.

#include "Core/Ipc/OvNamedLock.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvStringArray.h"

#include <windows.h>

#include <vector>

class CPostString {
public:
    static constexpr int kInlineCharacters = 128;

    // Opens the channel's shared block; the owner (the receiving side) initialises the ring.
    CPostString(const wchar_t* channel, bool owner);
    virtual ~CPostString();
    CPostString(const CPostString&) = delete;
    CPostString& operator=(const CPostString&) = delete;

    // The owner always is; otherwise the block must begin with "OvPS" (checked under the lock).
    bool IsValid();
    bool Post(HWND window, const wchar_t* text);
    void Close();

    const OvString& ChannelName() const { return channel_; }
    const OvString& LockName() const { return lock_.Name(); }
    void* Block() const { return block_.Data(); }

private:
    bool PostUnderLock(HWND window, const wchar_t* text, WPARAM first, LPARAM second, uint32_t* start,
                       uint32_t* end);

    OvString channel_;
    OvSharedMemory block_;
    bool owner_;
    OvNamedLock lock_;
    // Kept empty on the sending side.
    std::vector<int> numbers_;
    std::vector<unsigned> unsignedNumbers_;
    OvStringArray texts_;
};
