#pragma once
// The product's host of VST effect modules, as far as the installer uses it: opening a module
// (entry, magic, open, version, programs and their names, the stored program restored) and
// closing it again. Every call into the module is guarded; a module that faults is not a VST.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"
#include "Install/Packages/PluginInterfaces.h"

#include <windows.h>

class CVSTHost {
public:
    CVSTHost();
    virtual ~CVSTHost();
    CVSTHost(const CVSTHost&) = delete;
    CVSTHost& operator=(const CVSTHost&) = delete;

    // True when the module is a VST effect of version 2400 or older; the host then holds it.
    // The current directory is the same afterwards, whatever happened.
    bool Open(const wchar_t* modulePath);
    void Close();

    bool IsOpen() const { return effect_ != nullptr; }
    // The module file's title.
    const OvString& GetPluginName() const { return name_; }
    const OvStringArray& GetProgramNames() const { return programs_; }
    int GetVstVersion() const { return version_; }

private:
    bool OpenEffect(const OvString& path);
    bool Dispatch(const wchar_t* what, int32_t opcode, int32_t index, intptr_t value, void* data, intptr_t& answer);
    void ReadPrograms();
    void RestoreStoredProgram();

    HMODULE module_ = nullptr;
    VstEffect* effect_ = nullptr;
    OvString path_;
    OvString name_;
    OvStringArray programs_;
    int version_ = 0;
    bool faulted_ = false;
};
