#pragma once
// The receiving side of a posting channel (CPostString): owns and initialises the channel's
// ring and takes the records out of it in the order they were written. The posted message only
// wakes the receiver; each wake-up takes every record waiting, so a record whose message comes
// late is delivered all the same and nothing is delivered twice.
//
// What the ring holds is written by other processes and is checked as such: a damaged record
// (or damaged indices) makes the receiver drop what is unread and start afresh; a file path is
// only followed when it names a "PostMessage*.pmd" file of at most kMaxFileBytes.

#include "Core/Ipc/OvNamedLock.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvString.h"

#include <cstdint>
#include <vector>

struct OvPostedString {
    OvString text;
    bool viaFile = false;
    uint32_t firstParameter = 0;
    uint32_t secondParameter = 0;
};

class OvPostStringReceiver {
public:
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

    explicit OvPostStringReceiver(const wchar_t* channel);
    OvPostStringReceiver(const OvPostStringReceiver&) = delete;
    OvPostStringReceiver& operator=(const OvPostStringReceiver&) = delete;

    bool IsOpen() const { return block_.IsOpen(); }
    // Every record waiting, oldest first. Records refused are counted, not returned.
    std::vector<OvPostedString> Receive();
    // Records or ring contents refused since the channel was opened.
    int Refused() const { return refused_; }

    // Whether path may be the file of a posted text (a "PostMessage*.pmd" file by a full path).
    static bool IsPostedTextFile(const OvString& path);
    // The text of a posted file (UTF-8), which is then deleted; false when refused or unreadable.
    static bool ReadPostedTextFile(const OvString& path, OvString& text);

private:
    OvString channel_;
    OvSharedMemory block_;
    OvNamedLock lock_;
    int refused_ = 0;
};
