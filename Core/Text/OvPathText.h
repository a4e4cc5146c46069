#pragma once
// Path texts: the forms of a path as text, without asking the file system.

#include "Core/Text/OvString.h"

// The path with exactly one trailing backslash; empty stays empty, and the text made of exactly
// two backslashes stays as it is.
OvString EnsureTrailingBackslash(const wchar_t* path);
// A drive path ("C:\...") or a network path ("\\server..."), after an optional "\\?\".
bool IsAbsoluteLocalPath(const wchar_t* path);
// The "." and ".." steps of an absolute local path resolved in its text; ".." never climbs above the
// drive or the share. Other paths come back unchanged.
OvString ResolveDotSteps(const wchar_t* path);
// "\\?\" in front of a local path longer than 259 characters that has none yet. Windows takes the
// path behind the prefix as it stands, so its "." and ".." steps are resolved first.
OvString WithLongPathPrefix(const wchar_t* path);
// The folder part of a path, with its trailing backslash ("" when there is none).
OvString GetFolderOfPath(const wchar_t* path);
// A relative path that stays inside the folder it is joined to: not empty, no drive, stream or
// root ("C:", ":", a leading backslash or slash), and no step that climbs ("..", or dots and blanks
// that Windows reads as "..").
bool IsContainedRelativePath(const wchar_t* path);
