#pragma once
// Applies expanded registry writes to a registry target and keeps, with each write, what was
// there before, so that the writes can be undone (by an uninstall or a later association change).

#include "Install/Associations/CRegistryTemplate.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// Where the three roots of the templates lie: the machine's own roots, or keys below a private
// key (tests never touch the machine's classes).
class CRegistryTarget {
public:
    // HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE themselves.
    static CRegistryTarget Machine();
    // base\key\HKEY_CLASSES_ROOT, ...\HKEY_CURRENT_USER and ...\HKEY_LOCAL_MACHINE.
    static CRegistryTarget Below(HKEY base, const wchar_t* key);

    HKEY Base(CRegistryRoot root) const { return bases_[static_cast<int>(root)]; }
    // The full subkey path of a key of the root ("" prefix for the machine's roots).
    OvString Path(CRegistryRoot root, const OvString& key) const;
    OvString Describe() const;

private:
    HKEY bases_[3] = {};
    OvString prefix_;
};

// What one applied write found before it wrote.
struct CRegistryUndo {
    CRegistryRoot root = CRegistryRoot::ClassesRoot;
    OvString key;
    OvString valueName;             // empty: the default value
    bool view64 = false;
    OvString createdKey;            // the outermost key this write created (full key path), or empty
    bool valueExisted = false;
    DWORD previousType = REG_NONE;
    std::vector<uint8_t> previousData;

    // One line of text, so that the list can be stored and read back.
    OvString ToText() const;
    static bool FromText(const OvString& text, CRegistryUndo& undo);
};

class CRegistryApplier {
public:
    // Applies the writes in order. A key that cannot be opened skips that write (logged with the
    // system's error text); a CREATE whose value is already there writes nothing. Each write that
    // changes the registry adds its undo record, in order. Returns the number of writes made.
    static int Apply(const std::vector<CRegistryWrite>& writes, const CRegistryTarget& target,
                     std::vector<CRegistryUndo>& undo);

    // Expands the template and applies it; a refused template writes nothing and gives false.
    static bool ApplyTemplate(const OvStringArray& lines, const CTemplateValues& values, const wchar_t* name,
                              const CRegistryTarget& target, std::vector<CRegistryUndo>& undo);

    // Puts back what the undo records found, last first: values are restored or deleted, and keys
    // the writes created are removed when nothing else was put in them. Returns the number of
    // records that could not be undone.
    static int Undo(const std::vector<CRegistryUndo>& undo, const CRegistryTarget& target);
};
