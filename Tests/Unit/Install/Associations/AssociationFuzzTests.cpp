// Seeded fuzz of the catalogue and template readers: mutated inputs never crash, a refused input
// yields nothing (no catalogue, no registry write) and an accepted one keeps the readers' rules.

#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CCatalogueHolder.h"
#include "Install/Associations/CFileTypeCatalogue.h"
#include "Install/Associations/CProductTemplates.h"
#include "Install/Associations/CRegistryApplier.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

#include <random>

namespace {

// Characters that inserted and replaced characters are drawn from: the separators and quotes of
// both readers' formats, CR, LF and space, plain letters, and a few non-Latin characters so that
// the UTF-8 path is exercised too.
const wchar_t kAlphabet[] = L"|[]\"\\;,()<>/=' \r\nAKDFEPRODUCTNAMECUSTOMARTétü音";

// One random change: a character removed, inserted, replaced or doubled, a piece cut or repeated.
std::wstring Mutate(const std::wstring& text, std::mt19937& random)
{
    std::wstring out = text;
    // One to four changes per call, because random() % 4 gives 0 to 3.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int n = 0; n < changes; ++n) {
        // On an empty string 0 is the only valid position. Otherwise the position lies in 0 to
        // size - 1, so every case below stays inside the string.
        const size_t at = out.empty() ? 0 : random() % out.size();
        // The element count minus one leaves out the array's terminating L'\0', so a null
        // character is never picked.
        const wchar_t c = kAlphabet[random() % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
        // Case 3 repeats 1 to 12 characters starting at the position, and case 4 cuts 1 to 40.
        // substr and erase clamp the count at the end of the string, so neither can overrun. The
        // default case truncates the string to its first 'at' characters, which gives an empty
        // string when at is 0.
        switch (random() % 6) {
        case 0: if (!out.empty()) out.erase(at, 1); break;
        case 1: out.insert(out.begin() + at, c); break;
        case 2: if (!out.empty()) out[at] = c; break;
        case 3: out.insert(at, out.substr(at, 1 + random() % 12)); break;
        case 4: if (!out.empty()) out.erase(at, 1 + random() % 40); break;
        default: out = out.substr(0, at); break;
        }
    }
    return out;
}

// The same values build the unmutated template and expand every mutated copy. An accepted
// expansion can therefore differ from the original only through the mutation. The install folder
// holds spaces and non-Latin letters.
CTemplateValues Values()
{
    CTemplateValues values;
    values.installDir = L"C:\\Program Files\\Orvane\\Ёлка Hall\\";
    values.productName = L"Aurora Hall";
    values.productWithVersion = L"AuroraHall.23";
    values.mainFileName = L"Aurora Hall.exe";
    values.launcherPath = L"C:\\L\\Launcher.exe";
    values.launcherName = L"Launcher.exe";
    // Any name resolves, for example "x.ico" becomes "C:\Art\x.ico", so an art lookup cannot be
    // the reason a template is refused.
    values.findArt = [](const OvString& name) { return OvString(L"C:\\Art\\") + name; };
    return values;
}

class AssociationFuzz : public PrivateKeyTest {};

TEST_F(AssociationFuzz, TemplateReader)
{
    // The unmutated template. Each round starts again from a copy of it, so mutations do not
    // accumulate across rounds.
    const OvStringArray product = CProductTemplates::Build(Values());
    const CRegistryTarget target = CRegistryTarget::Below(HKEY_CURRENT_USER, key_);
    // With a fixed seed every run produces the same 3000 inputs, so the round number streamed into
    // a failed assertion identifies an input that can be reproduced.
    std::mt19937 random(20261212);
    int refused = 0;
    int accepted = 0;
    int appliedRefused = 0;
    int appliedAccepted = 0;
    for (int round = 0; round < 3000; ++round) {
        // Mutate a few lines of the product's template.
        OvStringArray lines = product;
        // One to three edits per round, each on a line chosen at random.
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The index is taken modulo the current count, which shrinks after each RemoveAt, so
            // it stays within the array.
            const int line = static_cast<int>(random() % lines.GetCount());
            // One edit in eight drops the whole line instead of mutating it.
            if (random() % 8 == 0) {
                lines.RemoveAt(line);
                continue;
            }
            lines[line] = Mutate(lines[line].c_str(), random).c_str();
        }
        std::vector<CRegistryWrite> writes;
        OvStringArray faults;
        // Expand is the reader under test. "fuzz template" is the name it must put at the start of
        // each fault, as the check below requires.
        const bool ok = CRegistryTemplate::Expand(lines, Values(), L"fuzz template", writes, &faults);
        // A refusal must leave no writes behind and must report at least one fault that names the
        // template and a line.
        if (!ok) {
            ++refused;
            ASSERT_TRUE(writes.empty()) << round;
            ASSERT_FALSE(faults.IsEmpty()) << round;
            for (const OvString& fault : faults) ASSERT_TRUE(fault.StartsWith(L"fuzz template, line ")) << round;
            // Now and then through the applying route: the private key is never made.
            if (round % 25 == 0) {
                // Only refused rounds whose number is a multiple of 25 reach this point. Within
                // 3000 rounds there are at most 120 such rounds, which the later threshold of more
                // than 10 relies on. SetUp deleted key_, so finding it here would mean
                // ApplyTemplate wrote something despite refusing.
                std::vector<CRegistryUndo> undo;
                ASSERT_FALSE(CRegistryApplier::ApplyTemplate(lines, Values(), L"fuzz template", target, undo));
                ASSERT_TRUE(undo.empty());
                ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, key_)) << round;
                ++appliedRefused;
            }
            continue;
        }
        ++accepted;
        // An accepted template carries no faults, and each of its writes has a key and one of the
        // two value types the checks allow.
        ASSERT_TRUE(faults.IsEmpty());
        for (const CRegistryWrite& w : writes) {
            ASSERT_FALSE(w.key.IsEmpty()) << round;
            ASSERT_TRUE(w.type == REG_SZ || w.type == REG_DWORD) << round;
        }
        // Some accepted mutations are applied and undone: nothing stays behind.
        if (accepted % 40 == 1) {
            // This runs for the 1st, 41st, 81st and later accepted rounds. Undo must remove
            // everything Apply created, including key_ itself, which did not exist before Apply.
            std::vector<CRegistryUndo> undo;
            CRegistryApplier::Apply(writes, target, undo);
            CRegistryApplier::Undo(undo, target);
            ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, key_)) << round;
            ++appliedAccepted;
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(refused, 300);
    // These thresholds confirm that the mutation rate drives both branches often enough to matter.
    // More than 300 accepted rounds already yields at least 8 apply-and-undo passes.
    EXPECT_GT(accepted, 300);
    EXPECT_GT(appliedRefused, 10);
    EXPECT_GT(appliedAccepted, 5);
}

TEST_F(AssociationFuzz, CatalogueReader)
{
    // The base document mixes ',' and ';' inside parentheses and uses both quote styles on Name
    // attributes. It contains dat only inside a description and mpp only in KDTypes, which the
    // filtering check below depends on.
    const wchar_t* const bases[] = {
        L"<?xml version=\"1.0\"?>\n<KDFA version=\"1\">\n<DescriptionTypes><Audio>MPEG Audio (mp3,mp2;mpa);Wave (wav)"
        L"</Audio><Image>Bitmap (bmp)</Image><Video>Video (avi)</Video><Data>Data (dat)</Data>"
        L"<Playlist>List (m3u)</Playlist><Unknown/></DescriptionTypes>\n<DefaultFileTypes>mp3;wav</DefaultFileTypes>\n"
        L"<KDTypes>mp3;wav;mpp</KDTypes><IMGTypes>bmp</IMGTypes><DXTypes>avi</DXTypes><OTTypes>m3u</OTTypes>\n"
        L"<MimeAssociations><Audio><Type Name=\"mp3\">audio/mpeg;audio/x-mpeg</Type><Type Name=\"wav\">audio/wav"
        L"</Type></Audio><Lists><Type Name='m3u'>audio/x-mpegurl</Type></Lists></MimeAssociations>\n</KDFA>\n",
    };
    std::mt19937 random(4121);
    MemorySources sources;
    // A single version-4 plug-in, so that every accepted round also merges plug-in types.
    sources.plugins = {{L"APE", 4}};
    int refused = 0;
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        // Each round mutates the untouched base and overwrites the same file. CREATE_ALWAYS in
        // WriteFile truncates the previous round's content.
        const std::wstring text = Mutate(bases[0], random);
        sources.path = WriteFile(L"FileAssociations.xml", text);
        CCatalogueFault fault;
        std::unique_ptr<CFileTypeCatalogue> catalogue = CFileTypeCatalogue::Load(sources, fault);
        // A refused file must name a place and a fault, and its log line must start with the path
        // followed by ", ".
        if (!catalogue) {
            ++refused;
            ASSERT_FALSE(fault.place.IsEmpty()) << round;
            ASSERT_FALSE(fault.fault.IsEmpty()) << round;
            ASSERT_TRUE(fault.LogText().StartsWith(sources.path + L", ")) << round;
            continue;
        }
        ++accepted;
        // The reader's rules hold for whatever it accepted.
        OvStringArray all;
        // Whatever the mutation kept or dropped, the list of all descriptions must equal lists 1
        // to 6 joined in index order.
        catalogue->GetList(CFileTypeCatalogue::kAllDescriptions, all, false);
        OvStringArray joined;
        for (int index = 1; index <= 6; ++index) {
            OvStringArray list;
            catalogue->GetList(index, list, false);
            for (const OvString& item : list) joined.Add(item);
        }
        ASSERT_EQ(Joined(all), Joined(joined)) << round;
        // No list at any index may hold an empty item, or dat or mpp in any letter case. The
        // reader's filtering must therefore survive mutated text.
        for (int index = 0; index < CFileTypeCatalogue::kListCount; ++index) {
            OvStringArray list;
            catalogue->GetList(index, list, false);
            for (const OvString& item : list) {
                ASSERT_FALSE(item.IsEmpty()) << round;
                ASSERT_FALSE(item.EqualsNoCase(L"dat") || item.EqualsNoCase(L"mpp")) << round;
            }
        }
        for (const CMimeInfo& info : catalogue->MimeRecords()) ASSERT_FALSE(info.extension.IsEmpty()) << round;
        OvStringArray handled;
        catalogue->GetHandledTypes(handled);
        OvStringArray mime;
        // No result is asserted here. The call only has to complete on whatever the accepted
        // catalogue holds.
        for (const OvString& type : handled) catalogue->GetMimeTypes(type, mime, true);
    }
    EXPECT_GT(refused, 200);
    EXPECT_GT(accepted, 80);
}

TEST_F(AssociationFuzz, AFaultyCatalogueIsNeverPublished)
{
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        // "</KDFA>" is 7 characters, and odd rounds drop 1 to 6 from the end, so the end tag is
        // always left incomplete. Even rounds use version 0, which the reader refuses as a version
        // below 1.
        std::wstring text = L"<KDFA version=\"1\"><KDTypes>mp3</KDTypes></KDFA>";
        // Cut the end tag or the version: always faulty.
        text = round % 2 ? text.substr(0, text.size() - 1 - random() % 6) : L"<KDFA version=\"0\"/>";
        // Each round uses its own file name, so a holder never reads an earlier round's file.
        const OvString path = WriteFile(OvFormat(L"Catalogue %d.xml", round), text);
        int failures = 0;
        // The factory hands each build fresh sources that point at this round's file. The second
        // callable only counts the failure reports.
        CCatalogueHolder holder(
            [&] {
                auto sources = std::make_unique<MemorySources>();
                sources->path = path;
                return std::unique_ptr<ICatalogueSources>(std::move(sources));
            },
            [&](const CCatalogueFault&) { ++failures; });
        // Get is called twice and both calls must return null, yet the handler runs only once. A
        // failed build is therefore neither retried nor reported again.
        EXPECT_EQ(holder.Get(), nullptr) << round;
        EXPECT_EQ(holder.Get(), nullptr) << round;
        EXPECT_EQ(failures, 1) << round;
    }
}

}  // namespace
