/*
 * Reads a file's fixed version from its version resource, loading the system's version.dll at call
 * time and calling its three entry points by name; every failure gives 0.
 */
#include "Install/Engine/FileVersion.h"

#include "Core/Runtime/OvProductPaths.h"
#include "Install/Engine/OvLibraryModule.h"

#include <windows.h>

#include <vector>

namespace {

typedef DWORD(WINAPI* GetFileVersionInfoSizeProc)(LPCWSTR, LPDWORD);
typedef BOOL(WINAPI* GetFileVersionInfoProc)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* VerQueryValueProc)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

}  // namespace

uint64_t ReadFileVersion64(const wchar_t* path)
{
    OvLibraryModule library;
    if (!OvLoadLibrary(library, GetSystemFolder() + L"version.dll", OvLibraryModule::kLogFailure)) return 0;
    auto sizeOf = GetEntryPointAs<GetFileVersionInfoSizeProc>(library, "GetFileVersionInfoSizeW");
    auto read = GetEntryPointAs<GetFileVersionInfoProc>(library, "GetFileVersionInfoW");
    auto query = GetEntryPointAs<VerQueryValueProc>(library, "VerQueryValueW");
    if (!sizeOf || !read || !query) return 0;
    DWORD handle = 0;
    const DWORD size = sizeOf(path, &handle);
    if (size == 0) return 0;
    std::vector<BYTE> data(size);
    if (!read(path, 0, size, data.data())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The length check makes sure the block holds a whole VS_FIXEDFILEINFO before its fields are
    // read.
    if (!query(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info || length < sizeof *info) return 0;
    // dwFileVersionMS fills the high half: MS 0x00010002 and LS 0x00030004 give
    // 0x0001000200030004, version 1.2.3.4.
    return (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
}
