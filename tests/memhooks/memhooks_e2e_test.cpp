// The stand-in game with the hook: the engine pattern lines, a game without
// one pattern, patternFind and the memory exports from a plugin, and code
// hooks removed when their plugin is switched off or reloaded.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
// "pattern NAME: game+0x..." → the offset text, or "" when absent.
std::string resolvedAt(const std::vector<std::string>& log, const std::string& name) {
  int i = find(log, "pattern " + name + ": game+0x");
  return i < 0 ? "" : log[i].substr(log[i].find("game+0x"));
}
}  // namespace

TEST(EnginePatterns, SevenLinesAndPatternFindFromAPlugin) {
  e2e::Game g = e2e::makeGame("patterns", {"scanner"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 200");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(dump, "exit ok"), 0);
  for (const char* name : {"pin", "unpin", "script_call", "newobj", "young_space", "old_space", "autosave_job"})
    EXPECT_NE(resolvedAt(log, name), "") << name;
  EXPECT_EQ(count(log, "pattern "), 7);
  // The lines come after the image line and before the tick is hooked.
  const int image = find(log, "game image at ");
  const int first = find(log, "pattern pin: ");
  EXPECT_GT(first, image);
  EXPECT_GT(find(log, "tick on PLAYER_PED_ID"), find(log, "pattern autosave_job: "));
  EXPECT_NE(resolvedAt(log, "young_space"), resolvedAt(log, "old_space"));

  EXPECT_GE(find(log, "scanner: patterns (31) 7 of 7 engine patterns resolved"), 0);
  // patternFind's matches are where the hook resolved the function rows.
  for (const char* name : {"pin", "unpin", "script_call", "newobj"})
    EXPECT_GE(find(log, std::string("scanner: find ") + name + " count 1 at " + resolvedAt(log, name)), 0) << name;
  EXPECT_GE(find(log, "scanner: find young_space count 1 at game+0x"), 0);
  EXPECT_GE(find(log, "scanner: find autosave_job count 1 at game+0x"), 0);
  for (const char* what : {"three fixed bytes", "single digit", "other text"})
    EXPECT_GE(find(log, std::string("scanner: refuse ") + what + " gives "), 0);
  EXPECT_EQ(count(log, " count 0"), 3);
  EXPECT_GE(find(log, "scanner: feature logLine 1 memRead 1 hookInstall 1 noSuchExport -1"), 0);
  EXPECT_GE(find(log, "scanner: memory header 1 MZ code write 0 low read 0 own write 1 cell 8"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(EnginePatterns, MissingPatternIsRefusedAndTheOthersStillResolve) {
  e2e::Game g = e2e::makeGame("nopattern", {"scanner"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 200 --drop-pattern pin");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(dump, "engine dropped pin"), 0);
  EXPECT_EQ(count(log, "pattern pin: not found; off: spawning, console pin"), 1);
  for (const char* name : {"unpin", "script_call", "newobj", "young_space", "old_space", "autosave_job"})
    EXPECT_NE(resolvedAt(log, name), "") << name;
  EXPECT_GE(find(log, "scanner: patterns (47) 6 of 7 engine patterns resolved; not found: pin"), 0);
  EXPECT_GE(find(log, "scanner: find pin count 0 at 0x0"), 0);
  for (const char* name : {"unpin", "script_call", "newobj"})
    EXPECT_GE(find(log, std::string("scanner: find ") + name + " count 1 at " + resolvedAt(log, name)), 0) << name;
  EXPECT_GE(find(log, "ready: "), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
  // A name the stand-in does not place is a bad option.
  EXPECT_EQ(e2e::run(g, L"testgame.exe", L"--frames 1 --drop-pattern nosuch").exitCode, 2u);
}

TEST(CodeHooks, SwitchedOffPluginLosesItsHooks) {
  e2e::Game g = e2e::makeGame("hookfault", {"caller", "hooker"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 200", 60000, L"TVHOOKER_MODE=fault");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(dump, "exit ok"), 0);
  EXPECT_EQ(count(log, "hooks: the bytes at "), 1);  // the mismatch, and only it
  EXPECT_GE(find(log, "hooker: pass 1 read 1 mismatch gives 0"), 0);
  EXPECT_GE(find(log, "hooker: pass 1 installed id 1"), 0);
  EXPECT_GE(find(log, "hooker: pass 1 second on the same target gives 0"), 0);
  EXPECT_GE(find(log, "hooker: pass 1 unpin id 2"), 0);
  const int patched = find(log, "caller: newobj bytes patched");
  const int off = find(log, "plugin hooker.asi switched off: it faulted 3 times");
  const int original = find(log, "caller: newobj bytes original", off < 0 ? 0 : off);
  EXPECT_GE(patched, 0);
  EXPECT_GT(off, patched);
  EXPECT_GT(original, off);
  EXPECT_GT(count(std::vector<std::string>(log.begin(), log.begin() + (off < 0 ? 0 : off)), "hooker: detour "), 5);
  EXPECT_EQ(count(std::vector<std::string>(log.begin() + (off < 0 ? 0 : off), log.end()), "hooker: detour "), 0);
  EXPECT_EQ(count(log, "hooks: the hook on "), 0);
  // Every call reached the game's function, hooked or not.
  EXPECT_GE(find(dump, "engine newobj calls "), 0);
  int calls = find(dump, "engine newobj calls ");
  if (calls >= 0) EXPECT_GT(std::stoi(dump[calls].substr(20)), 100);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(CodeHooks, ReloadRemovesHooksBeforeTheModuleGoes) {
  e2e::Game g = e2e::makeGame("hookreload", {"caller", "hooker"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 200", 60000, L"TVHOOKER_MODE=reload");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(dump, "exit ok"), 0);
  const int unloaded = find(log, "plugins unloaded (2), loading them again");
  ASSERT_GE(unloaded, 0) << e2e::joined(log);
  EXPECT_GE(find(log, "hooker: pass 1 installed id 1"), 0);
  EXPECT_GE(find(log, "hooker: pass 1 unpin id 2"), 0);
  // The second pass hooks the same targets again, with new ids.
  EXPECT_GT(find(log, "hooker: pass 2 installed id 3"), unloaded);
  EXPECT_GT(find(log, "hooker: pass 2 unpin id 4"), unloaded);
  EXPECT_GT(find(log, "hooker: pass 2 second on the same target gives 0"), unloaded);
  EXPECT_GT(find(log, "caller: newobj bytes patched", unloaded), unloaded);
  EXPECT_GT(find(log, "hooker: detour ", unloaded), unloaded);
  EXPECT_EQ(count(log, "hooks: the hook on "), 0);
  // Both modules are freed: the hooks went off and no thread was in their code.
  EXPECT_EQ(count(log, "stays loaded: it hooked code that other threads may still be running in"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
