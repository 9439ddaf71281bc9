// Text entry in-process: keys given to the keyboard handler as the hook
// sends them, the UI tick run a frame at a time.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/keytext/keytext.h"
#include "core/i18n.h"
#include "core/notices.h"
#include "hook_double.h"
#include "keys_fixture.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "ui/tick.h"

namespace {

// A layout that is not the US one: Y and Z swapped, 0xDE types a two-byte
// letter, 0x4B types a control byte (dropped whole).
int fakeKeyToText(unsigned int vk, char* buf, int size) {
  const bool shift = (ui::modifiersNow() & 4) != 0;
  std::string s;
  if (vk == 'Y') s = shift ? "Z" : "z";
  else if (vk == 'Z') s = shift ? "Y" : "y";
  else if (vk == 0xDE) s = "\xC3\xA4";
  else if (vk == 'K') s = "k\x01";
  else if (vk >= 'A' && vk <= 'Z') s = std::string(1, (char)(shift ? vk : vk + 32));
  else if (vk == ' ') s = " ";
  if (s.empty()) return 0;
  snprintf(buf, (size_t)size, "%s", s.c_str());
  return (int)s.size();
}

void setClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(mem);
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
}

struct TextEntryTest : keysfx::Ticking {
  std::vector<std::string> entered;
  int cancels = 0, liveEnters = 0;
  std::vector<std::string> changes;
  std::string searchText;
  void SetUp() override {
    keysfx::Keys::SetUp();
    ui::resetPages();
    ui::resetNavigation();
    ui::resetTick();
    ui::resetTextEntry();
    ui::setKeyToText(nullptr);  // the US layout table
    ui::clearNotices();
    i18n::setTable("en-US", {});
    ui::warningNotifications = true;
    const int32_t main = ui::addPage("Main Menu", "main_menu");
    for (int i = 0; i < 30; ++i) ui::page(main).addAction("Row " + std::to_string(i), "", nullptr);
    ui::page(main).searchText = &searchText;
  }
  void TearDown() override {
    ui::stopTyping();
    ui::resetTextEntry();
    ui::warningNotifications = false;
    ui::resetPages();
    ui::resetNavigation();
    ui::resetTick();
    keysfx::Keys::TearDown();
  }
  void chord(int mod, int vk) {
    keysfx::press(mod);
    tap(vk);
    keysfx::release(mod);
    frame();
  }
  void type(const std::string& s) {
    for (char c : s) {
      const bool upper = c >= 'A' && c <= 'Z';
      const int vk = c >= 'a' && c <= 'z' ? c - 32 : c;
      if (upper) keysfx::press(16);
      tap(vk);
      if (upper) keysfx::release(16);
    }
  }
  void oneShot(const std::string& initial = "") {
    ui::beginTextEntry("Name", initial, [this](const std::string& t) { entered.push_back(t); });
  }
  void live(const std::string& initial = "") {
    ui::open();
    ui::beginLiveTextEntry(
        initial, [this](const std::string& t) { changes.push_back(t); }, [this] { ++liveEnters; },
        [this] { ++cancels; });
  }
  const ui::TextEntry& e() { return ui::textEntry(); }
  static std::vector<std::string> notices() {
    std::vector<std::string> out;
    for (const auto& n : ui::noticeList()) out.push_back(n.text);
    return out;
  }
};

TEST_F(TextEntryTest, TypingMovingAndWords) {
  oneShot();
  EXPECT_TRUE(ui::isTyping());
  type("abc");
  tap(VK_LEFT);
  tap(VK_LEFT);
  type("X");
  EXPECT_EQ(e().text, "aXbc");
  EXPECT_EQ(e().cursor, 2u);

  oneShot("foo bar_baz");
  chord(VK_CONTROL, VK_BACK);
  EXPECT_EQ(e().text, "foo ");

  oneShot("foo, bar");
  chord(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(e().cursor, 5u);
  chord(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(e().cursor, 0u);
  chord(VK_CONTROL, VK_RIGHT);
  EXPECT_EQ(e().cursor, 5u);
  chord(VK_CONTROL, VK_DELETE);
  EXPECT_EQ(e().text, "foo, ");
  tap(VK_HOME);
  tap(VK_DELETE);
  EXPECT_EQ(e().text, "oo, ");
  tap(VK_END);
  EXPECT_EQ(e().cursor, 4u);
}

TEST_F(TextEntryTest, WordsAndCharactersStepOverWholeUtf8Letters) {
  oneShot("ab \xC3\xA4\xC3\xB6");  // "ab äö"
  tap(VK_LEFT);
  EXPECT_EQ(e().cursor, 5u);
  tap(VK_BACK);
  EXPECT_EQ(e().text, "ab \xC3\xB6");
  tap(VK_END);
  chord(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(e().cursor, 3u);  // letters of other scripts are word characters
}

TEST_F(TextEntryTest, SelectAll) {
  oneShot("hello");
  chord(VK_CONTROL, 'A');
  EXPECT_TRUE(e().selectAll);
  type("q");
  EXPECT_EQ(e().text, "q");
  EXPECT_FALSE(e().selectAll);
  oneShot("hello");
  chord(VK_CONTROL, 'A');
  tap(VK_LEFT);
  EXPECT_EQ(e().text, "hello");
  EXPECT_EQ(e().cursor, 0u);
  EXPECT_FALSE(e().selectAll);
  oneShot("");
  chord(VK_CONTROL, 'A');
  EXPECT_FALSE(e().selectAll);
}

TEST_F(TextEntryTest, PasteIsCutTo40AndTypingStopsThere) {
  setClipboard(std::wstring(50, L'p'));
  oneShot();
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(e().text, std::string(40, 'p'));
  EXPECT_EQ(notices(), std::vector<std::string>{"Text cut to 40 characters"});
  ui::clearNotices();
  type("z");
  EXPECT_EQ(e().text, std::string(40, 'p'));
  EXPECT_TRUE(notices().empty());
}

TEST_F(TextEntryTest, PasteTakesTheFirstLineTrimmedTabsAsBlanks) {
  setClipboard(L"  one\ttwo \r\nsecond line");
  oneShot("[");
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(e().text, "[one two");
  // Copy and cut put the text back on the clipboard.
  chord(VK_CONTROL, 'X');
  EXPECT_EQ(e().text, "");
  chord(VK_CONTROL, 'V');
  EXPECT_EQ(e().text, "[one two");
  EXPECT_EQ(ui::clipboardText(), "[one two");
}

// A clipboard block need not end in a terminator: the line is read no
// further than the block goes. Each text here ends where readable memory ends.
// (Wine's clipboard itself ends a block of Unicode text with a 0 unit, so
// through it six bytes "abc" come back as "ab"; the reader is shown alone.)
TEST(ClipboardLine, ReadsNoFurtherThanItsBlock) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const size_t page = si.dwPageSize;
  auto* mem = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(mem, nullptr);
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(mem + page, page, PAGE_NOACCESS, &old));
  struct Case {
    std::wstring units;
    const char* line;
  } cases[] = {
      {L"abc", "abc"},             // six bytes, no terminator
      {L" a\tb ", "a b"},          // trimmed, the tab a blank
      {L"one\r\ntwo", "one"},      // the first line
      {std::wstring(1, L'\x01') + L"x", "x"},
      {L"", ""},
  };
  for (const Case& c : cases) {
    const size_t bytes = c.units.size() * sizeof(wchar_t);
    auto* at = reinterpret_cast<wchar_t*>(mem + page - bytes);
    memcpy(at, c.units.data(), bytes);
    EXPECT_EQ(ui::clipboardLine(at, c.units.size()), c.line);
  }
  VirtualFree(mem, 0, MEM_RELEASE);
}

TEST_F(TextEntryTest, BackspaceRepeatsAfter042sEvery0033sAtMostThreeAFrame) {
  oneShot(std::string(30, 'x'));
  keysfx::press(VK_BACK);
  frame(0.01);
  EXPECT_EQ(e().text.size(), 29u);
  frame(0.40);  // 0.41 s held
  EXPECT_EQ(e().text.size(), 29u);
  frame(0.02);  // 0.43 s: the first repeat
  EXPECT_EQ(e().text.size(), 28u);
  frame(0.033);
  EXPECT_EQ(e().text.size(), 27u);
  frame(0.2);  // many repeats due: three this frame
  EXPECT_EQ(e().text.size(), 24u);
  keysfx::release(VK_BACK);
  frame(0.2);
  EXPECT_EQ(e().text.size(), 24u);
}

TEST_F(TextEntryTest, EnterEscapeAndThePadButtons) {
  oneShot("  word \t");
  tap(VK_RETURN);
  EXPECT_EQ(entered, std::vector<std::string>{"word"});
  EXPECT_FALSE(ui::isTyping());
  oneShot("kept");
  tap(VK_ESCAPE);
  EXPECT_EQ(entered.size(), 1u);
  EXPECT_FALSE(ui::isTyping());
  oneShot("pad");
  tap(195);
  EXPECT_EQ(entered.back(), "pad");
  oneShot("nope");
  tap(196);
  EXPECT_EQ(entered.size(), 2u);
  // Backspace on an empty one-shot entry does nothing.
  oneShot();
  tap(VK_BACK);
  EXPECT_TRUE(ui::isTyping());
}

TEST_F(TextEntryTest, LiveEntryHandsOverChangesAndBackspaceOnEmptyCancels) {
  live("a");
  type("b");
  EXPECT_EQ(changes, std::vector<std::string>{"ab"});
  tap(VK_BACK);
  tap(VK_BACK);
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(ui::isLiveTyping());
  tap(VK_BACK);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(ui::isTyping());
  live("q");
  tap(VK_RETURN);
  EXPECT_EQ(liveEnters, 1);
}

TEST_F(TextEntryTest, LiveSearchScrollsTheResultsAndEndsWithItsPage) {
  live();
  tap(VK_DOWN);
  EXPECT_EQ(ui::selectedRow(), 1);
  tap(VK_NEXT);
  EXPECT_EQ(ui::selectedRow(), 1 + ui::rowsVisible - 1);
  tap(VK_PRIOR);
  EXPECT_EQ(ui::selectedRow(), 1);
  EXPECT_TRUE(ui::isLiveTyping());
  ui::page(0).searchText = nullptr;
  frame();
  EXPECT_FALSE(ui::isTyping());
  EXPECT_EQ(cancels, 0);
}

TEST_F(TextEntryTest, TheMenuKeyClosesUnlessItTypesALetter) {
  live();
  tap(ui::hotkeyKey(0));  // F-key: types nothing
  EXPECT_FALSE(ui::isTyping());
  EXPECT_FALSE(ui::isOpen());
  ui::hotkeyKeys[0] = 'M';
  live();
  tap('M');
  EXPECT_TRUE(ui::isOpen());
  EXPECT_EQ(e().text, "m");
}

// Keys that go down in one frame: the game window's key messages come in
// the order they were pressed, the hook's key events in key-code order (it
// reads the key state once a frame).
void pressInOneFrame(const std::vector<int>& keys) {
  for (int k : keys) ui::textGuardWndProc(nullptr, WM_KEYDOWN, (uintptr_t)k, 1);
  std::vector<int> byCode = keys;
  std::sort(byCode.begin(), byCode.end());
  byCode.erase(std::unique(byCode.begin(), byCode.end()), byCode.end());
  for (int k : byCode) keysfx::press(k);
}
void releaseAll(const std::vector<int>& keys) {
  for (int k : keys) {
    ui::textGuardWndProc(nullptr, WM_KEYUP, (uintptr_t)k, (intptr_t)0xC0000001);
    keysfx::release(k);
  }
}

TEST_F(TextEntryTest, KeysOfOneFrameTypeInTheOrderPressed) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<int> keys;  // pressed in this order within one frame
    std::string text;       // the text afterwards
    bool ended;             // Enter came in that frame
  };
  const Case cases[] = {
      {"a letter and Enter", "ab", {'X', VK_RETURN}, "abx", true},
      {"two letters", "t", {'H', 'E'}, "the", false},
      {"a letter pressed twice", "he", {'L', 'L', 'O'}, "hello", false},
      {"Backspace after a letter", "ca", {'R', VK_BACK, 'T'}, "cat", false},
      {"Left between letters", "", {'A', VK_LEFT, 'B'}, "ba", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entered.clear();
    oneShot(c.before);
    frame();  // the guard takes the window's keys from the first frame on
    pressInOneFrame(c.keys);
    frame();
    releaseAll(c.keys);
    frame();
    EXPECT_EQ(ui::isTyping(), !c.ended);
    if (c.ended)
      EXPECT_EQ(entered, std::vector<std::string>{c.text});
    else
      EXPECT_EQ(e().text, c.text);
    ui::stopTyping();
    frame();
  }
  // Without the window's messages (no guard on the window) the keys of a
  // frame still all count, in key-code order.
  oneShot();
  frame();
  keysfx::press('B');
  keysfx::press('A');
  frame();
  EXPECT_EQ(e().text, "ab");
  keysfx::release('A');
  keysfx::release('B');
  frame();
}

TEST_F(TextEntryTest, AKeyPressedWhileTypingNeverReachesAHotkey) {
  ui::hotkeyKeys[5] = 'X';
  // x and Enter in one frame, either way round: typing ends in that frame
  // and x is not left pressed for the hotkeys that run after it.
  for (const std::vector<int>& keys : {std::vector<int>{'X', VK_RETURN}, std::vector<int>{VK_RETURN, 'X'}}) {
    oneShot("ab");
    frame();
    pressInOneFrame(keys);
    frame();
    EXPECT_FALSE(ui::isTyping());
    EXPECT_FALSE(ui::keyPressed('X'));
    EXPECT_FALSE(ui::hotkeyPressed(5));
    releaseAll(keys);
    frame();
    EXPECT_FALSE(ui::hotkeyPressed(5));
  }
  // Pressed once typing is over, the hotkey fires as before.
  keysfx::press('X');
  frame();
  EXPECT_TRUE(ui::hotkeyPressed(5));
  keysfx::release('X');
  frame();
}

TEST_F(TextEntryTest, TheHooksKeyToTextGivesTheCharacters) {
  ui::setKeyToText(fakeKeyToText);
  oneShot();
  type("yz");
  tap(0xDE);
  tap('K');  // a control byte in its text: dropped whole
  EXPECT_EQ(e().text, "zy\xC3\xA4");
  // Ctrl and Alt together (AltGr) type the key's character, even on C, V and X.
  setClipboard(L"pasted");
  keysfx::press(VK_CONTROL);
  keysfx::press(VK_MENU);
  tap('V');
  keysfx::release(VK_MENU);
  keysfx::release(VK_CONTROL);
  frame();
  EXPECT_EQ(e().text, "zy\xC3\xA4v");
  ui::setKeyToText(nullptr);
  oneShot();
  type("yz");
  keysfx::press(VK_SHIFT);
  tap('2');
  tap(0xBA);
  keysfx::release(VK_SHIFT);
  tap(0xBA);
  tap('6');
  EXPECT_EQ(e().text, "yz@:;6");
}

// Without the hook's keyToText the US table types, and Caps Lock counts.
TEST_F(TextEntryTest, CapsLockMakesCapitalsWithTheUsTable) {
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_CAPITAL] = 0x01;
  SetKeyboardState(state);
  oneShot();
  type("ab");
  keysfx::press(VK_SHIFT);
  tap('C');
  keysfx::release(VK_SHIFT);
  frame();
  tap('1');
  state[VK_CAPITAL] = 0;
  SetKeyboardState(state);
  type("d");
  EXPECT_EQ(e().text, "ABc1d");
}

namespace {
// A layout with a dead acute on 0xDE, as ToUnicode gives it: without flag 4
// the mark waits in the thread's state for the next key.
wchar_t g_pendingMark = 0;
int __stdcall acuteToUnicode(unsigned vk, unsigned, const unsigned char* state, wchar_t* units, int, unsigned flags) {
  const bool keep = (flags & 4) == 0, shift = (state[VK_SHIFT] & 0x80) != 0;
  if (vk == 0xDE) {
    units[0] = units[1] = L'\u00B4';
    if (g_pendingMark) {
      if (keep) g_pendingMark = 0;
      return 2;
    }
    if (keep) g_pendingMark = L'\u00B4';
    return -1;
  }
  if (vk < 'A' || vk > 'Z') return 0;
  const wchar_t c = (wchar_t)(shift ? vk : vk + 32);
  const bool marked = g_pendingMark != 0;
  if (keep) g_pendingMark = 0;
  units[0] = !marked ? c : c == L'a' ? L'\u00E1' : c == L'e' ? L'\u00E9' : c == L'E' ? L'\u00C9' : c;
  return 1;
}
unsigned __stdcall acuteToChar(unsigned vk) { return vk == 0xDE ? 0x80000000u | 0xB4 : vk; }
// The hook's keyToText over that layout: a dead key gives 0.
int acuteKeyToText(unsigned int vk, char* buf, int size) {
  if (vk < 'A' || vk > 'Z') return 0;
  snprintf(buf, (size_t)size, "%c", (char)((ui::modifiersNow() & 4) ? vk : vk + 32));
  return 1;
}
}  // namespace

// A dead key marks the entry's next letter as the layout composes them; a
// key that types nothing spends the mark, and an entry's start and end clear
// it, so a dead key pressed by mistake marks nothing of the next entry.
TEST_F(TextEntryTest, ADeadKeyMarksTheEntrysNextLetter) {
  keytext::setLayout(acuteToUnicode, acuteToChar);
  ui::setKeyToText(acuteKeyToText);
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* text;
  } cases[] = {
      {"acute then e", {'C', 'A', 'F', 0xDE, 'E'}, "caf\xC3\xA9"},
      {"Shift between keeps it", {0xDE, VK_SHIFT, 'A'}, "\xC3\xA1"},
      {"Backspace spends it", {'X', 0xDE, VK_BACK, 'A'}, "a"},
      {"an arrow spends it", {0xDE, VK_LEFT, 'A'}, "a"},
      {"F5 spends it", {0xDE, VK_F5, 'A'}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oneShot();
    for (int k : c.keys) tap(k);
    EXPECT_EQ(e().text, c.text);
    EXPECT_EQ(g_pendingMark, 0) << "the thread's dead-key state is left as it was";
    ui::stopTyping();
  }
  // Esc ends the entry with the mark waiting: the next entry's first letter is plain.
  oneShot();
  tap(0xDE);
  tap(VK_ESCAPE);
  EXPECT_FALSE(e().typing);
  oneShot();
  tap('A');
  EXPECT_EQ(e().text, "a");
  ui::stopTyping();
  // An entry begun by the menu while a mark waits starts without it.
  oneShot();
  tap(0xDE);
  oneShot();
  tap('E');
  EXPECT_EQ(e().text, "e");
  keytext::setLayout(nullptr, nullptr);
}

TEST_F(TextEntryTest, KeysHeldAtTheEndStayFromTheGameUntilReleasedAndAMoment) {
  oneShot();
  keysfx::press('A');
  frame();
  keysfx::press(VK_RETURN);
  frame();
  EXPECT_FALSE(ui::isTyping());
  EXPECT_EQ(entered, std::vector<std::string>{"a"});
  hookdouble::blocks.clear();
  frame();
  ASSERT_FALSE(hookdouble::blocks.empty());
  EXPECT_EQ(hookdouble::blocks.back() & 1, 1) << "the keyboard is kept while A and Enter are held";
  keysfx::release('A');
  keysfx::release(VK_RETURN);
  frame(0.05);
  frame(0.05);
  hookdouble::blocks.clear();
  frame(0.2);
  EXPECT_TRUE(hookdouble::blocks.empty() || (hookdouble::blocks.back() & 1) == 0);
}

}  // namespace

namespace {
// A key binding runs an action row that starts typing while the menu is
// closed: the menu opens at that row.
TEST_F(TextEntryTest, ARowRunFromOutsideThatStartsTypingShowsTheMenuAtIt) {
  const int32_t p = ui::addPage("Names", "names");
  ui::page(p).addAction("First", "", nullptr).addAction("Ask Name", "", [this] { oneShot(); });
  ASSERT_FALSE(ui::isOpen());
  EXPECT_TRUE(ui::runRow(p, 1));
  EXPECT_TRUE(ui::isTyping());
  EXPECT_TRUE(ui::isOpen());
  EXPECT_EQ(ui::currentPage(), p);
  EXPECT_EQ(ui::selectedRow(), 1);
}
}  // namespace
