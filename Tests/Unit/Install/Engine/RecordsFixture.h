#pragma once
// Test support for the installation records: the tools library with a product description of
// the test's own, a private registry key standing for the machine's root, temporary shell
// folders, a distribution folder and an install folder. Everything is removed afterwards.

#include "Core/Text/OvStringArray.h"
#include "Install/Engine/EngineTargets.h"
#include "Install/InstallConfiguration.h"
#include "Tests/Support/ToolsFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

class RecordsTest : public ToolsFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // More product description lines (the base gives Features 173 and 176, Name1 "Test Product",
    // Name2 "Two", MainFile "Main.exe", LauncherFile "Launch.exe").
    std::string ExtraDescription() override { return extra_; }

    // Makes a file (and its folders) with the given bytes.
    static void MakeFile(const OvString& path, const std::string& bytes = "x");
    static void CopyBuilt(const wchar_t* unixPath, const OvString& target);

    // A value of the private machine root: type and data; false when missing.
    bool ReadMachineValue(const OvString& keyPath, const wchar_t* name, DWORD& type, std::wstring& text,
                          DWORD& number, DWORD* bytes = nullptr) const;
    // A value of the product's settings (HKEY_CURRENT_USER "Software\Orvane\<product key>\<section>").
    bool ReadSettingsValue(const wchar_t* section, const wchar_t* name, DWORD& type, std::wstring& text,
                           DWORD& number) const;
    bool SettingsKeyExists(const wchar_t* section) const;

    std::string extra_;
    OvString root_;            // the test's temporary folder
    OvString distribution_;    // the installer's folder
    OvString install_;         // the destination
    OvString machineKeyPath_;  // below HKEY_CURRENT_USER
    HKEY machineRoot_ = nullptr;
};

// The previous-installation detection of the next run, by its rules, on a registry root: the
// family's uninstall keys (name prefix: name form 2) of this maker, this product's own key (name
// form 3) with the folder it proposes, and the other installations' folders.
struct Detection {
    bool found = false;
    OvString keyName;
    OvStringArray otherFolders;
    OvString programFolder;
};
Detection DetectPreviousInstallation(HKEY root, const OvString& prefix, const OvString& exact);

// A shell link loaded back through IShellLinkW.
struct LinkData {
    bool loaded = false;
    std::wstring target, arguments, folder, icon, description;
    int iconIndex = -1;
};
LinkData LoadLink(const OvString& path);
