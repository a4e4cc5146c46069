/*
 * Reads a file's fixed version information into one 64-bit number and formats it as text; 0
 * formats as "0.0.0".
 */
#include "Install/Engine/VersionResource.h"

#include "Core/Text/OvStringFormat.h"

#include <windows.h>

#include <vector>

uint64_t ReadFileVersionNumber(const wchar_t* path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return 0;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != VS_FFI_SIGNATURE)
        return 0;
    return (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
}

namespace {

int Field(uint64_t version, int index)
{
    // Index 0 shifts by 48 for the major field, and index 3 by 0 for the revision.
    return static_cast<int>((version >> (48 - 16 * index)) & 0xFFFF);
}

}  // namespace

OvString FormatShortVersion(uint64_t version)
{
    return OvFormat(L"%d.%d.%d", Field(version, 0), Field(version, 1), Field(version, 2));
}

OvString FormatFullVersion(uint64_t version)
{
    return OvFormat(L"%d.%d.%d.%d", Field(version, 0), Field(version, 1), Field(version, 2), Field(version, 3));
}
