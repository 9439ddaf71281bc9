// Text entry: the entry's state, the keys' effects, the repeat, the
// clipboard and the characters keys type.
#include "ui/textentry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/keytext/keytext.h"
#include "common/keytext/pressorder.h"
#include "core/i18n.h"
#include "core/log.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/tick.h"

namespace ui {

namespace {
// The one entry there is; starting another replaces it. Its cursor is a byte offset into UTF-8
// text, kept at the start of a character or at the end.
TextEntry g_entry;
// Keys that were down when typing ended. Each leaves the set once it is seen up, and pressing it
// again does not put it back.
bool g_heldAtEnd[256];
bool g_heldAtEndFlag = false;

bool g_keyToTextBound = false;
KeyToText g_keyToText = nullptr;

// Looks the export up once and remembers a failure too; resetTextEntry makes it look again. Null
// sends keyCharacter to the US layout table.
KeyToText keyToTextFn() {
  if (!g_keyToTextBound) {
    g_keyToTextBound = true;
    HMODULE hook = GetModuleHandleW(L"Torvalen.dll");
    g_keyToText = hook ? reinterpret_cast<KeyToText>(reinterpret_cast<void*>(GetProcAddress(hook, "keyToText")))
                       : nullptr;
  }
  return g_keyToText;
}

// UTF-8 continuation bytes: skipping them makes the cursor move and the limit count by whole
// characters.
bool isCont(unsigned char c) { return c >= 0x80 && c <= 0xBF; }
// Bytes from 0x80 up count as word bytes, so an accented letter does not split a word.
bool isWord(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }

size_t charCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!isCont(c)) ++n;
  return n;
}

// Steps back over continuation bytes to the lead byte: in "aé" (3 bytes) the step from 3 passes 2
// and gives 1.
size_t prevChar(const std::string& s, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && isCont((unsigned char)s[at])) --at;
  return at;
}

size_t nextChar(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && isCont((unsigned char)s[at])) ++at;
  return at;
}

bool wordAt(const std::string& s, size_t at) { return isWord((unsigned char)s[at]); }

// Skips the gap first, then the word: in "one two  " the step from 9 goes over the spaces to 7 and
// stops at 4.
size_t wordLeft(const std::string& s, size_t at) {
  while (at > 0 && !wordAt(s, prevChar(s, at))) at = prevChar(s, at);
  while (at > 0 && wordAt(s, prevChar(s, at))) at = prevChar(s, at);
  return at;
}

// The other way round, word first and then the gap, so it stops where the next word starts: from 0
// in "one two" it gives 4.
size_t wordRight(const std::string& s, size_t at) {
  while (at < s.size() && wordAt(s, at)) at = nextChar(s, at);
  while (at < s.size() && !wordAt(s, at)) at = nextChar(s, at);
  return at;
}

// Removes [from, to); 1 when something went.
int removeRange(size_t from, size_t to) {
  std::string& t = g_entry.text;
  // An empty range is no change: Delete at the end of the text arrives here with from equal to to.
  if (from >= to || to > t.size()) return 0;
  t.erase(from, to - from);
  g_entry.cursor = from;
  return 1;
}

// Returns 1 only when there was text, so emptying an empty entry does not count as a change.
int emptyText() {
  const bool had = !g_entry.text.empty();
  g_entry.text.clear();
  g_entry.cursor = 0;
  return had ? 1 : 0;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The order the window's key-down messages give this entry's keys.
pressorder::State g_pressOrder;

// Drains the noted keys in batches until none is left, so that presses from before an entry or
// after its end are not typed into the next one.
void dropKeyDownOrder() {
  uint8_t keys[64];
  while (takeKeyDownOrder(keys, 64) > 0) {
  }
  pressorder::reset(g_pressOrder);
}

bool neverWaits(int key) { return isPadKey(key); }

// The keys the entry takes this frame in the order they were pressed. The
// hook reads the key state once a frame, so its events alone give key-code
// order; the game window's key messages, which the guard notes while typing,
// give the order pressed.
std::vector<int> framePressOrder() {
  std::vector<uint8_t> fresh;
  uint8_t keys[64];
  for (int n; (n = takeKeyDownOrder(keys, 64)) > 0;) fresh.insert(fresh.end(), keys, keys + n);
  bool pressed[256] = {};
  for (int k = 1; k < 256; ++k) pressed[k] = keyPressed(k);
  return pressorder::order(g_pressOrder, fresh.data(), fresh.size(), pressed, textGuardWatching(), neverWaits);
}

// A dead key's mark waiting for the entry's next key.
keytext::Typing g_typing;

// Drops the entry whole, its callbacks included, without calling them.
void resetState() {
  g_entry = TextEntry{};
  g_typing.clear();
  setTyping(false);
  dropKeyDownOrder();
}

bool isModifier(int k) { return (k >= 16 && k <= 18) || (k >= 160 && k <= 165); }
// Backspace, Left, Right and Delete. Other keys don't repeat with Ctrl, so a held Ctrl+V pastes
// once.
bool repeatsWithCtrl(int k) { return k == 8 || k == 37 || k == 39 || k == 46; }

// Caps Lock as the game window's thread had it at its last key message
// (the guard's); this thread's own view before any came.
bool capsLockOn() {
  const int caps = textGuardCapsLock();
  return caps >= 0 ? caps == 1 : (GetKeyState(VK_CAPITAL) & 1) != 0;
}

std::string keyCharacter(int key, bool shift) {
  if (KeyToText fn = keyToTextFn()) {
    char buf[16] = {};
    const int n = fn((unsigned)key, buf, (int)sizeof buf);
    // No text, or more than fits the buffer beside a terminator, counts as no character.
    if (n < 1 || n > 15) return std::string();
    for (int i = 0; i < n; ++i) {
      // Unsigned, or UTF-8 bytes from 0x80 up could turn negative and be refused as control
      // characters.
      const unsigned char c = (unsigned char)buf[i];
      if (c < 32 || c == 127) return std::string();
    }
    return std::string(buf, (size_t)n);
  }
  // Caps Lock makes capitals of the letters (Shift with it, small ones).
  const bool caps = key >= 'A' && key <= 'Z' && capsLockOn();
  return usLayoutChar(key, shift != caps);
}

bool heldNow(unsigned vk) { return keyDown((int)vk); }

// The key's text with a waiting dead key's mark put on it, as the layout
// composes the two.
std::string typedCharacter(int key, bool shift) {
  uint8_t state[256];
  keytext::keyState(heldNow, capsLockOn(), state);
  const std::string plain = keyCharacter(key, shift);
  bool dead = false;
  // Only a key without text of its own is asked whether it is a dead key; g_typing then keeps the
  // mark or joins it to the text.
  if (plain.empty()) keytext::plainText((unsigned)key, state, &dead);
  return g_typing.type((unsigned)key, state, plain, dead);
}
}  // namespace

const TextEntry& textEntry() { return g_entry; }

TextEntryView textEntryView() {
  TextEntryView v;
  v.typing = g_entry.typing;
  v.live = g_entry.live;
  v.selectAll = g_entry.selectAll;
  v.prompt = g_entry.prompt;
  v.text = g_entry.text;
  v.cursor = g_entry.cursor;
  return v;
}

// Marks the lookup as done, so a null function stays in force and gives the US layout table.
void setKeyToText(KeyToText fn) {
  g_keyToTextBound = true;
  g_keyToText = fn;
}

// The text reaches onEnter trimmed, once, on Enter; a cancelled entry calls nothing. An entry
// already open is dropped without its callbacks.
void beginTextEntry(const std::string& label, const std::string& initialText,
                    std::function<void(const std::string&)> onEnter) {
  resetState();
  g_entry.typing = true;
  g_entry.prompt = i18n::tr(label);
  g_entry.text = initialText;
  g_entry.cursor = initialText.size();
  g_entry.onEnter = std::move(onEnter);
  setTyping(true);
}

// Reports the text through onChange while it is being typed, at most once a frame. Enter and
// cancel call their callbacks without the text.
void beginLiveTextEntry(const std::string& initialText, std::function<void(const std::string&)> onChange,
                        std::function<void()> onLiveEnter, std::function<void()> onLiveCancel) {
  resetState();
  g_entry.typing = true;
  g_entry.live = true;
  g_entry.text = initialText;
  g_entry.cursor = initialText.size();
  g_entry.onChange = std::move(onChange);
  g_entry.onLiveEnter = std::move(onLiveEnter);
  g_entry.onLiveCancel = std::move(onLiveCancel);
  setTyping(true);
}

bool isLiveTyping() { return g_entry.typing && g_entry.live; }

// Ends the entry without calling a callback and leaves text and callbacks in place. Keys still
// down are noted, so that the press that ended the entry can be kept from the menu until it is let
// go.
void endTyping() {
  g_typing.clear();
  g_entry.typing = false;
  g_entry.live = false;
  g_entry.repeatKey = 0;
  dropKeyDownOrder();
  setTyping(false);
  bool any = false;
  for (int k = 1; k < 256; ++k) {
    g_heldAtEnd[k] = keyDown(k);
    any |= g_heldAtEnd[k];
  }
  if (any) g_heldAtEndFlag = true;
  // A navigation action held right now, such as the Enter that ended the entry, is marked ignored.
  for (int a = 0; a < kNavCount; ++a)
    if (actionState(a).held) actionIgnored[a] = true;
}

void stopTyping() {
  if (g_entry.typing) endTyping();
}

// True while a key noted by endTyping is still down. When the last one goes up it returns false,
// but holds input back for another 0.15 s; max keeps a later deadline that is already set.
bool keysHeldAfterTyping(double now) {
  if (!g_heldAtEndFlag) return false;
  bool any = false;
  for (int k = 1; k < 256; ++k) {
    if (g_heldAtEnd[k] && !keyDown(k)) g_heldAtEnd[k] = false;
    any |= g_heldAtEnd[k];
  }
  if (any) return true;
  g_heldAtEndFlag = false;
  keepInputUntil = std::max(keepInputUntil, now + 0.15);
  return false;
}

std::string usLayoutChar(int key, bool shift) {
  if (key >= 'A' && key <= 'Z') return std::string(1, (char)(shift ? key : key + 32));
  if (key >= '0' && key <= '9') {
    if (!shift) return std::string(1, (char)key);
    static const char* const shifted[10] = {")", "!", "@", "#", "$", "%", "", "&", "*", "("};
    return shifted[key - '0'];
  }
  // The number pad's digits: 100 gives '0' + 4, which is "4".
  if (key >= 96 && key <= 105) return std::string(1, (char)('0' + key - 96));
  switch (key) {
    case 32: return " ";
    case 106: return "*";
    case 107: return "+";
    case 109: return "-";
    case 110:
    case 190: return shift ? ">" : ".";
    case 111: return "/";
    case 186: return shift ? ":" : ";";
    case 187: return shift ? "+" : "=";
    case 188: return shift ? "<" : ",";
    case 189: return shift ? "_" : "-";
    case 191: return shift ? "?" : "/";
    case 219: return shift ? "{" : "[";
    case 221: return shift ? "}" : "]";
    case 222: return shift ? "\"" : "'";
    default: return std::string();
  }
}

int insertTypedText(const std::string& pieceIn, bool isPaste) {
  if (g_entry.selectAll) {
    g_entry.text.clear();
    g_entry.cursor = 0;
    g_entry.selectAll = false;
  }
  std::string piece = pieceIn;
  const size_t have = charCount(g_entry.text), adding = charCount(piece);
  if (have + adding > (size_t)kTextLimit) {
    // Counted in characters, not bytes: with 2 places left, a piece of 5 characters keeps its
    // first 2, whatever their byte length.
    const size_t room = have >= (size_t)kTextLimit ? 0 : (size_t)kTextLimit - have;
    size_t n = 0, at = 0;
    while (at < piece.size()) {
      if (!isCont((unsigned char)piece[at])) {
        // Checked at a lead byte only, so the last character kept has its continuation bytes too.
        if (n == room) break;
        ++n;
      }
      ++at;
    }
    piece.resize(at);
    if (isPaste) util::notify("Text cut to %d characters", kTextLimit);
  }
  if (piece.empty()) return 0;
  if (g_entry.cursor > g_entry.text.size()) g_entry.cursor = g_entry.text.size();
  g_entry.text.insert(g_entry.cursor, piece);
  g_entry.cursor += piece.size();
  return 1;
}

// Returns 0 when the text stays as it was, 1 when it changed, 2 for Enter, 3 for cancel and 4 for
// Backspace in an empty live entry. textEntryStep relies on 2 and above meaning the end.
int textEntryKey(int key, bool isRepeat, bool shift, bool ctrl, bool alt) {
  TextEntry& e = g_entry;
  std::string& t = e.text;
  if (e.cursor > t.size()) e.cursor = t.size();
  // AltGr arrives as Ctrl with Alt; leaving Alt out lets its characters be typed instead of being
  // taken for shortcuts.
  const bool plainCtrl = ctrl && !alt;
  // A key that edits, moves, ends the entry or is a pad's types nothing: it
  // spends a waiting mark (a modifier keeps it; the character keys are the
  // mark's own business below).
  static const int kEditing[] = {8, 13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 46};
  if (!isModifier(key) && (plainCtrl || isPadKey(key) || std::find(std::begin(kEditing), std::end(kEditing), key) !=
                                                             std::end(kEditing)))
    g_typing.clear();
  switch (key) {
    case 8:
      if (e.selectAll) {
        e.selectAll = false;
        return emptyText();
      }
      if (!t.empty() && e.cursor > 0) {
        const size_t from = ctrl ? wordLeft(t, e.cursor) : prevChar(t, e.cursor);
        removeRange(from, e.cursor);
        return 1;
      }
      // Needs a fresh press: holding Backspace until the text is gone does not close the live
      // entry as well.
      return e.live && t.empty() && !isRepeat ? 4 : 0;
    case 13:
    case 195: return 2;
    case 27:
    case 196: return 3;
    case 37:
      // With everything selected, Left goes to the start and Right to the end, rather than one
      // step from the old cursor.
      if (e.selectAll) {
        e.selectAll = false;
        e.cursor = 0;
      } else {
        e.cursor = ctrl ? wordLeft(t, e.cursor) : prevChar(t, e.cursor);
      }
      return 0;
    case 39:
      if (e.selectAll) {
        e.selectAll = false;
        e.cursor = t.size();
      } else {
        e.cursor = ctrl ? wordRight(t, e.cursor) : nextChar(t, e.cursor);
      }
      return 0;
    case 36:
      e.selectAll = false;
      e.cursor = 0;
      return 0;
    case 35:
      e.selectAll = false;
      e.cursor = t.size();
      return 0;
    case 46:
      if (e.selectAll) {
        e.selectAll = false;
        return emptyText();
      }
      return removeRange(e.cursor, ctrl ? wordRight(t, e.cursor) : nextChar(t, e.cursor));
    case 33:
    case 34:
    case 38:
    case 40: return 0;
    default: break;
  }
  // 195 and 196 were handled above as Enter and Esc; the codes here type nothing.
  if (isModifier(key) || (key >= 197 && key <= 218)) return 0;
  if (plainCtrl) {
    switch (key) {
      case 'A': e.selectAll = !t.empty(); return 0;
      case 'C': copyToClipboard(); return 0;
      case 'V': return insertTypedText(clipboardText(), true);
      case 'X':
        // Copied before emptyText, which leaves nothing to copy.
        copyToClipboard();
        e.selectAll = false;
        return emptyText();
      default: return 0;
    }
  }
  const std::string c = typedCharacter(key, shift);
  return c.empty() ? 0 : insertTypedText(c, false);
}

// Runs one frame: fresh keys in the order pressed, then the repeat of a held key, then the
// clearing of pressed keys, then the callbacks. The callbacks come last because they may end this
// entry or begin another.
void textEntryStep(double now) {
  TextEntry& e = g_entry;
  if (!e.typing) return;
  const bool shift = keyDown(16) || keyDown(160) || keyDown(161);
  const bool ctrl = keyDown(17) || keyDown(162) || keyDown(163);
  const bool alt = keyDown(18) || keyDown(164) || keyDown(165);
  bool changed = false;
  int end = 0;
  auto note = [&](int r) {
    if (r == 1) changed = true;
    if (r >= 2) end = r;
  };
  const std::vector<int> order = framePressOrder();
  for (int k : order) {
    // Keys pressed after the one that ended the entry are not typed.
    if (end) break;
    note(textEntryKey(k, false, shift, ctrl, alt));
    const bool noRepeat = k == 9 || k == 13 || isModifier(k) || k == 27 || isPadKey(k) || (ctrl && !repeatsWithCtrl(k));
    if (!noRepeat) {
      // The latest repeatable key takes over the repeat; pressing Shift or another modifier leaves
      // it with the key before.
      e.repeatKey = k;
      e.repeatAt = now + 0.42;
      e.repeatFrom = now;
    }
  }
  if (!end && e.repeatKey) {
    const int k = e.repeatKey;
    KeyState& ks = keyState();
    if (!keyDown(k) || k == 9 || k == 13 || k == 27 || isModifier(k) || isPadKey(k) || (ctrl && !repeatsWithCtrl(k)) ||
        ks.heldIgnored[k]) {
      e.repeatKey = 0;
    } else if (now - e.repeatFrom > 8.0) {
      // After 8 s of repeating, the key is taken as stuck and ignored.
      ks.heldIgnored[k] = true;
      ks.heldSince[k] = now - 3.0;
      e.repeatKey = 0;
    } else if (!keyPressed(k)) {
      // After a long frame the missed repeats are dropped: at 10.0 with a repeat due at 9.5, one
      // is typed and the next is due at 10.033.
      if (e.repeatAt < now - 0.25) e.repeatAt = now;
      // Up to 3 repeats catch up in a frame: due at 9.92 and now 10.0, it types for 9.92, 9.953
      // and 9.986.
      for (int i = 0; i < 3 && now >= e.repeatAt && !end; ++i) {
        note(textEntryKey(k, true, shift, ctrl, alt));
        e.repeatAt += 0.033;
      }
    }
  }
  // The frame's keys were the entry's, those after its end too: none of
  // them reaches a hotkey, a key binding or another reader of this frame.
  for (int k = 1; k < 256; ++k) keyState().pressed[k] = false;
  if (changed && e.live && e.onChange) {
    // Called through a copy, since the callback may replace the entry and with it the function
    // being run.
    auto onChange = e.onChange;
    onChange(e.text);
  }
  if (!end) return;
  if (e.live) {
    if (end == 2) {
      auto cb = e.onLiveEnter;
      // Ended before the callback runs: ended afterwards, it would close an entry the callback had
      // just begun.
      endTyping();
      if (cb) cb();
    } else {
      // Both 3 and 4 come here, so Backspace in an empty live entry cancels it like Esc.
      auto cb = e.onLiveCancel;
      endTyping();
      if (cb) cb();
    }
    return;
  }
  if (end == 2) {
    auto cb = std::move(e.onEnter);
    e.onEnter = nullptr;
    // Taken out before the callback, which may begin a new entry and overwrite the text.
    const std::string text = trimmed(e.text);
    endTyping();
    if (cb) cb(text);
  } else {
    endTyping();
  }
}

void copyToClipboard() {
  // An empty entry leaves the clipboard's contents alone.
  if (g_entry.text.empty() || !OpenClipboard(nullptr)) return;
  EmptyClipboard();
  const std::string& t = g_entry.text;
  // The length is passed in, so n does not count a terminator; hence n + 1 units below and the
  // explicit zero.
  const int n = MultiByteToWideChar(CP_UTF8, 0, t.data(), (int)t.size(), nullptr, 0);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (size_t)(n + 1) * sizeof(wchar_t));
  if (mem) {
    auto* w = static_cast<wchar_t*>(GlobalLock(mem));
    if (w) {
      MultiByteToWideChar(CP_UTF8, 0, t.data(), (int)t.size(), w, n);
      w[n] = 0;
      GlobalUnlock(mem);
    }
    // Once SetClipboardData succeeds the system owns the block; it is freed here only when it was
    // not handed over.
    if (!w || !SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

// Keeps the first line, from at most 4096 units: tabs become spaces, other control characters go,
// and the ends are trimmed. "\tab\r\ncd" gives "ab", and text that starts with a line break gives
// nothing.
std::string clipboardLine(const wchar_t* text, size_t units) {
  std::wstring line;
  for (size_t i = 0; i < units && i < 4096 && text[i] && text[i] != L'\r' && text[i] != L'\n'; ++i) {
    if (text[i] == L'\t')
      line += L' ';
    else if (text[i] >= 32 && text[i] != 127)
      line += text[i];
  }
  std::string out;
  if (!line.empty()) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), (int)line.size(), nullptr, 0, nullptr, nullptr);
    out.resize((size_t)n);
    WideCharToMultiByte(CP_UTF8, 0, line.data(), (int)line.size(), &out[0], n, nullptr, nullptr);
  }
  return trimmed(out);
}

std::string clipboardText() {
  if (!OpenClipboard(nullptr)) return std::string();
  std::string out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    // The block need not hold a terminator: read no further than it goes.
    const size_t units = GlobalSize(h) / sizeof(wchar_t);
    if (const auto* w = static_cast<const wchar_t*>(GlobalLock(h))) {
      // Copied while the clipboard is open; the block belongs to the clipboard, so it is unlocked
      // but not freed.
      out = clipboardLine(w, units);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

// Also forgets the keys held at the end, the guard's Caps Lock and the bound keyToText, so the
// next typed key looks the export up again.
void resetTextEntry() {
  resetState();
  forgetTextGuardCapsLock();
  for (bool& b : g_heldAtEnd) b = false;
  g_heldAtEndFlag = false;
  g_keyToTextBound = false;
  g_keyToText = nullptr;
}

}  // namespace ui
