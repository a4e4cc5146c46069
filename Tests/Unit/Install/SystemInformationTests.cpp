// The Windows code table, the processor feature word and the browser version text.

#include "Install/BrowserDetection.h"
#include "Install/SystemInformation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row gives ClassifyOs's inputs and the code and name it should return.
struct OsCase {
    DWORD platform, major, minor;
    const wchar_t* servicePack;
    int code;
    const wchar_t* name;
};

TEST(SystemInformation, OsCodeTable)
{
    const DWORD k9x = VER_PLATFORM_WIN32_WINDOWS, kNt = VER_PLATFORM_WIN32_NT;
    const OsCase cases[] = {
        {k9x, 4, 0, L"", 1000, L"Microsoft Windows 95"},
        {k9x, 4, 10, L"", 1001, L"Microsoft Windows 98"},
        {k9x, 4, 10, L" A ", 1002, L"Microsoft Windows 98"},
        {k9x, 4, 10, L"A", 1001, L"Microsoft Windows 98"},   // the second character decides
        {k9x, 4, 90, L"", 1003, L"Microsoft Windows ME"},
        {k9x, 4, 50, L"", 0, L"Unknown OS"},
        {kNt, 3, 51, L"", 1004, L"Microsoft Windows NT"},
        {kNt, 4, 0, L"", 1004, L"Microsoft Windows NT"},
        {kNt, 5, 0, L"", 1005, L"Microsoft Windows 2000"},
        {kNt, 5, 1, L"", 1006, L"Microsoft Windows XP"},
        {kNt, 5, 2, L"", 1007, L"Microsoft Windows Server 2003"},
        {kNt, 5, 3, L"", 0, L"Unknown OS"},
        {kNt, 6, 0, L"", 1008, L"Microsoft Windows Vista"},
        {kNt, 6, 1, L"", 1009, L"Microsoft Windows 7"},
        {kNt, 6, 2, L"", 1010, L"Microsoft Windows 8"},
        {kNt, 6, 3, L"", 1011, L"Microsoft Windows 8.1"},
        {kNt, 6, 4, L"", 1013, L"Microsoft Windows New (6.4)"},
        {kNt, 7, 0, L"", 1013, L"Microsoft Windows New (7.0)"},
        {kNt, 10, 0, L"", 1012, L"Microsoft Windows 10"},
        {kNt, 10, 1, L"", 1013, L"Microsoft Windows New (10.1)"},
        {kNt, 11, 0, L"", 1013, L"Microsoft Windows New (11.0)"},
        {VER_PLATFORM_WIN32s, 3, 1, L"", 0, L"Unknown OS"},
    };
    // Each case gets a fresh name, so no text carries over from the previous row.
    for (const OsCase& c : cases) {
        OvString name;
        EXPECT_EQ(ClassifyOs(c.platform, c.major, c.minor, c.servicePack, &name), c.code)
            << c.platform << " " << c.major << "." << c.minor;
        EXPECT_STREQ(name.c_str(), c.name);
    }
}

TEST(SystemInformation, RunningWindowsIsComputedOnceAndAccepted)
{
    // Wine's 32-bit prefix reports Windows 7.
    EXPECT_EQ(OsCode(), 1009);
    // OsCode and OsName describe the system running the tests, so these values hold only where the
    // environment reports Windows 7.
    EXPECT_STREQ(OsName().c_str(), L"Microsoft Windows 7");
}

TEST(SystemInformation, FeatureWordFromCpuid)
{
    // With no processor bits set, only kFeatureBase remains.
    EXPECT_EQ(FeaturesFromCpuid(0, 0), static_cast<DWORD>(kFeatureBase));
    // CPUID leaf 1 EDX bits: 23 MMX, 25 SSE, 26 SSE2. The second argument takes EDX, and the first
    // takes ECX, whose bits 0, 9, 19 and 20 are SSE3, SSSE3, SSE4.1 and SSE4.2.
    const DWORD mmx = 1u << 23, sse = 1u << 25, sse2 = 1u << 26;
    EXPECT_EQ(FeaturesFromCpuid(0, mmx | sse | sse2),
              static_cast<DWORD>(kFeatureBase | kFeatureMmx | kFeatureSse | kFeatureSse2));
    EXPECT_EQ(FeaturesFromCpuid((1u << 0) | (1u << 9) | (1u << 19) | (1u << 20), 0),
              static_cast<DWORD>(kFeatureBase | kFeatureSse3 | kFeatureSsse3 | kFeatureSse41 | kFeatureSse42));
    // This machine's processor has what the check needs.
    EXPECT_EQ(ProcessorFeatures() & (kFeatureMmx | kFeatureSse2), static_cast<DWORD>(kFeatureMmx | kFeatureSse2));
}

TEST(BrowserDetection, VersionTexts)
{
    // Each of up to four parts takes 16 bits, the first part highest, so "4.72.3110.8" packs as
    // 4<<48 | 72<<32 | 3110<<16 | 8.
    EXPECT_EQ(ParseVersion64(L"4.72.3110.8"), (4ull << 48) | (72ull << 32) | (3110ull << 16) | 8ull);
    EXPECT_EQ(ParseVersion64(L"6"), 6ull << 48);
    EXPECT_EQ(ParseVersion64(L"5.0.0.0"), 5ull << 48);
    // Parts beyond the fourth are dropped.
    EXPECT_EQ(ParseVersion64(L"9.11.9600.18376.77"), (9ull << 48) | (11ull << 32) | (9600ull << 16) | 18376ull);
    EXPECT_EQ(ParseVersion64(L""), 0ull);
    // Packing most significant part first makes plain integer comparison follow version order.
    EXPECT_LT(ParseVersion64(L"4.72.3110.8"), ParseVersion64(L"5.0.0.0"));
    EXPECT_LT(ParseVersion64(L"5.0.0.0"), ParseVersion64(L"5.0.0.1"));
}

TEST(BrowserDetection, WineAnswersANewEnoughBrowser)
{
    // COM is initialized around DetectBrowser and released right after it.
    CoInitialize(nullptr);
    const BrowserInfo info = DetectBrowser();
    CoUninitialize();
    EXPECT_TRUE(info.controlAvailable);
    EXPECT_GE(info.version, ParseVersion64(L"5.0.0.0"));
}

}  // namespace
