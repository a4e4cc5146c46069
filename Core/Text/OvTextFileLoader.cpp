/*
 * LoadTextFile clears the output and rejects a null or empty path. It then hands the request to
 * the installed reader if one is set, or else to LoadLocalTextFile, which opens the file for
 * shared reading, reads it whole and decodes the bytes.
 */
#include "Core/Text/OvTextFileLoader.h"

#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringEncoding.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <new>
#include <vector>

namespace {

std::atomic<OvTextFileReader> g_reader{nullptr};

}  // namespace

void SetTextFileReader(OvTextFileReader reader)
{
    g_reader = reader;
}

bool LoadTextFile(const wchar_t* path, OvString& text, int encoding)
{
    text.Empty();
    if (!path || !*path) return false;
    // The pointer is read once, so a concurrent SetTextFileReader cannot change it between the
    // test and the call.
    if (OvTextFileReader reader = g_reader) return reader(path, text, encoding);
    return LoadLocalTextFile(path, text, encoding);
}

bool LoadLocalTextFile(const wchar_t* path, OvString& text, int encoding)
{
    text.Empty();
    if (!path || !*path) return false;
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    LARGE_INTEGER size;
    // The size must stay below INT_MAX because DecodeText takes an int length.
    if (GetFileSizeEx(file, &size) && size.QuadPart < INT_MAX) {
        try {
            std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
            DWORD done = 0, read = 0;
            // ReadFile may return fewer bytes than asked. A read of 0 ends the loop early, and the
            // done check below then fails.
            while (done < bytes.size() &&
                   ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size()) - done, &read, nullptr) && read)
                done += read;
            if (done == bytes.size()) {
                text = DecodeText(bytes.data(), static_cast<int>(bytes.size()), encoding);
                ok = true;
            }
        } catch (const std::bad_alloc&) {
            text.Empty();
        }
    }
    CloseHandle(file);
    return ok;
}
