#pragma once
// The toolkit demo's edit page: a read-only licence box and an entry box with suggestions.
int RunEditDemo(const wchar_t* title);
