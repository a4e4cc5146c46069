#pragma once
// The catalogue's sources on the machine: the resource folders, the tools library's product
// description and the registry's input plug-in records.

#include "Install/Associations/ICatalogueSources.h"

#include <windows.h>

class CProductCatalogueSources : public ICatalogueSources {
public:
    // The product's settings key (HKEY_CURRENT_USER\Software\Orvane\<name form 3>) and the machine's
    // record "SOFTWARE\Orvane\Kestrel Deck" under HKEY_LOCAL_MACHINE.
    CProductCatalogueSources();
    // Other keys, for example private ones: the settings key holds "Plugins\Input\<name>", the
    // machine key "Plugins\Input\<name>" likewise. dataFolder empty: CResourceFiles::DataFolder().
    CProductCatalogueSources(HKEY settingsBase, const wchar_t* settingsKey, HKEY machineBase, const wchar_t* machineKey,
                             const wchar_t* dataFolder);

    OvString FindCatalogueFile() override;
    OvString GetProductString(const wchar_t* path) override;
    bool HasFeature(int number) override;
    OvStringArray ListInputPlugins() override;
    int GetInputPluginVersion(const OvString& name) override;

private:
    HKEY settingsBase_;
    OvString settingsKey_;
    HKEY machineBase_;
    OvString machineKey_;
    OvString dataFolder_;
};
