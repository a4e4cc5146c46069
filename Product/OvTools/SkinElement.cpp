/*
 * Draws one picture of a skin bitmap, scaled for the screen's DPI and blended with per-pixel
 * alpha. The bitmap stacks its pictures vertically, each one layout width by layout height times
 * the layout scale. Draw either centres a picture at its DPI size, or stretches it into the target
 * as nine parts using the layout's margins. The element owns the bitmap and deletes it when
 * destroyed.
 */
#include "Product/OvTools/SkinElement.h"

namespace {

// Splits a length into three parts: the two margins (shrunk in proportion when they do not fit)
// and the middle.
void SplitLength(int total, int first, int last, int parts[3])
{
    // Margins of 10 and 30 in a length of 20 become 5 and 15, leaving no middle. The sum check
    // keeps MulDiv from dividing by zero.
    if (first + last > total && first + last > 0) {
        const int sum = first + last;
        first = MulDiv(total, first, sum);
        last = total - first;
    }
    parts[0] = first;
    parts[1] = total - first - last;
    parts[2] = last;
}

}  // namespace

SkinElement::SkinElement(const OvString& group, const OvString& name, const Layout& layout, HBITMAP bitmap,
                         IOvWindowServices& windows)
    : group_(group), name_(name), layout_(layout), bitmap_(bitmap), windows_(windows)
{
}

SkinElement::~SkinElement()
{
    if (bitmap_) DeleteObject(bitmap_);
}

bool SkinElement::Draw(HDC dc, const RECT& target, int picture, int opacity, bool stretch)
{
    // No DC, no bitmap or a picture index outside the layout's count fails. Nothing to draw, from
    // zero opacity or an empty target, succeeds.
    if (!dc || !bitmap_ || picture < 0 || picture >= layout_.pictures) return false;
    if (opacity <= 0) return true;
    const int targetWidth = target.right - target.left;
    const int targetHeight = target.bottom - target.top;
    if (targetWidth <= 0 || targetHeight <= 0) return true;

    const int dpi = windows_.GetDpi();
    const int scale = layout_.scale;
    const int sourceWidth = layout_.width * scale;
    const int sourceHeight = layout_.height * scale;
    // Picture 2 of a layout 16 high at scale 2 starts at bitmap row 64.
    const int sourceTop = picture * sourceHeight;

    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return false;
    HGDIOBJ old = SelectObject(memory, bitmap_);
    // Opacity above 255 is capped. AC_SRC_ALPHA makes AlphaBlend use each pixel's own alpha as
    // well.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(opacity > 255 ? 255 : opacity), AC_SRC_ALPHA};
    bool ok = true;

    if (!stretch) {
        // At 144 dpi a layout 32 wide draws 48 wide, centred. A picture larger than the target
        // overhangs both edges equally.
        const int width = MulDiv(layout_.width, dpi, 96);
        const int height = MulDiv(layout_.height, dpi, 96);
        const int left = target.left + (targetWidth - width) / 2;
        const int top = target.top + (targetHeight - height) / 2;
        ok = AlphaBlend(dc, left, top, width, height, memory, 0, sourceTop, sourceWidth, sourceHeight, blend) != FALSE;
    } else {
        // Nine parts: corners at their scaled size, edges stretched along, the centre both ways.
        int sourceColumns[3], sourceRows[3], columns[3], rows[3];
        const RECT& m = layout_.margins;
        SplitLength(sourceWidth, m.left * scale, m.right * scale, sourceColumns);
        SplitLength(sourceHeight, m.top * scale, m.bottom * scale, sourceRows);
        // Source margins are in bitmap pixels and target margins in DPI-scaled pixels, so the
        // corners keep their look at any size.
        SplitLength(targetWidth, MulDiv(m.left, dpi, 96), MulDiv(m.right, dpi, 96), columns);
        SplitLength(targetHeight, MulDiv(m.top, dpi, 96), MulDiv(m.bottom, dpi, 96), rows);
        int sourceY = sourceTop, y = target.top;
        for (int row = 0; row < 3; ++row) {
            int sourceX = 0, x = target.left;
            for (int column = 0; column < 3; ++column) {
                // Parts with no width or height are skipped but still advance the positions. One
                // failed part makes the result false, while the rest still draw.
                if (columns[column] > 0 && rows[row] > 0 && sourceColumns[column] > 0 && sourceRows[row] > 0) {
                    ok = AlphaBlend(dc, x, y, columns[column], rows[row], memory, sourceX, sourceY,
                                    sourceColumns[column], sourceRows[row], blend) != FALSE && ok;
                }
                sourceX += sourceColumns[column];
                x += columns[column];
            }
            sourceY += sourceRows[row];
            y += rows[row];
        }
    }
    // Puts the old bitmap back into the memory DC before deleting the DC, so bitmap_ can be
    // selected again by the next Draw.
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok;
}
