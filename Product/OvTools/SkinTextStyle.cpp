/*
 * Looks up a colour by name, ignoring case; the earliest entry wins, and a miss leaves colour
 * untouched.
 */
#include "Product/OvTools/SkinTextStyle.h"

bool SkinTextStyle::GetColour(const wchar_t* name, COLORREF& colour)
{
    if (!name) return false;
    for (const auto& entry : colours_) {
        if (entry.first.EqualsNoCase(name)) {
            colour = entry.second;
            return true;
        }
    }
    return false;
}
