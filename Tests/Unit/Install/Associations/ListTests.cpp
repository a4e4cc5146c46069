// The file associations list without a window: its groups and rows from a catalogue, ticked by
// the registry state of a private key, the default set, and the extensions of the ticked rows.

#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CAssociationWriter.h"
#include "Install/OvFileAssociationsReportCtrl.h"
#include "Tests/Unit/Install/Associations/AssociationTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t* const kCatalogue = LR"(<?xml version="1.0" encoding="UTF-8"?>
<KDFA version="1">
  <DescriptionTypes>
    <Audio>Wave Audio (wav);MPEG Audio (mp3,mp2);Tracker Module (mod);mp3 Song (MP3)</Audio>
    <Image>JPEG Image (jpg,jpeg)</Image>
    <Video>MPEG Video (mpg)</Video>
    <Data>Package (kdp)</Data>
    <Playlist>M3U Playlist (m3u)</Playlist>
    <Unknown></Unknown>
  </DescriptionTypes>
  <DefaultFileTypes>mp2;m3u</DefaultFileTypes>
  <KDTypes>wav;mp3;mp2;m3u</KDTypes>
  <IMGTypes>jpg</IMGTypes>
  <DXTypes>mpg</DXTypes>
</KDFA>
)";

class AssociationList : public PrivateKeyTest {
protected:
    void SetUp() override
    {
        PrivateKeyTest::SetUp();
        if (HasFatalFailure()) return;
        sources_.path = WriteFile(L"FileAssociations.xml", kCatalogue);
        sources_.features[19] = false;   // no video
        CCatalogueFault fault;
        catalogue_ = CFileTypeCatalogue::Load(sources_, fault);
        ASSERT_TRUE(catalogue_) << fault.LogText().c_str();
        target_ = CRegistryTarget::Below(HKEY_CURRENT_USER, key_);
        values_.productKey = L"X.23";
        values_.launcherPath = L"C:\\L.exe";
    }

    std::unique_ptr<OvFileAssociationsReportCtrl> MakeList()
    {
        auto list = std::make_unique<OvFileAssociationsReportCtrl>(
            std::make_unique<CAssociationWriter>(values_, CTemplateValues(), target_, nullptr));
        list->Fill(*catalogue_);
        return list;
    }

    // "group: row+, row-" lines of the list (+ ticked, - not, * grayed).
    static std::vector<std::wstring> Shown(const OvFileAssociationsReportCtrl& list)
    {
        std::vector<std::wstring> lines;
        const wchar_t marks[] = L"-+*.";
        for (int i = 0; i < list.Root()->ChildCount(); ++i) {
            const OvReportCtrlItem* group = list.Root()->GetChild(i);
            std::wstring line = list.GetItemText(group).c_str() + std::wstring(1, marks[group->GetCheck()]) + L":";
            for (int k = 0; k < group->ChildCount(); ++k) {
                const OvReportCtrlItem* row = group->GetChild(k);
                line += L" " + std::wstring(list.GetItemText(row).c_str()) + marks[row->GetCheck()];
            }
            lines.push_back(line);
        }
        return lines;
    }

    MemorySources sources_;
    std::unique_ptr<CFileTypeCatalogue> catalogue_;
    CRegistryTarget target_;
    CAssociationValues values_;
};

TEST_F(AssociationList, GroupsOfHandledDescriptionsSortedAndTickedByTheRegistry)
{
    // ".mp2" is the product's: the MPEG row is ticked by its second extension.
    SetString(HKEY_CURRENT_USER, target_.Path(CRegistryRoot::ClassesRoot, L".mp2"), nullptr, L"X.23.File");
    SetString(HKEY_CURRENT_USER, target_.Path(CRegistryRoot::ClassesRoot, L".wav"), nullptr, L"Other.File");
    auto list = MakeList();
    // No video (feature), data (unhandled) or other (empty) group; the module row is unhandled.
    EXPECT_EQ(Shown(*list), (std::vector<std::wstring>{
                                L"Audio*: mp3 Song (MP3)- MPEG Audio (mp3,mp2)+ Wave Audio (wav)-",
                                L"Image-: JPEG Image (jpg,jpeg)-",
                                L"Playlists-: M3U Playlist (m3u)-",
                            }));
    EXPECT_EQ(list->GroupCount(), 3);
    EXPECT_EQ(Joined(list->CheckedTypes()), L"mp3,mp2");
}

TEST_F(AssociationList, ButtonsAndTheCheckedTypesOnce)
{
    auto list = MakeList();
    list->SelectDefault(*catalogue_);
    EXPECT_EQ(Shown(*list), (std::vector<std::wstring>{
                                L"Audio*: mp3 Song (MP3)- MPEG Audio (mp3,mp2)+ Wave Audio (wav)-",
                                L"Image-: JPEG Image (jpg,jpeg)-",
                                L"Playlists+: M3U Playlist (m3u)+",
                            }));
    list->SelectAll(true);
    EXPECT_EQ(Joined(list->CheckedTypes()), L"MP3,mp2,wav,jpg,jpeg,m3u");   // ".mp3" once
    list->SelectAll(false);
    EXPECT_EQ(Joined(list->CheckedTypes()), L"");
    // A group row's tick passes to its rows.
    list->SetCheck(list->Root()->GetChild(1), OvReportCtrlRules::kChecked);
    EXPECT_EQ(Joined(list->CheckedTypes()), L"jpg,jpeg");
}

}  // namespace
