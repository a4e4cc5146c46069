#pragma once
// The installer's message helpers; every message goes through the tools library's box service.
// In a silent run every box closes by itself after the unattended time-out (60 s unless the test
// seam "MessageBoxTimeoutMs" says otherwise) with the answer that does no harm: OK, No, or the
// second of two named buttons.

#include "Core/Text/OvString.h"

constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kDefaultUnattendedTimeoutMs = 60000;

void ShowMessage(const wchar_t* text, const wchar_t* title, const wchar_t* extraText = L"", int extraValue = 0,
                 bool flag = false);
// Optional parts of a question, filled only when given.
struct QuestionOptions {
    const wchar_t* extraText = nullptr;   // with extraTextId and extraFlag
    int extraTextId = 0;
    bool extraFlag = false;
    int value = 0;                        // a positive value, with valueTextId
    int valueTextId = 0;
};
// 6 (Yes) or 7 (No), or whatever the service reports for a box closed without an answer.
int AskQuestion(const wchar_t* text, const wchar_t* title, const QuestionOptions& options = {});
// A question with two named buttons; true when the first was chosen (its caption, exactly).
bool AskWithButtons(const wchar_t* text, const wchar_t* title, const wchar_t* firstCaption,
                    const wchar_t* secondCaption);
// The fixed "Install Error" box. Ending the installation is the caller's business.
void ShowCriticalError();

// The time after which a box closes by itself: the unattended time-out in a silent run, else 0
// (no time-out).
int MessageBoxTimeoutMs();
