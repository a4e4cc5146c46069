#pragma once
// The archive service: gzip files decompressed with zlib.

#include "Core/Runtime/OvToolsInterface.h"

class LogFile;

class ArchiveService : public IOvArchiveService {
public:
    explicit ArchiveService(LogFile& log) : log_(log) {}
    bool DecompressGzip(const wchar_t* source, const wchar_t* destination, int blockSize) override;

private:
    LogFile& log_;
};
