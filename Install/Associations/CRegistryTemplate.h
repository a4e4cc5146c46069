#pragma once
// Registry templates: lines of text records ("key|value|data|type|action") under root lines,
// with placeholders filled in on the machine, expanded into a list of concrete registry writes.
// A template with any malformed line is refused whole: it gives no writes at all.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"

#include <windows.h>

#include <functional>
#include <vector>

enum class CRegistryRoot { ClassesRoot, CurrentUser, LocalMachine };
enum class CRegistryAction { Modify, Create, Delete };

// The root's own name ("HKEY_CLASSES_ROOT", ...).
const wchar_t* RegistryRootName(CRegistryRoot root);

// One write of an expanded template.
struct CRegistryWrite {
    CRegistryRoot root = CRegistryRoot::ClassesRoot;
    OvString key;          // below the root
    OvString valueName;    // empty: the key's default value
    DWORD type = REG_SZ;   // REG_SZ or REG_DWORD
    OvString data;         // REG_SZ text
    DWORD number = 0;      // REG_DWORD value
    CRegistryAction action = CRegistryAction::Modify;
    bool view64 = false;   // the second pass of an AutoPlay record on 64-bit Windows
    int line = 0;          // template line, from 1
};

// What the placeholders stand for.
struct CTemplateValues {
    OvString installDir;           // [INSTALLDIR], with a trailing backslash
    OvString systemDir;            // [SYSTEMDIR]
    OvString currentDir;           // [CURRENTDIR]
    OvString productName;          // [PRODUCTNAME]
    OvString productWithVersion;   // [PRODUCTWITHVERSION]
    OvString mainFileName;         // [EXEPATH] is [INSTALLDIR] followed by it
    OvString launcherPath;         // [LAUNCHERPATH]
    OvString launcherName;         // [LAUNCHERNAME]
    // [CUSTOMART]name: the full path of the art file, empty when there is none.
    std::function<OvString(const OvString& name)> findArt;
    // Records naming [AUTOPLAYKEY] are written in both registry views.
    bool windows64 = false;

    OvString ExePath() const { return installDir + mainFileName; }
};

class CRegistryTemplate {
public:
    static constexpr const wchar_t* kAutoplayKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";

    // Expands the lines into writes, in order. name tells the template in fault reports. On any
    // fault the writes stay empty, each fault is logged ("<name>, line <n>: <fault>") and added
    // to faults when given, and the result is false.
    static bool Expand(const OvStringArray& lines, const CTemplateValues& values, const wchar_t* name,
                       std::vector<CRegistryWrite>& writes, OvStringArray* faults = nullptr);

    // The placeholders of one field filled in; a fault leaves a text in fault.
    static OvString ExpandField(const OvString& field, const CTemplateValues& values, OvString& fault);
};
