#include "vparts_fixture.h"

#include <windows.h>

#include <cstring>

#include "core/format.h"
#include "natives.h"
#include "story_fixture.h"
#include "testgame/fixedcode.h"
#include "testgame/joaat.h"
#include "testgame/vkits.h"
#include "testgame/vparts.h"
#include "testgame/world.h"
#include "vehicles/vmods.h"
#include "weapons/gameimage.h"

namespace vpfx {
namespace {
constexpr uint64_t kFit = 0xF8D9720AB9633C40ull, kRemove = 0xBAF45734DD937C4Eull;
}  // namespace

uint32_t joaat(const char* name) { return tghash::joaat(name); }

// The reset makes vmods judge the new header afresh, so a test can change builds midway.
void knownBuild(bool known) {
  gameimage::setImageForTests(GetModuleHandleW(nullptr), fixture::buildHeader(known ? 0x6AF783D4 : 0x5E0A1B2C));
  vmods::resetForTests();
}

game::Entity kitCar() { return vehfx::car(); }

game::Entity spawn(const char* model) {
  const vehfx::Pos p = vehfx::where(vehfx::me());
  return vehfx::makeVehicle(vehfx::nameKey(model), p.x + 4, p.y);
}

// Gives an empty text when either read fails, the same as for a vehicle with nothing fitted.
std::string fittedText(const game::Entity& v) {
  std::string out;
  vmods::VehicleMods m;
  std::vector<vmods::FittedItem> items;
  vehfx::onGame([&] {
    if (vmods::readVehicle(v, m)) vmods::fittedItems(m, items);
  });
  for (const vmods::FittedItem& i : items) out += util::format(" %08X", i.item);
  return out;
}

void Fixture::SetUp() {
  vehfx::Fixture::SetUp();
  ASSERT_TRUE(fixedcode::gameLayout());
  tgvparts::reset();
  knownBuild(true);
  natives::setHandler(kFit, (void*)&tgVpAddHandler);
  natives::setHandler(kRemove, (void*)&tgVpRemoveHandler);
}

void Fixture::TearDown() {
  tgvparts::reset();
  gameimage::setImageForTests(nullptr, nullptr);
  vmods::resetForTests();
  vehfx::Fixture::TearDown();
}
}  // namespace vpfx
