// Start-up edge cases: second copies, a layer host, anti-cheat modules, no
// game image at all (through the test variant's short image poll).
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
// Turns each wide character into one byte, which gives the logged text only for ASCII paths.
std::string utf8(const std::wstring& w) { return std::string(w.begin(), w.end()); }
}  // namespace

TEST(Edges, CopyNamedTorvalenAsiWithoutTheHookStaysOffAndAdvisesRenaming) {
  e2e::Game g = e2e::makeGame("asicopy", {});
  // With the hook gone, the .asi copy is the only Torvalen in the process, which is why its log
  // says "none loaded yet".
  DeleteFileW((g.mods() + L"\\Torvalen.dll").c_str());
  e2e::copyFile(e2e::hookFile(), g.mods() + L"\\Torvalen.asi");
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load mods\\Torvalen.asi --frames 60 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::lines(g.mods() + L"\\Torvalen.asi.log");
  // Exactly three lines: the copy names itself, says why it stays off and gives the advice, then
  // does nothing more that it would log.
  ASSERT_EQ(log.size(), 3u) << e2e::joined(log);
  EXPECT_EQ(log[0], "Torvalen 0.13.0 (dev 48e0e7f) in " + utf8(g.mods()));
  EXPECT_EQ(log[1], "this copy (Torvalen.asi) stays off: plugins use only the first Torvalen loaded as Torvalen.dll "
                    "(none loaded yet)");
  EXPECT_EQ(log[2], "remove this file, or rename it Torvalen.dll if it is your only Torvalen");
  // The copy logs under its own file name, so the regular log must not have been created.
  EXPECT_EQ(GetFileAttributesW((g.mods() + L"\\Torvalen.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Edges, SecondCopyFromAnotherFolderReportsToTheFirst) {
  e2e::Game g = e2e::makeGame("twocopies", {"plain"});
  std::wstring other = g.dir + L"\\other";
  CreateDirectoryW(other.c_str(), nullptr);
  e2e::copyFile(e2e::hookFile(), other + L"\\Torvalen.dll");
  e2e::copyFile(e2e::pluginFile("onload"), other + L"\\onload.asi");
  // A log left in this folder by an earlier run could otherwise add to the counts below.
  DeleteFileW((other + L"\\Torvalen.dll.log").c_str());
  // The order matters: --load-hook brings in the copy from the mods folder, and --load-at adds the
  // other one later, so the later copy is the one that stays off.
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --load-at 30 other\\Torvalen.dll --frames 200 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto first = e2e::hookLog(g);
  auto second = e2e::lines(other + L"\\Torvalen.dll.log");
  const std::string secondPath = utf8(other) + "\\Torvalen.dll";
  // The same event is checked from both sides: the first copy's log names the newcomer's full
  // path, and the newcomer's own log names the first.
  EXPECT_EQ(count(first, "A second Torvalen (" + secondPath + ", 0.13.0 dev 48e0e7f) is loaded and stays off: remove it"), 1)
      << e2e::joined(first);
  EXPECT_EQ(count(first, "Torvalen does not load the plugins beside it (onload.asi): move them to " + utf8(g.mods())), 1);
  EXPECT_EQ(count(second, "this copy (Torvalen.dll) stays off: plugins use only the first Torvalen loaded as "
                          "Torvalen.dll (" + utf8(g.mods()) + "\\Torvalen.dll)"),
            1)
      << e2e::joined(second);
  EXPECT_EQ(count(second, "remove this file"), 1);
  EXPECT_EQ(count(second, "Torvalen does not load the plugins beside it (onload.asi)"), 1);
  // The plugin beside the second copy was named in both logs but must not have been loaded by
  // either.
  EXPECT_EQ(count(first, "onload: TorvalenOnLoad called"), 0);
}

TEST(Edges, CopyNamedTorvalenAsiBesideTheHookIsReportedOnce) {
  e2e::Game g = e2e::makeGame("asibeside", {"plain"});
  e2e::copyFile(e2e::hookFile(), g.mods() + L"\\Torvalen.asi");
  // 700 frames at 100 fps last about 7 s, long enough for the 5 s check to run while the copy is
  // still there.
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 700 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto asi = e2e::lines(g.mods() + L"\\Torvalen.asi.log");
  EXPECT_EQ(count(asi, "this copy (Torvalen.asi) stays off"), 1) << e2e::joined(asi);
  // This text and the one counted below don't match each other's line: one has "and stays off"
  // before the advice, the other goes from "is loaded" straight to it.
  EXPECT_EQ(count(log, "is loaded and stays off: remove it"), 1) << e2e::joined(log);
  // Found again by the 5 s check, but reported once.
  EXPECT_EQ(count(log, "A second Torvalen (" + utf8(g.mods()) + "\\Torvalen.asi) is loaded: remove it"), 1);
  // The extra copy must not keep the real hook from starting.
  EXPECT_GE(find(log, "ready: "), 0);
}

TEST(Edges, LayerHostMapsTheImageLater) {
  e2e::Game g = e2e::makeGame("layer", {"plain"});
  // 200 frames at 100 fps last about 2 s. Even if the 400 ms before the image is mapped come out
  // of that, some 160 frames remain, well over the 50 asked for below.
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --map-delay-ms 400 --frames 200 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "(larp-image-game.exe, found by a layer's image name), build 1794606036 (Xbox Series 1.0.2.1)"), 0)
      << e2e::joined(log);
  // The small host program must be passed over without a rejection line; the next test covers the
  // host that does get one.
  EXPECT_EQ(count(log, "so it is not the game"), 0);
  EXPECT_GT(count(log, "plain: frame "), 50);
}

TEST(Edges, LayerHostWithALargeStubMainModuleIsRejectedOnce) {
  e2e::Game g = e2e::makeGame("layerstub", {"plain"});
  e2e::Run r = e2e::run(g, L"larp-stub.exe", L"--load-hook --map-delay-ms 600 --frames 200 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  int rejected = find(log, "the main module (larp-stub.exe) has ");
  int image = find(log, "(larp-image-game.exe, found by a layer's image name)");
  EXPECT_GE(rejected, 0) << e2e::joined(log);
  // EXPECT_GE lets the test go on after a failure, so a result of -1 is replaced before it is used
  // as an index.
  EXPECT_NE(log[rejected < 0 ? 0 : rejected].find(" native handlers, so it is not the game: waiting for the layer to map it"),
            std::string::npos);
  // The image is mapped 600 ms late, yet the main module's rejection must be logged only once in
  // that time.
  EXPECT_EQ(count(log, "so it is not the game"), 1);
  // Positions in the log give the order: the stub is turned down first and the real image is found
  // after it.
  EXPECT_GT(image, rejected);
  EXPECT_GT(count(log, "plain: frame "), 50);
}

TEST(Edges, AntiCheatAtStartHooksNothing) {
  e2e::Game g = e2e::makeGame("acstart", {"plain"});
  // --load stands before --load-hook, so the module is already in the process when the hook looks
  // for it.
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load BEClient_x64.dll --load-hook --frames 100 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "anti-cheat BEClient_x64.dll in the process: Torvalen stays off (offline story mode only)"), 1)
      << e2e::joined(log);
  EXPECT_EQ(count(log, "tick on"), 0);
  EXPECT_EQ(count(log, "plugin plain.asi loaded"), 0);
  // Position 0 of the last line: the hook logs nothing after it has decided to stay off.
  EXPECT_EQ(log.back().find("anti-cheat BEClient_x64.dll in the process"), 0u);
}

TEST(Edges, AntiCheatLoadedLaterStandsTheHookDown) {
  e2e::Game g = e2e::makeGame("aclater", {"plain"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --load-at 150 BEClient_x64.dll --frames 800 --fps 100");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  int down = find(log, "anti-cheat BEClient_x64.dll loaded: Torvalen stands down (offline story mode only)");
  // An ASSERT, because the index is used below as the place to search from.
  ASSERT_GE(down, 0) << e2e::joined(log);
  // Shows that the script was running before the module came in; without this, finding no frames
  // afterwards would prove nothing.
  EXPECT_GT(count(log, "plain: frame "), 100);
  EXPECT_EQ(find(log, "plain: frame ", down), -1);  // no script runs after it
  // The game itself has to carry on and end normally after the hook has stood down in the middle
  // of the run.
  EXPECT_GE(find(e2e::dump(g), "exit ok"), 0);
}

TEST(Edges, NoGameImageStaysOffAfterTheLastPoll) {
  // The seam variant polls for a short time only, but its message still speaks of 10 minutes, so
  // the text below is matched as it stands.
  e2e::Game g = e2e::makeGame("noimage", {"plain"}, /*seam=*/true);
  // The image is due only after two minutes, so the polling has to give up without ever seeing it.
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --map-delay-ms 120000 --frames 10", 90000, L"",
                        "after 10 minutes: Torvalen stays off");
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "no game image (a module naming game_*_master.pdb, a victory-image-* / darner-image-* / "
                       "larp-image-* module, or a main module of 64 MB or more) after 10 minutes: Torvalen stays off"),
            1)
      << e2e::joined(log);
  EXPECT_EQ(count(log, "game image at"), 0);
  EXPECT_EQ(count(log, "tick on"), 0);
}
