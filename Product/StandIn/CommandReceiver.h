#pragma once
// The running main program's side of command forwarding: the channel "<Name3> FC_IPC" (Name3
// from the "ProductInfo.ini" beside the program), owned by the main window. Each command line
// received is appended, in order, as one UTF-8 line to
// "%TEMP%\Orvane Product Commands (<Name3>).log".

#include <windows.h>

// Opens the channel; called before the main window exists, so that whoever finds the window
// finds the channel too. False when the program has no product description beside it.
bool OpenCommandChannel();
// For the main window's procedure: true when the message was the channel's wake-up (the
// waiting command lines are then taken and recorded).
bool HandleCommandMessage(UINT message);
