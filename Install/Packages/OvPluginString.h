#pragma once
// The installer's side of IOvDllString: a module's text written into an OvString of the caller.
// The text is copied into the caller's string manager as it arrives, so nothing of the module's
// memory is kept.

#include "Core/Text/OvString.h"
#include "Install/Packages/PluginInterfaces.h"

class OvPluginString : public IOvDllString {
public:
    explicit OvPluginString(OvString& target) : target_(target) {}
    virtual ~OvPluginString() = default;

    const wchar_t* GetText() override;
    void Set(const wchar_t* text, int length) override;
    void Empty() override;
    wchar_t* GetBuffer(int size) override;
    int ReleaseBuffer(int length) override;

private:
    OvString& target_;
};

// A zero-ended text a module gives in the system's ANSI code page; empty for none.
OvString ModuleAnsiText(const char* text);
