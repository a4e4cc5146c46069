#pragma once
// The file-type catalogue: which file types the product handles, how they are described, which
// are associated by default and the MIME types of each extension. Read from
// "FileAssociations.xml" (root "KDFA"), completed from the product description and the input
// plug-ins, and read-only afterwards. The process-wide instance is built on first use under its
// own lock (see CCatalogueHolder).

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"
#include "Install/Associations/ICatalogueSources.h"

#include <memory>
#include <vector>

struct CMimeInfo {
    OvString extension;   // without a dot
    OvString mimeTypes;   // ";"-separated
    OvString group;       // the group element it was read from
};

// Why a catalogue was refused: the file, the place in it and the fault.
struct CCatalogueFault {
    OvString path;
    OvString version = L"Unknown";
    OvString place;
    OvString fault;

    // "<path>, <place>: <fault>", the line written to the log.
    OvString LogText() const;
    // The fatal message shown to the user (translated sentences, path and version filled in).
    OvString MessageText() const;
};

class CFileTypeCatalogue {
public:
    enum List {
        kAllDescriptions = 0,
        kAudioDescriptions,
        kImageDescriptions,
        kVideoDescriptions,
        kDataDescriptions,
        kPlaylistDescriptions,
        kUnknownDescriptions,
        kDefaultTypes,
        kDefaultAssociatedTypes,
        kKDTypes,
        kIMGTypes,
        kDXTypes,
        kRPTypes,
        kQTTypes,
        kOTTypes,
        kListCount
    };

    // Reads the catalogue from the sources. On a fault the result is null, fault tells why and
    // the fault is logged under "CFileTypeCatalogue::Load".
    static std::unique_ptr<CFileTypeCatalogue> Load(ICatalogueSources& sources, CCatalogueFault& fault);

    // The process-wide catalogue (null when it could not be read; see CCatalogueHolder).
    static const CFileTypeCatalogue* Get();

    // Copies list index (an index above 14 gives an empty list). With honourFeatures, the image
    // lists (2, 10) need feature 18, the video list (3) feature 19, the data list (4) feature 20
    // and OTTypes (14) feature 2; without the feature they come back empty.
    void GetList(int index, OvStringArray& out, bool honourFeatures) const;
    void GetAllDescriptions(OvStringArray& out) const { GetList(kAllDescriptions, out, false); }
    // The descriptions with at least one extension the product handles (lists 9 to 14).
    void GetHandledDescriptions(OvStringArray& out) const;
    // The extensions of the handled descriptions, each once (ignoring case), in the order met.
    void GetHandledTypes(OvStringArray& out) const;
    // The extensions of one description: the text between its first " (" and the ")" after it,
    // commas read as semicolons, split at semicolons; without that part, the whole text.
    static void GetTypesOfDescription(const OvString& description, OvStringArray& out);
    // The position in list index of the first of the types (tried in order) the list holds; -1.
    int FindInList(int index, const OvStringArray& types) const;
    void GetDefaultAssociatedTypes(OvStringArray& out) const { GetList(kDefaultAssociatedTypes, out, false); }
    // The MIME types of an extension (a leading "." is dropped); with wildcards each becomes its
    // major type + "/*". Whether any were found.
    bool GetMimeTypes(const OvString& extension, OvStringArray& out, bool wildcards) const;

    const std::vector<CMimeInfo>& MimeRecords() const { return mime_; }
    const OvString& Path() const { return path_; }
    const OvString& Version() const { return version_; }

private:
    CFileTypeCatalogue() = default;
    bool IsHandled(const OvString& extension) const;

    OvStringArray lists_[kListCount];
    std::vector<CMimeInfo> mime_;
    OvString path_;
    OvString version_;
    bool features_[4] = {true, true, true, true};   // 2, 18, 19, 20
};
