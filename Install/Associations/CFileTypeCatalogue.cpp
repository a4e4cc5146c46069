/*
 * Reads the file-type catalogue from an XML file: the MIME records, fourteen ";"-separated type
 * and description lists, and the on/off state of four features. Load checks the file and its root
 * strictly, and any refusal fills a CCatalogueFault with place and reason. Input plug-ins and
 * product-description strings then extend or override the lists, and empty, "dat" and "mpp"
 * entries are dropped. The query methods read the lists afterwards: the handled-type lists decide
 * which descriptions and types count as handled, and feature slots can hide lists. Get returns the
 * process-wide instance from CCatalogueHolder.
 */
#include "Install/Associations/CFileTypeCatalogue.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"
#include "Core/Xml/OvXmlDocument.h"
#include "Install/Associations/CCatalogueHolder.h"
#include "Install/InstallTexts.h"

namespace {

constexpr const wchar_t* kScope = L"CFileTypeCatalogue::Load";

// Element names of lists 1 to 14.
constexpr const wchar_t* kListElements[CFileTypeCatalogue::kListCount] = {
    nullptr,
    L"DescriptionTypes/Audio",
    L"DescriptionTypes/Image",
    L"DescriptionTypes/Video",
    L"DescriptionTypes/Data",
    L"DescriptionTypes/Playlist",
    L"DescriptionTypes/Unknown",
    L"DefaultFileTypes",
    L"DefaultAssocFileTypes",
    L"KDTypes",
    L"IMGTypes",
    L"DXTypes",
    L"RPTypes",
    L"QTTypes",
    L"OTTypes",
};

bool IsDescriptionList(int index)
{
    return index >= CFileTypeCatalogue::kAudioDescriptions && index <= CFileTypeCatalogue::kUnknownDescriptions;
}

// A ";"-separated list. Descriptions keep the semicolons inside their brackets, so that
// "MPEG Audio (mp3;mp2)" stays one description.
void SplitList(const OvString& text, bool descriptions, OvStringArray& out)
{
    out.RemoveAll();
    if (!descriptions) {
        out.Split(text, L";");
        return;
    }
    int depth = 0;
    int start = 0;
    // The loop runs one step past the end, treating the end as a ";" so the last entry is added.
    // With "A (x;y);B" the ";" inside the brackets has depth 1, giving "A (x;y)" and "B". Empty
    // entries are kept here and dropped later by IsDropped.
    for (int i = 0; i <= text.Length(); ++i) {
        const wchar_t c = i < text.Length() ? text[i] : L';';
        if (c == L'(') ++depth;
        else if (c == L')' && depth > 0) --depth;
        else if (c == L';' && depth == 0) {
            out.Add(text.Mid(start, i - start));
            start = i + 1;
        }
    }
}

bool IsDropped(const OvString& entry)
{
    return entry.IsEmpty() || entry.EqualsNoCase(L"dat") || entry.EqualsNoCase(L"mpp");
}

int FeatureSlot(int index)
{
    // Maps a list to its index in features_ and kFeatures; -1 means no feature gates the list.
    switch (index) {
    case CFileTypeCatalogue::kImageDescriptions:
    case CFileTypeCatalogue::kIMGTypes: return 1;   // feature 18
    case CFileTypeCatalogue::kVideoDescriptions: return 2;   // 19
    case CFileTypeCatalogue::kDataDescriptions: return 3;   // 20
    case CFileTypeCatalogue::kOTTypes: return 0;   // 2
    default: return -1;
    }
}

// Indexed by the slot that FeatureSlot returns; HasFeature is queried with these numbers.
constexpr int kFeatures[4] = {2, 18, 19, 20};

OvString SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which must be released with LocalFree. The text comes with
    // a trailing line break that Trim removes, giving "error <code> (<system text>)".
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    OvString text = length ? OvString(buffer, static_cast<int>(length)) : OvString();
    if (buffer) LocalFree(buffer);
    text.Trim();
    return OvFormat(L"error %d (%s)", static_cast<int>(error), text);
}

// The tag name of the start tag at offset (at its "<").
OvString TagNameAt(const OvString& text, uint32_t offset)
{
    int end = static_cast<int>(offset) + 1;
    while (end < text.Length() && !wcschr(L" \t\r\n/>", text[end])) ++end;
    return text.Mid(static_cast<int>(offset) + 1, end - static_cast<int>(offset) - 1);
}

}  // namespace

OvString CCatalogueFault::LogText() const
{
    // For example, an empty path and the holder's source fault give "(no path), sources: none
    // given".
    return OvFormat(L"%s, %s: %s", path.IsEmpty() ? OvString(L"(no path)") : path, place, fault);
}

OvString CCatalogueFault::MessageText() const
{
    // Four translated texts joined in order; the last has the path and the version filled in.
    OvString text = TranslateText(kTextCatalogueFailed);
    text += TranslateText(kTextFatalMustClose);
    text += TranslateText(kTextReinstallToFix);
    text += OvFormat(TranslateText(kTextCataloguePathVersion), path, version);
    return text;
}

std::unique_ptr<CFileTypeCatalogue> CFileTypeCatalogue::Load(ICatalogueSources& sources, CCatalogueFault& fault)
{
    OvLogScope scope(kScope);
    // The fault is reset and its path set first, so every refusal below reports the same path,
    // plus the version once the root has been read.
    fault = CCatalogueFault();
    fault.path = sources.FindCatalogueFile();
    // Each refusal sets place and reason, logs them with the version, and returns null.
    auto refuse = [&](const OvString& place, const OvString& what) {
        fault.place = place;
        fault.fault = what;
        scope.Log(L"Refused: " + fault.LogText() + L" (version " + fault.version + L")");
        return std::unique_ptr<CFileTypeCatalogue>();
    };

    if (fault.path.IsEmpty()) return refuse(L"file", L"none found");
    HANDLE file = CreateFileW(fault.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return refuse(L"file", L"cannot be read: " + SystemErrorText(GetLastError()));
    // The handle only proves the file can be opened; it is closed at once, and the XML reader
    // loads by path.
    CloseHandle(file);
    OvXmlDocument doc;
    // A failed load counts as unreadable only when there is neither text nor a parser result;
    // otherwise the well-formedness check below reports the problem.
    if (!doc.LoadFile(fault.path) && doc.GetText().IsEmpty() && doc.GetResult().IsEmpty())
        return refuse(L"file", L"cannot be read as UTF-8 text");
    OvString rootName;
    if (doc.FindElement(L"/*")) {
        rootName = doc.GetTagName();
        const OvString versionText = doc.GetAttribute(doc.GetCurrentElement(), L"version");
        // The version is read before the well-formedness check, so an XML refusal can still log
        // it.
        if (!versionText.IsEmpty()) fault.version = versionText;
    }
    // The reader is lenient; a catalogue must be well-formed, or types could silently go missing.
    if (!doc.IsWellFormed() || !doc.GetResult().IsEmpty()) {
        const OvString problem = doc.GetResult();
        return refuse(L"XML", problem.IsEmpty() ? OvString(L"not well-formed") : problem);
    }
    // A version still equal to "Unknown" counts as absent.
    const OvString versionText = fault.version == L"Unknown" ? OvString() : fault.version;
    if (!rootName.EqualsNoCase(L"KDFA"))
        return refuse(L"root element", OvFormat(L"is \"%s\", \"KDFA\" expected", rootName));
    if (versionText.IsEmpty()) return refuse(L"root element KDFA", L"no version attribute");
    // For example, "0.9" is refused and "1.2" accepted.
    if (ParseDouble(versionText) < 1)
        return refuse(L"attribute version of KDFA", OvFormat(L"\"%s\" is not a number of at least 1", versionText));

    std::unique_ptr<CFileTypeCatalogue> catalogue(new CFileTypeCatalogue());
    catalogue->path_ = fault.path;
    catalogue->version_ = versionText;
    OvStringArray* lists = catalogue->lists_;

    // The MIME records: every type element of every group needs its extension.
    if (doc.FindElement(L"/*/MimeAssociations")) {
        const int groups = doc.GetCurrentElement();
        int groupNumber = 0;
        // Groups and types are walked as first-child and next-sibling records; a record of 0 ends
        // each list.
        for (uint32_t group = doc.GetElementRecord(groups).firstChild; group;
             group = doc.GetElementRecord(static_cast<int>(group)).nextSibling) {
            ++groupNumber;
            const OvXmlElement groupRecord = doc.GetElementRecord(static_cast<int>(group));
            const OvString groupName = TagNameAt(doc.GetText(), groupRecord.offset);
            int typeNumber = 0;
            for (uint32_t type = groupRecord.firstChild; type;
                 type = doc.GetElementRecord(static_cast<int>(type)).nextSibling) {
                ++typeNumber;
                CMimeInfo info;
                info.extension = doc.GetAttribute(static_cast<int>(type), L"Name");
                info.mimeTypes = doc.GetElementText(static_cast<int>(type));
                info.group = groupName;
                // Numbers count from 1, so the place reads, for example, "MimeAssociations, group
                // 2 (Audio), type 3". A single type without Name refuses the whole catalogue.
                if (info.extension.IsEmpty())
                    return refuse(OvFormat(L"MimeAssociations, group %d (%s), type %d", groupNumber, groupName,
                                           typeNumber),
                                  L"no Name attribute");
                catalogue->mime_.push_back(info);
            }
        }
    }

    for (int index = 1; index < kListCount; ++index) {
        const OvString text = doc.GetTextAtPath(OvString(L"/*/") + kListElements[index]);
        SplitList(text, IsDescriptionList(index), lists[index]);
        // Only the kKDTypes list is extended by plug-ins.
        if (index != kKDTypes) continue;
        // Input plug-ins of the current interface add their types.
        const OvStringArray plugins = sources.ListInputPlugins();
        for (const OvString& name : plugins) {
            // Names already in the list are skipped before the version is asked for.
            if (lists[kKDTypes].FindInArray(name, false) >= 0) continue;
            const int version = sources.GetInputPluginVersion(name);
            if (version != 4) {
                scope.Log(OvFormat(L"Input plug-in %s: interface version %d, not taken", name, version));
                continue;
            }
            if (name.EqualsNoCase(L"MPP") || name.EqualsNoCase(L"AUDIOTEST")) continue;
            OvString lower = name;
            lower.MakeLower();
            // A plug-in named "FLAC" adds the description "FLAC (flac)" and the type "flac".
            lists[kAudioDescriptions].Add(OvFormat(L"%s (%s)", name, lower));
            lists[kKDTypes].Add(lower);
            scope.Log(OvFormat(L"Input plug-in %s adds the type %s", name, lower));
        }
    }

    const OvString defaults = sources.GetProductString(L"/*/Product/DefaultFileTypes");
    if (!defaults.IsEmpty()) {
        // The product's string is split into the list only when it is not empty.
        lists[kDefaultTypes].Split(defaults, L";");
        scope.Log(L"Default types from the product description: " + defaults);
    }
    // The associated list starts as a copy of the default list, so without a product string of
    // their own the two agree.
    lists[kDefaultAssociatedTypes] = lists[kDefaultTypes];
    const OvString associated = sources.GetProductString(L"/*/Product/DefaultAssocFileTypes");
    if (!associated.IsEmpty()) {
        lists[kDefaultAssociatedTypes].Split(associated, L";");
        scope.Log(L"Default associated types from the product description: " + associated);
    }

    // Dropping happens before the joined description list is built, so that list never holds
    // empty, "dat" or "mpp" entries.
    for (OvStringArray& list : catalogue->lists_) {
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (IsDropped(list[i])) list.RemoveAt(i);
    }
    lists[kAllDescriptions].RemoveAll();
    // The descriptions are joined in list order, from audio to unknown.
    for (int index = kAudioDescriptions; index <= kUnknownDescriptions; ++index)
        for (const OvString& description : lists[index]) lists[kAllDescriptions].Add(description);

    // features_[i] is the answer for kFeatures[i]; for example, slot 1 asks about feature 18.
    for (int i = 0; i < 4; ++i) catalogue->features_[i] = sources.HasFeature(kFeatures[i]);

    scope.Log(OvFormat(L"%s, version %s: %d descriptions, %d default types, %d default associated, handled types "
                       L"%d/%d/%d/%d/%d/%d, %d MIME records",
                       fault.path, versionText, lists[kAllDescriptions].GetCount(), lists[kDefaultTypes].GetCount(),
                       lists[kDefaultAssociatedTypes].GetCount(), lists[kKDTypes].GetCount(),
                       lists[kIMGTypes].GetCount(), lists[kDXTypes].GetCount(), lists[kRPTypes].GetCount(),
                       lists[kQTTypes].GetCount(), lists[kOTTypes].GetCount(),
                       static_cast<int>(catalogue->mime_.size())));
    return catalogue;
}

const CFileTypeCatalogue* CFileTypeCatalogue::Get()
{
    return CCatalogueHolder::Process().Get();
}

void CFileTypeCatalogue::GetList(int index, OvStringArray& out, bool honourFeatures) const
{
    out.RemoveAll();
    if (index < 0 || index >= kListCount) return;
    if (honourFeatures) {
        const int slot = FeatureSlot(index);
        // For example, the image descriptions map to slot 1; when features_[1] is false the result
        // is empty.
        if (slot >= 0 && !features_[slot]) return;
    }
    out = lists_[index];
}

bool CFileTypeCatalogue::IsHandled(const OvString& extension) const
{
    // Only the lists from kKDTypes to kOTTypes count; types found only in the description or
    // default lists are not handled.
    for (int index = kKDTypes; index <= kOTTypes; ++index)
        if (lists_[index].FindInArray(extension, false) >= 0) return true;
    return false;
}

void CFileTypeCatalogue::GetHandledDescriptions(OvStringArray& out) const
{
    out.RemoveAll();
    OvStringArray types;
    for (const OvString& description : lists_[kAllDescriptions]) {
        GetTypesOfDescription(description, types);
        for (const OvString& type : types) {
            // One handled type is enough to keep a description, and the inner loop stops there, so
            // each description is added once.
            if (IsHandled(type)) {
                out.Add(description);
                break;
            }
        }
    }
}

void CFileTypeCatalogue::GetHandledTypes(OvStringArray& out) const
{
    out.RemoveAll();
    OvStringArray descriptions;
    GetHandledDescriptions(descriptions);
    OvStringArray types;
    for (const OvString& description : descriptions) {
        GetTypesOfDescription(description, types);
        for (const OvString& type : types)
            if (!type.IsEmpty() && out.FindInArray(type, false) < 0) out.Add(type);
    }
}

void CFileTypeCatalogue::GetTypesOfDescription(const OvString& description, OvStringArray& out)
{
    out.RemoveAll();
    // "MPEG Audio (mp3;mp2)" gives "mp3" and "mp2", and commas count as separators too, so
    // "(jpg,jpeg)" gives "jpg" and "jpeg". Text without " (" and a closing bracket is split whole
    // on ";".
    const int open = description.Find(L" (");
    const int close = open >= 0 ? description.Find(L')', open + 2) : -1;
    if (close < 0) {
        out.Split(description, L";");
        return;
    }
    OvString inner = description.Mid(open + 2, close - open - 2);
    inner.ReplaceChar(L',', L';');
    out.Split(inner, L";");
}

int CFileTypeCatalogue::FindInList(int index, const OvStringArray& types) const
{
    if (index < 0 || index >= kListCount) return -1;
    for (const OvString& type : types) {
        const int found = lists_[index].FindInArray(type, false);
        // The result is the position in the list of the first given type that is found, in the
        // order of types; it is not the position within types.
        if (found >= 0) return found;
    }
    return -1;
}

bool CFileTypeCatalogue::GetMimeTypes(const OvString& extension, OvStringArray& out, bool wildcards) const
{
    out.RemoveAll();
    // A leading "." is removed, so ".mp3" and "mp3" match the same record.
    const OvString wanted = extension.StartsWith(L".") ? extension.Mid(1) : extension;
    for (const CMimeInfo& info : mime_) {
        if (!info.extension.EqualsNoCase(wanted)) continue;
        OvStringArray types;
        types.Split(info.mimeTypes, L";");
        for (const OvString& type : types) {
            if (type.IsEmpty()) continue;
            if (!wildcards) {
                out.Add(type);
                continue;
            }
            const int slash = type.Find(L'/');
            out.Add((slash < 0 ? type : type.Left(slash)) + L"/*");
        }
        // Only the first record for the extension is used.
        break;
    }
    return !out.IsEmpty();
}
