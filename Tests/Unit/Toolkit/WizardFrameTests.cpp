// The wizard frame with recording pages: the skip rule in both directions, pages that refuse to
// be left, running past the last page, cancelling, the private messages, the keys and the
// texts and button states copied from the page.

#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvWizardPopupWnd.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Records each page hook it receives as "<name> <event>" in the journal it shares with the
// fixture, and answers the hooks from its public flags so a test can steer the wizard one page at
// a time.
class RecordingPage : public OvWizardPageWnd {
public:
    RecordingPage(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

    // The answer to ShouldShow; false makes the wizard pass over the page in whichever direction
    // it is travelling.
    bool show = true;
    // The answers to OnNext and OnBack; false refuses to leave the page in that direction.
    bool mayLeaveForward = true;
    bool mayLeaveBack = true;
    bool canCancel = true;
    bool canNext = true;
    // Counts OnCreate calls so a test can check that revisiting a page never creates it a second
    // time.
    int creations = 0;

    bool OnCreate() override
    {
        ++creations;
        Note("create");
        return OvWizardPageWnd::OnCreate();
    }
    bool ShouldShow() override
    {
        Note("show?");
        return show;
    }
    void OnLeave() override { Note("leave"); }
    bool OnBack() override
    {
        Note("back");
        return mayLeaveBack;
    }
    bool OnNext() override
    {
        Note("next");
        return mayLeaveForward;
    }
    void OnCancel() override { Note("cancel"); }
    OvString GetTitle() const override { return OvString(L"Title ") + OvString::FromNarrow(name_.c_str()); }
    OvString GetSubtitle() const override { return OvString::FromNarrow(name_.c_str()); }
    // Page p0 has an empty description, which is why the header on the first page has no second
    // line.
    OvString GetDescription() const override { return name_ == "p0" ? OvString() : OvString(L"About ") + GetSubtitle(); }
    bool CanCancel() const override { return canCancel; }
    bool CanGoNext() const override { return canNext; }

private:
    // Page "p1" noting "next" appends "p1 next".
    void Note(const char* what) { journal_.push_back(name_ + " " + what); }
    std::string name_;
    std::vector<std::string>& journal_;
};

class TestWizard : public OvWizardPopupWnd {
public:
    OvString GetTitle() const override { return OvWizardPopupWnd::GetTitle(); }
};

class WizardFrameTest : public ToolkitWindowTest {
protected:
    // Names the pages p0 to p(count-1). The fixture owns them, and the wizard receives only raw
    // pointers.
    void MakePages(int count)
    {
        for (int i = 0; i < count; ++i) {
            pages.push_back(std::make_unique<RecordingPage>("p" + std::to_string(i), journal));
            wizard.AddPage(pages.back().get());
        }
    }
    // The journal is cleared after the first page is shown, so tests see only the events that
    // follow. A failing ASSERT_TRUE returns from Start only, not from the calling test.
    void Start()
    {
        ASSERT_TRUE(wizard.CreatePopup(nullptr, 0, 0, true, true));
        wizard.GoToPage(0);
        journal.clear();
    }
    // Destroys the wizard only if it still exists, because finishing or cancelling may already
    // have destroyed it.
    void TearDown() override
    {
        if (wizard.IsCreated()) wizard.Destroy();
        ToolkitWindowTest::TearDown();
    }

    // Members are destroyed in reverse order: the wizard first, then the pages it points to, then
    // the journal the pages write to.
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<RecordingPage>> pages;
    TestWizard wizard;
};

using Journal = std::vector<std::string>;

// With p2 and p3 hidden, Next on p1 asks p1's OnNext, then runs its OnLeave. It then creates and
// asks each later page in turn until p4 agrees to show.
TEST_F(WizardFrameTest, PassesOverPagesInTheDirectionOfTravel)
{
    MakePages(5);
    pages[2]->show = false;
    pages[3]->show = false;
    Start();
    wizard.Next();
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    journal.clear();
    wizard.Next();
    EXPECT_EQ(wizard.CurrentIndex(), 4);
    EXPECT_EQ(journal, (Journal{"p1 next", "p1 leave", "p2 create", "p2 show?", "p3 create", "p3 show?", "p4 create",
                                "p4 show?"}));
    // Back asks the passed-over pages again (they are created only once) and lands before them.
    journal.clear();
    wizard.Back();
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    // Going back, p4 must agree before it is left. The pages in between are asked again without
    // being created again, and p1 is asked too even though it was shown before.
    EXPECT_EQ(journal, (Journal{"p4 back", "p4 leave", "p3 show?", "p2 show?", "p1 show?"}));
    // p0 was created by Start, p1 by the first Next and p2 to p4 by the second, so each count is
    // 1.
    for (auto& page : pages) EXPECT_EQ(page->creations, 1);
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_FALSE(pages[4]->IsVisible());
}

// Only the page that is reached gets created. GoToPage refuses the current index and a negative
// one without calling any page hook.
TEST_F(WizardFrameTest, PagesAreCreatedWhenFirstReached)
{
    MakePages(3);
    Start();
    EXPECT_TRUE(pages[0]->IsCreated());
    EXPECT_FALSE(pages[1]->IsCreated());
    EXPECT_FALSE(pages[2]->IsCreated());
    EXPECT_FALSE(wizard.GoToPage(0)) << "the current page";
    EXPECT_FALSE(wizard.GoToPage(-1));
    EXPECT_TRUE(journal.empty());
}

// GoToPage(2) from p1 goes forward, so only OnNext is asked. A refusal in either direction keeps
// p1 shown and never calls OnLeave.
TEST_F(WizardFrameTest, APageThatRefusesKeepsItsPlace)
{
    MakePages(3);
    Start();
    wizard.Next();
    pages[1]->mayLeaveForward = false;
    pages[1]->mayLeaveBack = false;
    journal.clear();
    EXPECT_FALSE(wizard.GoToPage(2));
    wizard.Back();
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_EQ(journal, (Journal{"p1 next", "p1 back"}));
    EXPECT_TRUE(pages[1]->IsVisible());
    EXPECT_FALSE(wizard.Ended());
}

// No page after p1 agrees to show, so Next finishes the wizard with kFinished and destroys its
// window. p2 is still created and asked first.
TEST_F(WizardFrameTest, RunningPastTheLastPageFinishes)
{
    MakePages(3);
    pages[2]->show = false;
    Start();
    wizard.Next();
    journal.clear();
    wizard.Next();
    EXPECT_TRUE(wizard.Ended());
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kFinished);
    EXPECT_FALSE(wizard.IsCreated());
    EXPECT_EQ(journal, (Journal{"p1 next", "p1 leave", "p2 create", "p2 show?"}));
}

// Without Start: going to page 0 when every page declines ends the wizard at once, yet GoToPage
// still reports true.
TEST_F(WizardFrameTest, EveryPagePassedOverEndsTheWizardAtOnce)
{
    MakePages(2);
    pages[0]->show = false;
    pages[1]->show = false;
    ASSERT_TRUE(wizard.CreatePopup(nullptr, 0, 0, true, true));
    EXPECT_TRUE(wizard.GoToPage(0));
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kFinished);
}

// Cancelling runs OnCancel before OnLeave. A second CancelWizard adds nothing to the journal.
TEST_F(WizardFrameTest, CancelRunsOnCancelThenOnLeave)
{
    MakePages(2);
    Start();
    wizard.CancelWizard();
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kCancelled);
    EXPECT_EQ(journal, (Journal{"p0 cancel", "p0 leave"}));
    wizard.CancelWizard();   // once only
    EXPECT_EQ(journal.size(), 2u);
}

// Posted messages take effect only when the message loop runs them, hence the pumping.
// kEndModalMessage carrying kCancelled takes the full cancel path, including OnCancel.
TEST_F(WizardFrameTest, PrivateMessagesMoveAndEnd)
{
    MakePages(3);
    Start();
    const HWND handle = wizard.GetHandle();
    PostMessageW(handle, OvWizardPopupWnd::kNextMessage, 0, 0);
    PostMessageW(handle, OvWizardPopupWnd::kNextMessage, 0, 0);
    PumpServicesUntil([&] { return wizard.CurrentIndex() == 2; });
    EXPECT_EQ(wizard.CurrentIndex(), 2);
    PostMessageW(handle, OvWizardPopupWnd::kBackMessage, 0, 0);
    PumpServicesUntil([&] { return wizard.CurrentIndex() == 1; });
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    journal.clear();
    PostMessageW(handle, OvPopupWnd::kEndModalMessage, OvWizardPopupWnd::kCancelled, 0);
    PumpServicesUntil([&] { return wizard.Ended(); });
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kCancelled);
    EXPECT_EQ(journal, (Journal{"p1 cancel", "p1 leave"}));
}

// SendMessageW handles the message before returning, so no pumping is needed. Ending with
// kFinished runs OnLeave only.
TEST_F(WizardFrameTest, EndWithResultOneDoesNotCancel)
{
    MakePages(2);
    Start();
    SendMessageW(wizard.GetHandle(), OvPopupWnd::kEndModalMessage, OvWizardPopupWnd::kFinished, 0);
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kFinished);
    EXPECT_EQ(journal, (Journal{"p0 leave"}));
}

// The header puts the page subtitle in bold and adds "\r\n\t" and the description only when the
// description is not empty. The frame's text is the page title. On the last page Next reads
// "Finish", and the enabled states follow CanGoNext and CanCancel.
TEST_F(WizardFrameTest, ButtonsAndHeaderFollowThePage)
{
    MakePages(3);
    Start();
    EXPECT_EQ(OvString(wizard.HeaderText()), OvString(L"<b>p0</b>")) << "no description line";
    EXPECT_EQ(wizard.GetText(), OvString(L"Title p0"));
    EXPECT_FALSE(wizard.BackButton()->IsEnabled()) << "the first page";
    EXPECT_EQ(wizard.NextButton()->GetText(), OvString(L"Next >"));
    wizard.Next();
    EXPECT_EQ(OvString(wizard.HeaderText()), OvString(L"<b>p1</b>\r\n\tAbout p1"));
    EXPECT_TRUE(wizard.BackButton()->IsEnabled());
    EXPECT_EQ(wizard.BackButton()->GetText(), OvString(L"< Back"));
    pages[2]->canCancel = false;
    pages[2]->canNext = false;
    wizard.Next();
    EXPECT_EQ(wizard.NextButton()->GetText(), OvString(L"Finish"));
    EXPECT_FALSE(wizard.NextButton()->IsEnabled());
    EXPECT_FALSE(wizard.CancelButton()->IsEnabled());
    // A page that disallows Next and Cancel is not left by Next, Enter or Escape either.
    wizard.Next();
    wizard.OK();
    wizard.Cancel();
    EXPECT_FALSE(wizard.Ended());
    EXPECT_EQ(wizard.CurrentIndex(), 2);
}

// OK acts as Next even on the last-but-one page, and Cancel ends the wizard with kCancelled.
TEST_F(WizardFrameTest, EnterIsNextAndEscapeIsCancel)
{
    MakePages(2);
    Start();
    wizard.OK();
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    EXPECT_FALSE(wizard.Ended()) << "Enter moves on; it never ends the wizard early";
    wizard.Cancel();
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kCancelled);
}

// The keys arrive as posted WM_KEYDOWN messages and go through the window's own dispatching, not
// through direct calls.
TEST_F(WizardFrameTest, KeysThroughTheDispatcher)
{
    MakePages(3);
    Start();
    // The Next button has the focus on a page without controls; Enter presses it.
    PostMessageW(wizard.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpServicesUntil([&] { return wizard.CurrentIndex() == 1; }, 3000);
    EXPECT_EQ(wizard.CurrentIndex(), 1);
    // With the focus on the frame itself, Enter is Next as well.
    wizard.SetFocus();
    PostMessageW(wizard.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpServicesUntil([&] { return wizard.CurrentIndex() == 2; }, 3000);
    EXPECT_EQ(wizard.CurrentIndex(), 2);
    PostMessageW(wizard.GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpServicesUntil([&] { return wizard.Ended(); }, 3000);
    EXPECT_EQ(wizard.GetResult(), OvWizardPopupWnd::kCancelled);
}

// The page area is the scaled kPageWidth by kPageHeight, and the page is placed at its left and
// bottom edges.
TEST_F(WizardFrameTest, ThePageAreaHasItsPreferredSize)
{
    MakePages(1);
    Start();
    const RECT area = wizard.PageArea();
    EXPECT_EQ(area.right - area.left, OvCoreWnd::Scale(OvWizardPopupWnd::kPageWidth));
    EXPECT_EQ(area.bottom - area.top, OvCoreWnd::Scale(OvWizardPopupWnd::kPageHeight));
    const RECT page = pages[0]->GetRect();
    EXPECT_EQ(page.left, area.left);
    EXPECT_EQ(page.bottom, area.bottom);
}

}  // namespace
