#include "weapons_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "builds/gamecode.h"
#include "harness.h"
#include "testgame/inventory.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"
#include "testgame/world.h"

namespace weaponsfx {

namespace {
uint8_t* page = nullptr;
}

void* headerPage() {
  if (!page) page = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  return page;
}

const uint8_t* header(uint32_t stamp, uint32_t size) {
  headerPage();
  DWORD old;
  VirtualProtect(page, 4096, PAGE_READWRITE, &old);
  memset(page, 0, 4096);
  page[0] = 'M', page[1] = 'Z';
  const int32_t lfanew = 0x80;
  memcpy(page + 0x3C, &lfanew, 4);
  memcpy(page + 0x80, "PE\0\0", 4);
  memcpy(page + 0x88, &stamp, 4);
  memcpy(page + 0xD0, &size, 4);
  return page;
}

const uint8_t* knownHeader() { return header(builds::kStamp1021, builds::kImageSize1021); }

void set(const char* key, const char* value) {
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
