// A switch between the two story characters: each keeps what is theirs (a
// lock's amount), and what the options held on the ped left goes with it.
#include "core/jobs.h"
#include "core/story.h"
#include "player/player.h"
#include "player/walletcalls.h"
#include "player_fixture.h"
#include "testgame/entities.h"
#include "testgame/inventory.h"
#include "testgame/world.h"
#include "testgame/world_custody.h"
#include "weapons/weapons.h"

using namespace playerfx;

namespace {
constexpr double kFrame = 1.0 / 30;

game::Entity g(const world::Entity& e) { return {e.a, e.b}; }

struct Switch : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    custody::reset();
    game::resetStoryState();
    tginventory::reset();
  }
  void TearDown() override {
    world::setPlayer({0, 0});
    custody::reset();
    tginventory::reset();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

game::Entity jason() { return g(world::storyPed()); }
// Lucia brought in beside the player and made the player, as the game's switch does.
game::Entity toLucia() {
  const world::Entity lucia = custody::bringIn(custody::kLucia);
  world::setPlayer(lucia);
  return g(lucia);
}
void toJason() { world::setPlayer(world::storyPed()); }
bool playingLucia() {
  const world::Entity p = world::player(), l = custody::characterPed(custody::kLucia);
  return (l.a || l.b) && p.a == l.a && p.b == l.b;
}

// Each character's wallet and BuckMe account, as the game's wallet functions
// reach the one the player is.
struct Wallets {
  int64_t cash[2] = {2000, 15000};  // Jason's, Lucia's
  int64_t bank[2] = {1000, 30000};
  int setCalls = 0, payBuckMeCalls = 0;
};
Wallets g_wallets;
int who() { return playingLucia() ? 1 : 0; }
void putCash(int i, int64_t amount) {
  g_wallets.cash[i] = amount;
  set(i ? "lucia-wallet-cash" : "wallet-cash", std::to_string(amount).c_str());
}

void useWallets() {
  static player::WalletCalls s;
  s.available = [](std::string*) { return true; };
  s.canPayCharacter = [](std::string*) { return true; };
  s.canPayBuckMe = [](std::string*) { return true; };
  s.setCash = [](int64_t amount, int64_t*, int64_t*, int) {
    ++g_wallets.setCalls;
    putCash(who(), amount);
    return 0;
  };
  s.balances = [](int64_t out[4]) {
    out[0] = g_wallets.cash[who()], out[1] = g_wallets.bank[who()], out[2] = out[3] = 0;
    return 0;
  };
  s.payBuckMe = [](int64_t amount, int64_t*, int64_t* after) {
    ++g_wallets.payBuckMeCalls;
    *after = g_wallets.bank[who()] += amount;
    return 0;
  };
  player::useWalletForTests(&s);
  putCash(0, g_wallets.cash[0]);
  putCash(1, g_wallets.cash[1]);
}

void ticks(double seconds) {
  run((int)(seconds / kFrame), kFrame, [](double t) {
    player::tick(t);
    while (jobs::runNext()) {}
  });
}

TEST_F(Switch, ALockKeepsTheAmountOfTheCharacterItWasTakenOn) {
  g_wallets = Wallets{};
  useWallets();
  player::locks().cash = player::locks().buckMe = true;
  step(0, [] {
    player::lockCashChanged();
    player::lockBuckMeChanged();
  });
  ASSERT_TRUE(player::locks().cash);
  ASSERT_EQ(player::locks().cashAmount, 2000);
  ASSERT_EQ(player::locks().buckMeAmount, 1000);

  toLucia();
  ASSERT_TRUE(playingLucia());
  g_wallets.bank[1] = 500;  // spent from her own account
  ticks(3.0);
  EXPECT_EQ(g_wallets.cash[1], 15000) << "Lucia's wallet keeps her own cash";
  EXPECT_EQ(g_wallets.bank[1], 500) << "Lucia's BuckMe is not filled to Jason's amount";
  EXPECT_EQ(g_wallets.setCalls, 0);
  EXPECT_EQ(g_wallets.payBuckMeCalls, 0);

  // Back on Jason the locks hold his amounts again.
  putCash(0, 1200);
  g_wallets.bank[0] = 400;
  toJason();
  ticks(3.0);
  EXPECT_EQ(g_wallets.cash[0], 2000);
  EXPECT_EQ(g_wallets.bank[0], 1000);
  EXPECT_EQ(g_wallets.cash[1], 15000);
  EXPECT_EQ(player::locks().cashAmount, 2000);

  // A refill queued on Jason and run once the player is Lucia pays nobody in.
  g_wallets.bank[0] = 100;
  run(3 * 30, kFrame, [](double t) { player::tick(t); });
  ASSERT_EQ(jobs::queued(), 1u);
  toLucia();
  const int64_t hers = g_wallets.bank[1];
  step(0, [] { while (jobs::runNext()) {} });
  EXPECT_EQ(g_wallets.bank[1], hers);
  EXPECT_EQ(g_wallets.bank[0], 100);
  EXPECT_FALSE(player::locks().buckMeBusy);
}

// The words after the ped of the last call of the native made on that ped
// (empty when none).
std::vector<uint64_t> lastOn(uint64_t id, const game::Entity& ped) {
  std::vector<uint64_t> out;
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == id && c.words.size() >= 2 && c.words[0] == ped.a && c.words[1] == ped.b)
      out.assign(c.words.begin() + 2, c.words.end());
  return out;
}

// Each option held on the player's ped: on as Jason, a switch to Lucia, off
// there, back to Jason: Jason is as the game has him.
TEST_F(Switch, WhatTheOptionsHeldOnTheCharacterLeftIsWithdrawn) {
  constexpr uint64_t kPoliceIgnore = 0x3CDC5451252F7504ull, kEveryoneIgnore = 0x76DA47ADCB9CF589ull;
  constexpr uint64_t kMoveRate = 0x5AF5C62EF7A407F0ull;
  struct Case {
    const char* option;
    void (*on)(player::Options&);
    // Jason's ped after the round is as the game has it.
    bool (*given)(const game::Entity& ped);
  } cases[] = {
      {"God Mode", [](player::Options& o) { o.godMode = true; },
       [](const game::Entity& p) { return !ped(p).invincible; }},
      {"Invisible", [](player::Options& o) { o.invisible = true; },
       [](const game::Entity& p) { return ped(p).visible; }},
      {"Freeze Player", [](player::Options& o) { o.freeze = true; },
       [](const game::Entity& p) { return !ped(p).frozen; }},
      {"Police Ignore You", [](player::Options& o) { o.policeIgnore = true; },
       [](const game::Entity& p) { return lastOn(kPoliceIgnore, p) == std::vector<uint64_t>{0}; }},
      {"Everyone Ignores You", [](player::Options& o) { o.everyoneIgnores = true; },
       [](const game::Entity& p) { return lastOn(kEveryoneIgnore, p) == std::vector<uint64_t>{0}; }},
      {"Run Speed", [](player::Options& o) { o.runSpeed = 2.0f; },
       [](const game::Entity& p) {
         const std::vector<uint64_t> w = lastOn(kMoveRate, p);
         return !w.empty() && wordFloat(w[0]) == 1.0f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    SetUp();
    const game::Entity me = jason();
    c.on(player::options());
    ticks(1.0);
    const game::Entity lucia = toLucia();
    ticks(1.0);
    EXPECT_FALSE(c.given(lucia)) << "the option follows the player";
    const player::Options before = player::options();
    player::options() = player::Options{};
    step(0, [&] { player::applyOptions(before); });
    ticks(0.5);
    toJason();
    ticks(1.0);
    EXPECT_TRUE(c.given(me));
    EXPECT_TRUE(c.given(lucia));
  }
}

TEST_F(Switch, NoReloadGivesTheCharacterLeftTheirMagazineBack) {
  constexpr uint64_t kInfiniteClip = 0x494358BE0455E1F9ull;
  weapons::resetForTests();
  const game::Entity me = jason();
  weapons::options().noReload = true;
  step(kFrame, [] { weapons::tick(now()); });
  ASSERT_EQ(lastOn(kInfiniteClip, me), std::vector<uint64_t>{1});
  const game::Entity lucia = toLucia();
  step(kFrame, [] { weapons::tick(now()); });
  EXPECT_EQ(lastOn(kInfiniteClip, lucia), std::vector<uint64_t>{1});
  EXPECT_EQ(lastOn(kInfiniteClip, me), std::vector<uint64_t>{0}) << "Jason's magazine is his own again";
  weapons::options().noReload = false;
  weapons::resetForTests();
}

// A story ped the custody keeps hidden while the player is in another body
// stays as the custody left it.
TEST_F(Switch, TheStoryPedKeptHiddenWhileInAnotherBodyIsLeftAlone) {
  const game::Entity me = jason();
  player::options().godMode = player::options().invisible = true;
  ticks(1.0);
  const float at[3] = {0, 0, 0};
  const world::Entity npc = entities::create(entities::kPed, 0x1111, at, 0, 1);
  game::StoryState& story = game::storyState();
  story.away = true;
  story.originalPed = me;
  step(0, [&] {
    game::invokeNative(0x37B27ED0E86B4B03ull, me, false);  // hidden as the custody stashes it
  });
  world::setPlayer(npc);
  ticks(1.0);
  EXPECT_FALSE(ped(me).visible) << "the stashed story ped is not shown again";
  EXPECT_TRUE(ped(g(npc)).invincible);
  story.away = false;
  story.originalPed = {};
}

}  // namespace
