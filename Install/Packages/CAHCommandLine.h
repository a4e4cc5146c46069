#pragma once
// Hands one command line to the product: posted to the running copy's main window through the
// channel "<name form 3> FC_IPC", or, when the product is not running, given to its main program
// as it starts ("/Play " then becomes "/PlayReplace "). Every sender of command lines, in any
// process, takes the named lock "Orvane File Command Lock" first.

class CAHCommandLine {
public:
    static constexpr const wchar_t* kLockName = L"Orvane File Command Lock";
    static constexpr const wchar_t* kWindowClass = L"KDFrame";
    static constexpr const wchar_t* kChannelSuffix = L" FC_IPC";
    static constexpr unsigned kLockTimeoutMs = 10000;
    static constexpr unsigned kStartWaitMs = 5000;
    static constexpr unsigned kPostTimeoutMs = 10000;
    // A command line at least this long, or one holding "TREEPATH=", is posted after the start
    // instead of being given to the program.
    static constexpr int kMaxArgumentLength = 1024;

    // False without the tools library or its product description, or when the lock was not
    // obtained within 10 seconds; otherwise true, whether or not the command line arrived.
    static bool Execute(const wchar_t* commandLine);
};
