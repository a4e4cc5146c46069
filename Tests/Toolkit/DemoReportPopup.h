#pragma once
// The toolkit demo's report page: a skinned checkable list of file types in groups (the
// associations page's kind of list), with enough rows to scroll, a long row for the horizontal
// bar, a group filled when it is first expanded, and OK and Cancel. Every check change, expansion,
// activation and focus-leaving event is said on a line.

// Runs the page modally; its result (1 OK, 2 Cancel, -1 closed).
int RunDemoReportPopup(const wchar_t* title, void (*say)(const wchar_t* line));
