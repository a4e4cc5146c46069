#pragma once
// Support of the association tests: a private folder and a private registry key per test process,
// UTF-8 files, an in-memory catalogue source and a dump of a registry tree.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"
#include "Install/Associations/ICatalogueSources.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// "Z:" + a Unix path of the build, with backslashes.
OvString BuildFilePath(const wchar_t* unixPath);

// A folder of the test process, removed at the end of each test.
class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes text as UTF-8 (no byte order mark) to folder_ + name; the full path.
    OvString WriteFile(const OvString& name, const std::wstring& text);

    OvString folder_;
};

// A registry key of the test process under HKEY_CURRENT_USER, removed before and after each test.
class PrivateKeyTest : public PrivateFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    OvString key_;   // "Software\Orvane Association Tests <pid>"
};

// Every key and value below a key, one line each ("key" or "key|name|type|data"), in a fixed
// order; empty when the key does not exist.
std::vector<std::wstring> DumpTree(HKEY base, const OvString& key);

// A string value (or "<missing>", or "<type N>" for another type).
std::wstring ReadString(HKEY base, const OvString& key, const wchar_t* name);
// A DWORD value, or -1 when there is none.
long long ReadDword(HKEY base, const OvString& key, const wchar_t* name);
void SetString(HKEY base, const OvString& key, const wchar_t* name, const wchar_t* data);
void SetDword(HKEY base, const OvString& key, const wchar_t* name, DWORD data);
bool KeyExists(HKEY base, const OvString& key);

// The catalogue's sources held in memory.
class MemorySources : public ICatalogueSources {
public:
    OvString path;
    std::map<std::wstring, std::wstring> productStrings;
    std::map<int, bool> features;   // absent: yes
    std::vector<std::pair<std::wstring, int>> plugins;   // name, interface version

    OvString FindCatalogueFile() override { return path; }
    OvString GetProductString(const wchar_t* query) override
    {
        auto it = productStrings.find(query);
        return it == productStrings.end() ? OvString() : OvString(it->second.c_str());
    }
    bool HasFeature(int number) override
    {
        auto it = features.find(number);
        return it == features.end() || it->second;
    }
    OvStringArray ListInputPlugins() override
    {
        OvStringArray names;
        for (const auto& plugin : plugins) names.Add(plugin.first.c_str());
        return names;
    }
    int GetInputPluginVersion(const OvString& name) override
    {
        for (const auto& plugin : plugins)
            if (name == plugin.first.c_str()) return plugin.second;
        return -1;
    }
};

// The items joined with "," for compact comparisons.
std::wstring Joined(const OvStringArray& items);
