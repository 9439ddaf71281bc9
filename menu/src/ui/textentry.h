// Text entry: one-shot entries (a prompt, a line handed over on Enter) and
// live entries (every change handed over as it is typed), with the caret,
// words, the clipboard and the key repeat; and the guard that keeps the key
// messages of the game's focused window from the game while text is typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ui {

struct TextEntry {
  bool typing = false;
  bool live = false;
  bool selectAll = false;
  std::string prompt;
  std::string text;
  size_t cursor = 0;
  std::function<void(const std::string&)> onEnter;
  std::function<void(const std::string&)> onChange;
  std::function<void()> onLiveEnter;
  std::function<void()> onLiveCancel;
  int32_t repeatKey = 0;
  double repeatAt = 0.0;
  double repeatFrom = 0.0;
};

const TextEntry& textEntry();
// What the drawing shows of the entry.
struct TextEntryView {
  bool typing = false, live = false, selectAll = false;
  std::string prompt, text;
  size_t cursor = 0;
};
TextEntryView textEntryView();

constexpr int kTextLimit = 40;

void beginTextEntry(const std::string& label, const std::string& initialText,
                    std::function<void(const std::string&)> onEnter);
void beginLiveTextEntry(const std::string& initialText, std::function<void(const std::string&)> onChange,
                        std::function<void()> onLiveEnter, std::function<void()> onLiveCancel);
bool isLiveTyping();
void stopTyping();
void endTyping();
void textEntryStep(double now);

// A key's effect: 0 nothing changed, 1 changed, 2 Enter, 3 cancel, 4 cancel
// of a live entry by Backspace.
int textEntryKey(int key, bool isRepeat, bool shift, bool ctrl, bool alt);
// The US layout's character of a key, empty for none.
std::string usLayoutChar(int key, bool shift);
int insertTypedText(const std::string& piece, bool isPaste);
void copyToClipboard();
std::string clipboardText();
// The first line of a clipboard text of at most `units` UTF-16 units (it
// may lack a terminator), as the paste takes it: trimmed UTF-8.
std::string clipboardLine(const wchar_t* text, size_t units);

// The hook's keyToText, bound once by name; tests put their own (null: none).
using KeyToText = int (*)(unsigned int vk, char* buffer, int size);
void setKeyToText(KeyToText fn);

// Keys that were down when typing ended keep input from the game until all
// of them are up; then input stays kept 0.15 s more. True while any is down.
bool keysHeldAfterTyping(double now);

// The window guard's per-frame step; returns the previous guard state
// (0 off, 1 typing, 2 draining).
int textGuardStep(bool typing);
// At unload: every guarded window's forwarder passes everything on, and
// messages already inside the guard are waited for (bounded); any still
// inside then keep the module loaded until the last of them has left. At
// process end nothing is waited for.
void shutdown(bool processEnding = false);

// The guard's window procedure (the forwarders' handler).
intptr_t __stdcall textGuardWndProc(void* window, unsigned int message, uintptr_t wParam, intptr_t lParam);
// The keys whose key-down messages the guard took while typing since the
// last call, in the order the window got them (auto-repeats left out); at
// most `max`, the rest stay for the next call.
int takeKeyDownOrder(uint8_t* keys, int max);
// The guard takes a window's key messages now (typing, a window guarded).
bool textGuardWatching();
// Window messages inside the guarded windows' forwarders' handler now.
int textGuardInside();
// Caps Lock as the guarded window's thread had it at its last key message
// (that thread's key state is the one the keys were typed in): 1 on, 0 off,
// -1 before any came.
int textGuardCapsLock();
// Tests: as before any key message came.
void forgetTextGuardCapsLock();
// How long shutdown waits for them, in ms (tests shorten it).
extern int shutdownWaitMs;

// Everything back to the start (tests); guarded windows stay guarded.
void resetTextEntry();

}  // namespace ui
