// The console's script, window, keys and output lines.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/keytext/keytext.h"
#include "console.h"
#include "core.h"
#include "input.h"
#include "keys.h"
#include "natives.h"
#include "torvalen.h"

namespace console {
namespace {
// Keys only change the state below; scriptMain acts on it, so a line entered with Enter runs on a
// later pass of its loop, and only while the console is open.
bool open = false;
uint32_t repeatKey = 0;
uint64_t repeatDue = 0;
std::string edit;
// A byte offset into edit, from 0 to its size and at the start of a UTF-8 character. Code that
// replaces edit must set it again, since insert and substr throw past the end.
uint64_t cur = 0;
std::vector<std::string> hist;
int32_t histIndex = -1;
std::vector<std::string> pending;
std::vector<ConsoleLine> output;
int32_t scrollBy = 0;
std::vector<const NativeInfo*> completions;
std::vector<CapturedLine>* capture = nullptr;
// A dead key's mark waiting for the line's next key.
keytext::Typing typing;

// Tab, Enter, Esc, Up, Down and the modifier keys act once per press; other keys repeat while
// held.
bool repeats(uint32_t vk) {
  switch (vk) {
    case 9: case 13: case 16: case 17: case 18: case 27: case 38: case 40: return false;
    default: return vk < 160 || vk > 165;
  }
}

void insertText(const std::string& text) {
  edit.insert((size_t)cur, text);
  cur += text.size();
  updateCompletion();
}

// Cursor steps over whole UTF-8 characters: past continuation bytes.
bool continuation(size_t at) { return at < edit.size() && ((unsigned char)edit[at] & 0xC0) == 0x80; }
// In "aé" (bytes 61 C3 A9) a step back from 3 passes the continuation byte at 2 and stops at 1;
// charAfter goes from 1 to 3.
uint64_t charBefore(uint64_t at) {
  while (at > 0 && continuation((size_t)--at)) {
  }
  return at;
}
uint64_t charAfter(uint64_t at) {
  if (at < edit.size()) ++at;
  while (continuation((size_t)at)) ++at;
  return at;
}

void showHistory() {
  cur = edit.size();
  updateCompletion();
}
}  // namespace

bool realDown(uint32_t vk) { return vk < 256 && input::realKeyDown((int)vk) != 0; }

const std::vector<ConsoleLine>& outputLines() { return output; }
const std::vector<std::string>& history() { return hist; }
const std::string& editLine() { return edit; }
uint64_t cursor() { return cur; }
int32_t scroll() { return scrollBy; }
const std::vector<const NativeInfo*>& completion() { return completions; }
size_t pendingCount() { return pending.size(); }
void setCapture(std::vector<CapturedLine>* c) { capture = c; }
void clearOutput() {
  output.clear();
  scrollBy = 0;
}

void registerScript() { scriptRegister(core::self(), scriptMain); }

void scriptMain() {
  printColored("Torvalen console: type help. Calls and results also go to TorvConsole.log.", kQuiet);
  for (;;) {
    // Polled on each pass, open or not, so a command file also runs with the console closed.
    pollRunFile();
    if (open) {
      if (repeatKey) {
        if (realDown(repeatKey)) {
          const uint64_t now = GetTickCount64();
          if (now >= repeatDue) {
            // Counted from now and not from the old due time, so a slow frame gives one repeat and
            // no burst to catch up.
            repeatDue = now + 35;
            handleKey(repeatKey);
          }
        } else {
          repeatKey = 0;
        }
      }
      while (!pending.empty()) {
        // Copied, because the erase destroys the queued string.
        const std::string line = pending.front();
        pending.erase(pending.begin());
        run(line);
      }
      draw();
      blockGameInput(1);
    }
    scriptWait(0);
  }
}

bool isOpen() { return open; }

// A held key and a waiting mark are forgotten, but the typed line, history and output stay for the
// next opening.
void toggle() {
  repeatKey = 0;
  typing.clear();
  open = !open;
}

// The first repeat comes 400 ms after the press; scriptMain then calls handleKey at least 35 ms
// apart while the key is down.
void keyDown(uint32_t vk) {
  if (repeats(vk)) {
    repeatKey = vk;
    repeatDue = GetTickCount64() + 400;
  }
  handleKey(vk);
}

void handleKey(uint32_t vk) {
  // 8 is Backspace, 9 Tab, 13 Enter, 27 Esc, 33 and 34 Page Up and Page Down, 35 End, 36 Home, 37
  // to 40 the arrows and 46 Delete.
  switch (vk) {
    case 8: case 9: case 13: case 27: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40:
    case 46:
      typing.clear();  // a key that types nothing spends a waiting mark
      break;
    default: break;
  }
  switch (vk) {
    case 8:
      if (cur > 0) {
        const uint64_t from = charBefore(cur);
        edit.erase((size_t)from, (size_t)(cur - from));
        cur = from;
      }
      updateCompletion();
      return;
    case 9:
      if (!completions.empty()) acceptCompletion(std::string(completions[0]->name) + " ");
      return;
    case 13:
      if (!edit.empty()) {
        if (hist.empty() || hist.back() != edit) hist.push_back(edit);
        pending.push_back(edit);
      }
      histIndex = -1;
      edit.clear();
      cur = 0;
      updateCompletion();
      return;
    case 27: open = false; return;
    // Stops with the oldest line still in view: 5 lines scroll back by at most 4.
    case 33: scrollBy = std::min(scrollBy + 8, std::max((int32_t)output.size() - 1, 0)); return;
    case 34: scrollBy = std::max(scrollBy - 8, 0); return;
    case 35: cur = edit.size(); return;
    case 36: cur = 0; return;
    case 37:
      cur = charBefore(cur);
      return;
    case 38:
      if (hist.empty()) return;
      // With three entries, Up goes 2, 1, 0 and stays at 0; Down climbs back to 2 and then goes to
      // -1 with an empty line.
      histIndex = histIndex < 0 ? (int32_t)hist.size() - 1 : std::max(histIndex - 1, 0);
      edit = hist[(size_t)histIndex];
      showHistory();
      return;
    case 39:
      cur = charAfter(cur);
      return;
    case 40:
      if (hist.empty()) return;
      if (histIndex < 0) {
        edit.clear();
      } else if (histIndex + 1 >= (int32_t)hist.size()) {
        histIndex = -1;
        edit.clear();
      } else {
        edit = hist[(size_t)++histIndex];
      }
      showHistory();
      return;
    case 46:
      if (cur < edit.size()) edit.erase((size_t)cur, (size_t)(charAfter(cur) - cur));
      updateCompletion();
      return;
    default: break;
  }
  const bool ctrl = realDown(17), alt = realDown(18);
  // AltGr arrives as Ctrl and Alt together, so that pair types text; Ctrl alone is for shortcuts,
  // and 86 is V. Pressing a modifier by itself must not spend a waiting mark.
  if (!ctrl || alt) {
    uint8_t state[256];
    keyState(state);
    bool dead = false;
    const std::string plain = keytext::plainText(vk, state, &dead);
    const std::string text = typing.type(vk, state, plain, dead);
    if (!text.empty()) insertText(text);
  } else {
    if (!keytext::isModifier(vk)) typing.clear();
    if (vk == 86) paste();
  }
}

void print(const std::string& text) { printColored(text, kDefault); }

void printColored(const std::string& text, uint32_t colour) {
  if (capture) capture->push_back({text, colour == kError});
  appendLog(text);
  output.push_back({text, colour});
  // Dropping 100 at a time spares a shift of the whole list for each new line: the 401st leaves
  // 301.
  if (output.size() > 400) output.erase(output.begin(), output.begin() + 100);
  scrollBy = 0;
}

void draw() {
  drawRect(0, 0, 1, 0.46f, kPanel);
  drawRect(0, 0.46f, 1, 0.003f, kAccent);
  drawText("TORVALEN CONSOLE", 0.01f, 0.008f, 0.016f, kAccent, 0);
  const std::string hint = "help lists the commands   Tab completes   Up/Down history   PgUp/PgDn scroll   " +
                           core::hookKeyName(0) + " or Esc closes";
  drawText(hint.c_str(), 0.99f, 0.008f, 0.014f, kQuiet, 2);
  const int end = (int)output.size() - scrollBy;
  const int start = std::max(end - 17, 0);
  float y = 0.036f;
  for (int i = start; i < end; ++i, y += 0.0215f)
    drawText(output[(size_t)i].text.c_str(), 0.01f, y, 0.0165f, output[(size_t)i].colour, 0);
  drawRect(0, 0.42f, 1, 0.034f, kInputBar);
  const std::string line = "> " + edit.substr(0, (size_t)cur) + "|" + edit.substr((size_t)cur);
  drawText(line.c_str(), 0.01f, 0.424f, 0.018f, kData, 0);
  const Tokens tokens = tokenize(edit);
  if (!tokens.empty())
    if (const NativeInfo* row = natives::findByName(upper(tokens[0]).c_str()))
      drawText(nativeSignature(row).c_str(), 0.99f, 0.398f, 0.0165f, kDefault, 2);
  y = 0.466f;
  for (size_t i = 0; i < completions.size(); ++i, y += 0.0255f) {
    drawRect(0, y, 0.62f, 0.0255f, kPanel);
    drawText(nativeSignature(completions[i]).c_str(), 0.01f, y + 0.002f, 0.0165f, i == 0 ? kData : kQuiet, 0);
  }
}

void updateCompletion() {
  completions.clear();
  const size_t blank = edit.find(' ');
  if (blank != std::string::npos) return;
  if (edit.size() <= 1 || edit[0] == '#') return;
  const std::string word = upper(edit);
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  // Pass 0 takes names that start with the word, pass 1 those that have it further in, so prefixes
  // come first. Both share the limit of 8, and no row is taken twice.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < count && completions.size() < 8; ++i) {
      const char* name = rows[i].name;
      const char* at = strstr(name, word.c_str());
      if (pass == 0 ? at == name : at && at != name) completions.push_back(&rows[i]);
    }
}

void acceptCompletion(const std::string& text) {
  edit = text;
  cur = edit.size();
  updateCompletion();
}

void paste() {
  if (!OpenClipboard(nullptr)) return;
  std::string text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* w = (const wchar_t*)GlobalLock(h)) {
      // Text that needs more than 1024 bytes with its terminator makes the conversion return 0,
      // and nothing is pasted. n counts the terminator, hence n - 1.
      char buf[1024];
      const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, buf, sizeof buf, nullptr, nullptr);
      if (n > 0) text.assign(buf, (size_t)n - 1);
      GlobalUnlock(h);
    }
  }
  for (char& c : text)
    if (c == 9 || c == 10 || c == 13) c = ' ';
  if (!text.empty()) insertText(text);
  CloseClipboard();
}
}  // namespace console

namespace console {
void setKeyLayout(KeyToUnicode unicode, KeyToChar character) {
  keytext::setLayout(unicode, character);
  typing.clear();
}

void keyState(uint8_t state[256]) {
  // When capsLock gives a negative answer, the low bit of GetKeyState, the key's toggle, is used
  // instead.
  const int caps = keys::capsLock();
  keytext::keyState(realDown, caps >= 0 ? caps == 1 : (GetKeyState(VK_CAPITAL) & 1) != 0, state);
}
}  // namespace console

// Translates vk as the keys stand now, Shift and caps lock included. A usable buffer is emptied
// first, so it holds an empty string when 0 is returned; otherwise the return is the text's full
// length in bytes, whatever size is.
TORVALEN_API int keyToText(unsigned int vk, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  if (vk >= 256) return 0;
  uint8_t state[256];
  console::keyState(state);
  const std::string text = keytext::plainText(vk, state);
  if (text.empty()) return 0;
  console::copyUtf8(buffer, size, text.c_str());
  return (int)text.size();
}
