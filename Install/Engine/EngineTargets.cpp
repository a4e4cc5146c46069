/*
 * Holds the process's EngineTargets and resolves each target folder. A set field wins, with a
 * trailing backslash added, and shell() is called only for an empty one. For the product's
 * application data, that fallback builds a path from the install configuration and the product
 * name.
 */
#include "Install/Engine/EngineTargets.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Install/InstallConfiguration.h"

namespace {

EngineTargets targets;

OvString Chosen(const OvString& set, OvString (*shell)())
{
    return set.IsEmpty() ? shell() : EnsureTrailingBackslash(set);
}

// The product's own folder below the application data ("Orvane\<name 3>\", where the product
// keeps its library); for a portable install the application data lie in the install folder.
OvString ProductApplicationDataFolder()
{
    const InstallConfiguration& config = InstallConfig();
    // A portable install in "D:\Port" takes "D:\Port\Application Data\" as its base.
    const OvString base = config.portable && !config.installDirectory.IsEmpty()
                              ? EnsureTrailingBackslash(config.installDirectory) + L"Application Data\\"
                              : GetApplicationDataFolder();
    OvProductInfo* product = GetProductInfo();
    const OvString name = product ? product->GetName(3) : OvString();
    // Without a base or a product name the base is returned unchanged, possibly empty.
    if (base.IsEmpty() || name.IsEmpty()) return base;
    return EnsureTrailingBackslash(base) + L"Orvane\\" + name + L"\\";
}

}  // namespace

EngineTargets& GetEngineTargets()
{
    return targets;
}

void ResetEngineTargets()
{
    targets = EngineTargets();
}

OvString TargetCommonProgramsFolder()
{
    return Chosen(targets.commonProgramsFolder, GetCommonProgramsFolder);
}

OvString TargetCommonDesktopFolder()
{
    return Chosen(targets.commonDesktopFolder, GetCommonDesktopFolder);
}

OvString TargetUserApplicationDataFolder()
{
    return Chosen(targets.userApplicationDataFolder, GetUserApplicationDataFolder);
}

OvString TargetProductApplicationDataFolder()
{
    return Chosen(targets.productApplicationDataFolder, ProductApplicationDataFolder);
}
