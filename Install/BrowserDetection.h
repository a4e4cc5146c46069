#pragma once
// Detection of the web browser control and the installed Internet Explorer version.

#include <cstdint>

struct BrowserInfo {
    bool controlAvailable = false;   // the web browser control's COM object could be created
    uint64_t version = 0;            // four 16-bit fields, most significant first
};

// Creates (and releases) the web browser control and reads HKLM\Software\Microsoft\Internet
// Explorer "Version" (default "1.0.0.0"). Test seams "BrowserControl" (0 or 1) and
// "BrowserVersion" (a version text) stand for the two answers.
BrowserInfo DetectBrowser();

// Up to four dot-separated decimal numbers, each kept in 16 bits, most significant first;
// missing fields are 0 ("6" is 6.0.0.0).
uint64_t ParseVersion64(const wchar_t* text);
