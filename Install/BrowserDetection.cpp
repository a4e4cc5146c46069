/*
 * Answers two questions: whether the web browser COM object can be created, and which version is
 * recorded in the registry. A test seam can replace each answer. ParseVersion64 packs the version
 * text into four 16-bit fields.
 */
#include "Install/BrowserDetection.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/TestSeams.h"

#include <windows.h>
#include <objbase.h>

namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kWebBrowserClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// The object is created only as a test and released at once. Any C++ exception is caught and
// becomes E_UNEXPECTED.
bool CreateWebBrowserControl()
{
    IUnknown* control = nullptr;
    HRESULT result = E_FAIL;
    try {
        result = CoCreateInstance(kWebBrowserClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&control));
    } catch (...) {
        result = E_UNEXPECTED;
    }
    if (SUCCEEDED(result) && control) control->Release();
    // The HRESULT is logged as an unsigned 32-bit hex value.
    OvLogReport(L"DetectBrowser", L"Web browser control: 0x%08X", static_cast<int64_t>(static_cast<uint32_t>(result)));
    return SUCCEEDED(result) && control;
}

OvString ReadVersionText()
{
    wchar_t value[256] = {};
    // The size is given in bytes and leaves room for one wide character, so the buffer still ends
    // in a zero.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", L"Version", RRF_RT_REG_SZ, nullptr,
                     value, &size) != ERROR_SUCCESS || !value[0])
        return L"1.0.0.0";
    return value;
}

}  // namespace

uint64_t ParseVersion64(const wchar_t* text)
{
    OvStringArray parts;
    parts.Split(text, L".");
    uint64_t version = 0;
    for (int i = 0; i < 4; ++i) {
        // Text that is not a number gives 0, each field is masked to 16 bits, and parts after the
        // fourth are ignored. Example: "6.1" gives 0x0006000100000000.
        const uint64_t field = i < parts.GetCount() ? (wcstoul(parts[i], nullptr, 10) & 0xFFFF) : 0;
        version = (version << 16) | field;
    }
    return version;
}

BrowserInfo DetectBrowser()
{
    BrowserInfo info;
    OvString seam;
    // The seam counts as available only when it is exactly "1".
    info.controlAvailable = GetTestSeam(L"BrowserControl", seam) ? seam == L"1" : CreateWebBrowserControl();
    const OvString version = GetTestSeam(L"BrowserVersion", seam) ? seam : ReadVersionText();
    info.version = ParseVersion64(version);
    OvLogReport(L"DetectBrowser", L"Control %s, version %s", info.controlAvailable ? L"available" : L"not available",
                version);
    return info;
}
