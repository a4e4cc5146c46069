/*
 * FinishInstall finds the product key, reads every entry of the finalize record into a sorted
 * list, and only then carries each one out. The value of each entry that succeeds is deleted from
 * the record. Once no values are left, the record key itself is deleted. When entries fail, the
 * RunOnce entry is written again. Every step is reported through RecordCall.
 */
#include "Product/StandIn/FinishInstall.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

constexpr wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kCompletionValue[] = L"Install Wizard Completion";

struct Entry {
    // The kind doubles as the sort key, so deletes run before installs and installs before
    // registrations.
    int kind = 0;      // 0 delete, 1 install, 2 register
    int number = 0;
    std::wstring name;
    std::wstring first;    // before the first "|"
    std::wstring second;   // after it
};

std::wstring ProgramPath()
{
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring ErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = buffer ? buffer : L"";
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    // The system text has its trailing CR, LF and spaces trimmed. Code 2 becomes "2: " plus that
    // text, or plain "2" when the system has none.
    return std::to_wstring(code) + (text.empty() ? L"" : L": " + text);
}

// The product's settings key from the product description beside the program.
std::wstring ProductKey()
{
    std::wstring program = ProgramPath();
    const std::wstring ini = program.substr(0, program.rfind(L'\\') + 1) + L"ProductInfo.ini";
    wchar_t name[256] = {};
    GetPrivateProfileStringW(L"Product", L"Name3", L"", name, 256, ini.c_str());
    // Empty when Name3 is missing; FinishInstall then stops with exit code 1.
    return *name ? std::wstring(L"Software\\Orvane\\") + name : std::wstring();
}

bool ParseName(const std::wstring& name, Entry& entry)
{
    static const wchar_t* const kinds[] = {L"Delete File (", L"Install File (", L"Register File ("};
    for (int kind = 0; kind < 3; ++kind) {
        const size_t length = wcslen(kinds[kind]);
        // The prefix is matched ignoring case, and the name must be longer than the prefix plus
        // one and end in ')'. _wtoi reads the digits after the prefix: "Install File (12)" gives
        // 12, and non-digits give 0.
        if (name.size() > length + 1 && _wcsnicmp(name.c_str(), kinds[kind], length) == 0 && name.back() == L')') {
            entry.kind = kind;
            entry.number = _wtoi(name.c_str() + length);
            return true;
        }
    }
    return false;
}

std::vector<Entry> ReadRecord(HKEY key)
{
    std::vector<Entry> entries;
    for (DWORD index = 0;; ++index) {
        wchar_t name[512];
        DWORD nameLength = 512;
        DWORD type = 0;
        DWORD bytes = 0;
        // This first call passes no buffer and only learns the data size. One extra character is
        // allocated on top so a terminator always fits.
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) break;
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        nameLength = 512;
        bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        // If the second read fails, the value is skipped; the index still advances.
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &bytes) !=
            ERROR_SUCCESS)
            continue;
        // Cuts at the first null, dropping the terminator and anything stored after it.
        data.resize(wcsnlen(data.c_str(), data.size()));
        Entry entry;
        entry.name = name;
        // Unknown or non-string values stay in the record. They keep it from ever becoming empty,
        // but they are not counted in left.
        if (type != REG_SZ || !ParseName(entry.name, entry)) {
            RecordCall(L"unknown finalize value \"" + entry.name + L"\" left alone");
            continue;
        }
        // The data is split only at the first bar, so second keeps any later bars. For deletes and
        // registrations, first is just the marker and is not used.
        const size_t bar = data.find(L'|');
        entry.first = bar == std::wstring::npos ? data : data.substr(0, bar);
        entry.second = bar == std::wstring::npos ? L"" : data.substr(bar + 1);
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
    });
    return entries;
}

bool RecordPackage(const std::wstring& productKey, const std::wstring& path, DWORD& error)
{
    HKEY key = nullptr;
    // The staged path serves as both the value name and its data, so staging the same package
    // twice leaves one value.
    error = static_cast<DWORD>(RegCreateKeyExW(HKEY_CURRENT_USER, (productKey + L"\\Installer\\Staged Packages").c_str(),
                                               0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    if (error != ERROR_SUCCESS) return false;
    error = static_cast<DWORD>(RegSetValueExW(key, path.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                              static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))));
    RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

// Carries the entry out; the note tells what was done.
bool CarryOut(const Entry& entry, const std::wstring& productKey, std::wstring& note)
{
    DWORD error = 0;
    bool done = false;
    switch (entry.kind) {
    case 0:
        note = L"delete \"" + entry.second + L"\"";
        // Only "not found" counts as already gone. Any other attribute failure falls through to
        // DeleteFileW, which reports its own error.
        if (GetFileAttributesW(entry.second.c_str()) == INVALID_FILE_ATTRIBUTES &&
            (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
            note += L": done (already gone)";
            return true;
        }
        done = DeleteFileW(entry.second.c_str()) != FALSE;
        break;
    case 1:
        if (entry.second.empty()) {
            note = L"package \"" + entry.first + L"\" staged for installation";
            done = RecordPackage(productKey, entry.first, error);
            if (done) note += L": recorded";
            else note += L": failed (" + ErrorText(error) + L")";
            return done;
        }
        note = L"move \"" + entry.first + L"\" to \"" + entry.second + L"\"";
        // A read-only destination is not overwritten: Windows' MoveFileExW refuses it with
        // "access denied"; Wine's replaces it, so the rule is kept here for both.
        if (const DWORD attributes = GetFileAttributesW(entry.second.c_str());
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            note += L": failed (" + ErrorText(ERROR_ACCESS_DENIED) + L" The destination is read-only.)";
            return false;
        }
        // COPY_ALLOWED lets the staged copy sit on another volume. WRITE_THROUGH makes the call
        // return only once the move has reached the disk.
        done = MoveFileExW(entry.first.c_str(), entry.second.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != FALSE;
        break;
    case 2:
        note = L"register \"" + entry.second + L"\"";
        // A missing component is reported with the system's reason before any attempt to load it.
        if (GetFileAttributesW(entry.second.c_str()) == INVALID_FILE_ATTRIBUTES) {
            error = GetLastError();
            note += L": failed (" + ErrorText(error) + L")";
            return false;
        }
        if (CallComponentEntry(entry.second, true) == 0) {
            note += L": done";
            return true;
        }
        note += L": failed (DllRegisterServer did not succeed)";
        return false;
    }
    // GetLastError is read right after the failing DeleteFileW or MoveFileExW, before any other
    // call can overwrite it.
    if (!done) error = GetLastError();
    note += done ? L": done" : L": failed (" + ErrorText(error) + L")";
    return done;
}

void RewriteCompletionEntry()
{
    // Both the program path and the switch are quoted, so spaces in the path survive.
    const std::wstring command = L"\"" + ProgramPath() + L"\" \"/FinishInstall\"";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunOnceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        RecordCall(L"the completion entry could not be written again: the entries left wait for the next installation");
        return;
    }
    RegSetValueExW(key, kCompletionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace

int FinishInstall()
{
    const std::wstring productKey = ProductKey();
    if (productKey.empty()) {
        RecordCall(L"finish install: no product description beside the program");
        return 1;
    }
    const std::wstring recordPath = productKey + L"\\Installer\\Finalize";
    HKEY key = nullptr;
    // A missing record means nothing is waiting, which counts as success with exit code 0.
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, recordPath.c_str(), 0, KEY_READ | KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        RecordCall(L"finish install: no finalize record (" + ErrorText(static_cast<DWORD>(opened)) + L")");
        return 0;
    }
    // The whole record is read before anything is deleted, because deleting values during
    // RegEnumValueW would shift the indexes and skip entries.
    const std::vector<Entry> entries = ReadRecord(key);
    int left = 0;
    for (const Entry& entry : entries) {
        std::wstring note;
        const bool done = CarryOut(entry, productKey, note);
        if (done) {
            // Only entries that succeeded are deleted. A failed one keeps its value, so the next
            // run retries it.
            RegDeleteValueW(key, entry.name.c_str());
        } else {
            ++left;
        }
        RecordCall(entry.name + L": " + note);
    }
    // remaining also counts values ReadRecord left alone, so unknown values keep the key in place.
    DWORD remaining = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &remaining, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    if (remaining == 0) {
        HKEY installer = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (productKey + L"\\Installer").c_str(), 0, KEY_ALL_ACCESS, &installer) ==
            ERROR_SUCCESS) {
            // RegDeleteKeyW removes only a key without subkeys, which is why it goes through the
            // parent key.
            const LONG removed = RegDeleteKeyW(installer, L"Finalize");
            RegCloseKey(installer);
            RecordCall(removed == ERROR_SUCCESS ? L"finish install: finalize record removed"
                                                : L"finish install: removing the finalize record failed (" +
                                                      ErrorText(static_cast<DWORD>(removed)) + L")");
        }
    }
    // The exit code is the number of failed entries. Ignored unknown values do not raise it.
    if (left > 0) {
        RewriteCompletionEntry();
        RecordCall(L"finish install: " + std::to_wstring(left) +
                   L" entries failed and stay in the finalize record for the next logon");
    } else {
        RecordCall(L"finish install: " + std::to_wstring(entries.size()) + L" entries done");
    }
    return left;
}
