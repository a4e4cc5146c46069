/*
 * Shows the library's message boxes through ButtonDialog and writes each one to the log. Setup
 * fills a MessageRequest with captions for a Windows button set. Show and ShowWithTimeout turn
 * those captions into buttons, log the text, show the dialog and write the chosen caption back
 * into the request, where ResultOf can map it to a Windows result value. The service also creates
 * wait-message windows that share the same log, and runs the shell's folder picker with logging
 * around it.
 */
#include "Product/OvTools/MessageBoxService.h"

#include "Product/OvTools/WaitMessageWindow.h"

#include "Product/OvTools/ButtonDialog.h"
#include "Product/OvTools/LogFile.h"
#include "Core/Base/MessageRequest.h"
#include "Core/Text/OvStringFormat.h"

#include <shlobj.h>

namespace {

// Pairs a button caption with the value ResultOf returns for it.
struct Answer {
    const wchar_t* caption;
    int result;
};
// Captions and their results (the Windows message-box values).
const Answer kAnswers[] = {{L"OK", IDOK},       {L"Cancel", IDCANCEL}, {L"Abort", IDABORT}, {L"Retry", IDRETRY},
                           {L"Ignore", IDIGNORE}, {L"Yes", IDYES},       {L"No", IDNO}};

// Indexed by GetText's id: 1 and 2 give the two sentences, and any other id gives an empty text.
const wchar_t* const kTexts[] = {
    L"",
    L"Do not show this message again",
    L"Do not ask again",
};

// One line of text for the log.
OvString Flatten(const wchar_t* text)
{
    OvString out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        if (*p == L'\r') continue;
        // Carriage returns are dropped and each line feed becomes a backslash and an n, so a text
        // of two lines is logged as one.
        if (*p == L'\n') out += L"\\n";
        else out += *p;
    }
    return out;
}

}  // namespace

void MessageBoxService::Setup(MessageRequest* request, int buttonSet, int, int)
{
    request->buttonSet = buttonSet;
    switch (buttonSet) {
    case MB_YESNO:
        request->AddCaption(L"Yes");
        request->AddCaption(L"No");
        break;
    case MB_OKCANCEL:
        request->AddCaption(L"OK");
        request->AddCaption(L"Cancel");
        break;
    // Any other button set, MB_OK included, gets the single OK caption. The two result arguments
    // are not used.
    default:
        request->AddCaption(L"OK");
        break;
    }
}

int MessageBoxService::Show(MessageRequest* request, int modal)
{
    return ShowWithTimeout(request, modal, 0, L"");
}

int MessageBoxService::ShowWithTimeout(MessageRequest* request, int, int timeoutMs, const wchar_t* timeoutAnswer)
{
    OvStringArray buttons;
    // Clamps the caller's count to 0 through kMaxCaptions, so a bad count never reads past
    // captions. With no captions left, a lone OK button is shown.
    const int count = request->captionCount < 0 ? 0
                      : request->captionCount > MessageRequest::kMaxCaptions ? MessageRequest::kMaxCaptions
                                                                            : request->captionCount;
    for (int i = 0; i < count; ++i) buttons.Add(request->captions[i]);
    if (buttons.IsEmpty()) buttons.Add(L"OK");

    OvString text(request->text);
    // The extra text, when present, follows the main text after a blank line.
    if (request->extraText1 && *request->extraText1) text += OvString(L"\r\n\r\n") + request->extraText1;
    log_.Log(L"MessageBox", OvFormat(L"\"%s\": %s", request->title, Flatten(text)));
    // The button taken when the time runs out: the caption asked for, else none (closed).
    int timeoutIndex = -1;
    // When several buttons share a caption, the last match wins. A null or unmatched timeoutAnswer
    // leaves -1, so the time-out closes the box without an answer.
    for (int i = 0; i < buttons.GetCount(); ++i)
        if (timeoutAnswer && buttons[i] == timeoutAnswer) timeoutIndex = i;
    if (timeoutMs > 0)
        log_.Log(L"MessageBox", OvFormat(L"\"%s\" closes itself after %d ms with the answer %s", request->title,
                                         static_cast<int64_t>(timeoutMs),
                                         timeoutIndex >= 0 ? buttons[timeoutIndex].c_str() : L"(none)"));
    bool timedOut = false;
    int chosen = ButtonDialog::Show(nullptr, request->title, text, buttons, timeoutMs, timeoutIndex, &timedOut);
    // A negative index means the dialog closed without a button. The answer is then empty, which
    // ResultOf turns into IDCANCEL.
    OvString answer = chosen >= 0 ? buttons[chosen] : OvString();
    MessageRequest::Assign(request->answer, answer);
    log_.Log(L"MessageBox", OvFormat(L"\"%s\" answered: %s%s", request->title,
                                     answer.IsEmpty() ? L"(closed without an answer)" : answer.c_str(),
                                     timedOut ? L" (no answer in time, the time-out answered)" : L""));
    return chosen;
}

BSTR MessageBoxService::GetText(int id)
{
    const int count = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
    // Ids at or below 0 and past the table both give an empty text. The result is a fresh BSTR for
    // the caller.
    return SysAllocString(id > 0 && id < count ? kTexts[id] : L"");
}

int MessageBoxService::ResultOf(const wchar_t* answer)
{
    // Compares without case, so "yes" gives IDYES.
    for (const Answer& a : kAnswers)
        if (CompareNoCase(a.caption, answer) == 0) return a.result;
    return IDCANCEL;   // closed without an answer, or a caption of the caller's own
}

IOvWaitMessage* MessageBoxService::CreateWaitMessage(const wchar_t* title, const wchar_t* text, int delay,
                                                     bool cancellable, IOvWaitMessageCallback* callback)
{
    return new WaitMessageWindow(log_, title, text, delay, cancellable, callback);
}

namespace {

struct FolderDialogStart {
    const wchar_t* title;
    const wchar_t* folder;
};

// Acts only on BFFM_INITIALIZED: it sets the dialog's title and preselects the start folder, both
// taken from the FolderDialogStart passed through lParam.
int CALLBACK FolderDialogCallback(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED) {
        const FolderDialogStart* start = reinterpret_cast<const FolderDialogStart*>(data);
        if (start->title && *start->title) SetWindowTextW(dialog, start->title);
        if (start->folder && *start->folder)
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->folder));
    }
    return 0;
}

}  // namespace

void MessageBoxService::BrowseForFolder(HWND owner, const wchar_t* title, const wchar_t* initialFolder,
                                        OvDllString& folder)
{
    // The shell's folder dialog; the initial folder without a trailing backslash (a drive root
    // keeps its own).
    OvString initial(initialFolder);
    while (initial.Length() > 3 && initial.EndsWith(L"\\")) initial = initial.Left(initial.Length() - 1);
    // start points into title and initial, which stay alive until SHBrowseForFolderW returns; the
    // callback reads them only during that call.
    FolderDialogStart start = {title, initial.c_str()};
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = FolderDialogCallback;
    info.lParam = reinterpret_cast<LPARAM>(&start);
    log_.Log(L"MessageBoxService::BrowseForFolder", OvFormat(L"\"%s\" from \"%s\"", title, initial));
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    OvString path;
    if (chosen) {
        wchar_t buffer[MAX_PATH] = {};
        // A chosen item with no file-system path is treated like a cancel. The item list is freed
        // either way.
        if (SHGetPathFromIDListW(chosen, buffer)) path = buffer;
        CoTaskMemFree(chosen);
    }
    log_.Log(L"MessageBoxService::BrowseForFolder",
             path.IsEmpty() ? OvString(L"Cancelled") : OvFormat(L"Chose \"%s\"", path));
    folder.Set(path);
}
