/*
 * Decides, for each file of a folder copy, whether it is copied, kept or skipped, and gives the
 * texts the log writes for that decision. All name tests look only at the part after the last
 * slash or backslash and ignore case. Decide applies them in a fixed order. First a 64-bit file on
 * a 32-bit Windows is skipped, then a product run-time library. Only after that, in check-version
 * mode and for .dll, .exe, .ocx and .ax files, are the installed and source versions compared
 * through the IVersionReader, and both readings stay in the decision for the log.
 */
#include "Install/Engine/CopyRules.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CVersionInfo.h"

#include <vector>

namespace {

// Keeps the position after the last separator of either kind, so "C:\a/b.dll" gives "b.dll", while
// a path ending in a separator or a null path gives "".
const wchar_t* FileNamePart(const wchar_t* path)
{
    const wchar_t* name = path ? path : L"";
    for (const wchar_t* p = name; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    return name;
}

// Tests the file name only, so "C:\x.dll\readme.txt" does not count as a .dll.
bool NameEndsWith(const wchar_t* path, const wchar_t* suffix)
{
    return OvString(FileNamePart(path)).EndsWithNoCase(suffix);
}

}  // namespace

OvString VersionReading::Describe() const
{
    switch (state) {
    case State::kNotRead: return L"not compared";
    case State::kPresent: return CVersionInfo::TextFromVersion(version);
    case State::kMissing: return L"missing";
    case State::kNoResource: return L"none";
    case State::kUnreadable: return OvString(L"unreadable (") + CopyRules::SystemErrorText(error) + L")";
    case State::kReaderUnavailable: return L"unknown (version library unavailable)";
    }
    return L"";
}

namespace CopyRules {

OvString SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address in
    // buffer, hence the cast of &buffer and the LocalFree below; language 0 lets the system
    // choose.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    OvString text = n ? OvString(buffer, static_cast<int>(n)) : OvString();
    if (buffer) LocalFree(buffer);
    // System messages usually end in a line break, and trimming keeps the log line whole; a code
    // with no message (n is 0) gives just "error <code>".
    text.Trim();
    return text.IsEmpty() ? OvFormat(L"error %d", static_cast<int64_t>(error))
                          : OvFormat(L"%s (error %d)", text, static_cast<int64_t>(error));
}

OvString FileNameOf(const wchar_t* path)
{
    return FileNamePart(path);
}

bool IsVersionedFile(const wchar_t* path)
{
    return NameEndsWith(path, L".dll") || NameEndsWith(path, L".exe") || NameEndsWith(path, L".ocx") ||
           NameEndsWith(path, L".ax");
}

bool IsShellExtension(const wchar_t* path)
{
    return OvString(FileNamePart(path)).EqualsNoCase(L"OvShellExt.dll");
}

bool IsRegistrableComponent(const wchar_t* path)
{
    return (NameEndsWith(path, L".dll") || NameEndsWith(path, L".ocx") || NameEndsWith(path, L".ax")) &&
           !IsShellExtension(path);
}

bool IsRuntimeLibrary(const wchar_t* path)
{
    // Built once, on the first call, from the product's library list; later calls only compare
    // names.
    static const std::vector<OvString> names = [] {
        std::vector<OvString> list;
        for (int i = 0; i < kOvProductLibraryCount; ++i) list.push_back(GetProductLibraryName(i));
        return list;
    }();
    const OvString name = FileNamePart(path);
    for (const OvString& library : names)
        if (name.EqualsNoCase(library)) return true;
    return false;
}

bool Is64BitFile(const wchar_t* destination, const wchar_t* installDirectory)
{
    const OvString target(destination);
    const OvString installDir(installDirectory);
    // A non-empty install directory is required so that "x64\" alone is never the prefix; with
    // "C:\P\" the prefix is "C:\P\x64\". The named driver file counts by its ending even with no
    // install directory.
    if (!installDir.IsEmpty() && target.StartsWithNoCase(installDir + L"x64\\")) return true;
    return target.EndsWithNoCase(L"\\OrvaneASIODriver64.dll");
}

CopyDecision Decide(const CopyRequest& request, IVersionReader& versions)
{
    CopyDecision d;
    d.is64Bit = Is64BitFile(request.destination, request.installDirectory);
    d.registrable = IsRegistrableComponent(request.source);
    // Checked before anything else, so a 64-bit file outside WOW64 is skipped even when it is a
    // run-time library or newer.
    if (d.is64Bit && !request.wow64) {
        d.verdict = CopyVerdict::kSkip64Bit;
        d.rule = L"64-bit file on a 32-bit Windows";
        return d;
    }
    if (IsRuntimeLibrary(request.source)) {
        d.verdict = CopyVerdict::kSkipRuntimeLibrary;
        d.rule = L"run-time library, copied with the run-time libraries";
        return d;
    }
    if (request.mode == kCopyCheckVersion && IsVersionedFile(request.source)) {
        // The installed file first: nothing there means nothing to compare, and no source read.
        d.installed = versions.Read(request.destination);
        // Without a version library neither side can be compared, so the file is copied as if
        // overwriting.
        if (d.installed.state == VersionReading::State::kReaderUnavailable) {
            d.verdict = CopyVerdict::kCopy;
            d.rule = L"check version, version library unavailable";
            return d;
        }
        if (d.installed.state == VersionReading::State::kMissing) {
            d.verdict = CopyVerdict::kCopy;
            d.rule = L"check version, nothing installed";
            return d;
        }
        // Read only when something is installed; an installed file with no resource or an
        // unreadable one still leads here.
        d.source = versions.Read(request.source);
        if (d.source.state == VersionReading::State::kReaderUnavailable) {
            d.verdict = CopyVerdict::kCopy;
            d.rule = L"check version, version library unavailable";
            return d;
        }
        // A file without a readable version counts as version 0.
        if (d.source.version > d.installed.version) {
            d.verdict = CopyVerdict::kCopy;
            d.rule = L"check version, source is newer";
        } else if (d.source.version == d.installed.version) {
            d.verdict = CopyVerdict::kKeepSame;
            d.rule = L"check version, same version";
        } else {
            d.verdict = CopyVerdict::kKeepNewer;
            d.rule = L"check version, installed file is newer";
        }
        return d;
    }
    d.verdict = CopyVerdict::kCopy;
    // Reached by non-program files in check-version mode and by every file in the other modes; the
    // label follows the kCopyFont bit, so mode 3 logs "font" and mode 1 "always overwrite".
    d.rule = request.mode == kCopyCheckVersion ? L"check version, not a program file"
             : (request.mode & kCopyFont)      ? L"font"
                                               : L"always overwrite";
    return d;
}

const wchar_t* VerdictText(CopyVerdict verdict)
{
    switch (verdict) {
    case CopyVerdict::kCopy: return L"copied";
    case CopyVerdict::kKeepNewer: return L"kept: installed file is newer";
    case CopyVerdict::kKeepSame: return L"kept: installed file has the same version";
    case CopyVerdict::kSkip64Bit: return L"skipped: 64-bit file on a 32-bit Windows";
    case CopyVerdict::kSkipRuntimeLibrary: return L"skipped: copied with the run-time libraries";
    }
    return L"";
}

}  // namespace CopyRules
