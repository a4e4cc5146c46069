/*
 * Sets up and tears down the records-test fixture, and gives the records tests helpers to read the
 * registry back, to search for a previous installation and to load shell links. SetUp loads the
 * product information through the tools library and builds a folder tree under the temporary
 * folder. It creates a registry key below HKEY_CURRENT_USER, named with the process id, to stand
 * for the machine's root, and points the engine targets and the install configuration at these
 * places. TearDown undoes this in reverse order. COM is started in SetUp and stopped last in
 * TearDown, so LoadLink can be used anywhere in between.
 */
#include "Tests/Unit/Install/Engine/RecordsFixture.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Install/Engine/InstallationRecords.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

// Uses the two-call query: the first call with no buffer gets the size and the second fills the
// buffer. A REG_DWORD of exactly four bytes goes to number. Anything else is taken as text with
// one trailing null dropped: "abc" stored with its terminator gives 8 bytes, which is resized to 4
// characters and then trimmed to "abc". Returns false when the key cannot be opened or either
// query fails.
bool ReadValue(HKEY root, const OvString& keyPath, const wchar_t* name, DWORD& type, std::wstring& text,
               DWORD& number, DWORD* bytesOut)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD bytes = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    if (result == ERROR_SUCCESS) {
        // Two spare characters keep the buffer from being empty when the value has zero bytes, and
        // they leave room for an odd byte count.
        std::wstring buffer(bytes / sizeof(wchar_t) + 2, L'\0');
        result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &bytes);
        // A DWORD of any other size falls through to the text branch.
        if (type == REG_DWORD && bytes == sizeof(DWORD)) {
            memcpy(&number, buffer.data(), sizeof number);
        } else {
            buffer.resize(bytes / sizeof(wchar_t));
            if (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
            text = buffer;
        }
        if (bytesOut) *bytesOut = bytes;
    }
    RegCloseKey(key);
    // When the first query succeeded, this is the result of the second query.
    return result == ERROR_SUCCESS;
}

}  // namespace

void RecordsTest::SetUp()
{
    ToolsFolderTest::SetUp();
    // An ASSERT failure in the base SetUp returns only from the base, so this check is what stops
    // the setup here.
    if (HasFatalFailure()) return;
    // LoadLink's CoCreateInstance needs COM on this thread; the CoUninitialize in TearDown is the
    // matching call.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The file helpers work through the loaded tools library.
    SetLibrariesFolder(folder_);
    ASSERT_TRUE(LoadProductInformation(false, false));
    // The process id makes the registry key unique, so test processes running side by side do not
    // share it.
    const int64_t process = GetCurrentProcessId();
    root_ = folder_ + L"Records\\";
    distribution_ = root_ + L"Distribution\\";
    install_ = root_ + L"Program Files\\Orvane\\Test Product\\";
    ASSERT_TRUE(CreateDirectoryPath(distribution_ + L"Kestrel Deck\\", false));
    ASSERT_TRUE(CreateDirectoryPath(install_, false));

    machineKeyPath_ = OvFormat(L"Software\\Orvane Records Test %d\\Machine", process);
    // Removes anything an earlier process with the same id left behind, so every test starts from
    // an empty key.
    RegDeleteTreeW(HKEY_CURRENT_USER, OvFormat(L"Software\\Orvane Records Test %d", process));
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, machineKeyPath_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &machineRoot_, nullptr),
              ERROR_SUCCESS);

    // Points the engine's registry root and shell folders into the test's key and folders, so the
    // engine's writes stay inside them.
    EngineTargets& targets = GetEngineTargets();
    targets.machineRoot = machineRoot_;
    targets.commonProgramsFolder = root_ + L"Common Programs\\";
    targets.commonDesktopFolder = root_ + L"Common Desktop\\";
    targets.userApplicationDataFolder = root_ + L"User AppData\\";
    targets.productApplicationDataFolder = root_ + L"Product AppData\\";

    // Resets the configuration to its defaults first, so values set by an earlier test do not
    // carry over.
    InstallConfig() = InstallConfiguration();
    InstallConfig().installDirectory = install_;
    InstallConfig().uninstallKeyName = productKey_;
    InstallConfig().libraryFolder = distribution_ + L"Library\\";
    SetInstallerFolderOverride(distribution_);
}

void RecordsTest::TearDown()
{
    ResetEngineTargets();
    InstallConfig() = InstallConfiguration();
    SetInstallerFolderOverride(L"");
    // The handle is closed before the tree is deleted.
    if (machineRoot_) RegCloseKey(machineRoot_);
    RegDeleteTreeW(HKEY_CURRENT_USER, OvFormat(L"Software\\Orvane Records Test %d",
                                               static_cast<int64_t>(GetCurrentProcessId())));
    ToolsFolderTest::TearDown();
    CoUninitialize();
}

void RecordsTest::MakeFile(const OvString& path, const std::string& bytes)
{
    // An ASSERT failure here returns from MakeFile only; the calling test goes on.
    ASSERT_TRUE(CreateDirectoryPath(GetFolderOfPath(path), false)) << path.c_str();
    WriteText(path, bytes);
}

void RecordsTest::CopyBuilt(const wchar_t* unixPath, const OvString& target)
{
    ASSERT_TRUE(CreateDirectoryPath(GetFolderOfPath(target), false));
    // FALSE lets the copy overwrite an existing target.
    ASSERT_TRUE(CopyFileW(BuildFile(unixPath), target, FALSE)) << target.c_str();
}

bool RecordsTest::ReadMachineValue(const OvString& keyPath, const wchar_t* name, DWORD& type, std::wstring& text,
                                   DWORD& number, DWORD* bytes) const
{
    return ReadValue(machineRoot_, keyPath, name, type, text, number, bytes);
}

bool RecordsTest::ReadSettingsValue(const wchar_t* section, const wchar_t* name, DWORD& type, std::wstring& text,
                                    DWORD& number) const
{
    OvString path = L"Software\\Orvane\\" + productKey_;
    // An empty section reads the product key itself.
    if (*section) path += OvString(L"\\") + section;
    return ReadValue(HKEY_CURRENT_USER, path, name, type, text, number, nullptr);
}

bool RecordsTest::SettingsKeyExists(const wchar_t* section) const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvane\\" + productKey_ + L"\\" + section, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Walks the uninstall subkeys. A key counts only if its name starts with prefix (case ignored) and
// its Publisher matches the maker's name (case ignored). The key equal to exact (case kept) gives
// found, keyName and programFolder; every other match adds its non-empty InstallLocation, with a
// backslash ensured, to otherFolders.
Detection DetectPreviousInstallation(HKEY root, const OvString& prefix, const OvString& exact)
{
    Detection result;
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(root, kUninstallRootKey, 0, KEY_READ, &uninstall) != ERROR_SUCCESS) return result;
    OvStringArray others;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExW overwrites length with the name's length, so it is reset on every pass;
        // any failure, including a name too long for the buffer, ends the loop.
        DWORD length = 256;
        if (RegEnumKeyExW(uninstall, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const OvString key(name);
        if (!key.Left(prefix.Length()).EqualsNoCase(prefix)) continue;
        wchar_t publisher[256] = {};
        DWORD bytes = sizeof publisher;
        RegGetValueW(uninstall, key, L"Publisher", RRF_RT_REG_SZ, nullptr, publisher, &bytes);
        if (!OvString(publisher).EqualsNoCase(kMakerPublisher)) continue;
        if (key.Equals(exact)) {
            result.found = true;
            result.keyName = key;
            wchar_t location[MAX_PATH] = {};
            bytes = sizeof location;
            RegGetValueW(uninstall, key, L"InstallLocation", RRF_RT_REG_SZ, nullptr, location, &bytes);
            // programFolder is kept as stored, with no trailing backslash added, unlike
            // otherFolders.
            result.programFolder = location;
        } else {
            others.Add(key);
        }
    }
    for (const OvString& other : others) {
        wchar_t location[MAX_PATH] = {};
        DWORD bytes = sizeof location;
        if (RegGetValueW(uninstall, other, L"InstallLocation", RRF_RT_REG_SZ, nullptr, location, &bytes) ==
                ERROR_SUCCESS &&
            location[0])
            result.otherFolders.Add(EnsureTrailingBackslash(location));
    }
    RegCloseKey(uninstall);
    return result;
}


// Creates a ShellLink object, loads the file through IPersistFile and copies its fields. If
// creation or loading fails, loaded stays false and the strings stay empty. COM must already be
// started on the thread.
LinkData LoadLink(const OvString& path)
{
    LinkData data;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return data;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path, STGM_READ))) {
            data.loaded = true;
            wchar_t text[MAX_PATH * 2] = {};
            // SLGP_RAWPATH returns the path as stored, with environment variables not expanded.
            link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
            data.target = text;
            // The buffer is cleared before each getter, so a getter that writes nothing leaves an
            // empty field rather than the text of the previous field.
            text[0] = 0;
            link->GetArguments(text, MAX_PATH * 2);
            data.arguments = text;
            text[0] = 0;
            link->GetWorkingDirectory(text, MAX_PATH * 2);
            data.folder = text;
            text[0] = 0;
            link->GetIconLocation(text, MAX_PATH * 2, &data.iconIndex);
            data.icon = text;
            text[0] = 0;
            link->GetDescription(text, MAX_PATH * 2);
            data.description = text;
        }
        file->Release();
    }
    link->Release();
    return data;
}

