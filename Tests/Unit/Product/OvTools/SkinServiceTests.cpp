// The skin service of the stand-in tools library against the skins drawn at build time: element
// look-up by group and name and by "group::element" ignoring case, picture counts and natural
// sizes, drawing (pixels, margins kept when stretched, opacity), text style colours, the sparse
// skin's missing elements and the refusal of a faulty "main.xml".

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/Canvas.h"
#include "Tests/Support/ToolsLoaded.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Joins the build-time skins folder and the skin name without a trailing separator, so callers
// that add a file name supply their own backslash, as MakeSkin does with "\\Frame-CheckBox.png".
OvString SkinFolder(const wchar_t* name)
{
    return BuildFile(OV_SKINS_FOLDER) + L"\\" + name;
}

// Formats a colour as "#RRGGBB" in upper-case hex for failure messages; the 16-byte buffer holds
// the seven characters and the terminator.
std::string Hex(COLORREF c)
{
    char text[16];
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

class SkinService : public ToolsLoadedTest {
protected:
    // If either assertion fails here, gtest skips the test body, so every test can use skin_
    // without checking it for null.
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        IOvTools* tools = GetToolsInterface(false);
        ASSERT_NE(tools, nullptr);
        skin_ = tools->GetSkin();
        ASSERT_NE(skin_, nullptr);
    }
    // Returns LoadSkin's result for a folder under the build-time skins folder.
    bool Load(const wchar_t* name) { return skin_->LoadSkin(SkinFolder(name)); }
    // A length in natural pixels scaled for the screen, as the service draws it.
    static int Scaled(int value) { return MulDiv(value, GetWindowServices()->GetDpi(), 96); }

    // Set by SetUp from the tools interface; null until then.
    IOvSkinService* skin_ = nullptr;
};

// Holds the expected picture count and natural size of an element, in unscaled pixels, compared
// against GetPictureCount, GetWidth and GetHeight.
struct ElementCase {
    const wchar_t* group;
    const wchar_t* name;
    int pictures, width, height;
};

// As scripts/make-skin.py writes them into main.xml.
const ElementCase kStandardElements[] = {
    {L"Frame", L"DialogBack", 1, 16, 256},
    {L"Frame", L"Button", 4, 75, 23},
    {L"Frame", L"CheckBox", 8, 16, 16},
    {L"Frame", L"RadioButton", 8, 16, 16},
    {L"ProgressBar", L"Back", 1, 64, 14},
    {L"ProgressBar", L"Front", 1, 64, 14},
    {L"Scrollbar", L"VerticalBackground", 1, 16, 64},
    {L"Scrollbar", L"VerticalHandle", 4, 16, 64},
    {L"Scrollbar", L"HorizontalHandle", 4, 64, 16},
    {L"Scrollbar", L"VerticalUpArrow", 4, 16, 16},
    {L"Scrollbar", L"HorizontalRightArrowGlyph", 4, 16, 16},
    {L"Scrollbar", L"Stump", 1, 16, 16},
    {L"List", L"HeaderBar", 4, 64, 24},
    {L"List", L"HeaderBarArrow", 4, 12, 12},
    {L"Tree", L"Background", 1, 16, 64},
    {L"Tree", L"Selection", 2, 32, 20},
    {L"Tree", L"ExpandButton", 2, 16, 16},
    {L"Images", L"Checked", 1, 16, 16},
    {L"Images", L"GrayedCheck", 1, 16, 16},
    {L"Images", L"Unchecked", 1, 16, 16},
    {L"ART", L"Warning", 1, 32, 32},
};

TEST_F(SkinService, ElementsAreFoundByGroupAndNameAndByTheCombinedNameIgnoringCase)
{
    // The reader is created before Load so that it captures the lines LoadSkin logs.
    LogReader log;
    ASSERT_TRUE(Load(L"Standard View"));
    for (const ElementCase& c : kStandardElements) {
        SCOPED_TRACE(Narrow(OvFormat(L"%s::%s", c.group, c.name)));
        IOvSkinElement* element = skin_->FindElement(c.group, c.name);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetPictureCount(), c.pictures);
        EXPECT_EQ(element->GetWidth(), c.width);
        EXPECT_EQ(element->GetHeight(), c.height);
        OvString combined = OvFormat(L"%s::%s", c.group, c.name);
        // Both lookups must return the very same element pointer, not just an equal element.
        EXPECT_EQ(skin_->FindElementByName(combined), element);
        // Each case variant is built from its own copy of the combined name.
        OvString upper = combined, lower = combined;
        EXPECT_EQ(skin_->FindElementByName(upper.MakeUpper()), element);
        EXPECT_EQ(skin_->FindElementByName(lower.MakeLower()), element);
        OvString group(c.group), name(c.name);
        // Case is ignored in each part on its own: here the group is lower case and the name upper
        // case.
        EXPECT_EQ(skin_->FindElement(group.MakeLower(), name.MakeUpper()), element);
    }
    // These must all fail: an unknown element, a group with no separator, an empty group or name
    // part, a single colon, swapped parts, an extra part, and the empty string.
    for (const wchar_t* missing : {L"Frame::Nothing", L"Frame", L"::Button", L"Frame::", L"Frame:Button",
                                   L"Button::Frame", L"Frame::Button::Extra", L""}) {
        EXPECT_EQ(skin_->FindElementByName(missing), nullptr) << Narrow(missing);
    }
    EXPECT_EQ(skin_->FindElement(L"Frame", L""), nullptr);
    // A null group or a null name gives null rather than failing.
    EXPECT_EQ(skin_->FindElement(nullptr, L"Button"), nullptr);
    EXPECT_EQ(skin_->FindElementByName(nullptr), nullptr);

    // The logged summary counts 28 elements and 3 text styles, so it is checked as log text rather
    // than against the size of the table above.
    const auto lines = log.Texts(L"SkinService::LoadSkin");
    bool named = false;
    // StartsWith lets the line carry more text after the counts.
    for (const OvString& line : lines) named = named || line.StartsWith(L"Skin Standard View loaded: 28 elements, 3 text styles");
    // On failure, the message shows the last logged line, or "no lines" if nothing was logged.
    EXPECT_TRUE(named) << (lines.empty() ? std::string("no lines") : Narrow(lines.back()));
}

TEST_F(SkinService, PicturesDrawTheirColours)
{
    ASSERT_TRUE(Load(L"Standard View"));
    IOvSkinElement* box = skin_->FindElement(L"Frame", L"CheckBox");
    ASSERT_NE(box, nullptr);
    // Scaled(16) is the box's size on screen: 16 at 96 dpi, and MulDiv(16, 144, 96) = 24 at 144
    // dpi.
    const int size = Scaled(16);
    // Pictures 0 and 1: unchecked and checked, normal state; drawn centred at their natural size.
    Canvas unchecked(size, size, RGB(0, 0, 0)), checked(size, size, RGB(0, 0, 0));
    // The arguments are the target rectangle, the picture index, the opacity (255 is full) and
    // whether to stretch; false draws at natural size.
    ASSERT_TRUE(box->Draw(unchecked.Dc(), RECT{0, 0, size, size}, 0, 255, false));
    ASSERT_TRUE(box->Draw(checked.Dc(), RECT{0, 0, size, size}, 1, 255, false));
    const COLORREF accent = RGB(0x2F, 0x6F, 0xDB);
    // The sample points are given in natural pixels and scaled to the screen. The tolerances of 6
    // and 8 allow for the blending that scaling brings.
    for (const POINT p : {POINT{4, 4}, POINT{4, 12}, POINT{8, 3}}) {
        const int x = Scaled(p.x), y = Scaled(p.y);
        EXPECT_TRUE(Near(checked.At(x, y), accent, 6)) << x << "," << y << " " << Hex(checked.At(x, y));
        EXPECT_TRUE(Near(unchecked.At(x, y), RGB(0xF8, 0xF9, 0xFA), 8)) << x << "," << y << " " << Hex(unchecked.At(x, y));
    }
    // The box's rounded corner leaves the background through (premultiplied alpha).
    EXPECT_EQ(checked.At(0, 0), RGB(0, 0, 0));
    // Centred: a larger target keeps the natural size, with the picture in the middle.
    Canvas large(size + 20, size + 10, RGB(0, 0, 0));
    ASSERT_TRUE(box->Draw(large.Dc(), RECT{0, 0, size + 20, size + 10}, 1, 255, false));
    // The target is 20 pixels wider and 10 taller, so centring shifts the picture by (10, 5). The
    // natural point (4, 4) therefore lands at (10 + Scaled(4), 5 + Scaled(4)), while (5, 5) lies
    // left of the picture and stays black.
    EXPECT_EQ(large.At(10 + Scaled(4), 5 + Scaled(4)), checked.At(Scaled(4), Scaled(4)));
    EXPECT_EQ(large.At(5, 5), RGB(0, 0, 0));
    // Out of range pictures draw nothing.
    EXPECT_FALSE(box->Draw(large.Dc(), RECT{0, 0, 10, 10}, 8, 255, false));
    // Like index 8 just above (one past the eight pictures, 0 to 7), index -1 is out of range, and
    // Draw returns false.
    EXPECT_FALSE(box->Draw(large.Dc(), RECT{0, 0, 10, 10}, -1, 255, false));

    // The dialog background stretched over a window: near white at the top, darker at the bottom.
    IOvSkinElement* back = skin_->FindElement(L"Frame", L"DialogBack");
    ASSERT_NE(back, nullptr);
    Canvas window(300, 200, RGB(0, 0, 0));
    // With the last argument true, the 16 x 256 picture is stretched over 300 x 200. The samples
    // are the top middle, the bottom left corner and the middle of the right edge.
    ASSERT_TRUE(back->Draw(window.Dc(), RECT{0, 0, 300, 200}, 0, 255, true));
    EXPECT_TRUE(Near(window.At(150, 0), RGB(255, 255, 255), 3)) << Hex(window.At(150, 0));
    EXPECT_TRUE(Near(window.At(0, 199), RGB(0xEE, 0xF1, 0xF5), 3)) << Hex(window.At(0, 199));
    EXPECT_TRUE(Near(window.At(299, 100), RGB(0xF7, 0xF8, 0xFA), 3)) << Hex(window.At(299, 100));
}

TEST_F(SkinService, TheImageServiceDrawsTheSkinsNamedImages)
{
    // The image service is taken before any skin is loaded, and then no image sizes are known.
    IOvImageService* images = GetToolsInterface(false)->GetImages();
    ASSERT_NE(images, nullptr);
    SIZE size = {0, 0};
    // No skin yet: no images.
    EXPECT_FALSE(images->GetImageSize(L"Checked", size));
    ASSERT_TRUE(Load(L"Standard View"));
    // The lower-case name still finds "Checked". The size reported is the natural 16 x 16, not a
    // screen-scaled one.
    ASSERT_TRUE(images->GetImageSize(L"checked", size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    const COLORREF accent = RGB(0x2F, 0x6F, 0xDB);
    const struct {
        const wchar_t* name;
        COLORREF corner;   // at (8, 8) of the picture drawn twice its size: inside the box
        POINT mark;        // a point of the tick, the bar, or the middle
        COLORREF markColour;
    } cases[] = {
        {L"Checked", accent, {14, 21}, RGB(255, 255, 255)},
        {L"GrayedCheck", accent, {16, 16}, RGB(255, 255, 255)},
        {L"Unchecked", RGB(0xF8, 0xF9, 0xFA), {16, 16}, RGB(0xF8, 0xF9, 0xFA)},
    };
    // Each image is drawn into 32 x 32, twice its natural size, over black. The tolerances of 10
    // and 24 allow for the scaled edges of the tick and the bar.
    for (const auto& c : cases) {
        Canvas canvas(32, 32, RGB(0, 0, 0));
        ASSERT_TRUE(images->DrawImage(canvas.Dc(), c.name, RECT{0, 0, 32, 32}, 255)) << Narrow(c.name);
        EXPECT_TRUE(Near(canvas.At(8, 8), c.corner, 10)) << Narrow(c.name) << " " << Hex(canvas.At(8, 8));
        const COLORREF mark = canvas.At(c.mark.x, c.mark.y);
        EXPECT_TRUE(Near(mark, c.markColour, 24)) << Narrow(c.name) << " " << Hex(mark);
    }
    // An unknown name, an empty name and a null name all fail, and the failed draws leave the
    // canvas black.
    Canvas none(8, 8, RGB(0, 0, 0));
    EXPECT_FALSE(images->DrawImage(none.Dc(), L"Nothing", RECT{0, 0, 8, 8}, 255));
    EXPECT_FALSE(images->DrawImage(none.Dc(), L"", RECT{0, 0, 8, 8}, 255));
    EXPECT_FALSE(images->GetImageSize(nullptr, size));
    EXPECT_EQ(none.At(4, 4), RGB(0, 0, 0));
    // The sparse skin has none.
    ASSERT_TRUE(Load(L"Sparse"));
    // Loading Sparse replaces the images of the earlier skin, so "Checked" is no longer found.
    EXPECT_FALSE(images->GetImageSize(L"Checked", size));
}

TEST_F(SkinService, StretchingKeepsTheMarginsAsDrawnAtTheNaturalSize)
{
    ASSERT_TRUE(Load(L"Standard View"));
    IOvSkinElement* button = skin_->FindElement(L"Frame", L"Button");
    ASSERT_NE(button, nullptr);
    // The button is 75 x 23 natural pixels, with margins of 5 natural pixels that stretching must
    // copy unchanged.
    const int width = Scaled(75), height = Scaled(23), margin = Scaled(5);
    for (int picture = 0; picture < button->GetPictureCount(); ++picture) {
        SCOPED_TRACE(picture);
        Canvas natural(width, height, RGB(255, 0, 255));
        // The stretched target is three times wider and twice as tall. Magenta shows wherever
        // nothing was drawn.
        Canvas stretched(3 * width, 2 * height, RGB(255, 0, 255));
        ASSERT_TRUE(button->Draw(natural.Dc(), RECT{0, 0, width, height}, picture, 255, false));
        ASSERT_TRUE(button->Draw(stretched.Dc(), RECT{0, 0, 3 * width, 2 * height}, picture, 255, true));
        int differences = 0;
        // Compares two 5 x 5 corner squares. The top-left square uses the same coordinates in both
        // canvases; the bottom-right one is measured from each canvas's own far corner. At 96 dpi,
        // natural (74, 22) pairs with stretched (224, 45).
        for (int y = 0; y < margin; ++y) {
            for (int x = 0; x < margin; ++x) {
                // Top-left and bottom-right corners, each measured from its own corner.
                differences += natural.At(x, y) != stretched.At(x, y);
                differences += natural.At(width - 1 - x, height - 1 - y) !=
                               stretched.At(3 * width - 1 - x, 2 * height - 1 - y);
            }
        }
        EXPECT_EQ(differences, 0);
        // The rounded corner is transparent in both; the face is filled in both.
        EXPECT_EQ(stretched.At(0, 0), RGB(255, 0, 255));
        // The centre of the stretched target lies in the face, which must be painted.
        EXPECT_NE(stretched.At(3 * width / 2, height), RGB(255, 0, 255));
    }
    // A target smaller than both margins still draws (the margins shrink), without failing.
    Canvas tiny(6, 6, RGB(255, 0, 255));
    // At 96 dpi, 6 x 6 is smaller than the two 5-pixel margins together (10), yet Draw still
    // succeeds and paints the middle.
    EXPECT_TRUE(button->Draw(tiny.Dc(), RECT{0, 0, 6, 6}, 0, 255, true));
    EXPECT_NE(tiny.At(3, 3), RGB(255, 0, 255));
}

TEST_F(SkinService, OpacityScalesThePixelsContribution)
{
    ASSERT_TRUE(Load(L"Standard View"));
    IOvSkinElement* box = skin_->FindElement(L"Frame", L"CheckBox");
    ASSERT_NE(box, nullptr);
    const int size = Scaled(16);
    Canvas full(size, size, RGB(0, 0, 0)), half(size, size, RGB(0, 0, 0)), none(size, size, RGB(0, 0, 0));
    // The same checked picture is drawn at opacity 255, 128 and 0 over black.
    ASSERT_TRUE(box->Draw(full.Dc(), RECT{0, 0, size, size}, 1, 255, false));
    ASSERT_TRUE(box->Draw(half.Dc(), RECT{0, 0, size, size}, 1, 128, false));
    ASSERT_TRUE(box->Draw(none.Dc(), RECT{0, 0, size, size}, 1, 0, false));
    const int x = Scaled(4), y = Scaled(4);
    const COLORREF f = full.At(x, y);
    // Over black, the picture's contribution scales with opacity. For example, a blue channel of
    // 0xDB gives 219 * 128 / 255 = 109, that is 0x6D.
    const COLORREF expected = RGB(GetRValue(f) * 128 / 255, GetGValue(f) * 128 / 255, GetBValue(f) * 128 / 255);
    EXPECT_TRUE(Near(half.At(x, y), expected, 2)) << Hex(half.At(x, y)) << " against " << Hex(expected);
    EXPECT_EQ(none.At(x, y), RGB(0, 0, 0));
    // Over white, half the blue's contribution: halfway between white and the accent.
    Canvas white(size, size, RGB(255, 255, 255));
    ASSERT_TRUE(box->Draw(white.Dc(), RECT{0, 0, size, size}, 1, 128, false));
    // For the red channel, (255 + 0x2F) / 2 = 151; the tolerance of 6 covers rounding in the
    // blend.
    EXPECT_TRUE(Near(white.At(x, y), RGB((255 + 0x2F) / 2, (255 + 0x6F) / 2, (255 + 0xDB) / 2), 6))
        << Hex(white.At(x, y));
}

TEST_F(SkinService, TextStylesGiveTheirColoursByName)
{
    ASSERT_TRUE(Load(L"Standard View"));
    struct Case {
        const wchar_t* style;
        const wchar_t* colour;
        COLORREF value;
    };
    // Rows like "FRAME::BUTTON" and "disabledtextcolor" show that both the style name and the
    // colour name are matched ignoring case.
    const Case cases[] = {
        {L"Frame::Button", L"TextColor", RGB(0x1F, 0x23, 0x28)},
        {L"Frame::Button", L"OverTextColor", RGB(0x0F, 0x3F, 0x95)},
        {L"Frame::Button", L"PressedTextColor", RGB(0x0B, 0x2E, 0x6E)},
        {L"FRAME::BUTTON", L"disabledtextcolor", RGB(0x9A, 0xA1, 0xAB)},
        {L"frame::checkbox", L"TextColor", RGB(0x1F, 0x23, 0x28)},
        {L"Frame::RadioButton", L"DisabledTextColor", RGB(0x9A, 0xA1, 0xAB)},
    };
    for (const Case& c : cases) {
        IOvTextStyle* style = skin_->FindTextStyle(c.style);
        ASSERT_NE(style, nullptr) << Narrow(c.style);
        // Starts from a value no table entry uses, so a success must overwrite it.
        COLORREF colour = 0xFFFFFFFF;
        EXPECT_TRUE(style->GetColour(c.colour, colour)) << Narrow(c.colour);
        EXPECT_EQ(colour, c.value) << Narrow(c.style) << " " << Narrow(c.colour) << " " << Hex(colour);
    }
    // A colour the style does not define makes GetColour return false and leaves the output
    // exactly as it was.
    COLORREF untouched = RGB(1, 2, 3);
    EXPECT_FALSE(skin_->FindTextStyle(L"Frame::Button")->GetColour(L"BackColor", untouched));
    EXPECT_EQ(untouched, RGB(1, 2, 3));
    EXPECT_EQ(skin_->FindTextStyle(L"Frame::Nothing"), nullptr);
    EXPECT_EQ(skin_->FindTextStyle(nullptr), nullptr);
}

TEST_F(SkinService, TheSparseSkinAnswersOnlyItsButton)
{
    // The log must report exactly one element and one text style for the sparse skin; Equals
    // allows no extra text.
    LogReader log;
    ASSERT_TRUE(Load(L"Sparse"));
    EXPECT_NE(skin_->FindElement(L"Frame", L"Button"), nullptr);
    for (const wchar_t* name : {L"Frame::CheckBox", L"Frame::DialogBack", L"Frame::RadioButton", L"ProgressBar::Back",
                                L"Scrollbar::VerticalHandle"})
        EXPECT_EQ(skin_->FindElementByName(name), nullptr) << Narrow(name);
    EXPECT_NE(skin_->FindTextStyle(L"Frame::Button"), nullptr);
    // Since style lookup ignores case, this null result shows that the sparse skin has no check
    // box style at all.
    EXPECT_EQ(skin_->FindTextStyle(L"Frame::Checkbox"), nullptr);
    const auto lines = log.Texts(L"SkinService::LoadSkin");
    bool named = false;
    for (const OvString& line : lines) named = named || line.Equals(L"Skin Sparse loaded: 1 elements, 1 text styles");
    EXPECT_TRUE(named);
}

// A skin folder of the test with the given main.xml (none for null) and the standard check box picture.
class FaultySkin : public SkinService {
protected:
    // Deletes any earlier folder of the same name first, so cases do not see each other's files.
    // It then copies the standard check box picture as box.png and writes main.xml only when given
    // text. The returned folder ends with a backslash.
    OvString MakeSkin(const char* mainXml)
    {
        const OvString folder = folder_ + L"Faulty Skin\\";
        RemoveTree(folder);
        CreateDirectoryW(folder, nullptr);
        CopyFileW(SkinFolder(L"Standard View") + L"\\Frame-CheckBox.png", folder + L"box.png", FALSE);
        if (mainXml) WriteText(folder + L"main.xml", mainXml);
        return folder;
    }
};

TEST_F(FaultySkin, AFaultyDescriptionIsRefusedAndLoggedAndTheLoadedSkinStays)
{
    // The standard skin is loaded first, so each refused load can be checked to keep it, down to
    // the same element pointer.
    ASSERT_TRUE(Load(L"Standard View"));
    IOvSkinElement* before = skin_->FindElement(L"Frame", L"CheckBox");
    ASSERT_NE(before, nullptr);
    struct Case {
        const char* name;
        const char* xml;
        const wchar_t* fault;
    };
    // The empty fault text for "unclosed" means only the "Fault in" prefix is checked, not the
    // parser's wording.
    const Case cases[] = {
        {"missing", nullptr, L"cannot be read"},
        {"empty", "", L"Empty document"},
        {"unclosed", "<KDMS version=\"3.0\"><Elements scale=\"2\">", L""},
        {"two roots", "<KDMS/><KDMS/>", L"Root element has sibling"},
        {"other root", "<Skin version=\"3.0\"/>", L"the root element is not KDMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogReader log;
        const OvString folder = MakeSkin(c.xml);
        EXPECT_FALSE(skin_->LoadSkin(folder));
        const auto lines = log.Texts(L"SkinService::LoadSkin");
        bool fault = false, refused = false;
        for (const OvString& line : lines) {
            // The fault text must appear after the prefix, so Find must return more than 0; an
            // empty fault text skips that check.
            fault = fault || (line.StartsWith(L"Fault in " + folder + L"main.xml: ") && (!*c.fault || line.Find(c.fault) > 0));
            refused = refused || line.Equals(L"Skin refused: " + folder);
        }
        std::string all;
        for (const OvString& line : lines) all += Narrow(line) + "\n";
        EXPECT_TRUE(fault) << all;
        EXPECT_TRUE(refused);
        EXPECT_EQ(skin_->FindElement(L"Frame", L"CheckBox"), before);
        OvString loaded;
        // QuerySkinFolder writes the current folder into loaded through the receiver. It must
        // still be the standard skin's folder, ending with a backslash.
        OvDllString receiver(loaded);
        skin_->QuerySkinFolder(receiver);
        EXPECT_TRUE(loaded.EndsWith(L"Standard View\\")) << Narrow(loaded);
    }
    // A folder that does not exist is refused as well.
    EXPECT_FALSE(skin_->LoadSkin(folder_ + L"No Such Skin"));
}

TEST_F(FaultySkin, FaultyElementsAreLoggedAndLeftOut)
{
    LogReader log;
    // Only the first element is valid. WrongSize claims 4 states, so with scale 2 it expects 16 *
    // 2 = 32 wide and 16 * 2 * 4 = 128 tall, but box.png is 256 tall. "checkbox" repeats
    // "CheckBox" in another case, and that counts as the same name.
    const OvString folder = MakeSkin(
        "<KDMS version=\"3.0\" name=\"Faulty\"><Elements scale=\"2\">\n"
        "<Element group=\"Frame\" name=\"CheckBox\" file=\"box.png\" width=\"16\" height=\"16\" states=\"8\"/>\n"
        "<Element group=\"Frame\" name=\"WrongSize\" file=\"box.png\" width=\"16\" height=\"16\" states=\"4\"/>\n"
        "<Element group=\"Frame\" name=\"NoFile\" file=\"none.png\" width=\"16\" height=\"16\" states=\"8\"/>\n"
        "<Element group=\"Frame\" name=\"Outside\" file=\"..\\box.png\" width=\"16\" height=\"16\" states=\"8\"/>\n"
        "<Element group=\"Frame\" name=\"BadMargins\" file=\"box.png\" width=\"16\" height=\"16\" states=\"8\" margins=\"1,2\"/>\n"
        "<Element group=\"Frame\" name=\"NoSize\" file=\"box.png\" width=\"x\" height=\"16\" states=\"8\"/>\n"
        "<Element group=\"Frame\" name=\"checkbox\" file=\"box.png\" width=\"16\" height=\"16\" states=\"8\"/>\n"
        "</Elements><TextStyles><Style name=\"Frame::Button\" TextColor=\"#12345\" OverTextColor=\"#A0B0C0\"/></TextStyles></KDMS>");
    ASSERT_TRUE(skin_->LoadSkin(folder));
    ASSERT_NE(skin_->FindElement(L"Frame", L"CheckBox"), nullptr);
    for (const wchar_t* name : {L"WrongSize", L"NoFile", L"Outside", L"BadMargins", L"NoSize"})
        EXPECT_EQ(skin_->FindElement(L"Frame", name), nullptr) << Narrow(name);
    IOvTextStyle* style = skin_->FindTextStyle(L"Frame::Button");
    ASSERT_NE(style, nullptr);
    COLORREF colour = 0;
    // "#12345" has only five hex digits, so TextColor is dropped, while the style and its
    // OverTextColor are kept.
    EXPECT_FALSE(style->GetColour(L"TextColor", colour));
    EXPECT_TRUE(style->GetColour(L"OverTextColor", colour));
    EXPECT_EQ(colour, RGB(0xA0, 0xB0, 0xC0));

    const auto lines = log.Texts(L"SkinService::LoadSkin");
    std::vector<std::wstring> faults;
    for (const OvString& line : lines)
        if (line.StartsWith(L"Fault in ")) faults.emplace_back(line.c_str());
    // There must be exactly seven faults, in document order: six elements, then the style.
    ASSERT_EQ(faults.size(), 7u);
    const wchar_t* expected[] = {L"Frame::WrongSize: picture box.png is 32 x 256 pixels, not 32 x 128",
                                 L"Frame::NoFile: picture none.png cannot be read",
                                 L"Frame::Outside: the file must be a file name",
                                 L"Frame::BadMargins: margins",
                                 L"Frame::NoSize: width and height",
                                 L"Frame::checkbox: named twice",
                                 L"style Frame::Button: TextColor \"#12345\" is not a colour"};
    for (size_t i = 0; i < faults.size(); ++i)
        EXPECT_NE(faults[i].find(expected[i]), std::wstring::npos) << Narrow(faults[i].c_str());
    bool summary = false;
    // The summary counts only what was kept: one element and one text style.
    for (const OvString& line : lines) summary = summary || line.Equals(L"Skin Faulty loaded: 1 elements, 1 text styles");
    EXPECT_TRUE(summary);
}

}  // namespace
