#include "sbh_fixture.h"

#include <windows.h>

#include "core/files.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/notices.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/nav.h"

namespace worldtable {
void reset();
}
namespace worldplayer {
void reset();
}

namespace sbhfx {
namespace {
// Log position taken at the end of SetUp, so logLines leaves out what earlier tests and the setup
// wrote.
uint64_t g_mark = 0;
world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
int32_t pageIndex(int which) {
  // Registering comes first on every path, because the other two page indexes are asked for only
  // after it.
  const int32_t first = spawnByHash::registerPages();
  return which == 0 ? first : which == 1 ? spawnByHash::resultsPage() : spawnByHash::recentPage();
}
}  // namespace

// A failed assert returns from this helper only, so the calling test goes on.
void onGame(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 400000), 0); }
const spawnByHash::Found& typeIn(const std::string& text, int type) {
  onGame([&] {
    spawnByHash::typedText() = text;
    spawnByHash::typeIndex() = type;
    spawnByHash::resolve();
  });
  return spawnByHash::found();
}
void runJobs() {
  onGame([] {
    while (jobs::runNext()) {
    }
  });
}
// Builds the page again on every call, so a row pointer taken from an earlier build must not be
// kept.
ui::Menu& built(int which) {
  const int32_t p = pageIndex(which);
  onGame([p] { ui::buildPage(p); });
  return ui::page(p);
}
ui::Row* rowOf(ui::Menu& m, const std::string& label) {
  for (ui::Row& r : m.rows)
    if (r.label == label) return &r;
  return nullptr;
}
void press(int which, const std::string& label) {
  ui::Row* r = rowOf(built(which), label);
  ASSERT_NE(r, nullptr) << label;
  onGame([r] { ui::Row::activate(*r); });
}
std::string valueOf(const ui::Row& row) {
  std::string out;
  onGame([&] { out = ui::Row::valueText(row); });
  return out;
}
std::string valueOf(int which, const std::string& label) {
  ui::Row* r = rowOf(built(which), label);
  // A missing row becomes a text, so the caller's comparison fails with the label in its message
  // instead of reading through null.
  if (!r) return "(no row " + label + ")";
  return valueOf(*r);
}
bool hasNotice(const std::string& text) {
  for (const ui::Notice& n : ui::noticeList())
    if (n.text == text) return true;
  return false;
}
std::string notices() {
  std::string out;
  for (const ui::Notice& n : ui::noticeList()) out += n.text + "\n";
  return out;
}
int logLines(const std::string& text) { return menufx::countMenuLines(g_mark, text); }
uint64_t keyOf(const char* name) { return util::nameHash(name); }
game::Entity me() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}
Pos where(const game::Entity& e) {
  // Stays all zeros unless the callback runs.
  Pos p{};
  entities::with(w(e), [&](entities::State& s) { p = {s.pos[0], s.pos[1], s.pos[2]}; });
  return p;
}
void place(const game::Entity& e, float x, float y, float z, float heading) {
  entities::with(w(e), [&](entities::State& s) { s.pos[0] = x, s.pos[1] = y, s.pos[2] = z, s.heading = heading; });
}
bool frozen(const game::Entity& e) {
  bool f = false;
  entities::with(w(e), [&](entities::State& s) { f = s.frozen; });
  return f;
}
bool exists(const game::Entity& e) { return entities::exists(w(e)); }
void catalogues(const std::vector<const char*>& vehicles, const std::vector<const char*>& peds) {
  // The file name is one that shouldn't exist, so the lines passed in are what the searches find.
  models::loadKind(models::kVehicles, L"no_such_vehicles.txt", vehicles.data(), vehicles.size());
  models::loadKind(models::kPeds, L"no_such_peds.txt", peds.data(), peds.size());
}
std::string recentFile() {
  // Waiting writes have to reach the disk before the file is read.
  util::flushWrites();
  return harness::fileText(util::dataFolder() + L"spawn_by_hash.ini", "(missing)");
}
void writeRecentFile(const std::string& text) {
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + L"spawn_by_hash.ini", text));
}

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
}

void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldplayer::reset();
  world::change("vehicle", 0);
  world::change("driver", 0);
  world::change("player", 1);
  spawnByHash::resetForTests();
  ui::resetPages();
  ui::resetNavigation();
  ui::clearNotices();
  ui::warningNotifications = true;
  // Flushed before the delete: a write still waiting from the last test could otherwise bring the
  // file back.
  util::flushWrites();
  DeleteFileW((util::dataFolder() + L"spawn_by_hash.ini").c_str());
  catalogues({"Super|emerus|0|title=Emerus", "Muscle|buffalo"}, {"Law|s_m_y_cop_01", "Animals/Land|a_c_deer"});
  game::forgetNativePresence();
  worldfx::clear();
  g_mark = harness::mark();
}

void Fixture::TearDown() {
  // Jobs a test left waiting run here, so they don't reach into the next test.
  runJobs();
  world::change("player", 1);
  game::clearListeners();
}
}  // namespace sbhfx
