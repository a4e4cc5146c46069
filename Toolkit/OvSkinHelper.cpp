/*
 * Picks the skin path to use and checks whether a named skin exists in a skin folder as a
 * standard-view skin.
 */
#include "Toolkit/OvSkinHelper.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductPaths.h"

namespace OvSkinHelper {

OvString SkinPathFromSetting(const wchar_t* setting)
{
    OvString stored = GetStoredSkinPath();
    if (!stored.IsEmpty()) return stored;
    OvString path(setting);
    path.Trim();
    return path;
}

bool IsSkinPresent(const wchar_t* skinFolder, const wchar_t* name)
{
    OvString skin(name);
    // Names holding a path separator, "." or ".." are refused, so the joined path can only name an
    // entry directly inside skinFolder.
    if (skin.IsEmpty() || skin.Find(L'\\') >= 0 || skin.Find(L'/') >= 0 || skin.Equals(L"..") || skin.Equals(L"."))
        return false;
    return IsStandardViewSkin(EnsureTrailingBackslash(skinFolder) + skin);
}

}  // namespace OvSkinHelper
