/*
 * Copies text handed across a library boundary into the receiving string; a negative length means
 * the text runs to its terminator.
 */
#include "Core/Runtime/OvToolsInterface.h"

void OvDllString::Set(const wchar_t* text, int length)
{
    target_ = length < 0 ? OvString(text) : OvString(text, length);
}
