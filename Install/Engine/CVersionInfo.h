#pragma once
// File versions read from a file's version resource through the system's version library.
// A version is a 64-bit number: the four 16-bit parts of "a.b.c.d", most significant first.

#include "Core/Text/OvString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The three entry points of the system's version library. All three are needed.
struct VersionLibrary {
    using SizeProc = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoProc = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryProc = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

    SizeProc getSize = nullptr;
    InfoProc getInfo = nullptr;
    QueryProc query = nullptr;

    bool IsAvailable() const { return getSize && getInfo && query; }
    // "Version.dll" of the Windows system folder, loaded once for the process and kept.
    static const VersionLibrary& System();
};

class CVersionInfo {
public:
    // What the last Load found.
    enum class State {
        kNotLoaded,        // nothing asked yet, or the version library is unavailable
        kPresent,          // a version resource with a fixed file version
        kMissing,          // the file does not exist
        kNoResource,       // the file has no version resource
        kUnreadable,       // the file or its version resource could not be read (see GetError)
    };

    CVersionInfo();
    explicit CVersionInfo(const VersionLibrary& library);
    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    bool IsLibraryAvailable() const { return library_.IsAvailable(); }

    // Reads the version resource of path; true when a fixed file version was found.
    bool Load(const wchar_t* path);
    // "a.b.c.d" (full) or "a.b.c"; false when nothing is loaded.
    bool GetVersionText(bool full, OvString& text) const;
    // The loaded file version; 0 when nothing is loaded (missing file, no or damaged resource).
    uint64_t GetVersion64() const { return state_ == State::kPresent ? version_ : 0; }

    State GetState() const { return state_; }
    // The system error of a failed read (0 when none).
    DWORD GetError() const { return error_; }
    const OvString& GetPath() const { return path_; }

    // The version of a dotted text: decimal parts, each kept to its low 16 bits, missing parts 0,
    // parts past the fourth ignored. A text without '.' but with ',' has its commas read as points.
    static uint64_t VersionFromText(const wchar_t* text);
    // "a.b.c.d" of a 64-bit version ("a.b.c" when not full).
    static OvString TextFromVersion(uint64_t version, bool full = true);

private:
    const VersionLibrary& library_;
    OvString path_;
    std::vector<BYTE> block_;
    DWORD handle_ = 0;
    State state_ = State::kNotLoaded;
    DWORD error_ = 0;
    uint64_t version_ = 0;
};

// The file version of path; 0 when the file is missing or has no readable version resource.
uint64_t ReadFileVersion64(const wchar_t* path);
