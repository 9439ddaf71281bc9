// What the game's window procedure sees of the keyboard: per key, the
// WM_KEYDOWN, WM_KEYUP, WM_CHAR and raw keyboard WM_INPUT (key presses)
// messages that reached it;
// the clipboard text a test sets before the run; and one marked message
// handled slowly while the frames go on (a window thread busy in a long
// message while the script thread runs, as for an unload in that moment).
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace keymessages {

// The marked message (posted by a test plugin to the game's window).
constexpr UINT kSlowMessage = WM_APP + 0x2A1;

// --clipboard TEXT ("\t", "\n" and "\r" written as such) and
// --slow-message MS: 1 taken, 0 a bad value (error set), -1 not one of them.
int parseOption(const std::vector<std::wstring>& args, size_t& i, std::wstring* error);

// After the window exists: sets the clipboard and registers raw keyboard input.
void start(HWND window);
// Every message of the game's window procedure.
void message(HWND window, UINT msg, WPARAM wp, LPARAM lp);
// The frame loop's last frame, and after its message pump the frame to go
// on from (past the frames run while the marked message was busy).
void noteFrame(int64_t f);
int64_t frameAfterMessages(int64_t f);
void dump(FILE* f);

}  // namespace keymessages
