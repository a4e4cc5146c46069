/*
 * Formats and parses the dates of HTTP headers. FormatHttpDate writes a FILETIME in the RFC 1123
 * form with fixed English names. ParseHttpDate walks the text with a small Scanner, each of whose
 * steps first skips blanks and tabs. It picks the form by whether a comma follows the leading
 * word, and it reads that weekday word only to move past it.
 */
#include "Core/Net/OvHttpDate.h"

#include "Core/Text/OvStringFormat.h"

#include <cwchar>
#include <cwctype>

namespace {

// HTTP dates are always written with the English names.
const wchar_t* const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                  L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

class Scanner {
public:
    explicit Scanner(const wchar_t* text) : p_(text) {}
    void SkipBlanks()
    {
        while (*p_ == L' ' || *p_ == L'\t') ++p_;
    }
    bool Char(wchar_t c)
    {
        SkipBlanks();
        if (*p_ != c) return false;
        ++p_;
        return true;
    }
    bool Number(int& value, int minDigits, int maxDigits)
    {
        SkipBlanks();
        int digits = 0;
        value = 0;
        while (iswdigit(*p_) && digits < maxDigits) {
            value = value * 10 + (*p_++ - L'0');
            ++digits;
        }
        // Digits beyond maxDigits make the read fail instead of staying for the next step: "123"
        // read with at most two digits fails.
        return digits >= minDigits && !iswdigit(*p_);
    }
    bool Word(OvString& word)
    {
        SkipBlanks();
        word.Empty();
        while (iswalpha(*p_)) word += *p_++;
        return !word.IsEmpty();
    }
    bool Month(int& month)
    {
        OvString word;
        // Only three-letter names are matched, in any case: "nov" is accepted and "November" is
        // refused.
        if (!Word(word) || word.Length() != 3) return false;
        for (int i = 0; i < 12; ++i)
            if (word.EqualsNoCase(kMonths[i])) {
                month = i + 1;
                return true;
            }
        return false;
    }
    bool Time(int& h, int& m, int& s)
    {
        return Number(h, 2, 2) && Char(L':') && Number(m, 2, 2) && Char(L':') && Number(s, 2, 2);
    }
    bool AtEnd()
    {
        SkipBlanks();
        return *p_ == 0;
    }

private:
    const wchar_t* p_;
};

}  // namespace

OvString FormatHttpDate(const FILETIME& time)
{
    SYSTEMTIME t;
    if (!FileTimeToSystemTime(&time, &t)) return OvString();
    // The modulo keeps both indices inside the tables; month 1 gives (1 + 11) % 12 = 0, "Jan".
    return OvFormat(L"%s, %02d %s %d %02d:%02d:%02d GMT", kDays[t.wDayOfWeek % 7], static_cast<int>(t.wDay),
                    kMonths[(t.wMonth + 11) % 12], static_cast<int>(t.wYear), static_cast<int>(t.wHour),
                    static_cast<int>(t.wMinute), static_cast<int>(t.wSecond));
}

bool ParseHttpDate(const wchar_t* text, FILETIME& time)
{
    if (!text) return false;
    Scanner scan(text);
    OvString weekday, zone;
    int day = 0, month = 0, year = 0, h = 0, m = 0, s = 0;
    if (!scan.Word(weekday)) return false;
    bool ok;
    // A comma after the weekday means RFC 1123 or RFC 850; without one the text must be in the
    // asctime form.
    if (scan.Char(L',')) {
        // RFC 1123 "06 Nov 1994 08:49:37 GMT" or RFC 850 "06-Nov-94 08:49:37 GMT".
        ok = scan.Number(day, 1, 2);
        // A dash after the day marks RFC 850, whose year may have two digits.
        if (ok && scan.Char(L'-')) {
            ok = scan.Month(month) && scan.Char(L'-') && scan.Number(year, 2, 4);
            // Two-digit years are placed around 1970: 94 becomes 1994 and 05 becomes 2005.
            if (ok && year < 100) year += year < 70 ? 2000 : 1900;
        } else {
            ok = ok && scan.Month(month) && scan.Number(year, 4, 4);
        }
        ok = ok && scan.Time(h, m, s) && scan.Word(zone) && zone.EqualsNoCase(L"GMT") && scan.AtEnd();
    } else {
        // asctime: "Nov  6 08:49:37 1994".
        ok = scan.Month(month) && scan.Number(day, 1, 2) && scan.Time(h, m, s) && scan.Number(year, 4, 4) &&
             scan.AtEnd();
    }
    // The day is checked only against 31 here, and the month's length is left to
    // SystemTimeToFileTime. Years before 1601 cannot be a FILETIME, and a second of 60 is let
    // through as a leap second.
    if (!ok || day < 1 || day > 31 || h > 23 || m > 59 || s > 60 || year < 1601) return false;
    // The zeroed wDayOfWeek does not matter, because SystemTimeToFileTime ignores it.
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(m);
    // A leap second of 60 is stored as 59.
    t.wSecond = static_cast<WORD>(s > 59 ? 59 : s);
    return SystemTimeToFileTime(&t, &time) != 0;
}
