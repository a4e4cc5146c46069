/*
 * Finds the SHA-256 expected for a download and checks a downloaded file against it.
 * FindDownloadHash asks Install.xml first, matching the whole URL, and falls back to the product
 * description keyed by the URL's file name. Both pass through CleanHash, so a malformed entry
 * counts as none. VerifyDownload hashes the file with FileSha256 and deletes it when the hashes
 * differ.
 */
#include "Install/Engine/DownloadHashes.h"

#include "Core/Files/OvFileLocation.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Xml/OvXmlDocument.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>
#include <wincrypt.h>

#include <memory>

namespace {

const wchar_t* const kScope = L"DownloadHashes";

// Only 64 hexadecimal digits make a SHA-256; anything else is ignored (and logged).
OvString CleanHash(const OvString& text, const wchar_t* where)
{
    OvString hash = text;
    hash.Trim().MakeLower();
    // Blank text means no hash and is not logged; only non-empty text of the wrong form is
    // reported.
    if (hash.IsEmpty()) return hash;
    bool valid = hash.Length() == 64;
    // 64 upper-case digits pass because the text was lower-cased first; 63 digits, or any "g",
    // give "".
    for (int i = 0; valid && i < hash.Length(); ++i) valid = iswxdigit(hash[i]) != 0;
    if (!valid) {
        OvLogReport(kScope, L"Ignored a SHA-256 of %s that is not 64 hexadecimal digits: \"%s\"", where, text);
        return OvString();
    }
    return hash;
}

OvString HashFromInstallXml(const wchar_t* url)
{
    const OvString& file = InstallConfig().installXmlPath;
    if (file.IsEmpty()) return OvString();
    OvXmlDocument doc;
    if (!doc.LoadFile(file) || !doc.FindElement(L"/OvIC/Settings/Downloads")) return OvString();
    // restart is true only for the first search, so the first Download whose url matches wins and
    // a later duplicate is never seen.
    for (bool restart = true; doc.FindChildElement(L"Download", restart); restart = false) {
        const int element = doc.GetChildElement();
        if (doc.GetAttribute(element, L"url").EqualsNoCase(url))
            return CleanHash(doc.GetAttribute(element, L"sha256"), L"Install.xml");
    }
    return OvString();
}

}  // namespace

OvString FindDownloadHash(const wchar_t* url)
{
    OvString hash = HashFromInstallXml(url);
    // An Install.xml entry that CleanHash rejected arrives here as "", so the product description
    // is tried too.
    if (!hash.IsEmpty()) return hash;
    OvFileLocation location(url);
    location.SetPlainPath(url);
    const OvString name = location.GetFileName();
    if (name.IsEmpty()) return OvString();
    return CleanHash(GetProductString(L"/*/DownloadHashes/" + name), L"the product description");
}

OvString FileSha256(const wchar_t* path)
{
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return OvString();
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    OvString result;
    // CRYPT_VERIFYCONTEXT needs no key container, and PROV_RSA_AES is the provider type that
    // offers CALG_SHA_256.
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
        std::unique_ptr<BYTE[]> block(new BYTE[1 << 20]);
        DWORD read = 0;
        bool ok = true;
        // Reads 1 MiB blocks until ReadFile reports 0 bytes at the end; a failed CryptHashData
        // stops the loop and leaves the result empty.
        while (ok && ReadFile(file, block.get(), 1 << 20, &read, nullptr) && read > 0)
            ok = CryptHashData(hash, block.get(), read, 0) != 0;
        BYTE digest[32];
        DWORD size = sizeof digest;
        if (ok && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == 32) {
            static const wchar_t digits[] = L"0123456789abcdef";
            for (BYTE b : digest) {
                // High nibble first: byte 0x3F becomes "3f", so 32 bytes give 64 characters.
                result += digits[b >> 4];
                result += digits[b & 15];
            }
        }
    } else {
        OvLogReport(kScope, L"No SHA-256 from the system's cryptography (error %d)",
                    static_cast<int64_t>(GetLastError()));
    }
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    CloseHandle(file);
    return result;
}

bool VerifyDownload(const wchar_t* url, const wchar_t* path, const wchar_t* expectedText)
{
    const OvString expected = OvString(expectedText).Trim().MakeLower();
    if (expected.IsEmpty()) {
        OvLogReport(kScope, L"%s: no SHA-256 given; the download is unchecked", url);
        return true;
    }
    const OvString actual = FileSha256(path);
    // Both sides are lower-case, so the case of the given hash does not matter; an unreadable file
    // gives "" and never matches.
    if (actual.Equals(expected)) {
        OvLogReport(kScope, L"%s: SHA-256 %s checked", url, actual);
        return true;
    }
    OvLogReport(kScope, L"%s: refused: SHA-256 expected %s, downloaded %s; %s deleted", url, expected,
                actual.IsEmpty() ? OvString(L"(unreadable)") : actual, path);
    OvDeleteFile(path);
    return false;
}
