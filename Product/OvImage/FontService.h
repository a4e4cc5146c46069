#pragma once
// The image library's fonts: the system's message font as the default, with bold and
// underlined (link) forms made from it.

#include "Core/Runtime/OvProductLibraryInterfaces.h"

class FontService : public IOvFontService {
public:
    ~FontService();
    HFONT GetDefaultFont() override;
    HFONT GetBoldFont() override;
    HFONT GetLinkFont() override;
    int GetLineHeight() override;

private:
    void Make();
    HFONT normal_ = nullptr;
    HFONT bold_ = nullptr;
    HFONT link_ = nullptr;
    int lineHeight_ = 0;
};
