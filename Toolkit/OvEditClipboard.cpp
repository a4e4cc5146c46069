/*
 * Moves text between the edit control and the clipboard: plain text as CF_UNICODETEXT, and HTML as
 * the registered "HTML Format", a UTF-8 block whose header gives eight-digit byte offsets.
 * MakeHtmlBlock builds the header with zero placeholders, appends the fragment and the tail, and
 * then overwrites the placeholders with offsets found in the finished text. Because each field
 * keeps exactly eight digits, offsets measured before the overwrite stay valid. ReadHtmlBlock cuts
 * a fragment out by those offsets. Put, GetHtml and GetPlain open the clipboard with retries and
 * close it again whenever the open succeeded.
 */
#include "Toolkit/OvEditClipboard.h"

#include "Core/Text/OvStringEncoding.h"

#include <cstdio>
#include <cstring>

namespace {

// Each offset field holds exactly eight placeholder digits, so Fill can overwrite it without
// shifting any later byte.
const char kTemplate[] =
    "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\nStartFragment:00000000\r\nEndFragment:00000000\r\n"
    "<html>\r\n<body>\r\n<!--StartFragment -->\r\n";
const char kTail[] = "\r\n<!--EndFragment -->\r\n</body>\r\n</html>";

// Writes the number as eight digits after the field name.
void Fill(std::string& block, const char* field, size_t value)
{
    const size_t at = block.find(field);
    if (at == std::string::npos) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(value));
    // Exactly eight characters are overwritten, so the block's length and every offset measured
    // earlier stay the same.
    block.replace(at + std::strlen(field), 8, digits, 8);
}

// The number after a field name, up to the line end; -1 when absent or unreadable.
long long Field(const std::string& block, const char* field)
{
    const size_t at = block.find(field);
    if (at == std::string::npos) return -1;
    size_t i = at + std::strlen(field);
    long long value = 0;
    int digits = 0;
    // At most 12 digits are read, which keeps the value within long long, and reading stops at the
    // first non-digit. Example: "00000123\r\n" gives 123.
    while (i < block.size() && block[i] >= '0' && block[i] <= '9' && digits < 12) {
        value = value * 10 + (block[i] - '0');
        ++i;
        ++digits;
    }
    return digits ? value : -1;
}

}  // namespace

UINT OvEditClipboard::HtmlFormat()
{
    // The format is registered on the first call only; a function-local static is initialised
    // once, even across threads.
    static const UINT format = RegisterClipboardFormatW(kHtmlFormatName);
    return format;
}

std::string OvEditClipboard::MakeHtmlBlock(const wchar_t* fragment)
{
    std::string utf8;
    EncodeText(fragment ? fragment : L"", 2, utf8);
    std::string block = kTemplate;
    const size_t startHtml = block.find("<html>") + std::strlen("<html>");
    const size_t startFragment = block.find("<!--StartFragment -->") + std::strlen("<!--StartFragment -->");
    // This is the offset just past the fragment. The end marker is searched from there, so marker
    // text inside the fragment itself is never taken.
    const size_t fragmentEnd = block.size() + utf8.size();
    block += utf8;
    block += kTail;
    // EndFragment points at the start of the end marker, which lies two bytes past the fragment
    // because of the tail's leading "\r\n". ReadHtmlBlock drops those two bytes again.
    const size_t endFragment = block.find("<!--EndFragment -->", fragmentEnd);
    // EndHTML records where "</html>" begins, not where it ends.
    const size_t endHtml = block.rfind("</html>");
    Fill(block, "StartHTML:", startHtml);
    Fill(block, "EndHTML:", endHtml);
    Fill(block, "StartFragment:", startFragment);
    Fill(block, "EndFragment:", endFragment);
    return block;
}

bool OvEditClipboard::ReadHtmlBlock(const char* bytes, size_t size, OvString& fragment)
{
    fragment.Empty();
    if (!bytes) return false;
    // The data may end at a NUL before the block's size.
    size_t length = 0;
    while (length < size && bytes[length]) ++length;
    const std::string block(bytes, length);
    // rfind with position 0 only matches at the start, so this is a prefix test.
    if (block.rfind("Version:0.9", 0) != 0 && block.rfind("Version:1.0", 0) != 0) return false;
    const long long start = Field(block, "StartFragment:");
    const long long end = Field(block, "EndFragment:");
    // A missing field, an end before the start or an end past the block is rejected. Because 0 <=
    // start <= end <= size, the substr call below stays in range.
    if (start < 0 || end < start || end > static_cast<long long>(block.size())) return false;
    std::string piece = block.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    // Removes the "\r\n" that MakeHtmlBlock places before the end marker.
    if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0) piece.resize(piece.size() - 2);
    fragment = DecodeUtf8(piece.data(), static_cast<int>(piece.size()));
    return !fragment.IsEmpty();
}

namespace {

bool SetData(UINT format, const void* data, size_t size)
{
    // The clipboard requires movable global memory. On success the clipboard owns the block; on
    // failure it is freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return false;
    void* target = GlobalLock(memory);
    std::memcpy(target, data, size);
    GlobalUnlock(memory);
    if (!SetClipboardData(format, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

// Opens the clipboard, trying again for a moment while another program holds it.
bool Open(HWND owner)
{
    // Up to 10 attempts 20 ms apart, so about 200 ms at most before giving up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

bool OvEditClipboard::Put(HWND owner, const wchar_t* plain, const wchar_t* html)
{
    if (!Open(owner)) return false;
    // Emptying the clipboard replaces everything on it with the formats set below.
    EmptyClipboard();
    const OvString text(plain);
    // The length plus one includes the terminating NUL, which CF_UNICODETEXT text needs.
    bool ok = SetData(CF_UNICODETEXT, text.c_str(), (static_cast<size_t>(text.Length()) + 1) * sizeof(wchar_t));
    if (html) {
        const std::string block = MakeHtmlBlock(html);
        // The HTML is stored even if the plain text failed, and the result is true only if both
        // succeeded; the extra byte stores the NUL.
        ok = SetData(HtmlFormat(), block.c_str(), block.size() + 1) && ok;
    }
    CloseClipboard();
    return ok;
}

bool OvEditClipboard::GetHtml(HWND owner, OvString& fragment)
{
    fragment.Empty();
    if (!IsClipboardFormatAvailable(HtmlFormat()) || !Open(owner)) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(HtmlFormat())) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
            // GlobalSize can exceed the data written, which is why ReadHtmlBlock stops at the
            // first NUL.
            ok = ReadHtmlBlock(bytes, GlobalSize(data), fragment);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return ok;
}

bool OvEditClipboard::GetPlain(HWND owner, OvString& text)
{
    text.Empty();
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open(owner)) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The text length is bounded by the block size as well as by the first NUL, so text
            // without a terminator is still read safely.
            const size_t units = GlobalSize(data) / sizeof(wchar_t);
            size_t length = 0;
            while (length < units && chars[length]) ++length;
            text = OvString(chars, static_cast<int>(length));
            ok = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return ok;
}
