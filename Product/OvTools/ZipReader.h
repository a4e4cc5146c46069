#pragma once
// Extraction of zip archives (stored and deflated entries) for archives of unknown origin.
// Everything the archive says is checked before anything is written: the central directory's
// bounds, every entry's name (no absolute path, drive, stream, device name, ".." or a step that
// Windows would turn into one), supported methods, no encryption or links, and the declared
// sizes against the limits and the free space. Each entry is then inflated no further than its
// declared size and compared with its CRC-32. On any failure the files and folders that this
// extraction made are removed again.

#include "Core/Text/OvString.h"

#include <cstdint>
#include <vector>

class ZipReader {
public:
    struct Limits {
        uint64_t totalBytes = 1ull << 30;   // sum of the entries' sizes
        uint64_t entryBytes = 1ull << 30;   // one entry's size
        uint32_t entries = 65535;
        uint32_t directoryBytes = 16u << 20; // the central directory
    };

    ZipReader() = default;
    explicit ZipReader(const Limits& limits) : limits_(limits) {}

    // Extracts the archive into the target folder (created when missing): with keepFolders the
    // entries' folders are made below it, otherwise every file goes into the folder itself and
    // folder entries are passed over. False, with the reason in Error(), when anything fails.
    bool Extract(const wchar_t* archive, const wchar_t* targetFolder, bool keepFolders);

    const OvString& Error() const { return error_; }
    int FileCount() const { return files_; }
    uint64_t ByteCount() const { return bytes_; }

    // The entry name as a relative path with backslashes; false (reason in error) for a name that
    // could leave the folder it is extracted into or that Windows cannot hold as it stands.
    static bool CheckEntryName(const OvString& name, OvString& relative, OvString& error);

private:
    struct Entry {
        OvString name;       // as stored, '/' separated
        OvString relative;   // checked, '\' separated, no trailing separator
        bool folder = false;
        uint16_t method = 0;
        uint16_t flags = 0;
        uint32_t crc = 0;
        uint32_t packedSize = 0;
        uint32_t size = 0;
        uint32_t headerOffset = 0;
        uint16_t time = 0, date = 0;
        std::vector<unsigned char> rawName;
    };

    bool Fail(const OvString& error);
    bool ReadDirectory(void* file, uint64_t fileSize);
    // The checked local header of the entry and where its data begin.
    bool FindData(void* file, const Entry& entry, uint64_t& dataOffset);
    bool ExtractEntry(void* file, const Entry& entry, const OvString& path);
    bool MakeFolders(const OvString& target, const OvString& relativeFolder);

    Limits limits_;
    OvString error_;
    int files_ = 0;
    uint64_t bytes_ = 0;
    uint32_t directoryOffset_ = 0;
    std::vector<Entry> entries_;
    std::vector<OvString> madeFiles_;
    std::vector<OvString> madeFolders_;
};
