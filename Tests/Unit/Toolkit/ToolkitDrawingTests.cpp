// The image library's drawing services as the toolkit uses them: pictures from PNG, JPEG and ICO
// files drawn stretched, centred and at an opacity; text measured and drawn with wrapping, line
// breaks and the bold markup; the two-colour frame; and the double-buffered painting of a popup.

#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/Canvas.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"

#include <cstdlib>

namespace {

// Joins the built pictures folder and a file name with a backslash, so callers pass the bare name
// without a leading separator.
OvString Picture(const wchar_t* name)
{
    return BuildFile(OV_PICTURES_FOLDER) + L"\\" + name;
}

// The drawing tests take ToolkitWindowTest's set-up and tear-down unchanged; the fixture adds
// nothing of its own.
class Drawing : public ToolkitWindowTest {};

TEST_F(Drawing, PicturesFromPngJpegAndIcoFiles)
{
    // Each case gives a file, the size the loaded picture must report, and one pixel that must
    // show the given colour. The canvas has exactly the picture's size, so the stretch is one to
    // one. The JPEG appears twice so that one pixel is checked on each side of its red and blue
    // halves.
    const struct {
        const wchar_t* file;
        int width, height;
        int x, y;
        COLORREF colour;
    } cases[] = {
        {L"half-red.png", 4, 2, 0, 0, RGB(255, 0, 0)},
        {L"red-blue.jpg", 8, 8, 1, 4, RGB(255, 0, 0)},
        {L"red-blue.jpg", 8, 8, 6, 4, RGB(0, 0, 255)},
        {L"lime.ico", 16, 16, 8, 8, RGB(0, 255, 0)},
    };
    for (const auto& c : cases) {
        IOvPicture* picture = CreateImagePicture();
        ASSERT_NE(picture, nullptr);
        // ASSERT ends the test on a failed load, because the size and pixel checks below mean
        // nothing for an empty picture.
        ASSERT_TRUE(picture->LoadFile(Picture(c.file))) << c.file;
        EXPECT_EQ(picture->Width(), c.width) << c.file;
        EXPECT_EQ(picture->Height(), c.height) << c.file;
        Canvas canvas(c.width, c.height);
        EXPECT_TRUE(picture->Draw(canvas.Dc(), RECT{0, 0, c.width, c.height}, IOvPicture::kStretched, 255));
        // Near is used instead of EXPECT_EQ so the lossy JPEG colours can pass. The hex value in
        // the message shows the pixel that was actually read.
        EXPECT_TRUE(Near(canvas.At(c.x, c.y), c.colour, 24)) << c.file << " " << std::hex << canvas.At(c.x, c.y);
        picture->Release();
    }
    // A file that does not exist must leave the picture empty. Drawing an empty picture must then
    // report failure, not succeed while drawing nothing.
    IOvPicture* missing = CreateImagePicture();
    EXPECT_FALSE(missing->LoadFile(Picture(L"none.png")));
    EXPECT_TRUE(missing->IsEmpty());
    EXPECT_FALSE(missing->Draw(GetDC(nullptr), RECT{0, 0, 4, 4}, IOvPicture::kStretched, 255));
    missing->Release();
}

TEST_F(Drawing, PicturesStretchedCentredAndAtAnOpacity)
{
    IOvPicture* picture = CreateImagePicture();
    ASSERT_TRUE(picture->LoadFile(Picture(L"half-red.png")));   // left half red, right half transparent

    // An 8 x 4 canvas doubles the 4 x 2 picture in both directions. The red left half then covers
    // columns 0 to 3 and the transparent half covers columns 4 to 7, so (3, 3) is the last red
    // column and (4, 0) the first transparent one.
    Canvas stretched(8, 4);
    picture->Draw(stretched.Dc(), RECT{0, 0, 8, 4}, IOvPicture::kStretched, 255);
    EXPECT_EQ(stretched.At(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(stretched.At(4, 0), RGB(255, 255, 255));   // transparent part: the white shows

    // kCentred draws at natural size. The offset is (10 - 4) / 2 = 3 across and (10 - 2) / 2 = 4
    // down, so red fills columns 3 and 4 of rows 4 and 5. The checks probe inside that block and
    // just left of it, above it and below it.
    Canvas centred(10, 10);
    picture->Draw(centred.Dc(), RECT{0, 0, 10, 10}, IOvPicture::kCentred, 255);
    EXPECT_EQ(centred.At(3, 4), RGB(255, 0, 0));   // the 4 x 2 picture at (3, 4)
    EXPECT_EQ(centred.At(2, 4), RGB(255, 255, 255));
    EXPECT_EQ(centred.At(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(centred.At(4, 5), RGB(255, 0, 0));
    EXPECT_EQ(centred.At(4, 6), RGB(255, 255, 255));

    // Opacity 128 of 255 over white keeps red at 255 and gives green and blue 255 × (1 - 128/255)
    // = 127. A tolerance of 3 allows for rounding.
    Canvas half(4, 2);
    picture->Draw(half.Dc(), RECT{0, 0, 4, 2}, IOvPicture::kStretched, 128);
    EXPECT_TRUE(Near(half.At(0, 0), RGB(255, 127, 127), 3)) << std::hex << half.At(0, 0);
    picture->Release();
}

TEST_F(Drawing, TextIsMeasuredWrappedAndBroken)
{
    // Every Measure call passes a null device context, yet the expected heights come from the font
    // service's line height, so the two must agree.
    IOvTextDrawing* text = GetImageTextDrawing();
    IOvFontService* fonts = GetImageFonts();
    ASSERT_TRUE(text && fonts);
    const int line = fonts->GetLineHeight();
    ASSERT_GT(line, 0);
    const wchar_t* sentence = L"Windowless controls are drawn by their parent";
    // A width of 0 means no wrapping, so the whole sentence is one line high. Its width becomes
    // the reference for the wrapped case.
    const SIZE one = text->Measure(nullptr, sentence, 0, 0);
    EXPECT_EQ(one.cy, line);
    // Half the single-line width forces at least one break, and the result must still fit that
    // width. Both checks are inequalities because where the words break depends on the font.
    const SIZE wrapped = text->Measure(nullptr, sentence, one.cx / 2, 0);
    EXPECT_GE(wrapped.cy, 2 * line);
    EXPECT_LE(wrapped.cx, one.cx / 2);
    // kSingleLine wins over the narrow width and keeps the text on one line.
    EXPECT_EQ(text->Measure(nullptr, sentence, one.cx / 2, IOvTextDrawing::kSingleLine).cy, line);
    // A "\r\n" and a bare "\n" each count as one break, giving three lines.
    EXPECT_EQ(text->Measure(nullptr, L"one\r\ntwo\nthree", 0, 0).cy, 3 * line);
    // The markup is not text, and bold text is wider.
    const SIZE plain = text->Measure(nullptr, L"Aurora Hall", 0, 0);
    const SIZE bold = text->Measure(nullptr, L"<b>Aurora Hall</b>", 0, 0);
    // kNoMarkup measures "<b>" and "</b>" as visible characters, so the literal string is the
    // widest of the three measurements.
    const SIZE literal = text->Measure(nullptr, L"<b>Aurora Hall</b>", 0, IOvTextDrawing::kNoMarkup);
    EXPECT_GT(bold.cx, plain.cx);
    EXPECT_LT(bold.cx, literal.cx);
    EXPECT_EQ(text->Measure(nullptr, L"", 0, 0).cx, 0);

    Canvas canvas(200, 2 * line);
    text->Draw(canvas.Dc(), L"<b>Setup</b>", RECT{0, 0, 200, 2 * line}, RGB(0, 0, 0), 0);
    // Counts every pixel that is not the canvas's white. Requiring more than 10 shows that text
    // was drawn, without depending on the shapes of the font.
    int dark = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 2 * line; ++y) dark += canvas.At(x, y) != RGB(255, 255, 255);
    EXPECT_GT(dark, 10);
}

TEST_F(Drawing, TwoColourFrameAndFill)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    Canvas canvas(10, 10);
    // The first colour is expected on the top and left edges and the second on the bottom and
    // right edges. The top-left corner (0, 0) takes the first colour, the bottom-right corner (9,
    // 9) the second, and the interior stays white.
    drawing->DrawFrame(canvas.Dc(), RECT{0, 0, 10, 10}, RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(5, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(0, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(9, 9), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(9, 5), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(5, 9), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));
    // Half-opaque black over the white interior gives 255 × (1 - 128/255) = 127 in each channel.
    // Only a pixel inside the filled rectangle from 2 to 8 is checked.
    drawing->Fill(canvas.Dc(), RECT{2, 2, 8, 8}, RGB(0, 0, 0), 128);
    EXPECT_TRUE(Near(canvas.At(5, 5), RGB(127, 127, 127), 3));
}

TEST_F(Drawing, APopupPaintsItsChildrenOnTheScreenInOneStep)
{
    // The paint is forced through the real window with InvalidateRect and UpdateWindow and read
    // back from the window's device context. This checks what reaches the screen, not only an
    // off-screen Paint.
    TestPopup popup;
    // The buttons are added in onCreate so they exist before the first paint. B overlaps A and is
    // added last.
    popup.onCreate = [](TestPopup& p) {
        p.AddButton(L"A", RECT{20, 20, 120, 80}, RGB(255, 0, 0));
        p.AddButton(L"B", RECT{60, 40, 160, 100}, RGB(0, 0, 255));
    };
    ASSERT_TRUE(popup.CreatePopup(nullptr, 320, 240, true, true));
    PumpThroughServices();
    InvalidateRect(popup.GetHandle(), nullptr, FALSE);
    UpdateWindow(popup.GetHandle());
    HDC screen = GetDC(popup.GetHandle());
    // (90, 50) lies inside both buttons, so blue shows that B was painted after A. (40, 50) lies
    // only inside A, and (15, 15) lies outside both.
    EXPECT_EQ(GetPixel(screen, 90, 50), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(screen, 40, 50), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 15, 15), RGB(0xF4, 0xF4, 0xF4));   // standard colour 4
    ReleaseDC(popup.GetHandle(), screen);
    popup.Destroy();
}

// The popup background is the skin's "Frame" "DialogBack" stretched over the client area when the
// skin has it, else standard colour 4; a skin change or a new size renders it again.
TEST_F(Drawing, APopupPaintsTheSkinsDialogBackOrStandardColourFour)
{
    // The skin is loaded before the popup exists. The ASSERT on FindElement guarantees the
    // expected picture can be rendered.
    IOvSkinService* skin = GetToolsInterface(false)->GetSkin();
    ASSERT_TRUE(skin->LoadSkin(BuildFile(OV_SKINS_FOLDER) + L"\\Standard View"));
    IOvSkinElement* back = skin->FindElement(L"Frame", L"DialogBack");
    ASSERT_NE(back, nullptr);
    TestPopup popup;
    ASSERT_TRUE(popup.CreatePopup(nullptr, 320, 240, true, true));
    PumpThroughServices();
    // Renders the element into an off-screen canvas of the current client size, then repaints the
    // window. It compares four pixels: one on the top edge, one near the top-left, the centre and
    // the last pixel.
    const auto expectSkinBackground = [&](const char* when) {
        RECT client;
        GetClientRect(popup.GetHandle(), &client);
        Canvas expected(client.right, client.bottom);
        back->Draw(expected.Dc(), client, 0, 255, true);
        InvalidateRect(popup.GetHandle(), nullptr, FALSE);
        UpdateWindow(popup.GetHandle());
        HDC screen = GetDC(popup.GetHandle());
        for (const POINT p : {POINT{15, 0}, POINT{15, 15}, POINT{client.right / 2, client.bottom / 2},
                              POINT{client.right - 1, client.bottom - 1}}) {
            EXPECT_EQ(GetPixel(screen, p.x, p.y), expected.At(p.x, p.y)) << when << " at " << p.x << "," << p.y;
        }
        // Matching the canvas alone would also pass if both showed plain grey. So the last pixel
        // must differ from 0xF4 grey, and the top and bottom rows must differ from each other.
        EXPECT_NE(GetPixel(screen, client.right - 1, client.bottom - 1), RGB(0xF4, 0xF4, 0xF4)) << when;
        EXPECT_NE(GetPixel(screen, 15, 0), GetPixel(screen, 15, client.bottom - 1)) << when;   // the gradient
        ReleaseDC(popup.GetHandle(), screen);
    };
    expectSkinBackground("at first");
    // After the resize the lambda reads the client size again, so the expected picture is
    // stretched to the new size.
    SetWindowPos(popup.GetHandle(), nullptr, 0, 0, 400, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpThroughServices();
    expectSkinBackground("after a resize");

    // The skin is switched while the popup stays open. The repaint must fall back to the grey
    // without the popup being recreated.
    ASSERT_TRUE(skin->LoadSkin(BuildFile(OV_SKINS_FOLDER) + L"\\Sparse"));
    InvalidateRect(popup.GetHandle(), nullptr, FALSE);
    UpdateWindow(popup.GetHandle());
    HDC screen = GetDC(popup.GetHandle());
    EXPECT_EQ(GetPixel(screen, 15, 0), RGB(0xF4, 0xF4, 0xF4));   // standard colour 4
    EXPECT_EQ(GetPixel(screen, 200, 200), RGB(0xF4, 0xF4, 0xF4));
    ReleaseDC(popup.GetHandle(), screen);
    popup.Destroy();
}

}  // namespace
