#pragma once
// The product's built-in registry template: its file classes (with the package file type and its
// open command), its own extensions and MIME types, the AutoPlay handlers and the verb classes they
// invoke, the browser trust entry and the keyboard media-player entry. The commands name the
// launcher with its switches ("/Play", "/Subscribe", "/Mime", "/Burn", "/Rip", "/AudioCD",
// "/DVDVideo", "/Bluray", "/Start") and the companion program with "/Install".

#include "Core/Text/OvStringArray.h"
#include "Install/Associations/CRegistryTemplate.h"

class CProductTemplates {
public:
    // The template lines, in the order written. With an empty launcher path the
    // "Applications\[LAUNCHERNAME]" records and the browser trust entry are left out.
    static OvStringArray Build(const CTemplateValues& values);

    // The values on this machine: the install, system and installer folders, the product
    // description's name (form 0), main and launcher file names, the art folders for [CUSTOMART]
    // and whether Windows is 64-bit; the product key and the launcher path are the writer's.
    static CTemplateValues ProductValues(const OvString& productWithVersion, const OvString& launcherPath);

    // Expands Build(values): the concrete writes (empty and false when refused).
    static bool Expand(const CTemplateValues& values, std::vector<CRegistryWrite>& writes);
};
