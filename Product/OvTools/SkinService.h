#pragma once
// The skin service: the title-bar icon name and the loaded skin, whose "main.xml" names its
// elements (group, name, picture file, natural size, number of state pictures, margins) and its
// text styles (colours by name).

#include "Core/Runtime/OvToolsInterface.h"
#include "Product/OvTools/SkinElement.h"
#include "Product/OvTools/SkinTextStyle.h"

#include <memory>
#include <vector>

class LogFile;
class OvXmlDocument;

class SkinService : public IOvSkinService {
public:
    SkinService(LogFile& log, IOvWindowServices& windows) : log_(log), windows_(windows) {}

    void SetTitleBarIcon(const wchar_t* name) override;
    bool LoadSkin(const wchar_t* folder) override;
    void QuerySkinFolder(OvDllString& folder) override { folder.Set(folder_); }
    IOvSkinElement* FindElement(const wchar_t* group, const wchar_t* name) override;
    IOvSkinElement* FindElementByName(const wchar_t* groupAndName) override;
    IOvTextStyle* FindTextStyle(const wchar_t* name) override;

private:
    struct Skin {
        std::vector<std::unique_ptr<SkinElement>> elements;
        std::vector<std::unique_ptr<SkinTextStyle>> styles;
    };

    void ReadElements(OvXmlDocument& document, const OvString& folder, Skin& skin);
    void ReadTextStyles(OvXmlDocument& document, const OvString& file, Skin& skin);
    void LogFault(const OvString& file, const OvString& fault);

    LogFile& log_;
    IOvWindowServices& windows_;
    OvString icon_;
    OvString folder_;
    std::unique_ptr<Skin> skin_;
    // Skins replaced by a later load: callers may still hold their elements.
    std::vector<std::unique_ptr<Skin>> replaced_;
};
