#pragma once
// The SHA-256 a download must have, and the hash of a file. A setup program that is downloaded
// is run with administrator rights, so the file must be the one that was meant.
//
// The expected hash of a URL comes from the product description, section "[DownloadHashes]",
// a line "<file name of the URL>=<hex>", or else from Install.xml:
//     <OvIC version="1"><Settings><Downloads>
//         <Download url="http://..." sha256="<hex>"/>
//     </Downloads></Settings></OvIC>
// The Install.xml entry names the whole URL and wins over the product description.

#include "Core/Text/OvString.h"

// The lower-case hexadecimal SHA-256 given for the URL, or "" when none is given.
OvString FindDownloadHash(const wchar_t* url);
// The lower-case hexadecimal SHA-256 of a file (the system's cryptography), "" when unreadable.
OvString FileSha256(const wchar_t* path);
// Checks a downloaded file against the expected hash (an empty hash: logged as unchecked, true).
// A mismatch deletes the file and logs both hashes.
bool VerifyDownload(const wchar_t* url, const wchar_t* path, const wchar_t* expected);
