// Captures into vehicles_captured.txt, the version put on a spawned vehicle
// with its preset rotation, and Delete All Spawned.
#include <windows.h>

#include <cstdio>

#include "core/folders.h"
#include "core/format.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "ui/menu.h"
#include "ui/textentry.h"
#include "vehicles/options.h"
#include "vehicles/presets.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/trackers.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/vehicles.h"
#include "vparts_fixture.h"

using namespace vehfx;

namespace {
constexpr uint64_t kCar = 0x2222;

std::wstring capturedPath() { return util::dataFolder() + L"vehicles_captured.txt"; }

void writeCaptured(const std::string& text) {
  SetFileAttributesW(capturedPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  FILE* f = _wfopen(capturedPath().c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

std::string readCaptured() {
  std::string out;
  FILE* f = _wfopen(capturedPath().c_str(), L"rb");
  if (!f) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

struct Captures : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    SetFileAttributesW(capturedPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(capturedPath().c_str());
    vehicles::resetRotationForTests();
  }
  void TearDown() override {
    SetFileAttributesW(capturedPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(capturedPath().c_str());
    ui::endTyping();
    models::load();
    vpfx::Fixture::TearDown();
  }
};

// The presets applyVersion picked, in the order of its log lines.
std::vector<std::string> pickedPresets(const std::string& name) {
  std::vector<std::string> out;
  const std::string head = "spawn \"" + name + "\": preset 0x";
  for (const std::string& l : logSince()) {
    const size_t at = l.find(head);
    if (at != std::string::npos) out.push_back(l.substr(at + head.size(), 8));
  }
  return out;
}

TEST_F(Captures, PresetListsRotateOnePerSpawnPerVersionName) {
  using L = std::vector<std::string>;
  vehicles::spawner().spawnInside = false;
  for (int i = 0; i < 4; ++i) {
    vehicles::queueSpawn(kCar, "Rot", "name=Rot;presets=0x00000001,0x00000002,0x00000003", nullptr);
    runJobs();
  }
  EXPECT_EQ(pickedPresets("Rot"), (L{"00000001", "00000002", "00000003", "00000001"}));
  // Another name keeps its own counter; an unnamed version counts by the shown name.
  vehicles::queueSpawn(kCar, "Other", "name=Other;presets=0x00000001,0x00000002,0x00000003", nullptr);
  runJobs();
  vehicles::queueSpawn(kCar, "Shown", "presets=0x00000007,0x00000008", nullptr);
  runJobs();
  vehicles::queueSpawn(kCar, "Shown", "presets=0x00000007,0x00000008", nullptr);
  runJobs();
  EXPECT_EQ(pickedPresets("Other"), L{"00000001"});
  EXPECT_EQ(pickedPresets("Shown"), (L{"00000007", "00000008"}));
  // A preset of its own wins; a version without presets logs nothing.
  vehicles::queueSpawn(kCar, "Own", "name=Own;preset=0x0000000A;presets=0x00000001", nullptr);
  runJobs();
  EXPECT_EQ(pickedPresets("Own"), L{"0000000A"});
  vehicles::queueSpawn(kCar, "Bare", "name=Bare", nullptr);
  runJobs();
  EXPECT_TRUE(pickedPresets("Bare").empty());
  EXPECT_EQ(logLines("spawn \"Bare\": made at"), 1);
}

TEST_F(Captures, SavedLinesKeepEveryLineWhole) {
  vehicles::Capture c;
  c.model = "0x000000000000BEEF";
  c.key = 0xBEEF;
  c.preset = 0x12345678;
  c.defaultName = "0x000000000000BEEF";
  writeCaptured("Captured|old|0x0000000000000001|name=Old");  // no LF at its end
  onGame([&] { vehicles::saveCapture(c, "  "); });
  onGame([&] { vehicles::saveCapture(c, "Police;Car|One"); });
  EXPECT_EQ(readCaptured(),
            "Captured|old|0x0000000000000001|name=Old\n"
            "Captured|0x000000000000BEEF|0x000000000000BEEF|name=0x000000000000BEEF;preset=0x12345678\n"
            "Captured|0x000000000000BEEF|0x000000000000BEEF|name=Police Car One;preset=0x12345678\n");
  EXPECT_TRUE(hasNotice("Added Police;Car|One under Captured"));
  EXPECT_EQ(logLines("captured vehicle model 0x000000000000BEEF (0x000000000000BEEF): name=Police Car One;"), 1);
  // The catalogue was read again: the entry is under Captured.
  const models::Model* m = models::find(models::kVehicles, 0xBEEF);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->category, "Captured");
  EXPECT_EQ(vehicles::modelRowLabel(*m), "0x000000000000BEEF");
  // Without a version it is still saved, with the plain-car notice.
  c.preset = 0;
  onGame([&] { vehicles::saveCapture(c, "Plain"); });
  EXPECT_TRUE(hasNotice("Added Plain under Captured (its version couldn't be read: it spawns as the plain car)"));
}

TEST_F(Captures, AFileThatWontOpenChangesNothing) {
  // A folder in its place: it can't be opened for appending (a read-only
  // file would be, for a user whose rights pass over it).
  ASSERT_TRUE(CreateDirectoryW(capturedPath().c_str(), nullptr));
  vehicles::Capture c;
  c.model = "x";
  c.key = 0xBEEF;
  onGame([&] { vehicles::saveCapture(c, "Mine"); });
  EXPECT_TRUE(hasNotice("Couldn't open vehicles_captured.txt to add it"));
  EXPECT_EQ(logLines("captured vehicle model"), 0);
  EXPECT_TRUE(RemoveDirectoryW(capturedPath().c_str()));
}

TEST_F(Captures, CaptureAsksForANameInTheCar) {
  onGame([] { vehicles::captureCurrent(); });
  EXPECT_TRUE(hasNotice("Get in the vehicle you want to add first"));
  EXPECT_FALSE(ui::textEntry().typing);
  const game::Entity v = vpfx::kitCar();
  ASSERT_FALSE(v.zero());
  onGame([] { vehicles::captureCurrent(); });
  ASSERT_TRUE(ui::textEntry().typing);
  EXPECT_EQ(ui::textEntry().prompt, "Name it (e.g. Police Lowline):");
  const models::Model* record = models::find(models::kVehicles, kCar);
  const std::string model = record ? record->name : "0x0000000000002222";
  EXPECT_EQ(ui::textEntry().text, record ? models::vehicleTitle(*record) : model);
  EXPECT_EQ(logLines(util::format("capture %s: kit 0x", model.c_str())), 1);
  const auto enter = ui::textEntry().onEnter;
  onGame([&] { enter("Police Car"); });
  const std::string text = readCaptured();
  EXPECT_EQ(text.rfind(util::format("Captured|%s|0x0000000000002222|name=Police Car", model.c_str()), 0), 0u) << text;
}

// A capture keeps what the player sees: the nitrous Unlimited Nitrous fitted
// for the ride is left out, and a tracker taken off is no reason to miss the
// preset. Each spawn of the captured version then takes the preset the car had
// (the game's, not the menu's), never the kit's presets in turn.
TEST_F(Captures, ACapturedVersionSpawnsWithThePresetTheCarHad) {
  struct Case {
    const char* what;
    const char* name;
    bool rideNitrous, trackerOff;
  };
  const Case cases[] = {
      {"the ride's nitrous on", "Nitrous", true, false},
      {"the tracker taken off", "No Tracker", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFileAttributesW(capturedPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(capturedPath().c_str());
    vehicles::resetRotationForTests();
    set("vparts-tracker", c.trackerOff ? "fitted" : "none");
    const game::Entity car = vpfx::kitCar();
    ASSERT_FALSE(car.zero());
    // The game's own version: a preset the menu did not put on.
    bool applied = false;
    onGame([&] { applied = presets::applyPlain(car, 0x526BC3A0); });
    ASSERT_TRUE(applied);
    if (c.rideNitrous) {
      vehiclemods::settings().unlimitedNitrous = true;
      onGame([] { vehiclemods::holdNitrous(100.0); });
      ASSERT_TRUE(vehiclemods::nitrousHold().fitted);
    }
    if (c.trackerOff) {
      onGame([&] { trackers::sendRemove(car, trackers::kItems[0]); });
      std::vector<uint32_t> items;
      onGame([&] { items = presets::vehicleItems(car); });
      for (uint32_t i : items) ASSERT_NE(i, trackers::kItems[0]);
    }
    onGame([] { vehicles::captureCurrent(); });
    ASSERT_TRUE(ui::textEntry().typing);
    const auto enter = ui::textEntry().onEnter;
    onGame([&] { enter(c.name); });
    if (c.rideNitrous) {
      vehiclemods::settings().unlimitedNitrous = false;
      onGame([] { vehiclemods::holdNitrous(101.0); });
    }
    const std::string line = readCaptured();
    EXPECT_EQ(line.find("0x587B20F4"), std::string::npos) << line;
    const size_t at = line.find("|name=");
    ASSERT_NE(at, std::string::npos) << line;
    std::string version = line.substr(at + 1);
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    vehicles::spawner().spawnInside = false;
    vehicles::spawner().despawnPrevious = false;
    for (int i = 0; i < 2; ++i) {
      vehicles::queueSpawn(kCar, c.name, version, nullptr);
      runJobs();
    }
    EXPECT_EQ(pickedPresets(c.name), (std::vector<std::string>{"526BC3A0", "526BC3A0"}));
    onGame([] { vehicles::deleteAllSpawned(); });
  }
}

TEST_F(Captures, DeleteAllSpawnedCountsWhatWent) {
  vehicles::spawner().spawnInside = false;
  vehicles::spawner().despawnPrevious = false;
  onGame([] { vehicles::deleteAllSpawned(); });
  EXPECT_TRUE(hasNotice("Nothing to delete"));
  vehicles::queueSpawn(kCar, "A", "", nullptr);
  runJobs();
  onGame([] { vehicles::deleteAllSpawned(); });
  EXPECT_TRUE(hasNotice("Deleted 1 spawned vehicle"));
  EXPECT_TRUE(vehicles::spawned().empty());
  vehicles::spawner().spawnInside = true;
  vehicles::queueSpawn(kCar, "B", "", nullptr);
  vehicles::queueSpawn(kCar, "C", "", nullptr);
  runJobs();
  ASSERT_EQ(vehicles::spawned().size(), 2u);
  const std::vector<game::Entity> made = vehicles::spawned();
  onGame([] { vehicles::deleteAllSpawned(); });
  EXPECT_TRUE(hasNotice("Deleted 2 spawned vehicles"));
  for (const game::Entity& e : made) EXPECT_FALSE(exists(e));
}

}  // namespace
