#pragma once
// Where the file-type catalogue comes from: its file, the product description's answers and the
// input plug-ins registered on the machine.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"

class ICatalogueSources {
public:
    virtual ~ICatalogueSources() = default;
    // The path of "FileAssociations.xml" (empty when there is none).
    virtual OvString FindCatalogueFile() = 0;
    // The product description's text at a path query, empty when not set.
    virtual OvString GetProductString(const wchar_t* path) = 0;
    virtual bool HasFeature(int number) = 0;
    // The names of the input plug-ins registered in the product's settings.
    virtual OvStringArray ListInputPlugins() = 0;
    // The plug-in's interface version: its "IVersion" in the product's settings, or else the
    // machine's plug-in record when that one is 4; -1 when neither has one.
    virtual int GetInputPluginVersion(const OvString& name) = 0;
};
