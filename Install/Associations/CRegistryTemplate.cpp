/*
 * Turns registry template lines into a list of CRegistryWrite records. Expand walks the lines in
 * order: a root line switches the root for the lines after it, and any other line is split at "|"
 * into five fields. The first three fields go through FillField with one [CUSTOMART] count for the
 * whole line, then the type and the action are checked. Each fault is reported and counted, and
 * only when there is none are the collected writes swapped into the caller's vector.
 * RegistryRootName reads the same table of root names that Expand matches, and ExpandField fills a
 * single field on its own.
 */
#include "Install/Associations/CRegistryTemplate.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"

namespace {

constexpr const wchar_t* kScope = L"CRegistryTemplate::Expand";

struct RootLine {
    const wchar_t* text;
    CRegistryRoot root;
};
// Lookups search this table by text or by root, so its order does not have to follow the enum.
constexpr RootLine kRootLines[] = {
    {L"HKEY_CLASSES_ROOT", CRegistryRoot::ClassesRoot},
    {L"HKEY_CURRENT_USER", CRegistryRoot::CurrentUser},
    {L"HKEY_LOCAL_MACHINE", CRegistryRoot::LocalMachine},
};

// Only uppercase letters, digits and underscore may form a placeholder name, so a bracketed
// lowercase word stays plain text.
bool IsPlaceholderChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// The fields between "|" separators; an empty field at either end counts.
std::vector<OvString> SplitFields(const OvString& line)
{
    // There is no escaping, so every bar splits. Example: "a||b" gives "a", "", "b", and "a|"
    // gives "a", "".
    std::vector<OvString> fields;
    int start = 0;
    for (;;) {
        const int bar = line.Find(L'|', start);
        if (bar < 0) {
            fields.push_back(line.Mid(start));
            return fields;
        }
        fields.push_back(line.Mid(start, bar - start));
        start = bar + 1;
    }
}

// Blanks, an optional sign, decimal digits and trailing blanks, within 32 bits (a negative number
// is stored as its two's complement).
bool ParseDword(const OvString& text, DWORD& number)
{
    int i = 0;
    const int length = text.Length();
    while (i < length && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    // Only one sign is taken. A lone "-" with no digits fails the digit check below.
    if (i < length && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    const int digitsStart = i;
    unsigned long long value = 0;
    while (i < length && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + (text[i++] - L'0');
        // This check runs after each digit, so value never gets past 32 bits plus one digit.
        // Example: "4294967296" fails on its last digit.
        if (value > 0xFFFFFFFFull) return false;
    }
    if (i == digitsStart) return false;
    while (i < length && (text[i] == L' ' || text[i] == L'\t')) ++i;
    // Anything left after the trailing blanks fails the parse, so "12 3" is refused.
    if (i != length) return false;
    // A negative number may go down to -2147483648, which is stored as 0x80000000.
    if (negative && value > 0x80000000ull) return false;
    // Subtracting from 0u wraps modulo 2^32, so "-1" becomes 0xFFFFFFFF.
    number = negative ? static_cast<DWORD>(0u - static_cast<DWORD>(value)) : static_cast<DWORD>(value);
    return true;
}

// Fills the placeholders of one field in a single pass, so a filled-in text is never scanned
// again. customArt counts the [CUSTOMART] of the whole line (only one is allowed).
OvString FillField(const OvString& field, const CTemplateValues& values, int& customArt, OvString& fault)
{
    OvString out;
    const int length = field.Length();
    int i = 0;
    while (i < length) {
        const int open = field.Find(L'[', i);
        if (open < 0) {
            out += field.Mid(i);
            break;
        }
        out += field.Mid(i, open - i);
        int close = open + 1;
        while (close < length && IsPlaceholderChar(field[close])) ++close;
        // A bracket counts as a placeholder only when at least two name characters and a closing
        // "]" follow it, so "[A]" and "[a]" are copied as they stand.
        if (close >= length || field[close] != L']' || close - open - 1 < 2) {
            out += L'[';   // not a placeholder: a plain bracket
            // Scanning resumes just after the bracket, so a later bracket can still open a
            // placeholder. Example: "[[INSTALLDIR]" gives "[" followed by the install folder.
            i = open + 1;
            continue;
        }
        const OvString name = field.Mid(open + 1, close - open - 1);
        // The filled-in value is appended to out and never rescanned, so a value that itself
        // contains "[INSTALLDIR]" stays literal.
        i = close + 1;
        if (name == L"AUTOPLAYKEY") out += CRegistryTemplate::kAutoplayKey;
        else if (name == L"INSTALLDIR") out += values.installDir;
        else if (name == L"SYSTEMDIR") out += values.systemDir;
        else if (name == L"CURRENTDIR") out += values.currentDir;
        else if (name == L"PRODUCTNAME") out += values.productName;
        else if (name == L"PRODUCTWITHVERSION") out += values.productWithVersion;
        else if (name == L"EXEPATH") out += values.ExePath();
        else if (name == L"LAUNCHERPATH") out += values.launcherPath;
        else if (name == L"LAUNCHERNAME") out += values.launcherName;
        else if (name == L"CUSTOMART") {
            // customArt is shared by reference across the fields of one line, so a second
            // [CUSTOMART] anywhere on that line is refused.
            if (++customArt > 1) {
                fault = L"more than one [CUSTOMART]";
                return OvString();
            }
            // The art file name runs from "]" to the next double quote. Example:
            // "[CUSTOMART]icon.ico",0 becomes a quote, then findArt("icon.ico"), then ",0".
            const int quote = field.Find(L'"', i);
            if (quote < 0) {
                fault = L"[CUSTOMART] without a closing double quote";
                return OvString();
            }
            const OvString art = field.Mid(i, quote - i);
            if (art.IsEmpty()) {
                fault = L"[CUSTOMART] without a file name";
                return OvString();
            }
            // When no findArt function is set, nothing is inserted for the art name.
            if (values.findArt) out += values.findArt(art);
            // i stops on the quote itself, so the quote is copied with the rest of the field.
            i = quote;
        } else {
            fault = OvFormat(L"unknown placeholder [%s]", name);
            return OvString();
        }
    }
    return out;
}

}  // namespace

const wchar_t* RegistryRootName(CRegistryRoot root)
{
    for (const RootLine& line : kRootLines)
        if (line.root == root) return line.text;
    // A root that is not in the table gives an empty name.
    return L"";
}

OvString CRegistryTemplate::ExpandField(const OvString& field, const CTemplateValues& values, OvString& fault)
{
    // Each call keeps its own counter, so one [CUSTOMART] is allowed per call.
    int customArt = 0;
    // fault is cleared first because callers tell success by an empty fault, not by the returned
    // text.
    fault.Empty();
    return FillField(field, values, customArt, fault);
}

bool CRegistryTemplate::Expand(const OvStringArray& lines, const CTemplateValues& values, const wchar_t* name,
                               std::vector<CRegistryWrite>& writes, OvStringArray* faults)
{
    // writes is cleared before any check, so a refused template always leaves it empty.
    writes.clear();
    if (faults) faults->RemoveAll();
    std::vector<CRegistryWrite> expanded;
    int faultCount = 0;
    auto report = [&](int lineNumber, const OvString& fault, const OvString& line) {
        const OvString text = OvFormat(L"%s, line %d: %s (\"%s\")", name, lineNumber, fault, line);
        OvLogWrite(kScope, text);
        if (faults) faults->Add(text);
        ++faultCount;
    };

    // Lines that come before any root line belong to HKEY_CLASSES_ROOT.
    CRegistryRoot root = CRegistryRoot::ClassesRoot;
    for (int index = 0; index < lines.GetCount(); ++index) {
        const OvString& line = lines[index];
        const int lineNumber = index + 1;
        // Only a truly empty line is skipped. A line of blanks splits into one field and is
        // reported.
        if (line.IsEmpty()) continue;
        bool isRoot = false;
        for (const RootLine& rootLine : kRootLines) {
            // A root line must match exactly, and it holds for every later line until the next
            // root line.
            if (line == rootLine.text) {
                root = rootLine.root;
                isRoot = true;
            }
        }
        if (isRoot) continue;

        const std::vector<OvString> fields = SplitFields(line);
        // A bar inside the data also counts here, giving six fields and refusing the line.
        if (fields.size() != 5) {
            report(lineNumber, OvFormat(L"fields: %d, expected 5", static_cast<int>(fields.size())), line);
            continue;
        }
        CRegistryWrite write;
        write.root = root;
        write.line = lineNumber;
        int customArt = 0;
        OvString fault;
        // Each field is filled only while the earlier ones had no fault, so only the first fault
        // of a line is reported.
        write.key = FillField(fields[0], values, customArt, fault);
        if (fault.IsEmpty())
            write.valueName = fields[1] == L"Default" ? OvString() : FillField(fields[1], values, customArt, fault);
        if (fault.IsEmpty()) write.data = FillField(fields[2], values, customArt, fault);
        // This is tested after filling, so a key made only of a placeholder with an empty value is
        // refused.
        if (fault.IsEmpty() && write.key.IsEmpty()) fault = L"empty key path";
        if (fault.IsEmpty()) {
            if (fields[3] == L"STRING") {
                write.type = REG_SZ;
            } else if (fields[3] == L"DWORD") {
                write.type = REG_DWORD;
                // A DWORD DELETE line needs no number, so its data is not parsed and number stays
                // 0.
                if (fields[4] != L"DELETE" && !ParseDword(write.data, write.number))
                    fault = OvFormat(L"DWORD data \"%s\" is not a number", write.data);
            } else {
                fault = OvFormat(L"unknown type \"%s\"", fields[3]);
            }
        }
        if (fault.IsEmpty()) {
            if (fields[4] == L"MODIFY") write.action = CRegistryAction::Modify;
            else if (fields[4] == L"CREATE") write.action = CRegistryAction::Create;
            else if (fields[4] == L"DELETE") write.action = CRegistryAction::Delete;
            else fault = OvFormat(L"unknown action \"%s\"", fields[4]);
        }
        if (!fault.IsEmpty()) {
            report(lineNumber, fault, line);
            continue;
        }
        // Once parsed, only number carries a DWORD's value.
        if (write.type == REG_DWORD) write.data.Empty();
        expanded.push_back(write);
        // The raw line is searched, so [AUTOPLAYKEY] in any field counts. The 64-bit copy goes
        // right after the first write, which keeps the order.
        if (values.windows64 && line.Find(L"[AUTOPLAYKEY]") >= 0) {
            write.view64 = true;
            expanded.push_back(write);
        }
    }
    // A single malformed line refuses the whole template.
    if (faultCount) {
        OvLogWrite(kScope, OvFormat(L"%s refused, nothing is written from it; malformed lines: %d", name, faultCount));
        return false;
    }
    writes.swap(expanded);
    return true;
}
