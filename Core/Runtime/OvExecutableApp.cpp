/*
 * Runs the application with the process command line as its arguments, unless arguments were set
 * before Run, and turns an argument list back into a single command-line text.
 */
#include "Core/Runtime/OvExecutableApp.h"

#include <shellapi.h>

int OvExecutableApp::Run(HINSTANCE instance, HINSTANCE previous, int show)
{
    // Arguments set before Run take precedence; the process command line is read only when none
    // were given.
    if (Arguments().IsEmpty()) SetArguments(ReadProcessArguments());
    return OvApp::Run(instance, previous, show);
}

OvStringArray OvExecutableApp::ReadProcessArguments()
{
    OvStringArray arguments;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv) {
        for (int i = 0; i < count; ++i) arguments.Add(argv[i]);
        // The array from CommandLineToArgvW is one allocation, freed with LocalFree once every
        // string has been added.
        LocalFree(argv);
    }
    return arguments;
}

OvString OvExecutableApp::JoinArguments(const OvStringArray& arguments)
{
    OvString joined;
    for (int i = 0; i < arguments.GetCount(); ++i) {
        const OvString& argument = arguments[i];
        if (i > 0) joined += L' ';
        OvString escaped;
        for (int k = 0; k < argument.Length(); ++k) {
            if (argument[k] == L'"') escaped += L'\\';
            escaped += argument[k];
        }
        // The test looks at the unescaped argument, so a double quote alone never causes
        // enclosing: a"b gives a\"b, while a "b" (with a blank) gives "a \"b\"".
        bool quote = argument.IsEmpty() || argument.Find(L' ') >= 0 || argument.Find(L'\'') >= 0;
        if (quote) joined += L'"';
        joined += escaped;
        if (quote) joined += L'"';
    }
    return joined;
}
