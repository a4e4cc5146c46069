#pragma once
// The system's text for an error number, for the log: "<text> (<number>)".

#include "Core/Text/OvString.h"

#include <windows.h>

OvString OvErrorText(DWORD error);
