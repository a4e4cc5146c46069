#pragma once
// The product's numbered user settings: their stored property names in the "Properties"
// settings, the keys under which the product description overrides their defaults
// ("/*/DefaultSettings/<key>") and their built-in defaults.

#include "Core/Text/OvString.h"

#include <windows.h>

struct IOvSettingsSection;

class CSettingsHelper {
public:
    static constexpr int kSettingCount = 75;
    static constexpr int kEnableShellIntegration = 5;

    // Registers (register true) or unregisters the product's shell extensions by the given name;
    // true when the registration could be run.
    using ShellExtensionRegistrar = bool (*)(const wchar_t* name, bool reg);
    // The route of setting 5's switch (the companion program's registration, set by the
    // installer); without one the switch is logged as not run.
    static void SetShellExtensionRegistrar(ShellExtensionRegistrar registrar);

    CSettingsHelper();
    virtual ~CSettingsHelper();
    CSettingsHelper(const CSettingsHelper&) = delete;
    CSettingsHelper& operator=(const CSettingsHelper&) = delete;

    virtual OvString GetString(int setting);
    virtual int GetInt(int setting);
    // Setting 5 also registers or unregisters the shell extension when that changes its state.
    virtual bool SetInt(int setting, int value);
    virtual bool SetString(int setting, const wchar_t* value);
    virtual int GetDefaultInt(int setting);
    virtual OvString GetDefaultString(int setting);
    // Empty for an index outside the table.
    virtual OvString GetPropertyName(int setting);
    // Empty when the setting has no key.
    virtual OvString GetDefaultKey(int setting);
    virtual OvString GetProductDefaultString(int setting, const wchar_t* fallback);
    virtual int GetProductDefaultInt(int setting, int fallback);

    // The shell extension is registered: its context-menu handler key (under the classes root,
    // named with the product's name form 2) opens for reading.
    static bool IsShellExtensionRegistered();

private:
    IOvSettingsSection* properties_ = nullptr;
};
