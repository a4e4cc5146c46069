#pragma once
// The installer's resource folders below the product's data folder: resources (kinds 0 to 2) and
// art (kinds 3 to 5).

#include "Core/Text/OvString.h"

class CResourceFiles {
public:
    // The data folder: the folder of the program recorded in the process block, + "Data\".
    static OvString DataFolder();

    // The full path of the first existing file of that name in the kind's folders, else empty:
    // 0 "Custom Resources", "Default Resources"; 1 "Default Resources"; 2 "Custom Resources";
    // 3 "Custom Art", "Default Art"; 4 "Default Art"; 5 "Custom Art".
    static OvString Find(int kind, const wchar_t* name, const OvString& dataFolder);
    static OvString Find(int kind, const wchar_t* name) { return Find(kind, name, DataFolder()); }
};
