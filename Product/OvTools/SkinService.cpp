/*
 * Loads a skin folder's main.xml into a new set of elements and text styles, and answers lookups
 * against the current set. LoadSkin checks the folder and the root element, then ReadElements and
 * ReadTextStyles walk the document's cursor in turn; each logs and skips a bad entry instead of
 * refusing the skin. A successful load swaps the new set in and keeps the old one alive in
 * replaced_, so element pointers handed out earlier stay usable. A failed load leaves the previous
 * skin and folder in place. Lookups compare names case-insensitively and return the first match.
 */
#include "Product/OvTools/SkinService.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvErrorText.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Xml/OvXmlDocument.h"
#include "Product/OvTools/LogFile.h"
#include "Product/Shared/WicDecoder.h"

#include <cwchar>

namespace {

constexpr const wchar_t* kScope = L"SkinService::LoadSkin";
// These are the bounds for width, height and margins, for the Elements scale, and for the states
// count. The fault texts below repeat 4096, 8 and 64, so they must change together.
constexpr int kMaxNaturalSize = 4096;
constexpr int kMaxScale = 8;
constexpr int kMaxPictures = 64;

// A whole decimal number within [low, high].
bool ParseNumber(const OvString& text, int low, int high, int& value)
{
    // Empty text fails rather than reading as zero. wcstol skips leading white space and takes a
    // sign, so " 12" and "+12" pass. "12px" and "12 " fail because end must reach the terminator,
    // and an overflowing value comes back clamped and fails the range check.
    if (text.IsEmpty()) return false;
    wchar_t* end = nullptr;
    const long number = wcstol(text.c_str(), &end, 10);
    if (!end || *end != 0 || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// "left,top,right,bottom".
bool ParseMargins(const OvString& text, RECT& margins)
{
    // Resetting first means a failed parse leaves zero margins, and an empty attribute means no
    // fixed margins.
    margins = {0, 0, 0, 0};
    if (text.IsEmpty()) return true;
    int values[4] = {};
    int start = 0;
    for (int i = 0; i < 4; ++i) {
        int comma = text.Find(L',', start);
        // There must be exactly four pieces: the first three must end at a comma and the last must
        // not. So "1,2,3" and "1,2,3,4,5" both fail, while "2, 3,4,5" gives {2,3,4,5} after
        // trimming.
        if ((i < 3) != (comma >= 0)) return false;
        if (comma < 0) comma = text.Length();
        OvString piece = text.Mid(start, comma - start);
        if (!ParseNumber(piece.Trim(), 0, kMaxNaturalSize, values[i])) return false;
        start = comma + 1;
    }
    margins = {values[0], values[1], values[2], values[3]};
    return true;
}

// "#RRGGBB".
bool ParseColour(const OvString& text, COLORREF& colour)
{
    // Only the seven-character form is accepted, so "#abc" or text without the hash fails.
    if (text.Length() != 7 || text[0] != L'#') return false;
    unsigned value = 0;
    for (int i = 1; i < 7; ++i) {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else return false;
        value = value * 16 + digit;
    }
    // RGB puts red in the low byte, so the value read as 0xRRGGBB is split and reordered:
    // "#1A2B3C" gives red 0x1A, green 0x2B and blue 0x3C.
    colour = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return true;
}

// The colour names a text style may carry.
constexpr const wchar_t* kColourNames[] = {L"TextColor", L"OverTextColor", L"PressedTextColor", L"DisabledTextColor"};

}  // namespace

void SkinService::SetTitleBarIcon(const wchar_t* name)
{
    icon_ = name;
    log_.Log(L"SkinService::SetTitleBarIcon", name);
}

void SkinService::LogFault(const OvString& file, const OvString& fault)
{
    log_.Log(kScope, OvFormat(L"Fault in %s: %s", file, fault));
}

bool SkinService::LoadSkin(const wchar_t* folder)
{
    OvString path = EnsureTrailingBackslash(folder ? folder : L"");
    // A null or empty folder is refused before any file access, but path is still built so the log
    // line shows what was asked for.
    if (!folder || !*folder || !DirectoryExists(path)) {
        log_.Log(kScope, L"No skin folder " + path);
        return false;
    }
    log_.Log(kScope, path);

    const OvString file = path + L"main.xml";
    OvXmlDocument document;
    if (!document.LoadFile(file)) {
        // On a failed load the attributes choose the message. A missing file reports
        // GetFileAttributesW's own error, and a folder named main.xml reports access denied.
        // Otherwise the parser's result text is used, or a fixed phrase when it has none.
        const DWORD attributes = GetFileAttributesW(file);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            LogFault(file, L"cannot be read: " + OvErrorText(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError()
                                                                                                   : ERROR_ACCESS_DENIED));
        else
            LogFault(file, document.GetResult().IsEmpty() ? OvString(L"not well-formed XML") : document.GetResult());
        log_.Log(kScope, L"Skin refused: " + path);
        return false;
    }
    if (!document.FindElement(L"/KDMS")) {
        LogFault(file, L"the root element is not KDMS");
        log_.Log(kScope, L"Skin refused: " + path);
        return false;
    }
    OvString name = document.GetAttribute(document.GetCurrentElement(), L"name");
    if (name.IsEmpty()) {
        // Without a name attribute the folder's last part is used: "C:\Skins\Blue\" loses its
        // trailing backslash and then everything up to the last backslash, giving "Blue".
        name = path.Left(path.Length() - 1);
        name = name.Mid(name.ReverseFind(L'\\') + 1);
    }

    auto skin = std::make_unique<Skin>();
    // Elements are read first because ReadElements leaves the cursor back at the root level, where
    // ReadTextStyles looks for TextStyles. Bad entries in either are only logged, so a skin with
    // no usable entries still loads.
    ReadElements(document, path, *skin);
    ReadTextStyles(document, file, *skin);
    log_.Log(kScope, OvFormat(L"Skin %s loaded: %d elements, %d text styles", name,
                              static_cast<int>(skin->elements.size()), static_cast<int>(skin->styles.size())));
    // The old skin is kept rather than freed, since callers may still hold its elements, so each
    // load keeps one more skin in memory.
    if (skin_) replaced_.push_back(std::move(skin_));
    skin_ = std::move(skin);
    // folder_ changes only here, so QuerySkinFolder reports the folder of the last skin that
    // loaded.
    folder_ = path;
    return true;
}

void SkinService::ReadElements(OvXmlDocument& document, const OvString& folder, Skin& skin)
{
    const OvString file = folder + L"main.xml";
    // A skin without an Elements block has no elements but is still accepted.
    if (!document.FindChildElement(L"Elements", true)) return;
    int scale = 1;
    const OvString scaleText = document.GetAttribute(document.GetChildElement(), L"scale");
    // A bad scale is logged and replaced by 1 instead of refusing the elements.
    if (!scaleText.IsEmpty() && !ParseNumber(scaleText, 1, kMaxScale, scale)) {
        LogFault(file, L"Elements: scale \"" + scaleText + L"\" is not a number from 1 to 8; 1 is used");
        scale = 1;
    }
    if (!document.EnterElement()) return;
    // The first search starts from the beginning, and later ones continue after the previous
    // Element.
    for (bool restart = true; document.FindChildElement(L"Element", restart); restart = false) {
        const int index = document.GetChildElement();
        const OvString group = document.GetAttribute(index, L"group");
        const OvString name = document.GetAttribute(index, L"name");
        const OvString label = OvFormat(L"element %s::%s", group, name);
        SkinElement::Layout layout;
        layout.scale = scale;
        OvString fault;
        // The checks run in order and only the first fault is reported. "::" is refused because
        // FindElementByName splits at it.
        if (group.IsEmpty() || name.IsEmpty() || group.Find(L"::") >= 0 || name.Find(L"::") >= 0)
            fault = L"a group and a name (without \"::\") are needed";
        else if (!ParseNumber(document.GetAttribute(index, L"width"), 1, kMaxNaturalSize, layout.width) ||
                 !ParseNumber(document.GetAttribute(index, L"height"), 1, kMaxNaturalSize, layout.height))
            fault = L"width and height must be numbers from 1 to 4096";
        else if (!ParseNumber(document.GetAttribute(index, L"states"), 1, kMaxPictures, layout.pictures))
            fault = L"states must be a number from 1 to 64";
        else if (!ParseMargins(document.GetAttribute(index, L"margins"), layout.margins))
            fault = L"margins must be four numbers \"left,top,right,bottom\"";
        if (fault.IsEmpty()) {
            // Duplicates are matched case-insensitively, as FindElement matches, so a later one
            // could never be found.
            for (const auto& existing : skin.elements) {
                if (existing->Group().EqualsNoCase(group) && existing->Name().EqualsNoCase(name))
                    fault = L"named twice; the first is kept";
            }
        }
        OvString pictureName = document.GetAttribute(index, L"file");
        // The picture must stay in the skin folder, so separators, drive colons and ".." are
        // refused.
        if (fault.IsEmpty() && (pictureName.IsEmpty() || pictureName.Find(L'\\') >= 0 || pictureName.Find(L'/') >= 0 ||
                                pictureName.Find(L':') >= 0 || pictureName.Equals(L"..")))
            fault = L"the file must be a file name in the skin folder";
        HBITMAP bitmap = nullptr;
        if (fault.IsEmpty()) {
            int width = 0, height = 0;
            HRESULT result = S_OK;
            bitmap = WicDecoder::Decode(folder + pictureName, width, height, result);
            if (!bitmap) {
                fault = L"picture " + pictureName + L" cannot be read: " + OvErrorText(static_cast<DWORD>(result));
            } else if (width != layout.width * scale || height != layout.height * scale * layout.pictures) {
                fault = OvFormat(L"picture %s is %d x %d pixels, not %d x %d", pictureName, width, height,
                                 layout.width * scale, layout.height * scale * layout.pictures);
                // A picture of the wrong size is freed here; on success the bitmap handle passes
                // to the new element.
                DeleteObject(bitmap);
                bitmap = nullptr;
            }
        }
        if (!fault.IsEmpty()) {
            LogFault(file, label + L": " + fault);
            // continue still runs the loop step, so the next search resumes after this Element.
            continue;
        }
        skin.elements.push_back(std::make_unique<SkinElement>(group, name, layout, bitmap, windows_));
    }
    // Returning to the parent level lets the caller search the siblings of Elements.
    document.LeaveElement();
}

void SkinService::ReadTextStyles(OvXmlDocument& document, const OvString& file, Skin& skin)
{
    // Styles with the same name are all kept, and FindTextStyle returns the first.
    if (!document.FindChildElement(L"TextStyles", true) || !document.EnterElement()) return;
    for (bool restart = true; document.FindChildElement(L"Style", restart); restart = false) {
        const int index = document.GetChildElement();
        const OvString name = document.GetAttribute(index, L"name");
        if (name.IsEmpty()) {
            LogFault(file, L"a text style without a name is ignored");
            continue;
        }
        auto style = std::make_unique<SkinTextStyle>(name);
        for (const wchar_t* colourName : kColourNames) {
            const OvString text = document.GetAttribute(index, colourName);
            // A missing colour is simply not added, so GetColour reports false for it. An invalid
            // one is logged and the style keeps its other colours.
            if (text.IsEmpty()) continue;
            COLORREF colour = 0;
            if (ParseColour(text, colour))
                style->AddColour(colourName, colour);
            else
                LogFault(file, OvFormat(L"style %s: %s \"%s\" is not a colour #RRGGBB", name, colourName, text));
        }
        skin.styles.push_back(std::move(style));
    }
    document.LeaveElement();
}

IOvSkinElement* SkinService::FindElement(const wchar_t* group, const wchar_t* name)
{
    // Without a loaded skin, or with a null argument, there is nothing to search.
    if (!skin_ || !group || !name) return nullptr;
    for (const auto& element : skin_->elements) {
        if (element->Group().EqualsNoCase(group) && element->Name().EqualsNoCase(name)) return element.get();
    }
    return nullptr;
}

IOvSkinElement* SkinService::FindElementByName(const wchar_t* groupAndName)
{
    const OvString text(groupAndName ? groupAndName : L"");
    const int separator = text.Find(L"::");
    // "Buttons::Play" splits at 7 into "Buttons" and "Play", while no separator or a leading one
    // gives null. The split is at the first "::", so "a::b::c" looks for the name "b::c", which
    // the loader never accepts.
    if (separator <= 0) return nullptr;
    return FindElement(text.Left(separator), text.Mid(separator + 2));
}

IOvTextStyle* SkinService::FindTextStyle(const wchar_t* name)
{
    if (!skin_ || !name) return nullptr;
    for (const auto& style : skin_->styles) {
        if (style->Name().EqualsNoCase(name)) return style.get();
    }
    return nullptr;
}
