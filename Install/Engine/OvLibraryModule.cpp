/*
 * Loads a library into a holder that owns at most one module and looks up entry points in it; a
 * failed load leaves the holder empty.
 */
#include "Install/Engine/OvLibraryModule.h"

#include "Core/Text/OvLog.h"

void OvLibraryModule::Free()
{
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
}

bool OvLoadLibrary(OvLibraryModule& module, const wchar_t* name, DWORD flags)
{
    // Freed first, so a failed or skipped load leaves no stale handle.
    module.Free();
    if (!name || !*name) return false;
    module.module_ = LoadLibraryExW(name, nullptr, flags & ~OvLibraryModule::kLogFailure);
    if (!module.module_ && (flags & OvLibraryModule::kLogFailure))
        OvLogReport(L"OvLoadLibrary", L"Loading %s failed, error: %d", name, static_cast<int64_t>(GetLastError()));
    return module.module_ != nullptr;
}

FARPROC GetEntryPoint(const OvLibraryModule& module, const char* name)
{
    return module.Handle() ? GetProcAddress(module.Handle(), name) : nullptr;
}
