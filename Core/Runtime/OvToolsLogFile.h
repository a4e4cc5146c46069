#pragma once
// The file the tools library writes the log to when the program asks for one (the installer's
// /Log=). The loader hands it to the library's export "SetOvToolsLogFile" right after loading it,
// before the library writes its first line; a file that cannot be written leaves the log in its
// default place, which says so.

#include "Core/Text/OvString.h"

// Set before the tools library is loaded; empty text: the library's default place.
void SetToolsLogFile(const wchar_t* path);
OvString GetToolsLogFile();

extern "C" typedef void (*SetOvToolsLogFileProc)(const wchar_t* path);
