/*
 * Loads a UTF-8 INI file into three tables and answers lookups from them. Values are keyed by
 * section and name joined and lower-cased, so lookups ignore case. names_ lists each section's
 * names in first-seen order with their spelling, and sections_ lists the sections the same way.
 * Load clears the tables and stops at the first malformed line with an error naming that line.
 */
#include "Product/OvTools/IniDocument.h"

#include "Core/Text/OvStringFormat.h"

#include <windows.h>

#include <string>

namespace {

bool ReadFileBytes(const wchar_t* path, std::string& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    // Files of 16 MiB or more are refused; an empty file reads as no bytes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (16 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

OvString Unescape(const OvString& text)
{
    OvString out;
    for (int i = 0; i < text.Length(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\' && i + 1 < text.Length()) {
            wchar_t n = text[++i];
            // Only \n, \r and \t are translated; any other escaped character stands for itself, so
            // "\=" gives "=" and "\\" gives "\".
            c = n == L'n' ? L'\n' : n == L'r' ? L'\r' : n == L't' ? L'\t' : n;
        }
        out += c;
    }
    return out;
}

// The position of the first '=' that is not escaped (with unescape) or -1.
int FindSeparator(const OvString& line, bool unescape)
{
    for (int i = 0; i < line.Length(); ++i) {
        // With unescape, the character after a backslash is skipped: in "a\=b=c" the separator is
        // at 4.
        if (unescape && line[i] == L'\\') ++i;
        else if (line[i] == L'=') return i;
    }
    return -1;
}

}  // namespace

OvString IniDocument::Key(const wchar_t* section, const wchar_t* name)
{
    OvString key(section);
    // The \x01 keeps section "a" with name "bc" apart from section "ab" with name "c"; with an
    // empty name the result is the key for the section itself in names_.
    key += L'\x01';
    key += name;
    return key.MakeLower();
}

bool IniDocument::Load(const wchar_t* path, bool unescape, OvString& error)
{
    values_.clear();
    names_.clear();
    sections_.clear();
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        error = OvFormat(L"Cannot read the file %s", path);
        return false;
    }
    // A UTF-8 byte order mark at the start is skipped.
    size_t start = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    OvString text;
    if (bytes.size() > start) {
        const char* data = bytes.data() + start;
        int n = static_cast<int>(bytes.size() - start);
        int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, n, nullptr, 0);
        // MB_ERR_INVALID_CHARS makes any invalid byte sequence return 0.
        if (units <= 0) {
            error = OvFormat(L"The file %s is not valid UTF-8 text", path);
            return false;
        }
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, n, text.GetBuffer(units), units);
        text.ReleaseBuffer(units);
    }
    OvString section;
    int lineNumber = 0;
    // Using <= lets a last line with no newline be read; the break at its end stops the loop.
    for (int pos = 0; pos <= text.Length();) {
        int end = text.Find(L'\n', pos);
        if (end < 0) end = text.Length();
        OvString line = text.Mid(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        line.Trim();
        if (line.IsEmpty() || line[0] == L';' || line[0] == L'#') {
            if (end == text.Length()) break;
            continue;
        }
        if (line[0] == L'[') {
            // There must be at least one character between the brackets, so "[]" is refused.
            if (line[line.Length() - 1] != L']' || line.Length() < 3) {
                error = OvFormat(L"%s, line %d: a section line must be [Name]: %s", path, lineNumber, line);
                return false;
            }
            section = line.Mid(1, line.Length() - 2).Trim();
            bool known = false;
            // A section seen before, in any case, is not listed again, and its values merge with
            // the earlier ones.
            for (const OvString& seen : sections_) known = known || seen.EqualsNoCase(section);
            if (!known) sections_.push_back(section);
        } else {
            int eq = FindSeparator(line, unescape);
            OvString name = eq > 0 ? line.Left(eq).TrimRight() : OvString();
            // A line that starts with '=' has no name and is refused.
            if (eq <= 0 || name.IsEmpty()) {
                error = OvFormat(L"%s, line %d: expected Name=Value: %s", path, lineNumber, line);
                return false;
            }
            if (section.IsEmpty()) {
                error = OvFormat(L"%s, line %d: value outside any [Section]: %s", path, lineNumber, line);
                return false;
            }
            OvString value = line.Mid(eq + 1).TrimLeft();
            if (unescape) {
                name = Unescape(name);
                value = Unescape(value);
            }
            OvString key = Key(section, name);
            std::wstring k(key.c_str(), key.Length());
            // A repeated name keeps its first place in names_ and takes the last value.
            if (!values_.count(k)) names_[Key(section, L"").c_str()].push_back(name);
            values_[k] = value;
        }
        if (end == text.Length()) break;
    }
    return true;
}

bool IniDocument::Has(const wchar_t* section, const wchar_t* name) const
{
    OvString key = Key(section, name);
    return values_.count(std::wstring(key.c_str(), key.Length())) != 0;
}

OvString IniDocument::Get(const wchar_t* section, const wchar_t* name, const wchar_t* fallback) const
{
    OvString key = Key(section, name);
    auto it = values_.find(std::wstring(key.c_str(), key.Length()));
    return it == values_.end() ? OvString(fallback) : it->second;
}

std::vector<OvString> IniDocument::Names(const wchar_t* section) const
{
    auto it = names_.find(Key(section, L"").c_str());
    return it == names_.end() ? std::vector<OvString>() : it->second;
}
