/*
 * Builds the header page that the image seam reads, routes settings to the test game's wallet,
 * inventory and weapons, and searches the log.
 */
#include "weapons_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "builds/gamecode.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/inventory.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"
#include "testgame/world.h"

namespace weaponsfx {

void* headerPage() { return fixture::buildHeader(); }

const uint8_t* header(uint32_t stamp, uint32_t size) { return fixture::buildHeader(stamp, size); }

const uint8_t* knownHeader() { return header(builds::kStamp1021, builds::kImageSize1021); }

void set(const char* key, const char* value) {
  // A 0 means the key isn't known here and passes it on to the next; any other answer ends the
  // search, and all but 1 fail the test.
  int r = tgwallet::configure(key, value);
  if (!r) r = tginventory::configure(key, value);
  if (!r) r = tgweapons::configure(key, value);
  ASSERT_EQ(r, 1) << key << " " << value;
}

game::Entity me() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}

bool logged(size_t from, const std::string& text) {
  for (const std::string& l : harness::linesSince(from))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace weaponsfx
