/*
 * Recognises the stored forms of a location text and converts between them and a path plus an
 * OvPropertyMap. UnpackLocationText picks ReadTaggedFileName, which parses an XMLFN document with
 * OvXmlDocument, or SplitTrailingProperty. WriteTaggedFileName builds the tagged form back through
 * WriteItems.
 */
#include "Core/Props/OvStoredFormats.h"

#include "Core/Xml/OvXmlDocument.h"

#include <cwchar>

namespace {

bool IsLetter(wchar_t c) { return OvStringGlobals::Get()->IsLetter(c); }

constexpr wchar_t kFilename[] = L"Filename";

}  // namespace

bool IsTaggedFileName(const wchar_t* text) { return OvString(text).StartsWithNoCase(L"<XMLFN version="); }

bool IsDriveTokenPath(const wchar_t* text)
{
    if (!text || text[0] != L'(') return false;
    int letters = 0;
    const wchar_t* p = text + 1;
    // The scan stops at the first ')' or at the terminator and rejects any character other than a
    // letter or a blank, so "(A):" fails with only one letter.
    for (; *p && *p != L')'; ++p) {
        if (IsLetter(*p)) ++letters;
        else if (*p != L' ') return false;
    }
    // p[1] is read only after p[0] was found to be ')', so the scan never passes the terminator.
    return letters >= 2 && p[0] == L')' && p[1] == L':';
}

bool IsSpecialLocationText(const wchar_t* text)
{
    const OvString s(text);
    return s.FindNoCase(L".tvlb") >= 0 || s.FindNoCase(L".ovtv") >= 0 || s.FindNoCase(L".tvgd") >= 0 ||
           IsDriveTokenPath(s) || s.StartsWithNoCase(L"<XMLPH version=");
}

bool IsVolumePath(const wchar_t* text)
{
    const OvString s(text);
    // Length() > 13 keeps index 13 inside the text; "(0x" takes indexes 0 to 2, leaving eight
    // characters at 3 to 10 before the ')'.
    return s.StartsWith(L"(0x") && s.Length() > 13 && s[11] == L')' && s[12] == L':' && s[13] == L'\\';
}

bool IsPlainLocalPath(const wchar_t* text)
{
    const OvString s(text);
    return !s.IsEmpty() && !IsVolumePath(s) && s.Find(L"://") < 0 && !IsSpecialLocationText(s);
}

bool SplitTrailingProperty(const wchar_t* text, OvString& path, OvString& data)
{
    const OvString s(text);
    path = s;
    data.Empty();
    if (s.Find(L"://") >= 0 || s.EndsWith(L"\\")) return false;
    const int semicolon = s.ReverseFind(L';');
    const int dot = s.ReverseFind(L'.');
    // A missing ';' gives -1, which is never past a dot, so it fails here. Example: "C:\a.mp3;x"
    // has the dot at 4 and the ';' at 8, giving an extension of 3, the path "C:\a.mp3" and the
    // data "x".
    if (dot < 0 || semicolon <= dot) return false;
    const int extension = semicolon - dot - 1;
    if (extension < 1 || extension > 5) return false;
    path = s.Left(semicolon);
    data = s.Mid(semicolon + 1);
    return true;
}

bool ReadTaggedFileName(const wchar_t* text, OvString& path, OvPropertyMap& properties)
{
    path.Empty();
    OvXmlDocument document{OvString(text)};
    if (!document.IsWellFormed() || !document.GetResult().IsEmpty()) return false;
    if (!document.FindElement(L"XMLFN")) return false;
    // The version is compared as exact text, so "1.00" or "1,0" is rejected.
    if (document.GetAttribute(document.GetCurrentElement(), L"version") != L"1.0") return false;
    document.EnterElement();
    OvPropertyMap items;
    // The items go to a local map first, so properties stays untouched until every check has
    // passed.
    items.ReadItems(document);
    if (items.IsEmpty()) return true;
    OvString key, value;
    const OvStringMap* table = items.GetTable();
    for (auto p = table->GetStartPosition(); p;) {
        table->GetNext(p, key, value);
        // The Filename item becomes only the path and is not copied into properties.
        if (OvStringMap::KeysEqual(key, kFilename)) path = value;
        else properties.SetString(key, value, false);
    }
    return true;
}

OvString UnpackLocationText(const wchar_t* text, OvPropertyMap& properties, bool clearProperties)
{
    if (clearProperties) properties.Clear();
    OvString path;
    if (IsTaggedFileName(text)) {
        ReadTaggedFileName(text, path, properties);
        return path;
    }
    OvString data;
    if (SplitTrailingProperty(text, path, data)) properties.SetString(kOvPostExtensionData, data, false);
    return path;
}

OvString WriteTaggedFileName(const wchar_t* path, const OvPropertyMap& properties)
{
    // The copy leaves the caller's map unchanged; a Filename property in it is replaced by the
    // path.
    OvPropertyMap items(properties);
    items.SetString(kFilename, path, false);
    OvXmlDocument document;
    items.WriteItems(document);
    // The version is the text "1.0" that readers compare exactly, not a locale-formatted number.
    return L"<XMLFN version=\"1.0\">\r\n" + document.GetText() + L"</XMLFN>";
}

OvString GetTypeName(const OvPropertyMap& properties, const wchar_t* defaultValue)
{
    return properties.GetString(kOvTypeName, defaultValue);
}

void SetTypeName(OvPropertyMap& properties, const wchar_t* typeName)
{
    properties.SetString(kOvTypeName, typeName, false);
}
