#pragma once
// The image service: named images are the loaded skin's elements of the group "Images" (its first
// picture), so that a skin brings its own check-box pictures and other small images.

#include "Core/Runtime/OvToolsInterface.h"

class ImageService final : public IOvImageService {
public:
    explicit ImageService(IOvSkinService& skin) : skin_(skin) {}

    void* Reserved0() override { return nullptr; }
    void* Reserved1() override { return nullptr; }
    void* Reserved2() override { return nullptr; }
    void* Reserved3() override { return nullptr; }
    void* Reserved4() override { return nullptr; }
    void* Reserved5() override { return nullptr; }
    void* Reserved6() override { return nullptr; }
    void* Reserved7() override { return nullptr; }
    void* Reserved8() override { return nullptr; }
    void* Reserved9() override { return nullptr; }
    void* Reserved10() override { return nullptr; }
    bool GetImageSize(const wchar_t* name, SIZE& size) override;
    bool DrawImage(HDC dc, const wchar_t* name, const RECT& target, int opacity) override;

private:
    IOvSkinElement* Find(const wchar_t* name);

    IOvSkinService& skin_;
};
