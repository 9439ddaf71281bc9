/*
 * Runs test code on the game thread with a clock the tests advance, and looks up the notices and
 * log lines it leaves. Each test starts from reset game and menu state. The log helpers search
 * from a mark taken at the end of set-up, and a failed test prints the lines from there on.
 */
#include "wcat_fixture.h"

#include "core/jobs.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"
#include "testgame/arsenal.h"
#include "testgame/entities.h"
#include "testgame/tasks.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "weapons/ammo.h"
#include "weapons/weapons.h"
#include "world_settings.h"

namespace worldtable {
void reset();
}
namespace worldplayer {
void reset();
}

namespace wcatfx {
namespace {
uint64_t g_mark = 0;
}

void onGame(const std::function<void()>& fn, int limit) { ASSERT_GE(menufx::onGame(fn, limit), 0); }

void runJobs() {
  onGame([] {
    while (jobs::runNext()) {
    }
  });
}

void step(double dt, const std::function<void(double)>& fn) {
  // Move the clock first: fn is handed the value read inside the game call.
  menufx::clockNow += dt;
  onGame([&] { fn(menufx::clockNow); });
}

double now() { return menufx::clockNow; }

void set(const std::string& key, const std::string& value) { worldfx::setting(key, value); }

game::Entity me() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}

bool hasNotice(const std::string& text) {
  for (const ui::Notice& n : ui::noticeList())
    if (n.text == text) return true;
  return false;
}

int logLines(const std::string& text) { return menufx::countMenuLines(g_mark, text); }

std::vector<std::string> logged(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : harness::linesSince(g_mark))
    if (l.find("[Lumicade] ") != std::string::npos && l.find(text) != std::string::npos) out.push_back(l);
  return out;
}

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
}

void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldplayer::reset();  // the inventory and the player's weapons too
  weapons::resetForTests();
  ammo::resetForTests();
  ui::resetPages();
  for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  ui::clearNotices();
  ui::warningNotifications = true;
  ui::experimentalOptions = true;
  // Leftover jobs run out here, before the call record is cleared and the mark is taken, so their
  // native calls and log lines aren't counted for the new test.
  runJobs();
  worldfx::clear();
  g_mark = harness::mark();
}

void Fixture::TearDown() {
  if (HasFailure())
    for (const std::string& l : harness::linesSince(g_mark)) printf("%s\n", l.c_str());
}
}  // namespace wcatfx
