/*
 * Carries out the archive service's two jobs and writes one log line for each outcome. A gzip file
 * is decompressed block by block with zlib into a new destination file, and several gzip members
 * one after another are accepted. The destination is deleted unless the whole input decoded to its
 * end. A zip archive is handed to ZipReader, and its error text or its file and byte counts are
 * logged.
 */
#include "Product/OvTools/ArchiveService.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvStringFormat.h"
#include "Product/OvTools/LogFile.h"
#include "Product/OvTools/ZipReader.h"

#include <zlib.h>

#include <vector>

namespace {

// Owns a file handle and closes it when the scope ends, so each early return releases it.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

}  // namespace

bool ArchiveService::DecompressGzip(const wchar_t* source, const wchar_t* destination, int blockSize)
{
    const wchar_t* scope = L"ArchiveService::DecompressGzip";
    // A zero or negative block size means 16384 bytes for both the input and the output buffer.
    if (blockSize <= 0) blockSize = 16384;
    Handle in(CreateFileW(WithLongPathPrefix(source), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid()) {
        log_.Log(scope, OvFormat(L"Cannot open %s (error %d)", source, static_cast<int64_t>(GetLastError())));
        return false;
    }
    bool ok = false;
    int64_t produced = 0;
    {
        // The output handle lives in this inner scope, so it is closed before the destination is
        // deleted below.
        Handle out(CreateFileW(WithLongPathPrefix(destination), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.valid()) {
            log_.Log(scope, OvFormat(L"Cannot create %s (error %d)", destination, static_cast<int64_t>(GetLastError())));
            return false;
        }
        z_stream stream{};
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a
        // raw zlib stream.
        if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
        std::vector<unsigned char> input(blockSize), output(blockSize);
        int result = Z_OK;
        bool readError = false, writeError = false;
        for (;;) {
            if (stream.avail_in == 0) {
                DWORD read = 0;
                if (!ReadFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &read, nullptr)) {
                    readError = true;
                    break;
                }
                if (read == 0) break;
                stream.next_in = input.data();
                stream.avail_in = read;
            }
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            result = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress with the current buffers, so the loop goes on and
            // reads more input; any other error ends it.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) break;
            const DWORD count = static_cast<DWORD>(output.size() - stream.avail_out);
            DWORD written = 0;
            if (count && (!WriteFile(out.get(), output.data(), count, &written, nullptr) || written != count)) {
                writeError = true;
                break;
            }
            produced += count;
            // A member ended: another may follow (concatenated gzip), else the data end here.
            if (result == Z_STREAM_END) {
                // With no input left, one more block decides: when nothing more is read, the file
                // ended just after a member, result stays Z_STREAM_END and the data count as
                // complete.
                if (stream.avail_in == 0) {
                    DWORD read = 0;
                    if (!ReadFile(in.get(), input.data(), static_cast<DWORD>(input.size()), &read, nullptr) || read == 0)
                        break;
                    stream.next_in = input.data();
                    stream.avail_in = read;
                }
                inflateReset(&stream);
                // After the reset the next member must reach its own end, or the file is reported
                // incomplete; trailing bytes that are not a gzip member make inflate fail.
                result = Z_OK;
            }
        }
        inflateEnd(&stream);
        // A file cut short stops on a read of zero bytes while result is still Z_OK or
        // Z_BUF_ERROR, and so it fails here.
        ok = result == Z_STREAM_END && !readError && !writeError;
        if (!ok)
            log_.Log(scope, OvFormat(L"%s is not complete gzip data (zlib %d%s)", source, static_cast<int64_t>(result),
                                     writeError ? L", write failed" : L""));
    }
    if (!ok) OvDeleteFile(destination);
    else log_.Log(scope, OvFormat(L"%s: %d bytes", destination, produced));
    return ok;
}

bool ArchiveService::ExtractZip(const wchar_t* archive, const wchar_t* targetFolder, bool keepFolders)
{
    const wchar_t* scope = L"ArchiveService::ExtractZip";
    ZipReader reader;
    if (!reader.Extract(archive, targetFolder, keepFolders)) {
        log_.Log(scope, OvFormat(L"%s refused: %s; nothing of it is left in %s", archive, reader.Error(), targetFolder));
        return false;
    }
    log_.Log(scope, OvFormat(L"%s into %s (%s): %d files, %d bytes", archive, targetFolder,
                             keepFolders ? L"with its folders" : L"files only", static_cast<int64_t>(reader.FileCount()),
                             static_cast<int64_t>(reader.ByteCount())));
    return true;
}
