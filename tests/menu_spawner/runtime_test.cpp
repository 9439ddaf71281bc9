// The per-frame step's order and its player check, the state file, the
// recovery after a hot reload, and switching everything off.
#include <windows.h>

#include <algorithm>

#include "core/folders.h"
#include "core/format.h"
#include "player/player.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "core/world.h"
#include "testgame/world.h"

// testgame/ptfx.h's (its context header clashes with the hook's names here).
namespace tgptfx {
size_t kept();
size_t live();
}  // namespace tgptfx

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;
constexpr uint64_t kSetDynamic = 0x09931CBB0403BB8Cull;
constexpr uint64_t kInvincible = 0x3BD903475A3C78C9ull;
constexpr uint64_t kShake = 0xAFADFAD6264CE4B9ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kStopLooped = 0xF774ECC4DD68F0C5ull;
constexpr uint64_t kRemovePtfx = 0x863676D6BA6A670Aull;

// Builds the exact text of the state file: the heading, then each key on its own line with a
// newline, the last one included. Tests compare whole files with it, so the order of the keys
// counts as much as their values.
std::string fileOf(const std::vector<std::string>& keys) {
  std::string s = "# Lumicade Sandbox: what it made (deleted after a hot reload)\n";
  for (const std::string& k : keys) s += k + "\n";
  return s;
}
std::string pidLine() { return util::format("pid=%lu", (unsigned long)GetCurrentProcessId()); }
std::string sessionLine() { return "session=" + util::sessionId(); }
// The two handle words in lowercase hex without a prefix, joined by a colon: a=0x1f, b=0x2 gives
// "1f:2".
std::string entityText(const Entity& e) {
  return util::format("%llx:%llx", (unsigned long long)e.a, (unsigned long long)e.b);
}
// An id that was never called gives the size of the list, which compares as later than each real
// call. A test has to check the index against that size before it trusts an order.
size_t firstIndex(uint64_t id) {
  const std::vector<uint64_t> o = worldfx::order();
  return size_t(std::find(o.begin(), o.end(), id) - o.begin());
}

using RuntimeTest = Fixture;

TEST_F(RuntimeTest, EffectsWaitForTheirAssetAndLeaveTheListWhenStopped) {
  const game::Vector3 at = game::makeVector3(1, 2, 3);
  int first = -1, second = -1;
  onGame([&] { first = sandbox::startEffectAt(0x1234, at, 2.0f); });
  EXPECT_EQ(first, 0);  // requested, not loaded yet
  // Empty calls that only let frames pass, so that the asset requested above can finish loading
  // before the second try.
  for (int i = 0; i < 3; ++i) onGame([] {});
  onGame([&] {
    first = sandbox::startEffectAt(0x1234, at, 2.0f);
    second = sandbox::startEffectAt(0x5678, at, 1.0f);
  });
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  EXPECT_EQ(sandbox::effects, (std::vector<int>{first, second}));
  EXPECT_EQ(tgptfx::live(), 2u);
  tickAt(10);
  EXPECT_NE(readState().find(util::format("fxcount=2\nfx0=%d\nfx1=%d\n", first, second)), std::string::npos);
  // stopEffect zeroes the holder it is given, so it gets a copy and first keeps the old handle.
  int held = first;
  onGame([&] { sandbox::stopEffect(held); });
  EXPECT_EQ(held, 0);
  EXPECT_EQ(sandbox::effects, (std::vector<int>{second}));
  EXPECT_EQ(tgptfx::live(), 1u);
  onGame([&] { sandbox::stopEffect(held); });  // a stopped holder: nothing
  // Still one native call after two stops: the holder was already 0 at the second, so no stop went
  // out for it.
  EXPECT_EQ(worldfx::count(0xF774ECC4DD68F0C5ull), 1);
  tickAt(11);
  EXPECT_NE(readState().find(util::format("fxcount=1\nfx0=%d\n", second)), std::string::npos);
  onGame([&] { sandbox::removeEffect(second); });
  EXPECT_EQ(tgptfx::kept(), 1u);  // the stopped one stays until removed
}

// The field has a ped to push and the rain list has something to save, so only the missing player
// ped explains why nothing happens. The ticks are two seconds apart, which rules out the
// once-a-second limit on writing as the reason for the missing file.
TEST_F(RuntimeTest, NothingRunsOrIsSavedWithoutAPlayerPed) {
  const Entity ped = pedAt(2, 0);
  sandbox::field.on = true;
  sandbox::carRain.fallen.push_back(ped);
  world::change("player", 0);
  tickAt(10);
  tickAt(12);
  EXPECT_EQ(worldfx::count(kApplyForce), 0);
  EXPECT_EQ(readState(), "(missing)");
  world::change("player", 1);
  tickAt(14);
  // Exactly one push, from the tick at 14. More would mean that the two ticks without a player had
  // left work behind.
  EXPECT_EQ(forcesOn(ped).size(), 1u);
  EXPECT_NE(readState(), "(missing)");
}

// Gives several features work in a single tick and reads their order from the recorded native
// calls, each feature known by a native it calls. The times are set against a tick at 10: the
// shield's 1.0 is past, while the 100.0 of the drop and the launch is still ahead.
TEST_F(RuntimeTest, TheStepRunsItsFeaturesInOrder) {
  const Entity a = pedAt(2, 0), b = pedAt(0, 3), c = pedAt(-3, 0), d = pedAt(0, -4);
  sandbox::field.on = true;                            // step 1: pushes
  sandbox::dropping.push_back({b, -1000.0f, 100.0});  // step 5: still dropping
  sandbox::shields.push_back({c, 1.0});               // step 9: run out
  sandbox::quake.on = true;                            // step 10: the camera jolts
  sandbox::launches.push_back({d, game::makeVector3(0, 0, 5), 100.0});  // step 11
  (void)a;
  tickAt(10);
  const size_t push = firstIndex(kApplyForce), drop = firstIndex(kSetDynamic), shield = firstIndex(kInvincible),
               shake = firstIndex(kShake);
  // With shake checked below too, the chain push < drop < shield < shake proves that all four
  // calls were made, since a missing one would have the list's size as its index.
  ASSERT_LT(push, worldfx::order().size());
  ASSERT_LT(shake, worldfx::order().size());
  EXPECT_LT(push, drop);
  EXPECT_LT(drop, shield);
  EXPECT_LT(shield, shake);
  // The launch list's velocity comes after the quake's jolt.
  size_t lastVelocity = 0;
  const std::vector<worldfx::Call>& calls = worldfx::calls();
  // Keeps the last match. With no velocity call for d it stays 0 and the check against shake
  // fails. That check sets an index into calls() against one into order(), so both must list the
  // same calls in the same order.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].id == kSetVelocity && calls[i].words[0] == d.a) lastVelocity = i;
  EXPECT_GT(lastVelocity, shake);
  EXPECT_TRUE(sandbox::shields.empty());
  EXPECT_FALSE(invincible(c));
}

TEST_F(RuntimeTest, TheStateFileFollowsChangesAtMostOnceASecond) {
  // Nothing made: nothing written.
  tickAt(10);
  EXPECT_EQ(readState(), "(missing)");
  const Entity p = pedAt(5, 0), v = vehicleAt(8, 0);
  // The vehicle is created after the ped but must come out as e0: the file follows the order of
  // the sandbox's lists, launched vehicles before fallen peds, not the order of creation.
  sandbox::launcher.launched.push_back(v);
  sandbox::pedRain.fallen.push_back(p);
  sandbox::effects = {7, 9};
  tickAt(10.2);  // within the second
  EXPECT_EQ(readState(), "(missing)");
  tickAt(11.0);
  EXPECT_EQ(readState(), fileOf({pidLine(), sessionLine(), "count=2", "fxcount=2", "fx0=7", "fx1=9",
                                 "e0=" + entityText(v), "e1=" + entityText(p)}));
  // No change: not written again.
  removeState();
  // The file was deleted by hand just before, so a needless rewrite would show up here as a file
  // that exists again.
  tickAt(12.5);
  EXPECT_EQ(readState(), "(missing)");
  // Several changes within a second: one write, with the last of them.
  sandbox::effects.clear();
  tickAt(13.6);
  sandbox::pedRain.fallen.clear();
  tickAt(13.9);
  sandbox::launcher.launched.clear();
  tickAt(14.7);
  // Emptied lists still give a file with both counts at 0, so the entries written at 11.0 can't be
  // taken for live ones later.
  EXPECT_EQ(readState(), fileOf({pidLine(), sessionLine(), "count=0", "fxcount=0"}));
}

// One state file to recover from: which of its identity lines match this run, and whether its
// entries should then be deleted.
struct RecoveryCase {
  const char* name;
  bool samePid, withSession, sameSession;
  bool deletes;
};

// Only a file whose pid and session both match may delete anything, because handles from another
// run could now belong to something else. Each case calls SetUp again for a fresh world and a new
// log mark, so the log counts are per case.
TEST_F(RuntimeTest, RecoveryDeletesOnlyWhatThisRunMade) {
  const RecoveryCase cases[] = {
      {"this run", true, true, true, true},
      {"another pid", false, true, true, false},
      {"another session", true, true, false, false},
      {"no session", true, false, false, false},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Entity a = pedAt(4, 0), b = vehicleAt(9, 0), gone = pedAt(6, 0);
    const Entity mine = car();
    Entity g = gone;
    // Deletes through a copy, so that gone still holds the handle that e5 needs.
    onGame([&] { game::deleteEntity(g); });
    std::vector<std::string> keys = {
        c.samePid ? pidLine() : util::format("pid=%lu", (unsigned long)GetCurrentProcessId() + 4)};
    if (c.withSession) keys.push_back(c.sameSession ? sessionLine() : "session=0000-1");
    // count says 8 but only e0 to e6 are there. Of these e1 is malformed, e2 is null, e3 is the
    // player, e4 the player's car and e5 no longer exists, which leaves e0 and e6: the "2 of the
    // 8" in the log line. Of the effects, fx1=0 is skipped, so one removal is expected.
    const std::vector<std::string> rest = {"count=8",
                                           "fxcount=2",
                                           "fx0=11",
                                           "fx1=0",
                                           "e0=" + entityText(a),
                                           "e1=nocolon",
                                           "e2=0:0",
                                           "e3=" + entityText(me()),
                                           "e4=" + entityText(mine),
                                           "e5=" + entityText(gone),
                                           "e6=" + entityText(b)};
    keys.insert(keys.end(), rest.begin(), rest.end());
    writeState(fileOf(keys));
    worldfx::clear();
    onGame([] { sandbox::recoverAfterReload(); });
    EXPECT_EQ(exists(a), !c.deletes);
    EXPECT_EQ(exists(b), !c.deletes);
    EXPECT_TRUE(exists(me()));
    EXPECT_TRUE(exists(mine));
    EXPECT_EQ(worldfx::count(kRemovePtfx), c.deletes ? 1 : 0);
    // The list is cleared even when nothing was deleted, so a second recovery finds no entries to
    // act on.
    EXPECT_EQ(readState(), fileOf({"count=0"}));
    EXPECT_EQ(logLines("sandbox: after the reload, 2 of the 8 things it had made were deleted"), c.deletes ? 1 : 0);
    EXPECT_EQ(logLines("sandbox: what it made last time was in another run of the game; nothing deleted"),
              c.deletes ? 0 : 1);
  }
}

// The log line counts entities only, so with count=0 the three effects are stopped and removed
// without it.
TEST_F(RuntimeTest, AnEffectsOnlyFileRemovesThemWithoutALine) {
  writeState(fileOf({pidLine(), sessionLine(), "count=0", "fxcount=3", "fx0=4", "fx1=5", "fx2=6"}));
  onGame([] { sandbox::recoverAfterReload(); });
  EXPECT_EQ(worldfx::count(kStopLooped), 3);
  EXPECT_EQ(worldfx::count(kRemovePtfx), 3);
  EXPECT_EQ(logLines("sandbox: after the reload"), 0);
  EXPECT_EQ(readState(), fileOf({"count=0"}));
}

TEST_F(RuntimeTest, AFileWithNothingListedIsLeftAsItIs) {
  // The extra last line is a marker: any rewrite of the file would lose it, even one that kept the
  // same keys.
  const std::string left = fileOf({pidLine(), "count=0"}) + "# kept\n";
  writeState(left);
  onGame([] { sandbox::recoverAfterReload(); });
  EXPECT_EQ(readState(), left);
  removeState();
  onGame([] { sandbox::recoverAfterReload(); });
  EXPECT_EQ(readState(), "(missing)");
  EXPECT_EQ(logLines("sandbox:"), 0);
}

// Invincibility is shared between the sandbox and God Mode. allOff may take it away only when God
// Mode doesn't want it, so the same starting state ends differently in the two cases.
TEST_F(RuntimeTest, AllOffKeepsGodModesInvincibility) {
  struct Case {
    bool godMode;
    bool wantInvincible;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SetUp();
    player::options().godMode = c.godMode;
    onGame([] { sandbox::setInvincible(game::playerPed(), true); });
    sandbox::ejector.landing = true;
    sandbox::field.on = sandbox::quake.on = sandbox::punch.on = true;
    onGame([] { sandbox::allOff(); });
    EXPECT_EQ(invincible(me()), c.wantInvincible) << c.godMode;
    EXPECT_FALSE(sandbox::ejector.landing);
    EXPECT_FALSE(sandbox::field.on || sandbox::quake.on || sandbox::punch.on);
  }
}
}  // namespace
