/*
 * Extracts a zip archive into a folder and validates the whole central directory before anything
 * is written. If any step fails, it removes what it created. Extract opens the archive, and
 * ReadDirectory finds the end record and parses every central record into entries_. It rejects
 * unsupported, oversized or overlapping entries and names that CheckEntryName refuses. Each entry
 * is then placed with MakeFolders, checked against its local header by FindData, and written by
 * ExtractEntry, which copies or inflates it and verifies its size and CRC-32. Fail keeps only the
 * first error in error_, and the loops stop once it is set. madeFiles_ and madeFolders_ drive the
 * rollback at the end of Extract.
 */
#include "Product/OvTools/ZipReader.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvErrorText.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>

namespace {

// Record signatures from the zip format, read as little-endian 32-bit values.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
// Fixed parts of the end record, central record and local header, without their variable name,
// extra and comment fields.
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
// Size of the read buffer and of the inflate output buffer.
constexpr uint32_t kBlock = 65536;

// Zip fields are little-endian, whatever the host order.
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Positions and reads in one step. A short read counts as failure, so callers never parse a partly
// filled buffer.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, uint32_t count)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
    DWORD read = 0;
    return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

// Closes the wrapped handle on every return path. CreateFileW signals failure with
// INVALID_HANDLE_VALUE, which is what valid() tests.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (valid()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Windows treats these names as devices even with an extension or trailing blanks, so the part
// before the first dot is trimmed before comparing. For example, "nul.txt" and "COM1 .log" both
// match.
bool IsDeviceName(const OvString& component)
{
    OvString base = component;
    const int dot = base.Find(L'.');
    if (dot >= 0) base = base.Left(dot);
    base.TrimRight();
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* name : kNames)
        if (base.EqualsNoCase(name)) return true;
    if (base.Length() == 4 && (base.Left(3).EqualsNoCase(L"COM") || base.Left(3).EqualsNoCase(L"LPT")) &&
        ((base[3] >= L'0' && base[3] <= L'9') || base[3] == 0xB9 || base[3] == 0xB2 || base[3] == 0xB3))
        return true;
    return false;
}

// Bit 11 of the flags selects UTF-8; otherwise code page 437 is used. MB_ERR_INVALID_CHARS makes
// any invalid byte sequence fail, which returns an empty name that ReadDirectory rejects.
OvString DecodeName(const std::vector<unsigned char>& raw, bool utf8)
{
    if (raw.empty()) return OvString();
    const char* bytes = reinterpret_cast<const char*>(raw.data());
    const int size = static_cast<int>(raw.size());
    const UINT codePage = utf8 ? CP_UTF8 : 437;
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
    if (length <= 0) return OvString();
    OvString name;
    wchar_t* buffer = name.GetBuffer(length + 1);
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size, buffer, length);
    name.ReleaseBuffer(length);
    return name;
}

}  // namespace

// Keeps the first error, so later failures caused by it do not hide the cause. It returns false so
// callers can write "return Fail(...)".
bool ZipReader::Fail(const OvString& error)
{
    if (error_.IsEmpty()) error_ = error;
    return false;
}

// Builds relative, the backslash-joined form of the name, while refusing anything that could reach
// outside the target or that Windows would read differently. Both slash kinds separate steps. For
// example, "a/./b\\c.txt" gives "a\\b\\c.txt".
bool ZipReader::CheckEntryName(const OvString& name, OvString& relative, OvString& error)
{
    relative.Empty();
    if (name.IsEmpty()) {
        error = L"an entry has no name";
        return false;
    }
    for (int i = 0; i < name.Length(); ++i) {
        const wchar_t c = name[i];
        // The colon catches drive letters such as "C:x" and alternate streams such as "f:s".
        if (c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*') {
            error = OvFormat(L"the entry \"%s\" has a character that a file name cannot hold (a drive, a stream or "
                             L"a control character)", name);
            return false;
        }
    }
    if (name[0] == L'/' || name[0] == L'\\') {
        error = OvFormat(L"the entry \"%s\" is an absolute path", name);
        return false;
    }
    OvString component;
    const int length = name.Length();
    // Looping one position past the end adds a closing separator, so the last step gets the same
    // checks as the others.
    for (int i = 0; i <= length; ++i) {
        const wchar_t c = i < length ? name[i] : L'/';
        if (c != L'/' && c != L'\\') {
            component += c;
            continue;
        }
        if (component.IsEmpty()) {
            // The end of a folder entry ("a/") is fine; an empty step inside the name ("a//b") is not.
            if (i == length) continue;
            error = OvFormat(L"the entry \"%s\" has an empty folder step", name);
            return false;
        }
        // A "." step is dropped and adds nothing to relative.
        if (component.Equals(L".")) {
            component.Empty();
            continue;
        }
        if (component.Equals(L"..")) {
            error = OvFormat(L"the entry \"%s\" climbs out of the target folder", name);
            return false;
        }
        const wchar_t last = component[component.Length() - 1];
        if (last == L'.' || last == L' ') {
            error = OvFormat(L"the entry \"%s\" has a step ending in a dot or blank, which Windows would change", name);
            return false;
        }
        if (IsDeviceName(component)) {
            error = OvFormat(L"the entry \"%s\" names a device", name);
            return false;
        }
        if (component.Length() > 255) {
            error = OvFormat(L"the entry \"%s\" has a step longer than 255 characters", name);
            return false;
        }
        // A name made only of "." steps leaves relative empty. ReadDirectory rejects that for
        // files.
        if (!relative.IsEmpty()) relative += L'\\';
        relative += component;
        component.Empty();
    }
    return true;
}

bool ZipReader::ReadDirectory(void* fileHandle, uint64_t fileSize)
{
    HANDLE file = static_cast<HANDLE>(fileHandle);
    if (fileSize < kEndSize) return Fail(L"the file is too short to be a zip archive");
    // The end record is 22 bytes plus a comment of at most 65535 bytes, so it must lie within this
    // tail.
    const uint32_t tailSize = static_cast<uint32_t>(std::min<uint64_t>(fileSize, kEndSize + 0xFFFF));
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(file, fileSize - tailSize, tail.data(), tailSize)) return Fail(L"the archive cannot be read");
    int64_t found = -1;
    // The search goes backwards so the last record wins. A match counts only if its comment length
    // fits in the bytes after it, which helps skip signature bytes that appear inside a comment.
    for (int64_t at = static_cast<int64_t>(tailSize) - kEndSize; at >= 0; --at) {
        const unsigned char* p = tail.data() + at;
        if (Read32(p) == kEndSignature && at + kEndSize + Read16(p + 20) <= tailSize) {
            found = at;
            break;
        }
    }
    if (found < 0) return Fail(L"no end of central directory record (not a zip archive, or truncated)");
    const unsigned char* end = tail.data() + found;
    // Absolute offset of the end record. The central directory must end at or before it.
    const uint64_t endOffset = fileSize - tailSize + static_cast<uint64_t>(found);
    const uint16_t disk = Read16(end + 4), directoryDisk = Read16(end + 6);
    const uint16_t diskEntries = Read16(end + 8), totalEntries = Read16(end + 10);
    const uint32_t directorySize = Read32(end + 12), directoryOffset = Read32(end + 16);
    // A ZIP64 end locator is 20 bytes long and sits right before the end record.
    if (found >= 20 && Read32(end - 20) == kZip64LocatorSignature)
        return Fail(L"ZIP64 archives are not supported");
    // These all-ones values are the format's marks that the real value is in ZIP64 fields.
    if (totalEntries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return Fail(L"ZIP64 archives are not supported");
    if (disk != 0 || directoryDisk != 0 || diskEntries != totalEntries)
        return Fail(L"archives split over several disks are not supported");
    if (totalEntries > limits_.entries)
        return Fail(OvFormat(L"%d entries exceed the limit of %d", static_cast<int64_t>(totalEntries),
                             static_cast<int64_t>(limits_.entries)));
    // The sum is done in 64 bits, so a large offset plus size cannot wrap past 32 bits and pass
    // the test.
    if (static_cast<uint64_t>(directoryOffset) + directorySize > endOffset)
        return Fail(L"the central directory lies outside the archive");
    if (directorySize > limits_.directoryBytes) return Fail(L"the central directory is larger than the limit");
    directoryOffset_ = directoryOffset;

    std::vector<unsigned char> directory(directorySize);
    if (directorySize && !ReadAt(file, directoryOffset, directory.data(), directorySize))
        return Fail(L"the central directory cannot be read");
    uint32_t at = 0;
    uint64_t total = 0;
    entries_.clear();
    entries_.reserve(totalEntries);
    for (uint32_t i = 0; i < totalEntries; ++i) {
        // The unsigned subtraction is safe because at never passes directorySize: each record's
        // full size is checked before at advances.
        if (directorySize - at < kCentralSize || Read32(directory.data() + at) != kCentralSignature)
            return Fail(OvFormat(L"central directory record %d is damaged", static_cast<int64_t>(i)));
        const unsigned char* p = directory.data() + at;
        Entry entry;
        const uint16_t madeBy = Read16(p + 4);
        entry.flags = Read16(p + 8);
        entry.method = Read16(p + 10);
        entry.time = Read16(p + 12);
        entry.date = Read16(p + 14);
        entry.crc = Read32(p + 16);
        entry.packedSize = Read32(p + 20);
        entry.size = Read32(p + 24);
        const uint32_t nameLength = Read16(p + 28), extraLength = Read16(p + 30), commentLength = Read16(p + 32);
        const uint32_t attributes = Read32(p + 38);
        entry.headerOffset = Read32(p + 42);
        // Up to 46 + 3 * 65535 bytes, so the 32-bit sum cannot overflow.
        const uint32_t recordSize = kCentralSize + nameLength + extraLength + commentLength;
        if (directorySize - at < recordSize)
            return Fail(OvFormat(L"central directory record %d runs past the directory", static_cast<int64_t>(i)));
        entry.rawName.assign(p + kCentralSize, p + kCentralSize + nameLength);
        at += recordSize;

        const bool utf8 = (entry.flags & 0x0800) != 0;
        entry.name = DecodeName(entry.rawName, utf8);
        if (entry.name.IsEmpty()) return Fail(OvFormat(L"entry %d has no readable name", static_cast<int64_t>(i)));
        // The raw bytes are checked here because a zero byte would end the name early in
        // wide-string APIs.
        if (std::find(entry.rawName.begin(), entry.rawName.end(), 0) != entry.rawName.end())
            return Fail(OvFormat(L"the name of entry %d holds a zero byte", static_cast<int64_t>(i)));
        OvString reason;
        if (!CheckEntryName(entry.name, entry.relative, reason)) return Fail(reason);
        // Folder entries are marked by a trailing slash in the name, not by attributes.
        entry.folder = entry.name.EndsWith(L"/") || entry.name.EndsWith(L"\\");
        if (!entry.folder && entry.relative.IsEmpty())
            return Fail(OvFormat(L"the entry \"%s\" names no file", entry.name));
        // Flag bits 0 and 6 mark encryption.
        if (entry.flags & 0x0041) return Fail(OvFormat(L"the entry \"%s\" is encrypted", entry.name));
        if (entry.method != 0 && entry.method != 8)
            return Fail(OvFormat(L"the entry \"%s\" uses the unsupported method %d", entry.name,
                                 static_cast<int64_t>(entry.method)));
        if (entry.packedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.headerOffset == 0xFFFFFFFF)
            return Fail(L"ZIP64 archives are not supported");
        // For entries made on Unix (host 3), the high 16 bits of the external attributes hold the
        // file mode. 0120000 is the symbolic-link type.
        if ((madeBy >> 8) == 3 && ((attributes >> 16) & 0170000) == 0120000)
            return Fail(OvFormat(L"the entry \"%s\" is a symbolic link", entry.name));
        if (entry.folder && entry.size != 0)
            return Fail(OvFormat(L"the folder entry \"%s\" has content", entry.name));
        if (entry.method == 0 && entry.packedSize != entry.size)
            return Fail(OvFormat(L"the stored entry \"%s\" has two different sizes", entry.name));
        // Limits use the declared sizes. ExtractEntry then holds each entry to its declared size,
        // so these totals bound what is written.
        if (entry.size > limits_.entryBytes)
            return Fail(OvFormat(L"the entry \"%s\" declares %d bytes, above the limit of %d", entry.name,
                                 static_cast<int64_t>(entry.size), static_cast<int64_t>(limits_.entryBytes)));
        total += entry.size;
        if (total > limits_.totalBytes)
            return Fail(OvFormat(L"the entries declare more than the limit of %d bytes",
                                 static_cast<int64_t>(limits_.totalBytes)));
        // Uses the central name length, because the local header is not read yet. FindData repeats
        // the check with the local extra field.
        if (static_cast<uint64_t>(entry.headerOffset) + kLocalSize + nameLength + entry.packedSize > directoryOffset)
            return Fail(OvFormat(L"the data of entry \"%s\" lie outside the archive's data area", entry.name));
        entries_.push_back(std::move(entry));
    }

    // Entries must not share data (one compressed stream counted as many files).
    std::vector<const Entry*> byOffset;
    for (const Entry& entry : entries_) byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const Entry* a, const Entry* b) { return a->headerOffset < b->headerOffset; });
    for (size_t i = 1; i < byOffset.size(); ++i) {
        const Entry& before = *byOffset[i - 1];
        if (static_cast<uint64_t>(before.headerOffset) + kLocalSize + before.rawName.size() + before.packedSize >
            byOffset[i]->headerOffset)
            return Fail(OvFormat(L"the entries \"%s\" and \"%s\" overlap", before.name, byOffset[i]->name));
    }
    return true;
}

// Creates each missing step of relativeFolder under target in turn. For example, "a\\b" checks or
// creates "target\\a\\" and then "target\\a\\b\\".
bool ZipReader::MakeFolders(const OvString& target, const OvString& relativeFolder)
{
    OvString path = target;
    OvString rest = relativeFolder;
    while (!rest.IsEmpty()) {
        const int slash = rest.Find(L'\\');
        const OvString step = slash < 0 ? rest : rest.Left(slash);
        rest = slash < 0 ? OvString() : rest.Mid(slash + 1);
        path += step + L"\\";
        const DWORD attributes = GetFileAttributesW(WithLongPathPrefix(path));
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectoryW(WithLongPathPrefix(path), nullptr))
                return Fail(OvFormat(L"cannot create %s: %s", path, OvErrorText(GetLastError())));
            // Only folders this call created are recorded, so rollback never removes folders that
            // already existed.
            madeFolders_.push_back(path);
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Fail(OvFormat(L"%s is a file, not a folder", path));
        } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            return Fail(OvFormat(L"%s is a link; nothing is extracted through it", path));
        }
    }
    return true;
}

// Reads the entry's local header and checks that it agrees with the central record. It then
// computes where the entry's data start, and fails if the data would run into the central
// directory.
bool ZipReader::FindData(void* fileHandle, const Entry& entry, uint64_t& dataOffset)
{
    HANDLE file = static_cast<HANDLE>(fileHandle);
    unsigned char local[kLocalSize];
    if (!ReadAt(file, entry.headerOffset, local, kLocalSize) || Read32(local) != kLocalSignature)
        return Fail(OvFormat(L"the local header of \"%s\" is damaged", entry.name));
    const uint32_t nameLength = Read16(local + 26), extraLength = Read16(local + 28);
    // The XOR keeps only the bits that differ, so this compares the two encryption flags without
    // caring about other flag bits.
    if (Read16(local + 8) != entry.method || ((Read16(local + 6) ^ entry.flags) & 0x0041))
        return Fail(OvFormat(L"the local header of \"%s\" disagrees with the central directory", entry.name));
    std::vector<unsigned char> localName(nameLength);
    if (nameLength != entry.rawName.size() ||
        (nameLength && !ReadAt(file, static_cast<uint64_t>(entry.headerOffset) + kLocalSize, localName.data(), nameLength)) ||
        localName != entry.rawName)
        return Fail(OvFormat(L"the local name of \"%s\" differs from the central directory's", entry.name));
    // The local extra field can differ from the central one, so the data offset comes from the
    // local lengths.
    dataOffset = static_cast<uint64_t>(entry.headerOffset) + kLocalSize + nameLength + extraLength;
    if (dataOffset + entry.packedSize > directoryOffset_)
        return Fail(OvFormat(L"the data of \"%s\" run into the central directory", entry.name));
    return true;
}

// Copies or inflates one entry into path and checks the result against the declared size and
// CRC-32. Only a complete check counts the file in files_ and bytes_.
bool ZipReader::ExtractEntry(void* fileHandle, const Entry& entry, const OvString& path)
{
    HANDLE file = static_cast<HANDLE>(fileHandle);
    uint64_t dataOffset = 0;
    if (!FindData(file, entry, dataOffset)) return false;

    const DWORD existing = GetFileAttributesW(WithLongPathPrefix(path));
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return Fail(OvFormat(L"%s is a folder or a link", path));
    // Clears attributes such as read-only so CREATE_ALWAYS can replace the existing file.
    if (existing != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(WithLongPathPrefix(path), FILE_ATTRIBUTE_NORMAL);
    Handle out(CreateFileW(WithLongPathPrefix(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    if (!out.valid()) return Fail(OvFormat(L"cannot create %s: %s", path, OvErrorText(GetLastError())));
    // Recorded right after creation, so any later failure deletes it in Extract's rollback.
    madeFiles_.push_back(path);

    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(dataOffset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return Fail(L"the archive cannot be read");
    std::vector<unsigned char> input(kBlock), output(kBlock);
    uint32_t remaining = entry.packedSize;
    uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    // Reads sequentially from the position set above. Nothing else may move the archive's file
    // pointer between calls.
    auto readBlock = [&](uint32_t& got) {
        const uint32_t want = std::min<uint32_t>(remaining, kBlock);
        DWORD read = 0;
        if (!ReadFile(file, input.data(), want, &read, nullptr) || read != want) return false;
        remaining -= want;
        got = want;
        return true;
    };
    auto write = [&](const unsigned char* data, uint32_t count) {
        // Stops as soon as output would pass the declared size, so a small entry cannot expand
        // without bound.
        if (produced + count > entry.size)
            return Fail(OvFormat(L"\"%s\" holds more than the %d bytes its header declares", entry.name,
                                 static_cast<int64_t>(entry.size)));
        DWORD written = 0;
        if (count && (!WriteFile(out.get(), data, count, &written, nullptr) || written != count))
            return Fail(OvFormat(L"cannot write %s: %s", path, OvErrorText(GetLastError())));
        crc = crc32(crc, data, count);
        produced += count;
        return true;
    };

    if (entry.method == 0) {
        while (remaining) {
            uint32_t got = 0;
            if (!readBlock(got)) return Fail(OvFormat(L"the data of \"%s\" are cut short", entry.name));
            if (!write(input.data(), got)) return false;
        }
    } else {
        z_stream stream{};
        // A negative window size tells zlib to read raw deflate data without a zlib header, which
        // is how zip stores it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Fail(L"zlib could not be initialised");
        int result = Z_OK;
        bool ok = true;
        while (ok && result != Z_STREAM_END) {
            // New input is read only when zlib has used up the last block.
            if (stream.avail_in == 0) {
                uint32_t got = 0;
                if (remaining == 0 || !readBlock(got)) {
                    ok = Fail(OvFormat(L"the compressed data of \"%s\" end early", entry.name));
                    break;
                }
                stream.next_in = input.data();
                stream.avail_in = got;
            }
            stream.next_out = output.data();
            stream.avail_out = kBlock;
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                ok = Fail(OvFormat(L"the compressed data of \"%s\" are damaged (zlib %d)", entry.name,
                                   static_cast<int64_t>(result)));
                break;
            }
            // Output is written after every call, even when inflate produced nothing.
            ok = write(output.data(), kBlock - stream.avail_out);
        }
        // Saved before inflateEnd; unused input left in the buffer means bytes after the stream's
        // end.
        const uInt left = stream.avail_in;
        inflateEnd(&stream);
        if (!ok) return false;
        if (left || remaining)
            return Fail(OvFormat(L"\"%s\" has data after the end of its compressed stream", entry.name));
    }
    if (produced != entry.size)
        return Fail(OvFormat(L"\"%s\" holds %d bytes, its header declares %d", entry.name,
                             static_cast<int64_t>(produced), static_cast<int64_t>(entry.size)));
    if (crc != entry.crc)
        return Fail(OvFormat(L"\"%s\" fails its CRC-32 check (%08X, expected %08X)", entry.name,
                             static_cast<int64_t>(crc), static_cast<int64_t>(entry.crc)));
    // DOS times are local time, so they are converted to UTC before being set as the last-write
    // time. A failed conversion leaves the time unchanged.
    FILETIME local_time, time;
    if (DosDateTimeToFileTime(entry.date, entry.time, &local_time) && LocalFileTimeToFileTime(&local_time, &time))
        SetFileTime(out.get(), nullptr, nullptr, &time);
    bytes_ += produced;
    ++files_;
    return true;
}

bool ZipReader::Extract(const wchar_t* archive, const wchar_t* targetFolder, bool keepFolders)
{
    // All state is reset, so a reader can be used for several extractions.
    error_.Empty();
    files_ = 0;
    bytes_ = 0;
    entries_.clear();
    madeFiles_.clear();
    madeFolders_.clear();

    // The target is made absolute and ends in a backslash, so plain concatenation with relative
    // names gives full paths.
    const OvString target = EnsureTrailingBackslash(GetFullPath(targetFolder));
    if (!IsAbsoluteLocalPath(target)) return Fail(OvFormat(L"the target folder \"%s\" is not a local path", targetFolder));
    Handle file(CreateFileW(WithLongPathPrefix(archive), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Fail(OvFormat(L"cannot open the archive: %s", OvErrorText(GetLastError())));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) return Fail(L"the archive's size cannot be read");
    if (!ReadDirectory(file.get(), static_cast<uint64_t>(size.QuadPart))) return false;

    uint64_t total = 0;
    for (const Entry& entry : entries_) total += entry.size;
    const DWORD targetAttributes = GetFileAttributesW(WithLongPathPrefix(target));
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Fail(OvFormat(L"the target folder %s is a link", target));
    if (targetAttributes == INVALID_FILE_ATTRIBUTES) {
        // The missing folders of the target path, outermost first; each one made is taken back on failure.
        std::vector<OvString> missing;
        // Walks up from the target until it reaches an existing folder or a short root such as
        // "C:\\" (length 3). For example, with only "C:\\x" present, "C:\\x\\y\\z\\" gives missing
        // = {"C:\\x\\y\\z\\", "C:\\x\\y\\"}, which are then created from the outermost in.
        for (OvString walk = target.Left(target.Length() - 1);
             walk.Length() > 3 && GetFileAttributesW(WithLongPathPrefix(walk)) == INVALID_FILE_ATTRIBUTES;) {
            missing.push_back(walk + L"\\");
            const int slash = walk.ReverseFind(L'\\');
            if (slash < 0) break;
            walk = walk.Left(slash);
        }
        for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
            if (!CreateDirectoryW(WithLongPathPrefix(*folder), nullptr)) {
                Fail(OvFormat(L"cannot create the target folder %s: %s", *folder, OvErrorText(GetLastError())));
                break;
            }
            madeFolders_.push_back(*folder);
        }
    }
    ULARGE_INTEGER available;
    // When the free space cannot be read, the check is skipped.
    if (error_.IsEmpty() && GetDiskFreeSpaceExW(WithLongPathPrefix(target), &available, nullptr, nullptr) && available.QuadPart < total) {
        Fail(OvFormat(L"the entries need %d bytes, the target's drive has %d free", static_cast<int64_t>(total),
                      static_cast<int64_t>(available.QuadPart)));
    }

    const OvString fullTarget = target;
    for (const Entry& entry : entries_) {
        // Any earlier failure, including the target-folder and free-space checks, stops extraction
        // before the next entry.
        if (!error_.IsEmpty()) break;
        if (entry.folder) {
            uint64_t dataOffset = 0;
            // Folder entries still have their local header checked. A failure there sets error_,
            // which ends the loop on the next pass.
            if (FindData(file.get(), entry, dataOffset) && keepFolders && !entry.relative.IsEmpty())
                MakeFolders(target, entry.relative);
            continue;
        }
        OvString relative = entry.relative;
        const int slash = relative.ReverseFind(L'\\');
        // Without folders, only the last step is kept. For example, "a\\b\\c.txt" becomes "c.txt",
        // so entries with the same file name in different folders write to one path.
        if (!keepFolders && slash >= 0) relative = relative.Mid(slash + 1);
        if (keepFolders && slash >= 0 && !MakeFolders(target, relative.Left(slash))) break;
        const OvString path = target + relative;
        // The checked name cannot leave the target; the system's own reading of the path must agree.
        if (!GetFullPath(path).StartsWithNoCase(fullTarget)) {
            Fail(OvFormat(L"the entry \"%s\" would be written outside the target folder", entry.name));
            break;
        }
        if (!ExtractEntry(file.get(), entry, path)) break;
    }
    if (error_.IsEmpty()) return true;

    // Take back what this extraction made: files first, then folders deepest first.
    for (const OvString& made : madeFiles_) OvDeleteFile(made);
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder)
        RemoveDirectoryW(WithLongPathPrefix(*folder));
    files_ = 0;
    bytes_ = 0;
    return false;
}
