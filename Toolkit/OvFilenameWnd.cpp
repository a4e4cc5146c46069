/*
 * A path field with a Browse button. OnCreate builds the field from CreateField, and a button
 * whose click runs Browse. Browse asks the tools library's message-box service for a folder and
 * passes a non-empty choice to SetPath. Layout puts the button at the right edge and lets the
 * field fill the rest. path_ holds the path until the field exists; after that GetPath reads the
 * field's text.
 */
#include "Toolkit/OvFilenameWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Toolkit/OvButton.h"
#include "Toolkit/OvEditCtrl.h"
#include "Toolkit/OvToolkitTexts.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

OvFilenameWnd::OvFilenameWnd(int mode, const wchar_t* path, const wchar_t* extraText)
    : mode_(mode), path_(path), extraText_(extraText)
{
}

OvControlWnd* OvFilenameWnd::CreateField()
{
    // A single-line editable text box; its plain text is the path.
    auto* field = new OvEditCtrl();
    field->SetAccessibleName(L"Path");
    return field;
}

OvControlWnd* OvFilenameWnd::Field() const
{
    return dynamic_cast<OvControlWnd*>(field_.Get());
}

OvButton* OvFilenameWnd::BrowseButton() const
{
    return dynamic_cast<OvButton*>(browse_.Get());
}

bool OvFilenameWnd::OnCreate()
{
    OvControlWnd* field = CreateField();
    // The field is deleted on failure because it has not yet been added as a child.
    if (!field || !field->Create(this, RECT{0, 0, 0, 0})) {
        delete field;
        return false;
    }
    // Shows the path given at construction, or one set before creation.
    field->SetText(path_);
    AddChild(field);
    field_ = field;
    OvButton* browse = CreateButton(TranslateText(kToolkitCaptionBrowse)).Get();
    if (!browse) return false;
    browse->OnEvent(OvButton::kClicked, [this](OvCallbackEvent&) { Browse(); });
    browse_ = browse;
    return true;
}

OvString OvFilenameWnd::GetPath() const
{
    const OvControlWnd* field = Field();
    // Before OnCreate has made a field, the stored path answers.
    return field ? field->GetText() : path_;
}

void OvFilenameWnd::SetPath(const wchar_t* path)
{
    path_ = path;
    // path_ is kept in step, so GetPath still answers after the field is gone.
    if (OvControlWnd* field = Field()) field->SetText(path);
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
}

bool OvFilenameWnd::Browse()
{
    IOvTools* tools = GetToolsInterface(false);
    IOvMessageBoxService* service = tools ? tools->GetMessageBoxes() : nullptr;
    if (!service) {
        OvLogWrite(L"OvFilenameWnd::Browse", L"No message-box service: no folder dialog");
        return false;
    }
    OvString chosen;
    // chosen is read after the call, so the service's answer reaches it through receiver.
    OvDllString receiver(chosen);
    // The window may be destroyed while the dialog runs; once the probe has fired, no member may
    // be touched.
    OvWndDeleteProbe probe(this);
    service->BrowseForFolder(GetHostHandle(), TranslateText(kToolkitTitleSelectPath), GetPath(), receiver);
    // An empty answer is taken as a cancelled dialog and leaves the path unchanged.
    if (probe.Fired() || chosen.IsEmpty()) return false;
    SetPath(chosen);
    return true;
}

void OvFilenameWnd::Layout(CLayoutHelper& layout)
{
    const RECT client = layout.Client();
    OvButton* browse = BrowseButton();
    OvControlWnd* field = Field();
    const int gap = Scale(6);
    // The button gets at most half the width: with a client 300 wide and a preferred width of 200,
    // it gets 150.
    const int buttonWidth = browse ? std::min(static_cast<int>(browse->PreferredSize().cx),
                                              static_cast<int>(client.right - client.left) / 2)
                                   : 0;
    if (browse) browse->Move(RECT{client.right - buttonWidth, client.top, client.right, client.bottom});
    // The field stops one gap short of the button, and takes the full width when there is no
    // button.
    if (field) field->Move(RECT{client.left, client.top, client.right - buttonWidth - (browse ? gap : 0), client.bottom});
}

long OvFilenameWnd::AccRole() const
{
    return ROLE_SYSTEM_GROUPING;
}
