/*
 * Reads file versions from version resources and converts them to and from dotted text.
 * VersionLibrary::System resolves the three version.dll entry points once per process from the
 * system folder. CVersionInfo holds a reference to such a library, and Load resets its path,
 * block, state, error and version before reading one file. The size query, the data read and the
 * query of the fixed part run in that order, and the first failure sets the State and stops.
 * VersionFromText and TextFromVersion pack and unpack the four 16-bit parts.
 */
#include "Install/Engine/CVersionInfo.h"

#include "Core/Text/OvStringFormat.h"

namespace {

// Errors meaning the file or its path does not exist; Load maps them to State::kMissing.
bool IsNotFound(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_NETPATH;
}

// Errors meaning the file was found but carries no version resource.
bool IsNoResource(DWORD error)
{
    return error == ERROR_RESOURCE_DATA_NOT_FOUND || error == ERROR_RESOURCE_TYPE_NOT_FOUND ||
           error == ERROR_RESOURCE_NAME_NOT_FOUND || error == ERROR_RESOURCE_LANG_NOT_FOUND;
}

}  // namespace

const VersionLibrary& VersionLibrary::System()
{
    static const VersionLibrary library = [] {
        VersionLibrary result;
        wchar_t folder[MAX_PATH + 1] = {};
        UINT n = GetSystemDirectoryW(folder, MAX_PATH);
        // 0 means the call failed, and MAX_PATH or more means the folder did not fit; either way
        // no entry points are set and IsAvailable stays false.
        if (n == 0 || n >= MAX_PATH) return result;
        OvString path(folder, static_cast<int>(n));
        if (!path.EndsWith(L"\\")) path += L'\\';
        path += L"version.dll";
        // Kept loaded for the process: every version query of the installer goes through it.
        HMODULE module = LoadLibraryW(path);
        if (!module) return result;
        result.getSize = reinterpret_cast<SizeProc>(reinterpret_cast<void*>(GetProcAddress(module, "GetFileVersionInfoSizeW")));
        result.getInfo = reinterpret_cast<InfoProc>(reinterpret_cast<void*>(GetProcAddress(module, "GetFileVersionInfoW")));
        result.query = reinterpret_cast<QueryProc>(reinterpret_cast<void*>(GetProcAddress(module, "VerQueryValueW")));
        return result;
    }();
    return library;
}

CVersionInfo::CVersionInfo() : library_(VersionLibrary::System()) {}

CVersionInfo::CVersionInfo(const VersionLibrary& library) : library_(library) {}

bool CVersionInfo::Load(const wchar_t* path)
{
    path_ = path;
    block_.clear();
    handle_ = 0;
    state_ = State::kNotLoaded;
    error_ = 0;
    version_ = 0;
    // Without all three entry points the state stays kNotLoaded and the error 0.
    if (!library_.IsAvailable()) return false;

    // No separate existence test: the size query reports a missing file itself.
    SetLastError(0);
    DWORD size = library_.getSize(path, &handle_);
    if (size == 0) {
        error_ = GetLastError();
        // Because the last error was set to 0 beforehand, a zero size with no error reported is
        // also read as a file without a version resource.
        state_ = IsNotFound(error_) ? State::kMissing
                 : (IsNoResource(error_) || error_ == 0) ? State::kNoResource
                                                          : State::kUnreadable;
        return false;
    }
    block_.resize(size);
    if (!library_.getInfo(path, handle_, size, block_.data())) {
        error_ = GetLastError();
        state_ = IsNotFound(error_) ? State::kMissing : State::kUnreadable;
        block_.clear();
        return false;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!library_.query(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD) {
        // A resource without a valid fixed part is damaged: there is no version to trust.
        error_ = ERROR_INVALID_DATA;
        state_ = State::kUnreadable;
        return false;
    }
    version_ = (static_cast<uint64_t>(fixed->dwFileVersionMS) << 32) | fixed->dwFileVersionLS;
    state_ = State::kPresent;
    return true;
}

bool CVersionInfo::GetVersionText(bool full, OvString& text) const
{
    if (state_ != State::kPresent) return false;
    text = TextFromVersion(version_, full);
    return true;
}

uint64_t CVersionInfo::VersionFromText(const wchar_t* text)
{
    if (!text) return 0;
    bool hasPoint = false, hasComma = false;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'.') hasPoint = true;
        if (*p == L',') hasComma = true;
    }
    // Example: "1,2,3" has no point, so commas separate its parts; "1.2,3" keeps the point, so
    // part two reads 2, the rest up to the end is skipped, and the result is 1.2.0.0.
    const wchar_t separator = (!hasPoint && hasComma) ? L',' : L'.';
    uint64_t version = 0;
    const wchar_t* p = text;
    for (int part = 0; part < 4; ++part) {
        while (*p == L' ' || *p == L'\t') ++p;
        uint32_t value = 0;
        while (*p >= L'0' && *p <= L'9') {
            value = value * 10 + static_cast<uint32_t>(*p - L'0');
            ++p;
        }
        // Part i goes to bits 48 - 16i; a value above 65535 keeps only its low 16 bits, so 70000
        // becomes 4464.
        version |= static_cast<uint64_t>(value & 0xFFFF) << (48 - 16 * part);
        while (*p && *p != separator) ++p;   // anything else up to the next part is ignored
        if (!*p) break;
        ++p;
    }
    return version;
}

OvString CVersionInfo::TextFromVersion(uint64_t version, bool full)
{
    const unsigned a = static_cast<unsigned>(version >> 48) & 0xFFFF;
    const unsigned b = static_cast<unsigned>(version >> 32) & 0xFFFF;
    const unsigned c = static_cast<unsigned>(version >> 16) & 0xFFFF;
    const unsigned d = static_cast<unsigned>(version) & 0xFFFF;
    return full ? OvFormat(L"%d.%d.%d.%d", a, b, c, d) : OvFormat(L"%d.%d.%d", a, b, c);
}

uint64_t ReadFileVersion64(const wchar_t* path)
{
    // Load's result is not needed: GetVersion64 returns 0 for every state except kPresent.
    CVersionInfo info;
    info.Load(path);
    return info.GetVersion64();
}
