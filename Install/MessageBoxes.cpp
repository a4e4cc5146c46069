/*
 * Builds message requests for the tools library's box service and shows them, answering them at
 * once in a very silent run and with a time-out in a silent one. Each public helper fetches the
 * service, fills a MessageRequest with text, title and optional extra parts, and hands it to Show.
 * Show chooses between logging only, a timed box and a plain box. The answer is read back from
 * request.answer after Show returns. When no service is available, the helper logs the title and
 * returns its harmless result without showing anything.
 */
#include "Install/MessageBoxes.h"

#include "Core/Base/MessageRequest.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/TestSeams.h"

namespace {

// Null when the tools interface or its box service is missing; every caller then logs and falls
// back to its harmless result.
IOvMessageBoxService* BoxService()
{
    IOvTools* tools = GetToolsInterface(false);
    return tools ? tools->GetMessageBoxes() : nullptr;
}

// Copies the service's BSTR into an OvString and then frees the BSTR, so the caller owns only the
// copy.
OvString TakeServiceText(IOvMessageBoxService* service, int id)
{
    BSTR text = service->GetText(id);
    OvString result(text);
    SysFreeString(text);
    return result;
}

// Shows the request, with the time-out and its answer when one applies.
void Show(IOvMessageBoxService* service, MessageRequest& request, const wchar_t* timeoutAnswer)
{
    if (InstallConfig().verySilent) {
        // No window at all: the box is logged as it would have been shown and answered at once.
        OvString text(request.text);
        // Line breaks become blanks so the logged box text stays on one log line.
        text.Replace(L"\r\n", L" ");
        OvLogReport(L"MessageBoxes", L"Very silent run: \"%s\" not shown: %s", OvString(request.title), text);
        OvLogReport(L"MessageBoxes", L"Very silent run: \"%s\" answered %s", OvString(request.title), timeoutAnswer);
        // The answer is stored just as a timed-out box would store it, so callers read
        // request.answer the same way in every mode.
        MessageRequest::Assign(request.answer, timeoutAnswer);
        return;
    }
    // Zero outside a silent run, and then the box waits for the user with no time-out.
    const int timeoutMs = MessageBoxTimeoutMs();
    if (timeoutMs > 0) {
        OvLogReport(L"MessageBoxes", L"Unattended run: \"%s\" answers %s after %d ms without an answer",
                    OvString(request.title), timeoutAnswer, static_cast<int64_t>(timeoutMs));
        service->ShowWithTimeout(&request, 1, timeoutMs, timeoutAnswer);
    } else {
        service->Show(&request, 1);
    }
}

}  // namespace

// Example: a silent run with the seam "5000" gives 5000; an empty seam, "0", a negative number or
// text that is not a number makes _wtoi give 0 or less, and the 60000 ms default applies.
int MessageBoxTimeoutMs()
{
    if (!InstallConfig().silent) return 0;
    const OvString seam = GetTestSeam(L"MessageBoxTimeoutMs");
    const int fromSeam = seam.IsEmpty() ? 0 : _wtoi(seam);
    return fromSeam > 0 ? fromSeam : kDefaultUnattendedTimeoutMs;
}

void ShowMessage(const wchar_t* text, const wchar_t* title, const wchar_t* extraText, int extraValue, bool flag)
{
    IOvMessageBoxService* service = BoxService();
    if (!service) {
        OvLogWrite(L"ShowMessage", OvString(L"No message-box service for: ") + title);
        return;
    }
    MessageRequest request;
    MessageRequest::Assign(request.text, text);
    MessageRequest::Assign(request.title, title);
    request.flag = flag ? 1 : 0;
    service->Setup(&request, MB_OK, IDOK, IDOK);
    // The extra line and its value are set only for a non-empty text; the default L"" leaves them
    // out.
    if (extraText && *extraText) {
        MessageRequest::Assign(request.extraText1, extraText);
        request.extraFlag = static_cast<uint32_t>(extraValue);
    }
    // An unattended box that nobody answers is closed with "OK".
    Show(service, request, L"OK");
}

int AskQuestion(const wchar_t* text, const wchar_t* title, const QuestionOptions& options)
{
    IOvMessageBoxService* service = BoxService();
    if (!service) {
        OvLogWrite(L"AskQuestion", OvString(L"No message-box service for: ") + title);
        // Without a service the question counts as answered No (7).
        return kAnswerNo;
    }
    MessageRequest request;
    MessageRequest::Assign(request.text, text);
    MessageRequest::Assign(request.title, title);
    service->Setup(&request, MB_YESNO, IDYES, IDNO);
    if (options.extraText && *options.extraText) {
        MessageRequest::Assign(request.extraText1, options.extraText);
        // The second extra text is fetched from the service's own texts by extraTextId, and
        // TakeServiceText frees the service's string.
        MessageRequest::Assign(request.extraText2, TakeServiceText(service, options.extraTextId));
        request.extraFlag = options.extraFlag ? 1 : 0;
    }
    // A value of zero or less leaves out both the value and its service text.
    if (options.value > 0) {
        request.questionValue = options.value;
        MessageRequest::Assign(request.serviceText, TakeServiceText(service, options.valueTextId));
    }
    // "No" is the time-out answer; ResultOf then turns whatever answer text is stored in the
    // request into the number returned.
    Show(service, request, L"No");
    return service->ResultOf(request.answer);
}

bool AskWithButtons(const wchar_t* text, const wchar_t* title, const wchar_t* firstCaption,
                    const wchar_t* secondCaption)
{
    IOvMessageBoxService* service = BoxService();
    if (!service) {
        OvLogWrite(L"AskWithButtons", OvString(L"No message-box service for: ") + title);
        return false;
    }
    MessageRequest request;
    MessageRequest::Assign(request.text, text);
    MessageRequest::Assign(request.title, title);
    request.AddCaption(firstCaption);
    request.AddCaption(secondCaption);
    MessageRequest::Assign(request.firstButton, firstCaption);
    MessageRequest::Assign(request.secondButton, secondCaption);
    // The second caption is the time-out answer, so an unattended box reports the first button as
    // not chosen.
    Show(service, request, secondCaption);
    // An exact comparison with the first caption: any other answer, an empty one included, gives
    // false.
    return OvString(request.answer) == firstCaption;
}

void ShowCriticalError()
{
    // The three translated texts are joined as they stand; no separator is added here.
    OvString text = TranslateText(kTextCriticalError);
    text += TranslateText(kTextCriticalErrorReboot);
    text += TranslateText(kTextCriticalErrorPersists);
    // Passing through ShowMessage gives this box the same silent-run handling and the same check
    // for a missing service.
    ShowMessage(text, TranslateText(kTitleInstallError));
}
