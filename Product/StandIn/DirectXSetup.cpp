/*
 * InstallDirectXComponents finds the system folder, takes the library from the program's own
 * RCDATA resource, writes it to a ".partial" file and then moves that file over the target. It
 * records one line with the outcome and returns the Win32 error code, which is 0 on success.
 */
#include "Product/StandIn/DirectXSetup.h"

#include "Product/StandIn/FinishInstall.h"

#include <windows.h>

#include <string>

int InstallDirectXComponents()
{
    wchar_t system[MAX_PATH + 1] = {};
    // GetSystemDirectoryW returns the needed size when the buffer is too small, so a length of
    // MAX_PATH or more means the path did not fit.
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        RecordCall(L"no system folder");
        return ERROR_PATH_NOT_FOUND;
    }
    const std::wstring target = std::wstring(system) + L"\\d3dx9_43.dll";
    // Resource type 10 is RT_RCDATA; the module handle null means the program's own image.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kDirectXLibraryResource), MAKEINTRESOURCEW(10));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!data || size == 0) {
        RecordCall(L"failed: no library in the program");
        return ERROR_RESOURCE_DATA_NOT_FOUND;
    }
    // Written beside the target first, then moved over it: never a half-written library.
    const std::wstring partial = target + L".partial";
    // CREATE_ALWAYS truncates a ".partial" left behind by an earlier run; share mode 0 keeps
    // others out while it is written.
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = ERROR_SUCCESS;
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        DWORD written = 0;
        if (!WriteFile(file, data, size, &written, nullptr) || written != size) error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_SUCCESS && !MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            error = GetLastError();
        // On any failure, whether writing or moving, the partial file is removed and the target
        // stays as it was.
        if (error != ERROR_SUCCESS) DeleteFileW(partial.c_str());
    }
    RecordCall(error == ERROR_SUCCESS ? L"installed " + target
                                      : L"failed: " + target + L" (error " + std::to_wstring(error) + L")");
    return static_cast<int>(error);
}
