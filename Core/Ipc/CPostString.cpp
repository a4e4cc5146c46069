/*
 * The constructor opens the channel's shared block, and for the owner initialises the ring while
 * holding the named lock. Post hands the text to PostUnderLock, which appends one record to the
 * ring under lock_. Only after that does Post send the wake-up message, whose two parameters match
 * the record's header. PostUnderLock sends the text inline, or, when it is longer than
 * kInlineCharacters or too big for the free space, saves it as a UTF-8 temporary file and sends
 * the path. When posting fails, the record is withdrawn under the lock again.
 */
#include "Core/Ipc/CPostString.h"

#include "Core/Text/OvErrorText.h"
#include "Core/Ipc/OvStringRing.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringEncoding.h"

CPostString::CPostString(const wchar_t* channel, bool owner)
    : channel_(channel), owner_(owner), lock_(OvString(L"Post String Lock - ") + channel)
{
    // On failure the block stays closed; IsValid then returns false and Post refuses every text.
    if (!block_.Open(channel_, OvStringRing::kBlockSize)) {
        OvLogReport(L"CPostString::CPostString", L"Channel %s not opened: %s", channel_,
                    OvErrorText(GetLastError()));
        return;
    }
    if (owner_) {
        OvNamedLockGuard guard(lock_, INFINITE);
        // Initialising under the lock means a sender that also takes lock_ never sees a
        // half-initialised ring.
        OvStringRing(block_.Data()).Initialize();
    }
}

CPostString::~CPostString()
{
    Close();
}

void CPostString::Close()
{
    block_.Close();
}

bool CPostString::IsValid()
{
    if (!block_.IsOpen()) return false;
    // The owner initialised the ring itself, so only other sides check the magic.
    if (owner_) return true;
    OvNamedLockGuard guard(lock_, INFINITE);
    return guard.Held() && OvStringRing(block_.Data()).HasMagic();
}

bool CPostString::Post(HWND window, const wchar_t* textArgument)
{
    OvLogScope scope(L"CPostString::Post");
    const OvString text(textArgument);
    scope.Log(OvFormat(L"Sending <%s>, type %d to %x", text, static_cast<int>(OvStringRing::kMessage),
                       reinterpret_cast<uintptr_t>(window)));
    if (!window || !block_.IsOpen()) return false;

    // Low byte of the thread id in the upper half, low byte of the process id in the lower: thread
    // 0x1234 and process 0x5678 give 0x340078.
    const WPARAM first = (GetCurrentThreadId() % 256) * 65536 + (GetCurrentProcessId() % 256);
    const LPARAM second = static_cast<LPARAM>(GetTickCount() ^ static_cast<DWORD>(reinterpret_cast<uintptr_t>(this)));
    uint32_t start = 0, end = 0;
    {
        OvNamedLockGuard guard(lock_, INFINITE);
        // A lock that is not held, or a record that does not fit, returns before any message is
        // posted.
        if (!guard.Held() || !PostUnderLock(window, text, first, second, &start, &end)) return false;
    }
    scope.Log(OvFormat(L"Actual message, type %d, WParam %x, LParam %x, Window %x",
                       static_cast<int>(OvStringRing::kMessage), static_cast<unsigned>(first),
                       static_cast<unsigned>(second), reinterpret_cast<uintptr_t>(window)));
    if (PostMessageW(window, OvStringRing::kMessage, first, second)) return true;

    // Nobody will be woken for the record: take it back while it is still the last one and unread,
    // so that a caller's retry does not deliver it twice.
    const DWORD error = GetLastError();
    // The lock was released before posting, so it is taken again before touching the ring; start
    // and end are the record's bounds from Append.
    OvNamedLockGuard guard(lock_, INFINITE);
    const bool withdrawn = guard.Held() && OvStringRing(block_.Data()).Withdraw(start, end);
    scope.Log(OvFormat(L"Posting failed: %s; record %s", OvErrorText(error),
                       withdrawn ? L"withdrawn" : L"left for the receiver"));
    return false;
}

bool CPostString::PostUnderLock(HWND, const wchar_t* textArgument, WPARAM first, LPARAM second, uint32_t* start,
                                uint32_t* end)
{
    OvStringRing ring(block_.Data());
    // The owner set up the ring in its constructor; a sender must find the magic first.
    if (!owner_ && !ring.HasMagic()) {
        OvLogWrite(L"CPostString::Post", L"The channel " + channel_ + L" is not valid");
        return false;
    }
    uint32_t read, write;
    if (!ring.ReadIndices(read, write)) {
        OvLogWrite(L"CPostString::Post", L"The channel's ring indices are damaged");
        return false;
    }
    const uint32_t freeSpace = OvStringRing::FreeSpace(read, write);
    OvString text(textArgument);
    OvStringRecordHeader header{OvStringRing::kTransportText, OvStringRing::kMessage, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(second), 0};
    const auto recordSize = [](const OvString& t) {
        // Header, two bytes per UTF-16 character and a two-byte terminator: 10 characters give
        // kRecordHeaderSize + 22 bytes.
        return OvStringRing::kRecordHeaderSize + static_cast<uint32_t>(t.Length()) * 2 + 2;
    };
    if (text.Length() > kInlineCharacters || freeSpace < recordSize(text)) {
        OvLogWrite(L"CPostString::Post", L"Using file to send string");
        // The product's temporary folder; without one (no tools library to make it) the system's,
        // never a name relative to whatever the current folder is.
        OvString folder = GetTempFolder();
        if (folder.IsEmpty()) {
            wchar_t system[MAX_PATH + 1] = {};
            if (GetTempPathW(MAX_PATH, system)) folder = system;
        }
        // The name's thread number part differs between sending threads, and the name is unused at
        // the time of the call.
        const OvString path = folder.IsEmpty() ? OvString() : MakeTemporaryFileName(folder, true, L"PostMessage.pmd");
        // The path itself must fit in the ring, which is checked before anything is written to
        // disk.
        if (path.IsEmpty() || freeSpace < recordSize(path)) {
            OvLogWrite(L"CPostString::Post", OvFormat(L"No room in the ring (%d bytes free)", freeSpace));
            return false;
        }
        if (!SaveTextFile(path, text, kOvEncodingUtf8)) {
            OvLogWrite(L"CPostString::Post", L"The text could not be saved to " + path + L": " +
                                                 OvErrorText(GetLastError()));
            return false;
        }
        // From here on the record carries the path, and its transport marks it as a file.
        text = path;
        header.transport = OvStringRing::kTransportFile;
    }
    // Computed after the substitution, so for file transport it counts the path's bytes.
    header.textBytes = static_cast<uint32_t>(text.Length()) * 2 + 2;
    return ring.Append(header, text.c_str(), start, end);
}
