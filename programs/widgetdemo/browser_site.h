// Embeds the web browser in a window of the program.
#pragma once

#include <windows.h>

// Creates the web browser in place inside `host` and opens `address`.
// False, with nothing left behind, when the system has no browser to give.
bool embedBrowser(HWND host, const wchar_t* address);
