#pragma once
// The entry points and interfaces of the product's run-time libraries other than the tools
// library (OvToolsInterface.h). Objects are freed by the library that made them.

#include <windows.h>

// The first two operations of the interfaces of the image, player and television libraries.
struct IOvLibraryApp {
    virtual bool Initialize(bool flag) = 0;
    virtual void Uninitialize(bool flag) = 0;
};

// Drawing services of the image library.

// A picture loaded from a PNG, JPEG or ICO file, kept with straight alpha premultiplied.
struct IOvPicture {
    virtual void Release() = 0;
    virtual bool LoadFile(const wchar_t* path) = 0;
    virtual bool IsEmpty() = 0;
    virtual int Width() = 0;
    virtual int Height() = 0;
    // Draws into target: stretched (fills it) or centred at its own size, at an opacity 0..255.
    virtual bool Draw(HDC dc, const RECT& target, int mode, int opacity) = 0;
    enum { kStretched = 0, kCentred = 1 };
};

struct IOvFontService {
    // The default font and its bold and underlined (link) forms; owned by the library.
    virtual HFONT GetDefaultFont() = 0;
    virtual HFONT GetBoldFont() = 0;
    virtual HFONT GetLinkFont() = 0;
    // Height of a text line of the default font in pixels.
    virtual int GetLineHeight() = 0;
};

// Text measuring and drawing with the bold markup "<b>".."</b>".
struct IOvTextDrawing {
    enum Flags : unsigned {
        kSingleLine = 0x1,    // no wrapping (line breaks still break)
        kLink = 0x2,          // link style (underlined)
        kCentre = 0x4,        // each line centred horizontally
        kVCentre = 0x8,       // the block centred vertically
        kNoMarkup = 0x10,     // "<b>" is text
        kRight = 0x20,        // each line aligned right
    };
    // The size of the text laid out within maxWidth (no limit when <= 0).
    virtual SIZE Measure(HDC dc, const wchar_t* text, int maxWidth, unsigned flags) = 0;
    virtual void Draw(HDC dc, const wchar_t* text, const RECT& box, COLORREF colour, unsigned flags) = 0;
    // A frame one pixel wide: top and left in the first colour, bottom and right in the second.
    virtual void DrawFrame(HDC dc, const RECT& box, COLORREF topLeft, COLORREF bottomRight) = 0;
    // Fills a rectangle with a colour at an opacity 0..255.
    virtual void Fill(HDC dc, const RECT& box, COLORREF colour, int opacity) = 0;
};

struct IOvImageApp : IOvLibraryApp {
    virtual IOvPicture* CreatePicture() = 0;
    // Services of the product's own programs; the installer does not use them.
    virtual void* Reserved4() = 0;
    virtual void* Reserved5() = 0;
    virtual void* Reserved6() = 0;
    virtual void* Reserved7() = 0;
    virtual IOvFontService* GetFonts() = 0;
    virtual IOvTextDrawing* GetTextDrawing() = 0;
};

// A reader of the reader library, defined with the downloading code.
struct IOvReader;

// Exports.
extern "C" {
typedef IOvImageApp* (*GetOvImageAppDLLProc)();                      // "GetOvImageAppDLL"
typedef void (*OvLibraryInitializeProc)(bool flag);                   // "OvReaderInitialize", "OvDiscInitialize"
typedef void (*OvLibraryUninitializeProc)(bool flag);                 // "OvReaderUninitialize", "OvDiscUninitialize"
typedef IOvReader* (*CreateReaderDLLProc)(const wchar_t* argument);   // "CreateInternetReaderDLL", "CreateGenericReaderDLL"
}
