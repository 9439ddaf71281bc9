// The menu under the layer host with its own input imports, the modules
// beside it and the game image's GameInput variants: which slots get stubs,
// GameInput opened and hooked or given up with its detail, and a plug-in
// reload adopting every stub in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "e2e.h"

namespace {
using e2e::winPath;

// The text stops just before the import count, so it matches whatever the number is; it serves
// both as a run's stop text and to count how many copies of the menu logged it.
const char kXInputLine[] = "[Lumicade] pads: the layer's XInput (";
const char kKeyboardLine[] = "[Lumicade] keyboard: with the menu open only its keys (arrows, numpad, Enter, Backspace, "
                             "F4) are kept from the game, WASD and the rest still reach it: ";

// Makes the game directory with the given plug-ins and puts the menu among its mods. The old host
// log goes too, because the tests expect exact numbers of slot lines and an earlier run's lines
// would add to them.
e2e::Game menuGame(const std::string& name, const std::vector<std::string>& plugins = {}) {
  e2e::Game g = e2e::makeGame(name, plugins);
  e2e::copyFile(winPath(MENU_ASI), g.mods() + L"\\Lumicade.asi");
  DeleteFileW((g.dir + L"\\larp.log").c_str());
  return g;
}

// Puts one build of the game image under the fixed name in the game's directory, so it has to come
// after menuGame and before the host starts.
void useImage(const e2e::Game& g, const char* variant) {
  e2e::copyFile(e2e::testgameFile(variant), g.dir + L"\\larp-image-game.exe");
}

std::vector<std::string> larpLog(const e2e::Game& g) { return e2e::lines(g.dir + L"\\larp.log", false); }

// Runs exe until done(hook log) holds or the time is up; then ends it.
bool runUntil(const e2e::Game& g, const std::wstring& args, const std::function<bool(const std::vector<std::string>&)>& done,
              DWORD timeoutMs) {
  // CreateProcessW may write to its command line, hence a string of its own rather than a literal;
  // the quotes keep a directory with spaces in one piece.
  std::wstring cmd = L"\"" + g.dir + L"\\larp.exe\" " + args;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, g.dir.c_str(), &si, &pi)) {
    fwprintf(stderr, L"%ls did not start: error %lu\n", cmd.c_str(), GetLastError());
    return false;
  }
  // Stays false when the host exits by itself or the time runs out, so the caller has to check it
  // before relying on the logs.
  bool met = false;
  // Only the 50 ms waits are counted, not the time spent reading the log: 120000 allows up to 2400
  // polls.
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    if (done(e2e::hookLog(g))) {
      met = true;
      // The host runs on a little after the match, so that lines written right behind it still
      // reach the logs.
      Sleep(300);
      break;
    }
  }
  // Termination is only requested here, and the wait below gives the process up to 5 s to be gone
  // before the caller reads its logs. If the host has already exited, the call merely fails.
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return met;
}

TEST(PadsLayerE2e, TheHostsKeyboardAndXInputSlotsGetStubs) {
  e2e::Game g = menuGame("pads-slots");
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 100000 --fps 60", 90000, L"", kXInputLine);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto larp = larpLog(g);
  // The image's two, the host's three by name and four by ordinal, the module beside it one.
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: the layer's XInput (10 import(s)) passes through"), 1) << e2e::joined(log);
  EXPECT_GE(e2e::find(log, kKeyboardLine), 0) << e2e::joined(log);
  for (const char* slot :
       {"larp.exe xinput1_4.dll!XInputGetState", "larp.exe xinput1_4.dll!XInputGetCapabilities",
        "larp.exe xinput1_4.dll!XInputSetState", "larp.exe xinput1_4.dll#2", "larp.exe xinput1_4.dll#3",
        "larp.exe xinput1_4.dll#4", "larp.exe xinput1_4.dll#100", "larp.exe user32.dll!GetAsyncKeyState",
        "larp.exe user32.dll!GetKeyState", "larp.exe user32.dll!GetKeyboardState", "larp.exe user32.dll!GetRawInputData",
        "larp-input.dll user32.dll!GetKeyState", "larp-input.dll xinput1_4.dll!XInputGetState"}) {
    // Exactly one line per slot: none means it was missed, two that it was patched twice. Eight of
    // these thirteen slots are XInput ones, seven of larp.exe and one of larp-input.dll; with the
    // image's two they make the 10 imports above.
    EXPECT_EQ(e2e::count(larp, std::string("larp: slot ") + slot + " stubbed"), 1) << slot << "\n" << e2e::joined(larp);
  }
  // Ordinal 5 (XInputEnable) is none of the pad reads; the XInput-named module
  // and the hook are never patched.
  EXPECT_EQ(e2e::count(larp, "larp: slot larp.exe xinput1_4.dll#5"), 0) << e2e::joined(larp);
  // With no import named after the module, this matches a line about any slot of it.
  EXPECT_EQ(e2e::count(larp, "larp: slot xinput_larp.dll"), 0) << e2e::joined(larp);
  EXPECT_EQ(e2e::count(larp, "larp: slot Torvalen.dll"), 0) << e2e::joined(larp);
  EXPECT_EQ(e2e::count(larp, "stubbed again"), 0);
}

// One run: the image to use, extra environment for the host, the log text that ends the run, and
// the lines that must each be logged exactly once by then.
struct Variant {
  const char* image;
  const wchar_t* env;
  const char* stopAt;
  std::vector<const char*> lines;
};

TEST(PadsLayerE2e, GameInputOfEachImageVariant) {
  const char kHooked[] = "[Lumicade] pads: the game's own pad input (GameInput): 1 reading table(s) hooked; keeps the "
                         "d-pad, A and B from the game while the menu is open, for every pad and every way the layer "
                         "reads it; W and S as the throttle and brake in the driver's seat when the layer leaves them out";
  const char kKeyboard[] = "[Lumicade] keyboard: the game's own keyboard input (GameInput) leaves out the keys Lumicade "
                           "keeps from it";
  // Ends before the detail, so both failing variants can stop at it while their own lines check
  // how the entry was looked for.
  const char kGaveUp[] = "[Lumicade] pads: the game's GameInput couldn't be reached (GameInputCreate failed; ";
  const Variant variants[] = {
      {"larp-image-gameinput.exe", L"", kHooked, {kKeyboard, kHooked}},
      {"larp-image-gameinput-ordinal.exe", L"", kHooked, {kKeyboard, kHooked}},
      {"larp-image-gameinput-nameonly.exe", L"", kHooked, {kKeyboard, kHooked}},
      {"larp-image-gameinput.exe", L"TG_GAMEINPUT=fail", kGaveUp,
       {"[Lumicade] pads: the game's GameInput couldn't be reached (GameInputCreate failed; import directory rva 0x"}},
      {"larp-image-gameinput-nameonly.exe", L"TG_GAMEINPUT=fail", kGaveUp,
       {"[Lumicade] pads: the game's GameInput couldn't be reached (GameInputCreate failed; found by name: entry at "
        "rva 0x"}},
  };
  int n = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(std::string(v.image) + (v.env[0] ? " with TG_GAMEINPUT=fail" : ""));
    // A directory per variant, pads-gi0 to pads-gi4, keeps one run's log out of the next one's
    // counts.
    e2e::Game g = menuGame("pads-gi" + std::to_string(n++));
    useImage(g, v.image);
    e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 100000 --fps 60", 90000, v.env, v.stopAt);
    EXPECT_FALSE(r.timedOut);
    auto log = e2e::hookLog(g);
    for (const char* line : v.lines) EXPECT_EQ(e2e::count(log, line), 1) << line << "\n" << e2e::joined(log);
    // This compares addresses, not text, which works because the table's entries point at this
    // very array.
    if (v.stopAt == kGaveUp) {
      EXPECT_EQ(e2e::count(log, "reading table(s) hooked"), 0);
      const int at = e2e::find(log, kGaveUp);
      // The index check keeps a missing line from being used as log[-1]; the count above has
      // already reported it.
      if (at >= 0 && std::string(v.image).find("nameonly") != std::string::npos) {
        EXPECT_NE(log[at].find(", IAT rva 0x"), std::string::npos) << log[at];
      }
    } else {
      EXPECT_EQ(e2e::count(log, "couldn't be reached"), 0) << e2e::joined(log);
    }
  }
}

// A plug-in reload: the next copy adopts every stub in place, so each slot
// took one stub, and it counts them again.
TEST(PadsLayerE2e, AfterAReloadOneStubPerSlot) {
  e2e::Game g = menuGame("pads-reload", {"padsreload"});
  useImage(g, "larp-image-gameinput.exe");
  const bool met = runUntil(
      g, L"--load-hook --frames 1000000 --fps 60",
      [](const std::vector<std::string>& log) {
        // Each line has to come twice, once from the copy loaded first and once from the one after
        // the reload.
        return e2e::count(log, kKeyboardLine) >= 2 && e2e::count(log, kXInputLine) >= 2;
      },
      120000);
  auto log = e2e::hookLog(g);
  ASSERT_TRUE(met) << e2e::joined(log);
  auto larp = larpLog(g);
  const int asked = e2e::find(log, "padsreload: asking");
  ASSERT_GE(asked, 0);
  // Searching from the request on shows that the line came from the new copy, not twice from the
  // old one.
  EXPECT_GT(e2e::find(log, kKeyboardLine, asked), asked);
  const int first = e2e::find(log, kKeyboardLine);
  const int second = e2e::find(log, kKeyboardLine, first + 1);
  ASSERT_GE(second, 0);
  EXPECT_EQ(log[first], log[second]);  // the same count, adopted
  EXPECT_EQ(e2e::count(larp, "larp: slot larp.exe user32.dll!GetAsyncKeyState stubbed"), 1) << e2e::joined(larp);
  EXPECT_EQ(e2e::count(larp, "larp: slot larp.exe xinput1_4.dll#100 stubbed"), 1) << e2e::joined(larp);
  EXPECT_EQ(e2e::count(larp, "stubbed again"), 0) << e2e::joined(larp);
  EXPECT_EQ(e2e::count(larp, " plain"), 0) << e2e::joined(larp);
}

// Each copy gives its IGameInput back at its unload: over five reloads the
// stand-in's GameInput holds the image's own and at most one of the menu's.
TEST(PadsLayerE2e, FiveReloadsHoldOneGameInputOfTheMenus) {
  e2e::Game g = menuGame("pads-reload5", {"padsreload"});
  useImage(g, "larp-image-gameinput.exe");
  const char kDone[] = "padsreload: done after 5 reload(s); GameInput made ";
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 10000000 --fps 60", 240000, L"PADS_TEST_RELOADS=5",
                        kDone);
  auto log = e2e::hookLog(g);
  ASSERT_FALSE(r.timedOut) << e2e::joined(log);
  const int done = e2e::find(log, kDone);
  ASSERT_GE(done, 0) << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "padsreload: asking"), 5);
  // Six copies hook the table: the one loaded at the start and one after each of the five reloads.
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: the game's own pad input (GameInput): 1 reading table(s) hooked"), 6)
      << e2e::joined(log);
  EXPECT_EQ(e2e::after(log, "GameInput made ", done), 7) << log[done];  // the image's and six copies'
  // Two are the image's own and the current copy's. A peak of 3 would mean that a new copy made
  // its GameInput before the old one had given its own back.
  EXPECT_EQ(e2e::after(log, ", alive ", done), 2) << log[done];
  EXPECT_EQ(e2e::after(log, ", at most ", done), 2) << log[done];
}

}  // namespace
