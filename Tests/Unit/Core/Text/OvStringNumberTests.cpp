/*
 * Table-driven checks of the number conversions: integers written as decimal and hexadecimal text
 * and parsed back, doubles written in the shortest form that reads back or at a fixed precision,
 * and doubles parsed with either separator. Each parameterised suite takes a constant case array,
 * and its name generator turns each case's name into the test name, so names must be unique
 * identifiers. Expected double text is written with '.', and Localised swaps in
 * GetDecimalSeparator, so the same tables hold under a locale that uses a comma.
 */
#include "Core/Text/OvStringNumbers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>

namespace {

// The expected double text with '.' standing for the process's decimal separator.
std::wstring Localised(const wchar_t* text)
{
    std::wstring s(text);
    // Every '.' is swapped, so expected texts may use '.' only for the separator.
    for (wchar_t& c : s)
        if (c == L'.') c = GetDecimalSeparator();
    return s;
}

TEST(OvStringNumbers, DecimalWrite)
{
    EXPECT_STREQ(IntToText(0).c_str(), L"0");
    EXPECT_STREQ(IntToText(-42).c_str(), L"-42");
    // The expected text is the full magnitude, one more than INT64_MAX, so the sign and digits
    // must be produced without holding the positive value in a signed 64-bit int.
    EXPECT_STREQ(IntToText(INT64_MIN).c_str(), L"-9223372036854775808");
    EXPECT_STREQ(IntToText(2147483647).c_str(), L"2147483647");
}

struct ParseIntCase {
    const char* name;
    const wchar_t* text;
    int value;
};

// Test names and failure messages show the case name, not the bytes of the case.
void PrintTo(const ParseIntCase& c, std::ostream* os) { *os << c.name; }

// The rows fix the parse rules. Leading blanks come first, then one optional sign, then digits up
// to the first non-digit. A blank after the sign ends the parse, and no digits give 0. On overflow
// the rest of the digits are ignored and the magnitude clamps to 2147483647, so a negative
// overflow gives -2147483647 rather than INT_MIN.
const ParseIntCase kParseIntCases[] = {
    {"Plain", L"123", 123},
    {"LeadingWhiteSpace", L" \t\r\n42", 42},
    {"Minus", L"-17", -17},
    {"Plus", L"+17", 17},
    {"StopsAtFirstNonDigit", L"12ab34", 12},
    {"NoDigits", L"abc", 0},
    {"Empty", L"", 0},
    {"SignAlone", L"-", 0},
    {"BlankAfterSignStops", L"- 5", 0},
    {"Largest", L"2147483647", 2147483647},
    {"OverflowStopsAtLargest", L"2147483648", 2147483647},
    {"NegativeOverflow", L"-99999999999", -2147483647},
    {"OverflowIgnoresTheRest", L"99999999999999999999", 2147483647},
};

class ParseIntTest : public testing::TestWithParam<ParseIntCase> {};

TEST_P(ParseIntTest, Value)
{
    EXPECT_EQ(ParseInt(GetParam().text), GetParam().value);
}

// The generator names each instance after its case, for example Table/ParseIntTest.Value/Plain. A
// duplicate or non-identifier name would make gtest reject the suite.
INSTANTIATE_TEST_SUITE_P(Table, ParseIntTest, testing::ValuesIn(kParseIntCases),
                         [](const testing::TestParamInfo<ParseIntCase>& info) { return std::string(info.param.name); });

TEST(OvStringNumbers, HexadecimalWriteAndParse)
{
    // 6699 is 0x1A2B. With no width the text is padded to eight digits, while a value needing more
    // digits, like the 15-digit one below, is written in full.
    EXPECT_STREQ(HexToText(6699).c_str(), L"00001A2B");
    EXPECT_STREQ(HexToText(0).c_str(), L"00000000");
    EXPECT_STREQ(HexToText(0x123456789ABCDEFull).c_str(), L"123456789ABCDEF");
    EXPECT_STREQ(HexToText(255, 2).c_str(), L"FF");
    // A width of 40 asks for more digits than 64 bits hold, and the result stops at sixteen.
    EXPECT_STREQ(HexToText(~0ull, 40).c_str(), L"FFFFFFFFFFFFFFFF");

    EXPECT_EQ(ParseHex(L"00001A2B"), 6699u);
    // The parser takes an optional 0x or 0X prefix, either letter case and leading blanks, and
    // stops at the first non-hex character, the z in 1a2bz9.
    EXPECT_EQ(ParseHex(L"0x00001a2b"), 6699u);
    EXPECT_EQ(ParseHex(L"0X1A2B"), 6699u);
    EXPECT_EQ(ParseHex(L"1a2bz9"), 6699u);
    EXPECT_EQ(ParseHex(L"  ff"), 255u);
    // A leading minus gives the unsigned wrap of minus one, all bits set.
    EXPECT_EQ(ParseHex(L"-1"), ~0ull);
    EXPECT_EQ(ParseHex(L""), 0u);
    EXPECT_EQ(ParseHex(L"FFFFFFFFFFFFFFFF"), ~0ull);
    // Overflow saturates at all ones instead of keeping the low digits.
    EXPECT_EQ(ParseHex(L"10000000000000000"), ~0ull);   // 17 digits overflow
    EXPECT_EQ(ParseHex(L"123456789ABCDEF0123"), ~0ull);
}

struct DoubleWriteCase {
    const char* name;
    double value;
    const wchar_t* text;   // '.' stands for the decimal separator
};

void PrintTo(const DoubleWriteCase& c, std::ostream* os) { *os << c.name; }

// The shortest-form writer drops the fraction of integral values and prints -0.0 as 0. It keeps at
// most sixteen significant digits, so 0.1 + 0.2 comes out as 0.3, and 1e-20 rounds to 0.
const DoubleWriteCase kDoubleWriteCases[] = {
    {"Integral", 42.0, L"42"},
    {"NegativeIntegral", -3.0, L"-3"},
    {"Zero", 0.0, L"0"},
    {"NegativeZero", -0.0, L"0"},
    {"Half", 0.5, L"0.5"},
    {"NegativeFraction", -2.25, L"-2.25"},
    {"ShortestThatReadsBack", 0.1, L"0.1"},
    {"SixteenDigitsAtMost", 0.1 + 0.2, L"0.3"},
    {"TinyRoundsToZero", 1e-20, L"0"},
    {"LargeIntegral", 1e20, L"100000000000000000000"},
    {"ManyDigits", 123456.789012, L"123456.789012"},
};

class DoubleWriteTest : public testing::TestWithParam<DoubleWriteCase> {};

TEST_P(DoubleWriteTest, Text)
{
    // Converting to std::wstring lets EXPECT_EQ print both texts on a mismatch.
    EXPECT_EQ(std::wstring(DoubleToText(GetParam().value).c_str()), Localised(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleWriteTest, testing::ValuesIn(kDoubleWriteCases),
                         [](const testing::TestParamInfo<DoubleWriteCase>& info) { return std::string(info.param.name); });

TEST(OvStringNumbers, DoubleWriteReadsBack)
{
    // These values need many digits or a negative exponent. Each must parse back to exactly the
    // same double, so the writer may not drop a digit the reader needs.
    const double values[] = {1.0 / 3, 2.0 / 3, 3.14159265358979, 1e-5, 123456789.125, -0.001};
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ParseDouble(DoubleToText(v)), v);
    }
}

struct DoubleParseCase {
    const char* name;
    const wchar_t* text;
    double value;
};

void PrintTo(const DoubleParseCase& c, std::ostream* os) { *os << c.name; }

// Parsing accepts '.' or ',' as the separator whatever the locale, a figure dash as minus, and 'e'
// or 'E' for the exponent. It stops at the first character that cannot continue the number, so a
// second point ends it and a bare 'e' is ignored. Exponents out of range give HUGE_VAL or 0.
const DoubleParseCase kDoubleParseCases[] = {
    {"Point", L"2.5", 2.5},
    {"Comma", L"2,5", 2.5},
    {"BlanksAndPlus", L"  +7.25", 7.25},
    {"Minus", L"-1.5", -1.5},
    {"FigureDashAsMinus", L"\u20121.5", -1.5},
    {"Exponent", L"1.5e3", 1500},
    {"NegativeExponent", L"25E-2", 0.25},
    {"ExponentWithoutDigits", L"4e", 4},
    {"StopsAtOtherCharacters", L"3.5kg", 3.5},
    {"OnlyOneDecimalPoint", L"1.2.3", 1.2},
    {"NoIntegerPart", L".5", 0.5},
    {"NoDigits", L"abc", 0},
    {"Empty", L"", 0},
    {"TooLarge", L"1e999", HUGE_VAL},
    {"TooSmall", L"1e-999", 0},
    {"ManyDigits", L"00000000000000000000000000000012.5", 12.5},
};

class DoubleParseTest : public testing::TestWithParam<DoubleParseCase> {};

TEST_P(DoubleParseTest, Value)
{
    EXPECT_EQ(ParseDouble(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleParseTest, testing::ValuesIn(kDoubleParseCases),
                         [](const testing::TestParamInfo<DoubleParseCase>& info) { return std::string(info.param.name); });

TEST(OvStringNumbers, DecimalSeparatorIsTheLocalesPointOrComma)
{
    wchar_t expected[16] = {};
    // The C runtime's formatting of 1.1 under the current locale puts the reference separator at
    // index 1.
    _snwprintf(expected, 15, L"%.1f", 1.1);
    const wchar_t separator = GetDecimalSeparator();
    EXPECT_TRUE(separator == L'.' || separator == L',');
    // The separator is compared only when the runtime wrote a point or comma there; otherwise just
    // the range check applies.
    if (expected[1] == L'.' || expected[1] == L',') {
        EXPECT_EQ(separator, expected[1]);
    }
    // At two decimals 0.5 is written as 0.50, so index 1 is the separator.
    EXPECT_EQ(DoubleToText(0.5, 2)[1], separator);
}

TEST(OvStringNumbers, FixedPrecisionWrite)
{
    EXPECT_EQ(std::wstring(DoubleToText(2.345, 1).c_str()), Localised(L"2.3"));
    EXPECT_EQ(std::wstring(DoubleToText(-1.0, 3).c_str()), Localised(L"-1.000"));
    // Precision 0 writes no separator, and 2.5 comes out as 2.
    EXPECT_STREQ(DoubleToText(2.5, 0).c_str(), L"2");
    // A precision beyond any double's digits still fits.
    EXPECT_EQ(DoubleToText(1e300, 5000).Length(), 301 + 1 + 1100);
}

}  // namespace
