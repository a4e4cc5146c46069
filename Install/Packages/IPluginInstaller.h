#pragma once
// What the package commands need of the plug-in installer: installing a module as a plug-in of
// the product (the commands REG_WA_IN, REG_WA_DSP, REG_WA_VIS, REG_WA_PLUGIN and REG_PLUGIN) and
// registering it as a remote-control plug-in (the fallback of REGISTER).

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"

class IPluginInstaller {
public:
    virtual ~IPluginInstaller() = default;
    // Installs the module under the package's name; the settings keys it creates are appended
    // to the uninstall list as "K" entries.
    virtual bool InstallPlugin(const OvString& modulePath, const OvString& packageName, OvStringArray& uninstallList) = 0;
    virtual bool RegisterGirderPlugin(const OvString& modulePath) = 0;
};
