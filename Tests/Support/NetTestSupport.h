#pragma once
// Test support for downloading: the test server on 127.0.0.1 (started by the ctest fixture, its
// port in OV_NET_SERVER_STATE/port), the server's generated bodies, and a fixture whose folder
// holds the tools and reader libraries.

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/FileBytes.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// Byte i of a generated body of n bytes.
inline std::string ServerBody(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + 7) % 251);
    return data;
}

// Whether a line of the log written under scope holds text.
inline bool LogHas(const LogReader& log, const wchar_t* scope, const wchar_t* text)
{
    for (const OvString& line : log.Texts(scope))
        if (line.Find(text) >= 0) return true;
    return false;
}

class NetTest : public ToolsLoadedTest {
protected:
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(CopyFileW(BuildFile(OV_READER_DLL_PATH), folder_ + L"OvReader.dll", FALSE));
        const std::string port = ReadWholeFile(BuildFile(OV_NET_SERVER_STATE) + L"\\port");
        ASSERT_NE(port, "<missing>") << "the test server is not running";
        base_ = OvString(L"http://127.0.0.1:") + OvString::FromNarrow(port.c_str());
        work_ = folder_ + L"Work\\";
        ASSERT_TRUE(CreateDirectoryW(work_, nullptr));
    }

    OvString Url(const wchar_t* path) const { return base_ + path; }

    OvString base_;
    OvString work_;
};
