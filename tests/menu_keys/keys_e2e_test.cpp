// The menu under each host name in the stand-in: the layer and the menu key
// in the ready line, and the note about Brovinmark.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "e2e.h"

using e2e::writeText;

namespace {
using e2e::winPath;
// Binary mode keeps line ends as they are on disk, so checks for "\n" are exact. A file that
// cannot be opened reads as empty text, which makes the caller's searches fail with a message.
std::string readText(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "";
  std::string s;
  char b[512];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  fclose(f);
  return s;
}

// A game folder two levels below its own root, so that files "..\" and
// "..\..\" of the executable stay inside the test's folder: root\x\game.
struct Nested {
  std::wstring root;
  e2e::Game game;
};

// The process id in the folder name keeps test processes running side by side apart.
// GetTempPathW's result ends in a backslash, so the name is appended directly.
Nested makeNested(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  Nested n;
  n.root = std::wstring(temp) + L"tvkeys-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  n.game.dir = n.root + L"\\x\\game";
  // CreateDirectoryW makes one level at a time, so parents come first. Its result is ignored,
  // which lets a folder that already exists be used again.
  CreateDirectoryW(n.root.c_str(), nullptr);
  CreateDirectoryW((n.root + L"\\x").c_str(), nullptr);
  CreateDirectoryW(n.game.dir.c_str(), nullptr);
  CreateDirectoryW(n.game.mods().c_str(), nullptr);
  // In a reused folder an old log could hold a ready line from an earlier run and pass for this
  // one's.
  for (const wchar_t* f : {L"\\Torvalen.log", L"\\Torvalen.ini"}) DeleteFileW((n.game.mods() + f).c_str());
  for (const char* f : {"testgame.exe", "larp.exe", "larp-image-game.exe", "BEClient_x64.dll", "SDL3.dll", "tgpads.dll"})
    e2e::copyFile(e2e::testgameFile(f), n.game.dir + L"\\" + std::wstring(f, f + strlen(f)));
  e2e::copyFile(e2e::hookFile(), n.game.mods() + L"\\Torvalen.dll");
  e2e::installMenu(n.game, winPath(MENU_ASI), winPath(MENU_DATA));
  return n;
}

struct Extra {
  // Starting from the root lets a case put a file above the game: "x\BUILD.txt" lands in the game
  // folder's parent.
  const wchar_t* path;  // relative to the root
  const char* text;
};

// The host is recognised by its exe name and by files around it. LARP.exe alone reads as larp
// (CNF), but with vodka-launcher.exe beside it as Vodka, and minixs.exe needs no extra file.
TEST(KeysE2e, ReadyLineNamesTheLayerAndTheMenuKey) {
  struct Case {
    const wchar_t* id;
    const wchar_t* exe;  // run as this name; larp.exe copies are the layer host
    std::vector<Extra> extras;
    const char* ready;  // the ready line's end
    // Text the ready line must not contain, or null for no such check. The README in the last case
    // stops one letter short of it.
    const char* absent;
  } cases[] = {
      {L"victory", L"testgame.exe", {}, ", VIctory): F7 opens the menu", nullptr},
      {L"vodka", L"vodka.exe", {}, ", Vodka): F4 opens the menu", nullptr},
      {L"larpcnf", L"LARP.exe", {}, ", larp (CNF)): F4 opens the menu", nullptr},
      {L"larpvodka", L"LARP.exe", {{L"x\\game\\vodka-launcher.exe", "MZ"}}, ", Vodka): F4 opens the menu", nullptr},
      {L"lmb", L"larp.exe", {{L"x\\BUILD.txt", "# larp-more-better\n"}}, ", larp-more-better (larp)): F4 opens the menu",
       nullptr},
      {L"minixs", L"minixs.exe", {}, ", MiniXS (larp)): F4 opens the menu", nullptr},
      {L"rdna11", L"vodka.exe", {{L"x\\game\\README.md", "# vodka-rdn"}}, ", Vodka): F4 opens the menu", "vodka-rdna"},
  };
  for (const Case& c : cases) {
    Nested n = makeNested(std::wstring(L"ready-") + c.id);
    const std::wstring exe = n.game.dir + L"\\" + c.exe;
    // Names are found without regard to case: LARP.exe starts larp.exe itself.
    if (_wcsicmp(c.exe, L"testgame.exe") != 0 && _wcsicmp(c.exe, L"larp.exe") != 0)
      e2e::copyFile(n.game.dir + L"\\larp.exe", exe);
    for (const Extra& e : c.extras) writeText(n.root + L"\\" + e.path, e.text);
    // 100000 frames at 60 per second last almost 28 minutes, far longer than the test waits. The
    // run is meant to end when the text passed last to e2e::run appears in the log.
    const std::wstring args = L"--load-hook --frames 100000 --fps 60";
    e2e::Run r = e2e::run(n.game, c.exe, args, 90000, L"", "opens the menu");
    std::string what(c.id, c.id + wcslen(c.id));
    EXPECT_FALSE(r.timedOut) << what;
    auto log = e2e::hookLog(n.game);
    const int ready = e2e::find(log, "[Lumicade] v0.13.1-alpha ready (game ");
    // An assert and not an expect, because a missing line gives a negative index that would be
    // used on log just below.
    ASSERT_GE(ready, 0) << what << "\n" << e2e::joined(log);
    EXPECT_NE(log[ready].find(c.ready), std::string::npos) << what << ": " << log[ready];
    if (c.absent) {
      EXPECT_EQ(log[ready].find(c.absent), std::string::npos) << what << ": " << log[ready];
    }
  }
}

const char kLogLine[] =
    "[Lumicade] Brovinmark.dll is loaded: it opens its menu on RB + d-pad left too (and F8). Lumicade's pad combo "
    "can be changed in Settings > Hotkeys";
const char kShadderTail[] = "; SHADDER: Launcher > Mods > Trainer Mod Menu switches Brovinmark off";
const char kNotice[] = "[Lumicade] Brovinmark is loaded too and also opens on RB + d-pad left.";
const char kShadderNotice[] = "[Lumicade] SHADDER's built-in trainer (Brovinmark) also opens on RB + d-pad left.";

// Two different limits are checked: the log line comes once in each run, while the notice comes
// once for a settings file and is remembered there as Brovinmark_note=1.
TEST(KeysE2e, BrovinmarkNoteOncePerRunNoticeOncePerSettings) {
  struct Case {
    const wchar_t* exe;
    bool shadder;
  } cases[] = {{L"testgame.exe", false}, {L"shadder.exe", true}};
  for (const Case& c : cases) {
    Nested n = makeNested(std::wstring(L"brovinmark-") + c.exe);
    e2e::copyFile(winPath(BROVINMARK_DLL), n.game.dir + L"\\Brovinmark.dll");
    if (c.shadder) e2e::copyFile(n.game.dir + L"\\larp.exe", n.game.dir + L"\\shadder.exe");
    const std::wstring settings = n.game.mods() + L"\\Lumicade\\settings.ini";
    // The note's entry sits between two unrelated ones, so the checks at the end can tell whether
    // saving it keeps what stands before and after.
    writeText(settings, "some_setting=7\nBrovinmark_note=0\nlast=x\n");
    const std::wstring args = L"--load-hook --load-at 30 Brovinmark.dll --frames 100000 --fps 60";
    // Both rounds share one folder and settings file. The log is deleted before each, so its
    // counts cover a single run, while the saved note carries over and silences the notice in the
    // second.
    for (int round = 0; round < 2; ++round) {
      DeleteFileW((n.game.mods() + L"\\Torvalen.log").c_str());
      // The first run writes the note and then shows the notice: it ends once the notice is logged.
      const char* until = round == 0 ? (c.shadder ? kShadderNotice : kNotice) : "Brovinmark.dll is loaded";
      e2e::Run r = e2e::run(n.game, c.exe, args, 90000, L"", until);
      const std::string what = std::string(c.shadder ? "shadder" : "testgame") + " round " + std::to_string(round);
      EXPECT_FALSE(r.timedOut) << what;
      auto log = e2e::hookLog(n.game);
      EXPECT_EQ(e2e::count(log, kLogLine), 1) << what << "\n" << e2e::joined(log);
      const int line = e2e::find(log, kLogLine);
      // A failed count above does not stop the test, so the line may be missing here and must not
      // be indexed.
      if (line >= 0) {
        const bool tail = log[line].find(kShadderTail) != std::string::npos;
        EXPECT_EQ(tail, c.shadder) << what << ": " << log[line];
      }
      EXPECT_EQ(e2e::count(log, c.shadder ? kShadderNotice : kNotice), round == 0 ? 1 : 0) << what;
      // The notice worded for the other kind of host must not appear in either round.
      EXPECT_EQ(e2e::count(log, c.shadder ? kNotice : kShadderNotice), 0) << what;
      const std::string ini = readText(settings);
      EXPECT_NE(ini.find("Brovinmark_note=1\n"), std::string::npos) << what << ": " << ini;
      EXPECT_NE(ini.find("some_setting=7\n"), std::string::npos) << what << ": " << ini;
      EXPECT_NE(ini.find("last=x\n"), std::string::npos) << what << ": " << ini;
    }
  }
}

}  // namespace
