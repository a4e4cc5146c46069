#pragma once
// Reading a whole file as text. The downloading layer installs the file loader as the reader, so
// that local paths and URLs are read by one code path; until then local files are read here.

#include "Core/Text/OvString.h"

// Reads the file and decodes its bytes in the encoding (OvTextEncoding). False, with empty text,
// for an empty path or a file that cannot be read whole.
bool LoadTextFile(const wchar_t* path, OvString& text, int encoding);
// The plain local reading, without the installed reader.
bool LoadLocalTextFile(const wchar_t* path, OvString& text, int encoding);

// The reader LoadTextFile hands its work to (none: the plain local reading above).
using OvTextFileReader = bool (*)(const wchar_t* path, OvString& text, int encoding);
void SetTextFileReader(OvTextFileReader reader);
