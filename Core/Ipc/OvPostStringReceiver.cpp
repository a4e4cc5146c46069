/*
 * Opens a channel's shared block, resets its ring under the channel's named lock, and drains the
 * ring on each Receive. Receive copies every waiting record out while holding the lock. Then,
 * outside the lock, it replaces the path of each file-transported record with that file's text.
 * Records that are damaged, or whose file is refused, are counted in refused_ and left out of the
 * result. ReadPostedTextFile only opens paths that IsPostedTextFile accepts, and deletes the file
 * once it has been read.
 */
#include "Core/Ipc/OvPostStringReceiver.h"

#include "Core/Text/OvErrorText.h"
#include "Core/Ipc/OvStringRing.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringEncoding.h"

#include <string>

OvPostStringReceiver::OvPostStringReceiver(const wchar_t* channel)
    : channel_(channel), lock_(OvString(L"Post String Lock - ") + channel)
{
    // On failure the block stays closed, so IsOpen is false and every Receive returns an empty
    // list.
    if (!block_.Open(channel_, OvStringRing::kBlockSize)) {
        OvLogReport(L"OvPostStringReceiver", L"Channel %s not opened: %s", channel_, OvErrorText(GetLastError()));
        return;
    }
    OvNamedLockGuard guard(lock_, INFINITE);
    // Resetting both indices discards whatever the ring held before this receiver existed.
    OvStringRing(block_.Data()).Initialize();
}

std::vector<OvPostedString> OvPostStringReceiver::Receive()
{
    std::vector<OvPostedString> received;
    if (!block_.IsOpen()) return received;
    std::vector<OvPostedString> pending;
    {
        OvNamedLockGuard guard(lock_, INFINITE);
        if (!guard.Held()) return received;
        OvStringRing ring(block_.Data());
        for (;;) {
            OvStringRecordHeader header;
            std::wstring text;
            const wchar_t* reason = L"";
            const OvStringRing::Take take = ring.TakeRecord(header, text, &reason);
            if (take == OvStringRing::Take::kEmpty) break;
            if (take == OvStringRing::Take::kDamaged) {
                ++refused_;
                const bool magic = ring.HasMagic();
                const uint32_t dropped = ring.DropUnread();
                // DropUnread only re-initialises when the indices are bad; without this, a block
                // missing its magic would make every later TakeRecord report damage again.
                if (!magic) ring.Initialize();
                OvLogReport(L"OvPostStringReceiver::Receive", L"Channel %s damaged (%s): %d bytes dropped", channel_,
                            reason, static_cast<int64_t>(dropped));
                // Records behind the damage are dropped with it, not returned.
                break;
            }
            OvPostedString posted;
            posted.text = OvString(text.c_str(), static_cast<int>(text.size()));
            posted.viaFile = header.transport == OvStringRing::kTransportFile;
            posted.firstParameter = header.firstParameter;
            posted.secondParameter = header.secondParameter;
            pending.push_back(posted);
        }
    }
    // Files are read outside the lock: the senders need not wait for the disk.
    for (OvPostedString& posted : pending) {
        if (posted.viaFile) {
            OvString text;
            if (!ReadPostedTextFile(posted.text, text)) {
                ++refused_;
                OvLogWrite(L"OvPostStringReceiver::Receive", L"Posted file refused or unreadable: " + posted.text);
                continue;
            }
            posted.text = text;
        }
        received.push_back(posted);
    }
    return received;
}

bool OvPostStringReceiver::IsPostedTextFile(const OvString& path)
{
    if (!IsAbsoluteLocalPath(path)) return false;
    const int slash = path.ReverseFind(L'\\');
    const OvString name = path.Mid(slash + 1);
    // For example "C:\Temp\PostMessage7.pmd" passes, while "C:\Temp\..\PostMessage7.pmd" or any
    // path with a forward slash is refused; slash > 0 refuses a path with no backslash.
    return slash > 0 && name.StartsWithNoCase(L"PostMessage") && name.EndsWithNoCase(L".pmd") &&
           path.Find(L"\\..\\") < 0 && path.Find(L'/') < 0;
}

bool OvPostStringReceiver::ReadPostedTextFile(const OvString& path, OvString& text)
{
    if (!IsPostedTextFile(path)) return false;
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // The size is checked before any allocation, and only disk files are read, not pipes or
    // devices.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxFileBytes &&
              GetFileType(file) == FILE_TYPE_DISK;
    std::string bytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    if (!ok) return false;
    text = DecodeText(bytes.data(), static_cast<int>(bytes.size()), kOvEncodingUtf8NoMark);
    // The file is deleted only after a full read, so a refused or unreadable file stays on disk.
    OvDeleteFile(path);
    return true;
}
