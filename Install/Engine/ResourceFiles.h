#pragma once
// Look-up of the product's resource files (art, resources, webpages) below its data folder.

#include "Core/Text/OvString.h"

enum ResourceKind {
    kResourcesCustomThenDefault = 0,
    kResourcesDefault = 1,
    kResourcesCustom = 2,
    kArtCustomThenDefault = 3,
    kArtDefault = 4,
    kArtCustom = 5,
    kWebpagesCustomThenDefault = 6,
    kWebpagesDefault = 7,
    kWebpagesCustom = 8,
};

// The full path of the first existing file of that name in the kind's folders, or empty text.
// A name "image:<title>" tries "<title> - <skin>" and "<title>" with ".png", ".jpg", ".gif",
// ".bmp" and ".tif" in each folder.
OvString FindResourceFile(int kind, const wchar_t* name);

// The base of the look-up: the installation's "Data\" folder (the product's data folder before
// a destination is chosen).
OvString ResourceBaseFolder();
