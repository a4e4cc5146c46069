#pragma once
// The loader for optional entry points (system functions that older Windows lacks, a component's
// registration entry): a holder that frees its library when destroyed or loaded again.

#include <windows.h>

class OvLibraryModule {
public:
    // The top bit of the load flags asks for a log line when loading fails; it is not passed on.
    static constexpr DWORD kLogFailure = 0x80000000u;

    OvLibraryModule() = default;
    ~OvLibraryModule() { Free(); }
    OvLibraryModule(const OvLibraryModule&) = delete;
    OvLibraryModule& operator=(const OvLibraryModule&) = delete;

    HMODULE Handle() const { return module_; }
    void Free();

private:
    friend bool OvLoadLibrary(OvLibraryModule& module, const wchar_t* name, DWORD flags);
    HMODULE module_ = nullptr;
};

// Frees what the holder had, then loads name (when not empty). True when loaded.
bool OvLoadLibrary(OvLibraryModule& module, const wchar_t* name, DWORD flags);
// The entry point or null.
FARPROC GetEntryPoint(const OvLibraryModule& module, const char* name);

template <class Proc>
Proc GetEntryPointAs(const OvLibraryModule& module, const char* name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetEntryPoint(module, name)));
}
