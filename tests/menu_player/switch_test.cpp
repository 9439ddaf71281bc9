// A switch between the two story characters: each keeps what is theirs (a
// lock's amount).
#include "core/jobs.h"
#include "core/story.h"
#include "player/player.h"
#include "player/walletcalls.h"
#include "player_fixture.h"
#include "testgame/inventory.h"
#include "testgame/world.h"
#include "testgame/world_custody.h"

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
}

}  // namespace
