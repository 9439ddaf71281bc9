// The console window: keys, history, completion, scrolling, paste, key
// text, and what it draws into the frame's command list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clipboard.h"
#include "core.h"
#include "drawlist.h"
#include "fixture.h"
#include "natives.h"
#include "torvalen.h"

namespace {
struct Window : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
  void SetUp() override {
    // An open console with an empty edit line and no history browsing.
    if (!console::isOpen()) console::toggle();
    console::acceptCompletion("");
    console::handleKey(13);
  }
  void type(const std::string& text) {
    for (char c : text) console::handleKey(c == ' ' ? VK_SPACE : (c >= 'a' && c <= 'z') ? c - 32 : c);
  }
};

void press(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
  for (int i = 0; i < 50 && console::realDown(vk) != down; ++i) Sleep(10);
}

std::vector<std::string> shownTexts(const overlay::DrawList& list) {
  std::vector<std::string> out;
  for (const auto& c : list)
    if (c.kind == overlay::Text) out.push_back(core::toUtf8(c.text));
  return out;
}
}  // namespace

TEST_F(Window, TypingEditingAndHistory) {
  type("ab");
  EXPECT_EQ(console::editLine(), "ab");
  console::handleKey(VK_LEFT);
  type("x");
  EXPECT_EQ(console::editLine(), "axb");
  EXPECT_EQ(console::cursor(), 2u);
  console::handleKey(VK_HOME);
  console::handleKey(VK_DELETE);
  EXPECT_EQ(console::editLine(), "xb");
  console::handleKey(VK_END);
  console::handleKey(VK_BACK);
  EXPECT_EQ(console::editLine(), "x");

  const size_t before = console::history().size();
  const size_t pendingBefore = console::pendingCount();
  console::acceptCompletion("# one");
  console::handleKey(VK_RETURN);
  console::acceptCompletion("# one");
  console::handleKey(VK_RETURN);  // the same line twice: stored once, run twice
  console::handleKey(VK_RETURN);  // an empty line: neither stored nor run
  EXPECT_EQ(console::history().size(), before + 1);
  EXPECT_EQ(console::pendingCount(), pendingBefore + 2);
  EXPECT_EQ(console::editLine(), "");
  fixture::frame();  // the console's script runs the pending lines
  EXPECT_EQ(console::pendingCount(), 0u);

  console::acceptCompletion("# two");
  console::handleKey(VK_RETURN);
  console::acceptCompletion("# three");
  console::handleKey(VK_RETURN);
  const auto& h = console::history();
  ASSERT_GE(h.size(), 3u);
  console::handleKey(VK_UP);
  EXPECT_EQ(console::editLine(), "# three");
  EXPECT_EQ(console::cursor(), 7u);
  console::handleKey(VK_UP);
  console::handleKey(VK_UP);
  EXPECT_EQ(console::editLine(), "# one");
  for (size_t i = 0; i < h.size() + 2; ++i) console::handleKey(VK_UP);
  EXPECT_EQ(console::editLine(), h.front());  // stays on the oldest
  console::handleKey(VK_RETURN);
  console::handleKey(VK_UP);
  console::handleKey(VK_DOWN);  // from the newest: empty and no longer browsing
  EXPECT_EQ(console::editLine(), "");
  console::handleKey(VK_DOWN);
  EXPECT_EQ(console::editLine(), "");
  console::handleKey(VK_UP);
  EXPECT_EQ(console::editLine(), h.back());
  fixture::frame();
}

TEST_F(Window, EditingStepsOverWholeCharacters) {
  // "a", e acute (2 bytes), the euro sign (3), a G clef (4), "b".
  const std::string line = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "b";
  console::acceptCompletion(line);
  ASSERT_EQ(console::cursor(), line.size());
  const uint64_t lefts[] = {10, 6, 3, 1, 0, 0};
  for (uint64_t want : lefts) {
    console::handleKey(VK_LEFT);
    EXPECT_EQ(console::cursor(), want);
  }
  const uint64_t rights[] = {1, 3, 6, 10, 11, 11};
  for (uint64_t want : rights) {
    console::handleKey(VK_RIGHT);
    EXPECT_EQ(console::cursor(), want);
  }
  console::handleKey(VK_LEFT);
  console::handleKey(VK_BACK);  // the G clef
  EXPECT_EQ(console::editLine(), "a\xC3\xA9\xE2\x82\xAC" "b");
  EXPECT_EQ(console::cursor(), 6u);
  console::handleKey(VK_LEFT);
  console::handleKey(VK_DELETE);  // the euro sign
  EXPECT_EQ(console::editLine(), "a\xC3\xA9" "b");
  console::handleKey(VK_BACK);  // e acute
  EXPECT_EQ(console::editLine(), "ab");
  EXPECT_EQ(console::cursor(), 1u);
  console::handleKey(VK_HOME);
  console::handleKey(VK_BACK);  // at 0: nothing
  EXPECT_EQ(console::editLine(), "ab");
  console::handleKey(VK_END);
  console::handleKey(VK_DELETE);  // at the end: nothing
  EXPECT_EQ(console::editLine(), "ab");
}

TEST_F(Window, CompletionOffersPrefixesFirst) {
  console::acceptCompletion("set_cl");
  const auto& list = console::completion();
  ASSERT_FALSE(list.empty());
  EXPECT_LE(list.size(), 8u);
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  std::vector<const NativeInfo*> expect;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < count && expect.size() < 8; ++i) {
      const char* at = strstr(rows[i].name, "SET_CL");
      if (pass == 0 ? at == rows[i].name : at && at != rows[i].name) expect.push_back(&rows[i]);
    }
  EXPECT_EQ(list, expect);
  bool seenContains = false;
  for (const NativeInfo* r : list) {
    const bool prefix = strncmp(r->name, "SET_CL", 6) == 0;
    EXPECT_FALSE(prefix && seenContains) << r->name;
    seenContains |= !prefix;
  }
  const std::string first = list[0]->name;
  console::handleKey(VK_TAB);
  EXPECT_EQ(console::editLine(), first + " ");
  EXPECT_TRUE(console::completion().empty());
  for (const char* none : {"s", "#set", "set_cl 1", "zzzzqqq"}) {
    console::acceptCompletion(none);
    EXPECT_TRUE(console::completion().empty()) << none;
  }
}

TEST_F(Window, ScrollingAndTrimming) {
  console::clearOutput();
  for (int i = 0; i < 30; ++i) console::print("line " + std::to_string(i));
  console::handleKey(VK_PRIOR);
  console::handleKey(VK_PRIOR);
  EXPECT_EQ(console::scroll(), 16);
  console::handleKey(VK_PRIOR);
  console::handleKey(VK_PRIOR);
  EXPECT_EQ(console::scroll(), 29);
  console::handleKey(VK_NEXT);
  EXPECT_EQ(console::scroll(), 21);
  console::print("new");
  EXPECT_EQ(console::scroll(), 0);

  console::clearOutput();
  for (int i = 0; i < 401; ++i) console::print("n" + std::to_string(i));
  ASSERT_EQ(console::outputLines().size(), 301u);
  EXPECT_EQ(console::outputLines().front().text, "n100");
}

TEST_F(Window, DrawsPanelLinesInputAndHints) {
  console::clearOutput();
  for (int i = 0; i < 30; ++i) console::printColored("out " + std::to_string(i), i == 29 ? console::kError : console::kData);
  console::acceptCompletion("GET_ENTITY_COORDS");
  console::handleKey(VK_LEFT);
  overlay::beginFrame();
  console::draw();
  overlay::submitFrame();
  overlay::DrawList list;
  ASSERT_TRUE(overlay::takeShown(list));
  ASSERT_GE(list.size(), 6u);
  EXPECT_EQ(list[0].kind, overlay::Rect);
  EXPECT_EQ(list[0].rgba, 0x0B0E14F0u);
  EXPECT_FLOAT_EQ(list[0].h, 0.46f);
  EXPECT_EQ(list[1].rgba, 0xFF3E9AFFu);
  const auto texts = shownTexts(list);
  ASSERT_GE(texts.size(), 2u + 17 + 2);
  EXPECT_EQ(texts[0], "TORVALEN CONSOLE");
  EXPECT_EQ(texts[1], "help lists the commands   Tab completes   Up/Down history   PgUp/PgDn scroll   " +
                          core::hookKeyName(0) + " or Esc closes");
  EXPECT_EQ(texts[2], "out 13");   // the newest 17 of 30
  EXPECT_EQ(texts[18], "out 29");
  EXPECT_EQ(texts[19], "> GET_ENTITY_COORD|S");
  EXPECT_EQ(texts[20], "GET_ENTITY_COORDS(entity, bool) -> vector3  [inferred-high]");
  // The error line keeps its colour; the completion rows hang below the panel.
  for (const auto& c : list)
    if (c.kind == overlay::Text && core::toUtf8(c.text) == "out 29") EXPECT_EQ(c.rgba, console::kError);
  size_t rows = 0;
  for (const auto& c : list) rows += c.kind == overlay::Rect && c.w == 0.62f;
  EXPECT_EQ(rows, console::completion().size());

  // Scrolled to the oldest: only the first line shows.
  for (int i = 0; i < 4; ++i) console::handleKey(VK_PRIOR);
  overlay::beginFrame();
  console::draw();
  overlay::submitFrame();
  ASSERT_TRUE(overlay::takeShown(list));
  EXPECT_EQ(shownTexts(list)[2], "out 0");
  EXPECT_EQ(shownTexts(list)[3], "> GET_ENTITY_COORD|S");
}

TEST_F(Window, OpenConsoleDrawsEachFrameAndEscCloses) {
  overlay::DrawList list;
  fixture::frame();
  ASSERT_TRUE(console::isOpen());
  overlay::takeShown(list);
  fixture::frame();
  // An unchanged frame is not handed over again; an open console has drawn at least once.
  console::print("changed");
  fixture::frame();
  ASSERT_TRUE(overlay::takeShown(list));
  EXPECT_EQ(shownTexts(list).at(0), "TORVALEN CONSOLE");
  console::handleKey(VK_ESCAPE);
  EXPECT_FALSE(console::isOpen());
  fixture::frame();
  // The closed console's frame differs from the open one's: it is handed over, without the panel.
  ASSERT_TRUE(overlay::takeShown(list));
  for (const auto& t : shownTexts(list)) EXPECT_NE(t, "TORVALEN CONSOLE");
  console::toggle();
  EXPECT_TRUE(console::isOpen());
}

TEST_F(Window, PasteReplacesBreaksAndRefusesLongTexts) {
  setClipboard(L"a\tb\r\nc");
  console::acceptCompletion("x");
  console::paste();
  EXPECT_EQ(console::editLine(), "xa b  c");
  EXPECT_EQ(console::cursor(), 7u);
  console::acceptCompletion("");
  setClipboard(std::wstring(2000, L'q'));
  console::paste();
  EXPECT_EQ(console::editLine(), "");
  setClipboard(std::wstring(1023, L'q'));
  console::paste();
  EXPECT_EQ(console::editLine().size(), 1023u);
  console::acceptCompletion("");
  setClipboard(L"\u00e9");
  press(VK_CONTROL, true);
  console::handleKey('V');  // Ctrl+V pastes
  console::handleKey('A');  // Ctrl+A types nothing
  press(VK_CONTROL, false);
  EXPECT_EQ(console::editLine(), "\xC3\xA9");
}

TEST_F(Window, KeyTextFollowsShift) {
  char buf[8];
  EXPECT_EQ(keyToText('A', buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "a");
  press(VK_SHIFT, true);
  EXPECT_EQ(keyToText('A', buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "A");
  console::acceptCompletion("");
  console::handleKey('B');
  press(VK_SHIFT, false);
  EXPECT_EQ(console::editLine(), "B");
  memset(buf, 'z', sizeof buf);
  EXPECT_EQ(keyToText('A', buf, 1), 1);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(keyToText(VK_RETURN, buf, sizeof buf), 0);
  EXPECT_EQ(keyToText(VK_ESCAPE, buf, sizeof buf), 0);
  EXPECT_EQ(keyToText(300, buf, sizeof buf), 0);
  EXPECT_EQ(keyToText('A', nullptr, 0), 1);
}

TEST_F(Window, HeldKeysRepeatButEnterDoesNot) {
  console::acceptCompletion("");
  press('Q', true);
  console::keyDown('Q');
  const uint64_t t0 = GetTickCount64();
  size_t atFirst = 0;
  while (GetTickCount64() - t0 < 1000) {
    fixture::frame();
    if (!atFirst && console::editLine().size() > 1) atFirst = (size_t)(GetTickCount64() - t0);
    Sleep(5);
  }
  press('Q', false);
  const size_t typed = console::editLine().size();
  fixture::frame();
  EXPECT_EQ(console::editLine().size(), typed);  // released: no more repeats
  EXPECT_GE(atFirst, 390u);
  EXPECT_LE(atFirst, 600u);
  // About 600 ms of repeats every 35 ms (at most one a frame).
  EXPECT_GE(typed, 8u);
  EXPECT_LE(typed, 19u);

  console::acceptCompletion("# held enter");
  press(VK_RETURN, true);
  console::keyDown(VK_RETURN);
  for (int i = 0; i < 60; ++i) {
    fixture::frame();
    Sleep(10);
  }
  press(VK_RETURN, false);
  EXPECT_EQ(console::editLine(), "");
  EXPECT_EQ(console::pendingCount(), 0u);
}

namespace {
// A Spanish-like layout as ToUnicode gives it: 0xDE is the dead acute
// (Shift: the dead diaeresis); a dead key waits in the thread's keyboard
// state unless flag 4 is given; Caps Lock's toggle makes letters capitals.
struct FakeLayout {
  wchar_t pending = 0;
  int calls = 0;
} g_layout;

int __stdcall fakeToUnicode(unsigned vk, unsigned, const unsigned char* state, wchar_t* units, int, unsigned flags) {
  ++g_layout.calls;
  const bool shift = (state[VK_SHIFT] & 0x80) != 0, caps = (state[VK_CAPITAL] & 1) != 0;
  const bool keep = (flags & 4) == 0;
  wchar_t c = 0;
  if (vk == 0xDE) {
    const wchar_t mark = shift ? L'\u00A8' : L'\u00B4';
    if (g_layout.pending) {
      units[0] = g_layout.pending;
      units[1] = mark;
      if (keep) g_layout.pending = 0;
      return 2;
    }
    units[0] = mark;
    if (keep) g_layout.pending = mark;
    return -1;
  }
  if (vk >= 'A' && vk <= 'Z') c = (wchar_t)(shift != caps ? vk : vk + 32);
  else if (vk == VK_SPACE) c = L' ';
  else if (vk == VK_RETURN) c = L'\r';
  if (!c) return 0;
  const wchar_t mark = g_layout.pending;
  if (!mark) {
    units[0] = c;
    return 1;
  }
  if (keep) g_layout.pending = 0;
  static const struct { wchar_t mark, base, out; } kMarks[] = {
      {L'\u00B4', L'a', L'\u00E1'}, {L'\u00B4', L'e', L'\u00E9'}, {L'\u00B4', L'A', L'\u00C1'},
      {L'\u00A8', L'u', L'\u00FC'}, {L'\u00B4', L' ', L'\u00B4'}};
  for (const auto& m : kMarks)
    if (m.mark == mark && m.base == c) {
      units[0] = m.out;
      return 1;
    }
  units[0] = mark;
  units[1] = c;
  return 2;
}

unsigned __stdcall fakeToChar(unsigned vk) {
  if (vk == 0xDE) return 0x80000000u | 0xB4;
  return vk >= 'A' && vk <= 'Z' ? vk : 0;
}

struct DeadKeys : Window {
  void SetUp() override {
    Window::SetUp();
    g_layout = FakeLayout{};
    console::setKeyLayout(fakeToUnicode, fakeToChar);
  }
  void TearDown() override { console::setKeyLayout(nullptr, nullptr); }
  // What the keys in turn type into the console's line (Esc closes the
  // console: it is opened again, as a player does, for the next key).
  static std::string typed(const std::vector<unsigned>& keys) {
    const std::string before = console::editLine();
    for (unsigned k : keys) {
      console::handleKey(k);
      if (!console::isOpen()) console::toggle();
    }
    return console::editLine().substr(std::min(before.size(), console::editLine().size()));
  }
  // The text of the keys in turn, as keyToText gives them.
  static std::string labels(const std::vector<unsigned>& keys) {
    std::string out;
    for (unsigned k : keys) {
      char buf[32];
      out += keyToText(k, buf, sizeof buf) > 0 ? buf : "0";
      out += ",";
    }
    return out;
  }
};

void setCapsLock(bool on) {
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_CAPITAL] = on ? 0x01 : 0x00;
  SetKeyboardState(state);
}
}  // namespace

TEST_F(DeadKeys, ADeadKeyMarksTheConsolesNextLetterAsTheLayoutDoes) {
  struct Case {
    const char* name;
    std::vector<unsigned> keys;
    const char* text;
  };
  const Case cases[] = {
      {"acute then a", {0xDE, 'A'}, "\xC3\xA1"},
      {"Fernandez", {'F', 'E', 'R', 'N', 0xDE, 'A', 'N', 'D', 'E', 'Z'}, "fern\xC3\xA1ndez"},
      {"a mark the letter does not take", {0xDE, 'T'}, "\xC2\xB4t"},
      {"the mark alone, by Space", {0xDE, VK_SPACE}, "\xC2\xB4"},
      {"the dead key twice", {0xDE, 0xDE}, "\xC2\xB4\xC2\xB4"},
      // A key that types nothing spends the mark; a modifier keeps it.
      {"F5 spends it", {0xDE, VK_F5, 'E'}, "e"},
      {"Tab spends it", {0xDE, VK_TAB, 'E'}, "e"},
      {"Backspace spends it", {'X', 0xDE, VK_BACK, 'E'}, "e"},
      {"an arrow spends it", {0xDE, VK_LEFT, 'E'}, "e"},
      {"Shift keeps it", {0xDE, VK_SHIFT, 'E'}, "\xC3\xA9"},
      // Esc ends the line's typing, Enter ends the line: the next line's
      // first letter is plain.
      {"Esc, then a new line", {0xDE, VK_ESCAPE, 'A'}, "a"},
      {"Enter, then a new line", {0xDE, VK_RETURN, 'A'}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::acceptCompletion("");
    EXPECT_EQ(typed(c.keys), c.text);
    EXPECT_EQ(g_layout.pending, 0) << "the thread's dead-key state is left as it was";
  }
  // Closing the console clears a waiting mark too.
  console::acceptCompletion("");
  typed({0xDE});
  console::toggle();
  console::toggle();
  EXPECT_EQ(typed({'A'}), "a");
  // The system already holds the mark when the dead key is asked about (the
  // game's window translated it first): the dead key still types nothing,
  // and the letter after it is the layout's accented one.
  g_layout.pending = L'\u00B4';
  EXPECT_EQ(typed({0xDE, 'A'}), "\xC3\xA1");
  EXPECT_EQ(g_layout.pending, 0);
  // With Shift the same key is the diaeresis.
  press(VK_SHIFT, true);
  typed({0xDE});
  press(VK_SHIFT, false);
  EXPECT_EQ(typed({'U'}), "\xC3\xBC");
  console::acceptCompletion("");
}

// keyToText reads only the key state: a dead key gives 0 and marks nothing,
// so the key after it reads plain, and no mark waits on the calling thread.
TEST_F(DeadKeys, KeyToTextOfADeadKeyIsZeroAndMarksNothing) {
  EXPECT_EQ(labels({0xDE, 'A', 0xDE, 0xDE, 'E', VK_SPACE}), "0,a,0,0,e, ,");
  EXPECT_EQ(g_layout.pending, 0);
  // A plugin labelling keys between the console's dead key and its letter
  // changes nothing of the console's typing.
  console::acceptCompletion("");
  console::handleKey(0xDE);
  EXPECT_EQ(labels({'T', 0xDE}), "t,0,");
  console::handleKey('A');
  EXPECT_EQ(console::editLine(), "\xC3\xA1");
  console::acceptCompletion("");
}

TEST_F(DeadKeys, CapsLockCounts) {
  setCapsLock(true);
  const std::string on = typed({'A'});
  press(VK_SHIFT, true);
  const std::string shifted = typed({'A'});
  press(VK_SHIFT, false);
  setCapsLock(false);
  EXPECT_EQ(on, "A");
  EXPECT_EQ(shifted, "a");
  EXPECT_EQ(typed({'A'}), "a");
}

// The system's own layout (US under the test's Wine): Caps Lock makes the
// capital.
TEST_F(Window, KeyTextFollowsCapsLock) {
  setCapsLock(true);
  char buf[8];
  const int n = keyToText('Q', buf, sizeof buf);
  setCapsLock(false);
  EXPECT_EQ(n, 1);
  EXPECT_STREQ(buf, "Q");
}
