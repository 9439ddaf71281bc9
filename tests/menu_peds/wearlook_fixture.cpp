#include "wearlook_fixture.h"

#include <windows.h>

#include "core/custody.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/models.h"
#include "player/weatherfix.h"
#include "testgame/entities.h"
#include "testgame/weatherfix.h"
#include "testgame/world_custody.h"
#include "wardrobe/dressing.h"
#include "wardrobe/pieces.h"
#include "world_fixture.h"

namespace wearlooktest {

void Fixture::SetUp() {
  pedstest::Fixture::SetUp();
  fresh();
}

void Fixture::fresh() {
  ::world::setPlayer({0, 0});
  custody::reset();
  entities::resetAll();
  game::resetStoryState();
  DeleteFileW((util::dataFolder() + L"state.ini").c_str());
  pedstest::dataFile(L"wear_look.ini", "");
  // Dropping the state makes the next load read wear_look.ini again, so the file is cleared first:
  // an old one would bring an earlier look back.
  wearlook::resetState();
  wardrobe::clearPedRecords();
  wardrobe::resetDressing();
  tgclothing::reset();
  tgweatherfix::reset();
  weatherfix::resetState();
  models::load();
  ui::clearNotices();
}

void Fixture::TearDown() {
  // Queued jobs end before the state they work on is reset, so none is left for the next test.
  drain();
  wearlook::resetState();
  pedstest::dataFile(L"wear_look.ini", "");
  ::world::setPlayer({0, 0});
  custody::reset();
  entities::resetAll();
  game::resetStoryState();
  pedstest::Fixture::TearDown();
}

uint64_t key(const char* modelName) { return util::nameHash(modelName); }
uint32_t item(const char* itemName) { return util::joaat(itemName); }
tgclothing::Piece piece(const char* itemName) {
  std::string category(itemName);
  // "tg_watches_a" has its last underscore at 10, so seven characters from 3 on give "watches".
  category = category.substr(3, category.rfind('_') - 3);
  if (category == "earrings") category = "piercings";
  return {util::joaat(itemName), util::joaat(category.c_str())};
}
std::string title(uint64_t model) {
  std::string t;
  worldtest::onGame([&] { t = wearlook::modelTitle(model); });
  return t;
}
game::Entity me() { return worldtest::me(); }
int character() {
  int c = -2;
  worldtest::onGame([&] { c = wearlook::characterOf(game::playerPed()); });
  return c;
}
std::set<uint32_t> wornItems(const game::Entity& ped) {
  std::set<uint32_t> out;
  for (const tgclothing::Piece& p : tgclothing::worn({ped.a, ped.b})) out.insert(p.item);
  return out;
}
int wear(uint64_t model, int look, std::string* reason) {
  int r = -2;
  reason->clear();
  onGameLong([&] { r = wearlook::wear(model, look, reason); });
  return r;
}
void becomeLucia() {
  bool ok = false;
  std::string error;
  onGameLong([&] { ok = game::switchLead(false, &error); });
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(character(), wearlook::kLucia);
}
void redress() {
  uint64_t model = 0;
  entities::with(::world::player(), [&](entities::State& s) { model = s.model; });
  tgclothing::setPieces(::world::player(), tgclothing::lookPieces(model, 0));
}
void drain() {
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
}
int missionAfterFrames(const char* key) {
  setting(key, std::to_string(::world::frame() + 2));
  int mission = -1;
  // From frame 100 the change is set for 102, and the five waits carry the reading past it.
  onGameLong([&] {
    for (int i = 0; i < 5; ++i) hookapi::scriptWait(0);
    mission = weatherfix::missionRunning();
  });
  return mission;
}
}  // namespace wearlooktest
