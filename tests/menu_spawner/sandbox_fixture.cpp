#include "sandbox_fixture.h"

#include <windows.h>

#include <cstring>

#include "core/files.h"
#include "core/jobs.h"
#include "core/folders.h"
#include "core/listeners.h"
#include "core/notices.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "player/bodyguards.h"
#include "player/player.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace worldtable {
void reset();
}
namespace worldplayer {
void reset();
}
namespace tgptfx {
void reset();
}
namespace tgfires {
void reset();
}
namespace pedscombat {
void reset();
}

namespace sandboxfx {
namespace {
// Where the log stood at the end of the last SetUp; logLines counts from here.
uint64_t g_mark = 0;
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;
world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
// The offsets are from the player's position, not the origin: with the player at (10, 5, 0), an
// offset of (2, 0, 0) gives (12, 5, 0).
game::Entity make(entities::Kind kind, uint64_t model, float dx, float dy, float dz) {
  float p[4] = {};
  entities::position(world::player(), p);
  const float at[3] = {p[0] + dx, p[1] + dy, p[2] + dz};
  const world::Entity e = entities::create(kind, model, at, 0, 0);
  return {e.a, e.b};
}
}  // namespace

// A negative result fails the test, but ASSERT returns only from this helper, so the calling test
// carries on after the failure.
void onGame(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 2000), 0); }
void onGameLong(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 200000), 0); }
void tickAt(double now) {
  onGame([now] { sandbox::tick(now); });
}

game::Entity me() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}
Pos where(const game::Entity& e) {
  Pos p{};
  entities::with(w(e), [&](entities::State& s) { p = {s.pos[0], s.pos[1], s.pos[2]}; });
  return p;
}
void place(const game::Entity& e, float x, float y, float z) {
  entities::with(w(e), [&](entities::State& s) { s.pos[0] = x, s.pos[1] = y, s.pos[2] = z; });
}
game::Entity pedAt(float dx, float dy, float dz) { return make(entities::kPed, 0x2222, dx, dy, dz); }
game::Entity vehicleAt(float dx, float dy, float dz) { return make(entities::kVehicle, 0x3333, dx, dy, dz); }
bool exists(const game::Entity& e) { return entities::exists(w(e)); }
// Also false when the callback never runs, so a test that expects false should know that the
// entity exists.
bool invincible(const game::Entity& e) {
  bool on = false;
  entities::with(w(e), [&](entities::State& s) { on = s.invincible; });
  return on;
}
Flags flagsOf(const game::Entity& e) {
  Flags f{};
  entities::with(w(e), [&](entities::State& s) { f = {s.visible, s.frozen, s.collision, s.invincible, s.ragdoll}; });
  return f;
}
void setRagdoll(const game::Entity& e, bool on) {
  entities::with(w(e), [&](entities::State& s) { s.ragdoll = on; });
}
game::Entity car() {
  world::change("driver", 1);
  game::Entity v;
  onGame([&] { v = game::playerVehicle(); });
  return v;
}

// Reads one half of a 64-bit word as a float, bit for bit. 0x400000003F800000 gives 1.0 for the
// low half and 2.0 for the high half.
float wordFloat(uint64_t word, bool high) {
  const uint32_t u = high ? (uint32_t)(word >> 32) : (uint32_t)word;
  float f;
  memcpy(&f, &u, 4);
  return f;
}
// The first two words of the call are the entity's handle. The force is packed as floats: x and y
// in the low and high halves of word 3, z in the low half of word 4.
std::vector<Force> forcesOn(const game::Entity& e) {
  std::vector<Force> out;
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == kApplyForce && c.words.size() >= 5 && c.words[0] == e.a && c.words[1] == e.b)
      out.push_back({wordFloat(c.words[3]), wordFloat(c.words[3], true), wordFloat(c.words[4])});
  return out;
}
int callsOn(uint64_t id, const game::Entity& e) {
  int n = 0;
  for (const worldfx::Call& c : worldfx::calls())
    n += c.id == id && c.words.size() >= 2 && c.words[0] == e.a && c.words[1] == e.b;
  return n;
}

// Replaces the catalogue of one kind: loading a file that doesn't exist empties it, then the lines
// are parsed one by one. The ending " rejected" (9 characters) is cut off before parsing, so
// "somecar rejected" is parsed as "somecar" and then marked. The mark goes on the last entry, so
// such a line must be one that parseLine adds.
void catalogue(int kind, const std::vector<std::string>& lines) {
  models::loadKind(kind, L"no_such_file.txt", nullptr, 0);
  for (std::string line : lines) {
    const bool rejected = line.size() > 9 && line.compare(line.size() - 9, 9, " rejected") == 0;
    if (rejected) line.resize(line.size() - 9);
    models::parseLine(kind, line);
    // The check's verdict, as the catalogue's own check would leave it.
    if (rejected) const_cast<models::Model&>(models::list(kind).back()).state = -1;
  }
}
void runJobs() {
  ASSERT_GE(menufx::onGame([] { while (jobs::runNext()) {} }, 200000), 0);
}
// Each match overwrites the one before, so the latest call is left; empty if there was none.
std::vector<uint64_t> lastCallOn(uint64_t id, const game::Entity& e) {
  std::vector<uint64_t> out;
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == id && c.words.size() >= 2 && c.words[0] == e.a && c.words[1] == e.b) out = c.words;
  return out;
}
std::vector<game::Entity> madeOfKind(int kind) {
  std::vector<game::Entity> out;
  for (const world::Entity& e : entities::all())
    entities::with(e, [&](entities::State& s) {
      if ((int)s.kind == kind) out.push_back({e.a, e.b});
    });
  return out;
}
uint64_t modelOf(const game::Entity& e) {
  uint64_t m = 0;
  entities::with(w(e), [&](entities::State& s) { m = s.model; });
  return m;
}
int noticeCount(const std::string& text) {
  int n = 0;
  for (const ui::Notice& x : ui::noticeList()) n += x.text == text;
  return n;
}

bool hasNotice(const std::string& text) {
  for (const ui::Notice& n : ui::noticeList())
    if (n.text == text) return true;
  return false;
}
int logLines(const std::string& text) { return menufx::countMenuLines(g_mark, text); }
std::string readState() {
  // A write may still be queued, and without the flush the test would read an older file or none.
  util::flushWrites();
  return harness::fileText(util::dataFolder() + L"sandbox_state.ini", "(missing)");
}
void writeState(const std::string& text) {
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + L"sandbox_state.ini", text));
}
void removeState() {
  // Flushed first, or a write still in the queue could bring the file back after it was deleted.
  util::flushWrites();
  DeleteFileW((util::dataFolder() + L"sandbox_state.ini").c_str());
}

// Done once for the suite. The frame hook moves the world's frame number on by one each frame, and
// the folder is created here because the state file is written directly into it.
void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
}

// Some tests call this again between their cases, so it has to work from any state a case leaves,
// not only after TearDown.
void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldplayer::reset();
  tgptfx::reset();
  tgfires::reset();
  pedscombat::reset();
  world::change("vehicle", 0);
  world::change("driver", 0);
  world::change("player", 1);
  player::resetForTests();
  bodyguards::resetForTests();
  sandbox::resetForTests();
  catalogue(0, {});
  catalogue(1, {});
  // Jobs an earlier test left queued act on state reset since.
  runJobs();
  // Reset a second time because the jobs just run may have changed the sandbox's state.
  sandbox::resetForTests();
  ui::resetPages();
  ui::resetNavigation();
  ui::clearNotices();
  removeState();
  // As the app wires them: the guards and the Vehicle Gun's magazine.
  game::listeners().isOwnPed.add(bodyguards::isGuard);
  game::listeners().isStowed.add(sandbox::inMagazine);
  // These two come last, so that the native calls and log lines of the setup itself aren't counted
  // as the test's.
  worldfx::clear();
  g_mark = harness::mark();
}

// Puts back the player that a test may have taken away, and drops the listeners, which SetUp adds
// anew each time.
void Fixture::TearDown() {
  world::change("player", 1);
  game::clearListeners();
}
}  // namespace sandboxfx
