/*
 * A picture control. SetPicture looks a name up first as the skin element "ART::" plus the name,
 * then as a file in the data folder's custom or default art folder, and then as a path of its own.
 * Paint fills the background unless transparent, may draw a frame, and draws the element or
 * picture centred, scaled down only when it does not fit. Free drops the previous image before
 * each lookup and at destruction.
 */
#include "Toolkit/OvImageStatic.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Toolkit/OvButtonBase.h"

#include <oleacc.h>

#include <algorithm>

OvImageStatic::~OvImageStatic()
{
    Free();
}

void OvImageStatic::Free()
{
    // The picture's reference is released, while the skin element is only cleared.
    if (picture_) picture_->Release();
    picture_ = nullptr;
    element_ = nullptr;
    group_.Empty();
}

OvString OvImageStatic::FindArtFile(const wchar_t* name)
{
    if (!name || !*name) return OvString();
    const OvString base = GetDataFolder();
    if (base.IsEmpty()) return OvString();
    // Custom Art is searched before Default Art, so a custom file of the same name wins.
    for (const wchar_t* folder : {L"Custom Art\\", L"Default Art\\"}) {
        const OvString path = base + folder + name;
        if (FileExists(path)) return path;
    }
    return OvString();
}

bool OvImageStatic::SetPicture(const wchar_t* name)
{
    Free();
    name_ = name;
    // The control repaints even when the lookup fails, and then shows no image.
    Invalidate();
    if (name_.IsEmpty()) return false;
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    if (skin) {
        element_ = skin->FindElementByName(OvString(L"ART::") + name_);
        if (element_) {
            group_ = L"ART";
            return true;
        }
    }
    OvString path = FindArtFile(name_);
    // A name not found in the art folders is tried as a file path itself.
    if (path.IsEmpty()) path = name_;
    IOvPicture* picture = CreateImagePicture();
    if (picture && picture->LoadFile(path) && !picture->IsEmpty()) {
        picture_ = picture;
        return true;
    }
    // A picture that failed to load or came out empty is released, and picture_ stays null.
    if (picture) picture->Release();
    OvLogReport(L"OvImageStatic::SetPicture", L"No picture \"%s\" (tried the skin, the art folders and \"%s\")",
                name_, path);
    return false;
}

SIZE OvImageStatic::PictureSize() const
{
    // Skin element sizes are scaled for the display; picture sizes are used as they are.
    if (element_) return {Scale(element_->GetWidth()), Scale(element_->GetHeight())};
    if (picture_) return {picture_->Width(), picture_->Height()};
    return {0, 0};
}

RECT OvImageStatic::FitInto(const RECT& box, SIZE size)
{
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    // With no usable size, the result is an empty rectangle at the box's top-left, which Paint
    // skips.
    if (size.cx <= 0 || size.cy <= 0 || boxWidth <= 0 || boxHeight <= 0) return {box.left, box.top, box.left, box.top};
    int width = size.cx, height = size.cy;
    if (width > boxWidth || height > boxHeight) {
        // The smaller of the two scale factors, computed in integers.
        if (static_cast<long long>(boxWidth) * size.cy <= static_cast<long long>(boxHeight) * size.cx) {
            width = boxWidth;
            // At least one pixel, so a very thin picture stays visible.
            height = std::max(1, static_cast<int>(static_cast<long long>(size.cy) * boxWidth / size.cx));
        } else {
            height = boxHeight;
            width = std::max(1, static_cast<int>(static_cast<long long>(size.cx) * boxHeight / size.cy));
        }
    }
    // Centred, so the 100x25 result in a box 50 high starts 12 pixels down.
    const int left = box.left + (boxWidth - width) / 2, top = box.top + (boxHeight - height) / 2;
    return {left, top, left + width, top + height};
}

void OvImageStatic::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    RECT box = context.Bounds();
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!transparent_ && drawing)
        drawing->Fill(dc, box, hasBackground_ ? background_ : OvButtonBase::StandardColour(1, RGB(255, 255, 255)), 255);
    if (framed_ && drawing) {
        drawing->DrawFrame(dc, box, OvButtonBase::StandardColour(3, RGB(160, 168, 184)),
                           OvButtonBase::StandardColour(2, RGB(216, 220, 228)));
        // The frame takes one pixel on each side, so the image goes inside it.
        InflateRect(&box, -1, -1);
    }
    const RECT target = FitInto(box, PictureSize());
    if (IsRectEmpty(&target)) return;
    if (element_) element_->Draw(dc, target, 0, 255, true);
    else if (picture_) picture_->Draw(dc, target, IOvPicture::kStretched, 255);
}

long OvImageStatic::AccRole() const
{
    return ROLE_SYSTEM_GRAPHIC;
}
