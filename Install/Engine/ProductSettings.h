#pragma once
// The product's stored settings as the installation engine writes them: values go through the
// tools library's settings service (section by name), removals straight to the product's key,
// which the service has no operation for. Every write is logged under the given scope with its
// result and, on failure, the system's error text.

#include "Core/Text/OvString.h"

#include <windows.h>

struct IOvSettingsSection;

class CProductSettings {
public:
    explicit CProductSettings(const wchar_t* scope);

    // The root of the product's settings (from the process information block; the current
    // user's hive) and the product's key below it: "Software\Orvane\" + name form 3.
    static HKEY Root();
    static OvString KeyPath();

    int GetInt(const wchar_t* section, const wchar_t* name, int fallback);
    OvString GetString(const wchar_t* section, const wchar_t* name, const wchar_t* fallback);
    bool SetInt(const wchar_t* section, const wchar_t* name, int value);
    bool SetString(const wchar_t* section, const wchar_t* name, const wchar_t* value);
    // section empty: the product's root key.
    bool DeleteValue(const wchar_t* section, const wchar_t* name);
    bool DeleteSubKey(const wchar_t* section, const wchar_t* name);

private:
    IOvSettingsSection* Section(const wchar_t* section);
    bool Report(const OvString& what, const wchar_t* section, bool ok);

    OvString scope_;
};
