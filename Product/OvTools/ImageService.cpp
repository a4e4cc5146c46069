/*
 * Looks up named images among the skin service's "Images" elements and reports their size or draws
 * them; a null or empty name finds nothing, so both calls return false.
 */
#include "Product/OvTools/ImageService.h"

IOvSkinElement* ImageService::Find(const wchar_t* name)
{
    if (!name || !*name) return nullptr;
    return skin_.FindElement(L"Images", name);
}

bool ImageService::GetImageSize(const wchar_t* name, SIZE& size)
{
    IOvSkinElement* element = Find(name);
    if (!element) return false;
    size = {element->GetWidth(), element->GetHeight()};
    return true;
}

bool ImageService::DrawImage(HDC dc, const wchar_t* name, const RECT& target, int opacity)
{
    IOvSkinElement* element = Find(name);
    return element && element->Draw(dc, target, 0, opacity, true);
}
