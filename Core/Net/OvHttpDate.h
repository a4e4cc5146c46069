#pragma once
// Dates of HTTP headers ("Last-Modified", "If-Modified-Since").

#include "Core/Text/OvString.h"

#include <windows.h>

// "Sun, 06 Nov 1994 08:49:37 GMT" for a UTC file time.
OvString FormatHttpDate(const FILETIME& time);
// Reads the three date forms of HTTP (RFC 1123, RFC 850 and the C library's asctime form) into a
// UTC file time; false for anything else.
bool ParseHttpDate(const wchar_t* text, FILETIME& time);
