// Spawn by Hash walked by the menu driver in the stand-in game: a ped model
// the game knows only once loaded is asked for and spawned; an object is
// spawned twice and deleted; Recent and spawn_by_hash.ini list both.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "common/text/murmur3.h"
#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
// The model key is the first 64 bits of the 128-bit Murmur3 hash with seed 0. It is worked out
// here, apart from the menu, so the expected texts don't come from the code under test.
uint64_t keyOf(const char* name) {
  const std::string n(name);
  return murmur3::x64_128(n.data(), n.size(), 0).h1;
}
std::string hex(const char* name) {
  char buf[24];
  snprintf(buf, sizeof buf, "%llX", (unsigned long long)keyOf(name));
  return buf;
}
// Padded to 16 digits, as the menu's log, rows and ini file write a key.
std::string key16(const char* name) {
  char buf[24];
  snprintf(buf, sizeof buf, "%016llX", (unsigned long long)keyOf(name));
  return buf;
}
// The form the driver types. The menu shows the key in upper case, so the walk also covers reading
// lower-case digits.
std::string hexLower(const char* name) {
  char buf[24];
  snprintf(buf, sizeof buf, "%016llx", (unsigned long long)keyOf(name));
  return buf;
}
}  // namespace

TEST(SpawnByHashDriver, AskedPedSpawnedObjectsPlacedAndDeletedRecentKept) {
  e2e::Game g = e2e::makeGame("sbh", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  // Typed texts keep to keys that type the same on every layout (no '_').
  writeText(data + L"\\driver.txt",
            std::string("open\n"
            "go Spawner > Spawn by Hash > Hash or Name\n"
            "type tglateped00\n"
            "select\n"
            "wait-log loaded 1: Ped\n"
            "wait-value Ped: tglateped00\n"
            "go Spawner > Spawn by Hash > Spawn Ped\n"
            "wait-idle\n"
            "go Spawner > Spawn by Hash > Clear\n"
            "wait 2\n"
            "go Spawner > Spawn by Hash > Hash or Name\n"
                        "type 0x") +
                hexLower("tg_prop_cone_a") + "\n"
            "select\n"
            "wait-value Object: 0x" + key16("tg_prop_cone_a") + "\n"
            "go Spawner > Spawn by Hash > Spawn Object\n"
            "wait-idle\n"
            "go Spawner > Spawn by Hash > Spawn Object\n"
            "wait-idle\n"
            "go Spawner > Spawn by Hash > Delete Last Object\n"
            "wait-idle\n"
            "go Spawner > Spawn by Hash > Delete All Objects\n"
            "wait-idle\n"
            "go Spawner > Spawn by Hash > Recent\n"
            "wait 2\n"
            "rows\n");
  std::atomic<bool> stop{false}, done{false};
  // Watches the log from its own thread, because e2e::run blocks this one. Once "driver: done"
  // appears it sets the event that lets the game end; 200000 frames at 60 a second would otherwise
  // take over 55 minutes.
  std::thread ender([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeSbh-", {"driver: done"}, stop, done);
  });
  const e2e::Run r = e2e::run(
      g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --input-start-event LumicadeSbh --end-after 3", 240000);
  // Set before the join, so the watcher can leave even when the driver never finished. done then
  // stays false and fails the check below.
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  const std::vector<std::string> ini = e2e::lines(data + L"\\spawn_by_hash.ini", false);

  const std::string ped = hex("tglateped00"), cone = hex("tg_prop_cone_a");
  EXPECT_EQ(count(log, "[Lumicade] spawn by hash: 0x" + key16("tglateped00") + " loaded 1: Ped"), 1);
  bool pedMade = false;
  // The space after the key keeps it from matching a longer one that starts with the same digits.
  for (const std::string& l : dump) pedMade = pedMade || (l.rfind("entity ", 0) == 0 && l.find(" model 0x" + ped + " ") != std::string::npos);
  EXPECT_TRUE(pedMade) << e2e::joined(dump);
  const std::string coneText = "0x" + key16("tg_prop_cone_a");
  EXPECT_EQ(count(log, "[Lumicade] " + coneText + " spawned"), 2);
  // Two objects were spawned: Delete Last Object takes one and Delete All Objects finds one left,
  // so the same notice comes twice.
  EXPECT_EQ(count(log, "[Lumicade] Deleted 1 object"), 2);
  for (const std::string& l : dump)
    EXPECT_FALSE(l.rfind("entity ", 0) == 0 && l.find(" model 0x" + cone + " ") != std::string::npos) << l;
  EXPECT_GE(find(log, coneText + " = Object"), 0);
  EXPECT_GE(find(log, "tglateped00 = Ped"), 0);
  // A header and two entries. The cone was spawned twice but is listed once.
  ASSERT_EQ(ini.size(), 3u) << e2e::joined(ini);
  EXPECT_EQ(ini[0], "# Lumicade: Spawner > Spawn by Hash, the last ones used (type|hash|name)");
  // The newest comes first. The cone was typed as a hash, so its key also stands in the name
  // column, while the ped keeps the name it was typed by.
  EXPECT_EQ(ini[1], "recent.0=3|" + coneText + "|" + coneText);
  EXPECT_EQ(ini[2], "recent.1=2|0x" + key16("tglateped00") + "|tglateped00");
}
