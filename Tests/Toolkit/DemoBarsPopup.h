#pragma once
// The toolkit demo's page of bars: a list with a column header, two scroll bars and the stump,
// middle-button scrolling and the wheel; a short list whose bar is always shown but cannot move;
// and a cut text whose tooltip shows the whole text (fetched on a worker thread).

#include "Toolkit/OvPopupWnd.h"

// Runs the page modally; its result (1 OK, 2 Cancel, -1 closed).
int RunDemoBarsPopup(const wchar_t* title, void (*say)(const wchar_t* line));
