#pragma once
// The archive service: gzip files decompressed and zip archives extracted with zlib.

#include "Core/Runtime/OvToolsInterface.h"

class LogFile;

class ArchiveService : public IOvArchiveService {
public:
    explicit ArchiveService(LogFile& log) : log_(log) {}
    bool DecompressGzip(const wchar_t* source, const wchar_t* destination, int blockSize) override;
    bool ExtractZip(const wchar_t* archive, const wchar_t* targetFolder, bool keepFolders) override;

private:
    LogFile& log_;
};
