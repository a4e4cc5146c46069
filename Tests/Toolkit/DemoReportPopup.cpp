/*
 * Builds the report page and runs it modally. RunDemoReportPopup stores the caller's line writer
 * in a file-level pointer, creates DemoReportPopup, focuses its list and returns RunModal's
 * result, or -2 when the popup cannot be created. OnCreate adds a heading, a DemoTypesList and OK
 * and Cancel buttons, fills the list with six checkable groups and two more top-level rows, and
 * hooks the list's check, expand, activate and focus-leaving events to Say. DemoTypesList fills
 * the "More formats" row only when FillChildren is called for it. Each way out says its result
 * line before EndModal.
 */
#include "Tests/Toolkit/DemoReportPopup.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Tests/Support/GroupedReportCtrl.h"
#include "Tests/Support/TestButtonCtrl.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvPopupWnd.h"

namespace {

// Set by RunDemoReportPopup before the popup is made. The event lambdas capture nothing, so this
// pointer is their only way to reach the caller; while it is null, Say drops the line.
void (*sayLine)(const wchar_t*) = nullptr;

void Say(const OvString& line)
{
    if (sayLine) sayLine(line);
}

// One top-level row and its children; each child pairs a caption with the OvReportCtrlRules check
// value that Fill passes to InsertItem.
struct Group {
    const wchar_t* name;
    std::vector<std::pair<const wchar_t*, int>> rows;   // text, check state
};

// The demo's list: the grouped list, with one group filled on demand.
class DemoTypesList : public GroupedReportCtrl {
protected:
    // Acts only on the "More formats" row, and only while it has no children, so expanding it a
    // second time adds no duplicate rows.
    void FillChildren(OvReportCtrlItem* item) override
    {
        if (item->GetText() != OvString(L"More formats") || item->HasChildren()) return;
        for (const wchar_t* text : {L"Matroska video (.mkv)", L"WebM video (.webm)", L"Opus audio (.opus)"})
            InsertItem(item, text, OvReportCtrlRules::kChecked);
        Say(L"filled More formats");
    }
};

class DemoReportPopup : public OvPopupWnd {
public:
    explicit DemoReportPopup(const wchar_t* title) : title_(title) {}
    OvString GetTitle() const override { return title_; }
    SIZE PreferredSize() override { return {Scale(460), Scale(380)}; }

    bool OnCreate() override
    {
        OvPopupWnd::OnCreate();
        heading_ = Add(new OvLabelCtrl(L"<b>Choose the file types to open with the player</b>", 0));
        list_ = Add(new DemoTypesList);
        list_->SetText(L"File types");
        // Fill runs before any handler is attached, so the rows it inserts and the states it sets
        // produce no lines.
        Fill();
        list_->OnEvent(OvReportCtrl::kCheckChangedEvent, [](OvCallbackEvent& e) {
            // For these list events e.first carries the row pointer, and it is cast back to read
            // the row's text and state.
            auto* row = reinterpret_cast<OvReportCtrlItem*>(e.first);
            Say(OvFormat(L"check %s %d", row->GetText().c_str(), row->GetCheck()));
        });
        list_->OnEvent(OvReportCtrl::kExpandedEvent, [](OvCallbackEvent& e) {
            auto* row = reinterpret_cast<OvReportCtrlItem*>(e.first);
            Say(OvFormat(L"expanded %s %d", row->GetText().c_str(), row->IsExpanded() ? 1 : 0));
        });
        list_->OnEvent(OvReportCtrl::kItemActivatedEvent, [](OvCallbackEvent& e) {
            Say(OvFormat(L"activated %s", reinterpret_cast<OvReportCtrlItem*>(e.first)->GetText().c_str()));
        });
        list_->OnEvent(OvReportCtrl::kFocusLeftEvent, [](OvCallbackEvent&) { Say(L"focus left"); });
        ok_ = Add(new TestButtonCtrl(L"OK"));
        cancel_ = Add(new TestButtonCtrl(L"Cancel"));
        // Both buttons share one handler; the captured button pointer tells them apart, so OK
        // gives 1 and Cancel gives 2.
        for (TestButtonCtrl* button : {ok_, cancel_})
            button->OnEvent(TestButtonCtrl::kClicked, [this, button](OvCallbackEvent&) {
                const int result = button == ok_ ? 1 : 2;
                Say(OvFormat(L"result %d", result));
                EndModal(result);
            });
        return true;
    }

    // Six groups of file types, enough rows to scroll; the long Lyrics row is the one wide enough
    // to need the horizontal bar.
    void Fill()
    {
        const int on = OvReportCtrlRules::kChecked, off = OvReportCtrlRules::kUnchecked;
        const Group groups[] = {
            {L"Pictures", {{L"PNG image (.png)", on}, {L"JPEG image (.jpg)", on}, {L"GIF image (.gif)", on},
                           {L"Bitmap image (.bmp)", on}}},
            {L"Music", {{L"MP3 audio (.mp3)", on}, {L"WAV audio (.wav)", off}, {L"FLAC audio (.flac)", on},
                        {L"Ogg audio (.ogg)", on}}},
            {L"Video", {{L"MPEG-4 video (.mp4)", off}, {L"AVI video (.avi)", off}, {L"QuickTime movie (.mov)", off}}},
            {L"Playlists", {{L"M3U playlist (.m3u)", on}, {L"PLS playlist (.pls)", on}}},
            {L"Documents", {{L"Subtitles (.srt)", on}, {L"Cue sheet (.cue)", off},
                            {L"Lyrics with timing for every line of every song of an album (.lrc)", on}}},
            {L"Archives", {{L"Disc image (.iso)", off}, {L"Compressed album (.zip)", off}}},
        };
        for (const Group& group : groups) {
            OvReportCtrlItem* row = list_->InsertItem(nullptr, group.name);
            for (const auto& [text, check] : group.rows) list_->InsertItem(row, text, check);
            list_->SetExpanded(row, 1, false);
        }
        // "More formats" has no children yet but carries the expandable flag, so it can be
        // expanded and FillChildren then adds its three rows.
        OvReportCtrlItem* more = list_->InsertItem(nullptr, L"More formats");
        list_->SetItemFlags(more, OvReportCtrlItem::kExpandable, 0);
        // Also expandable, and dimmed, but FillChildren ignores it, so it never gets children.
        OvReportCtrlItem* none = list_->InsertItem(nullptr, L"Nothing here");
        list_->SetItemFlags(none, OvReportCtrlItem::kExpandable | OvReportCtrlItem::kDimmed, 0);
        list_->Select(list_->FirstVisible());
    }

    // Heading on top, list below it down to one button row and a gap above the bottom, buttons at
    // the bottom right. For example, with a client 460 wide and a gap of 8, the buttons start at x
    // = 460 - 8 - 160 - 8 = 284, so OK spans 284 to 364 and Cancel 372 to 452.
    void Layout(CLayoutHelper& layout) override
    {
        const RECT client = layout.Client();
        const int gap = layout.Spacing();
        const int width = client.right - client.left - 2 * gap;
        IOvFontService* fonts = GetImageFonts();
        // Falls back to 16 pixels when the image library offers no font service.
        const int line = fonts ? fonts->GetLineHeight() : 16;
        const int row = ControlRowHeight();
        heading_->Move(RECT{gap, gap, gap + width, gap + line});
        const int top = gap + line + gap;
        list_->Move(RECT{gap, top, gap + width, client.bottom - gap - row - gap});
        const int buttonWidth = Scale(80);
        int x = client.right - gap - 2 * buttonWidth - gap;
        for (TestButtonCtrl* button : {ok_, cancel_}) {
            button->Move(RECT{x, client.bottom - gap - row, x + buttonWidth, client.bottom - gap});
            x += buttonWidth + gap;
        }
    }

    // Says and returns the same value as the OK button's handler.
    void OK() override
    {
        Say(L"result 1");
        EndModal(1);
    }
    void Cancel() override
    {
        Say(L"result 2");
        EndModal(2);
    }
    void FocusFirst() { list_->SetFocus(); }

private:
    // Creates the control with an empty rectangle, parented to this popup, and adds it to the
    // popup's children; Layout gives it its real bounds.
    template <class T>
    T* Add(T* control)
    {
        control->Create(this, RECT{0, 0, 0, 0});
        AddChild(control);
        return control;
    }

    OvString title_;
    OvLabelCtrl* heading_ = nullptr;
    DemoTypesList* list_ = nullptr;
    TestButtonCtrl* ok_ = nullptr;
    TestButtonCtrl* cancel_ = nullptr;
};

}  // namespace

int RunDemoReportPopup(const wchar_t* title, void (*say)(const wchar_t* line))
{
    sayLine = say;
    DemoReportPopup popup(title);
    // On failure it returns -2 without saying "shown".
    if (!popup.CreatePopup(nullptr, 0, 0, true, true)) return -2;
    popup.FocusFirst();
    Say(L"shown");
    return popup.RunModal();
}
