/*
 * Answers the library's questions about the product from one INI document. Load reads the
 * document, by default ProductInfo.ini in the folder given at construction, and checks that
 * [Product] has every required value. The other methods read [Product] and [Colours] values, or
 * resolve path queries through Lookup. Queries made before any Load read an empty document and get
 * their fallbacks or empty text.
 */
#include "Product/OvTools/ProductDescription.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvStringFormat.h"

#include <cwchar>

namespace {
// Load fails when any of these [Product] values is absent or empty.
const wchar_t* const kRequired[] = {L"Name0", L"Name1", L"Name2", L"Name3", L"MainFile", L"LauncherFile"};

// Accepts only a whole base-10 number, with optional spaces around it: " 12 " gives 12, while
// "12a" and "" fail.
bool ParseInt(const OvString& text, int& value)
{
    OvString t(text);
    t.Trim();
    if (t.IsEmpty()) return false;
    wchar_t* end = nullptr;
    long v = wcstol(t, &end, 10);
    if (*end) return false;
    value = static_cast<int>(v);
    return true;
}
}  // namespace

bool ProductDescription::Load(const wchar_t* path, OvDllString& error, bool reload)
{
    // A loaded description is kept unless a reload is asked for. A failed reload leaves loaded_
    // false.
    if (loaded_ && !reload) return true;
    loaded_ = false;
    OvString file = path && *path ? OvString(path) : EnsureTrailingBackslash(folder_) + kFileName;
    OvString problem;
    // Values are read as written; backslash escapes are not unescaped here, unlike in .lng files.
    if (!document_.Load(file, false, problem)) {
        error.Set(L"The product description could not be loaded. " + problem);
        return false;
    }
    for (const wchar_t* name : kRequired) {
        if (document_.Get(L"Product", name).IsEmpty()) {
            error.Set(OvFormat(L"The product description %s has no value [Product] %s.", file, name));
            return false;
        }
    }
    loaded_ = true;
    return true;
}

OvString ProductDescription::Name(int form) const
{
    return document_.Get(L"Product", OvFormat(L"Name%d", form));
}

void ProductDescription::QueryName(int form, OvDllString& name) { name.Set(Name(form)); }

void ProductDescription::QueryMainFileName(OvDllString& name) { name.Set(document_.Get(L"Product", L"MainFile")); }

void ProductDescription::QueryLauncherFileName(OvDllString& name)
{
    name.Set(document_.Get(L"Product", L"LauncherFile"));
}

bool ProductDescription::HasFeature(int number)
{
    OvString features = document_.Get(L"Product", L"Features");
    int start = 0;
    // Runs i one past the end so the last item is checked too. For example, "1, 4,7" finds 4,
    // because ParseInt trims the spaces.
    for (int i = 0; i <= features.Length(); ++i) {
        if (i == features.Length() || features[i] == L',') {
            int value;
            if (ParseInt(features.Mid(start, i - start), value) && value == number) return true;
            start = i + 1;
        }
    }
    return false;
}

OvString ProductDescription::Lookup(const wchar_t* pathText, const wchar_t* fallback) const
{
    // "/root/Section.../Name": the root is skipped, the last piece is the name.
    OvString path(pathText);
    if (!path.StartsWith(L"/")) return OvString(fallback);
    int rootEnd = path.Find(L'/', 1);
    int nameStart = path.ReverseFind(L'/');
    if (rootEnd < 0 || nameStart <= rootEnd) return OvString(fallback);
    OvString section = path.Mid(rootEnd + 1, nameStart - rootEnd - 1);
    OvString name = path.Mid(nameStart + 1);
    if (!document_.Has(section, name)) return OvString(fallback);
    return document_.Get(section, name);
}

void ProductDescription::QueryString(const wchar_t* path, const wchar_t* fallback, OvDllString& value)
{
    value.Set(Lookup(path, fallback));
}

int ProductDescription::GetInt(const wchar_t* path, int fallback)
{
    int value;
    // An absent value, an empty one, or one that is not a number gives the fallback.
    return ParseInt(Lookup(path, L""), value) ? value : fallback;
}

HWND ProductDescription::GetMainWindow()
{
    OvString windowClass = document_.Get(L"Product", L"MainWindowClass");
    // Without a MainWindowClass, the product never counts as running.
    return windowClass.IsEmpty() ? nullptr : FindWindowW(windowClass, nullptr);
}

bool ProductDescription::IsRunning() { return GetMainWindow() != nullptr; }

void ProductDescription::CloseRunningCopy()
{
    // Asks the main window to close and gives the copy up to 5 seconds to do so.
    HWND window = GetMainWindow();
    if (!window) return;
    PostMessageW(window, WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount();
    while (IsWindow(window) && GetTickCount() - start < 5000) Sleep(50);
}

void ProductDescription::QueryProductFolder(OvDllString& folder)
{
    folder.Set(document_.Get(L"Product", L"ProductFolder"));
}

COLORREF ProductDescription::GetColour(int number)
{
    // "#RRGGBB" in [Colours]; black when absent.
    OvString text = document_.Get(L"Colours", OvFormat(L"%d", number));
    // Anything other than '#' followed by six characters is black. For example, "#FF8000" gives
    // red 255, green 128 and blue 0.
    if (text.Length() != 7 || text[0] != L'#') return RGB(0, 0, 0);
    unsigned long rgb = wcstoul(text.c_str() + 1, nullptr, 16);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
