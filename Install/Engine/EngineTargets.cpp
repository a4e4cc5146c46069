#include "Install/Engine/EngineTargets.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductPaths.h"

namespace {

EngineTargets targets;

OvString Chosen(const OvString& set, OvString (*shell)())
{
    return set.IsEmpty() ? shell() : EnsureTrailingBackslash(set);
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
    return Chosen(targets.productApplicationDataFolder, GetApplicationDataFolder);
}
