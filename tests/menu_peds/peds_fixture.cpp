/*
 * Puts the peds tests on top of the World fixture: a frame callback installed once per suite
 * advances the world's frame number, and SetUp clears the state and data files one test could
 * leave for the next. The helpers share two things, the countdown that atFrame arms and the frame
 * callback spends, and the log mark from which logCount counts.
 */
#include "peds_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "core/folders.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/text.h"
#include "build_image.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "peds/models.h"
#include "story_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "wardrobe/savednpcs.h"
#include "world_settings.h"

namespace worldtable {
int configure(const std::string& key, const std::string& value);
}

namespace pedstest {
namespace {
// Taken as the last step of SetUp, so lines logged during the resets aren't counted.
uint64_t g_mark = 0;
int g_countdown = -1;
std::function<void()> g_atFrame;
}  // namespace

void Fixture::SetUpTestSuite() {
  worldtest::Fixture::SetUpTestSuite();
  fixture::useBuildsImageSize();
  fixture::onFrame = [] {
    ::world::setFrame(::world::frame() + 1);
    // Zero and below are idle, so the function runs once, as the count falls from 1 to 0:
    // atFrame(3, fn) runs fn on the third frame.
    if (g_countdown > 0 && --g_countdown == 0 && g_atFrame) g_atFrame();
    Sleep(1);
  };
}

void Fixture::SetUp() {
  worldtest::Fixture::SetUp();
  tgclothing::reset();
  metaped::resetState();
  looks::resetState();
  g_countdown = -1;
  g_atFrame = nullptr;
  for (const wchar_t* f : {L"vehicles.txt", L"peds.txt", L"vehicles_captured.txt", L"saved_npcs.ini", L"look_items.ini"})
    dataFile(f, "");
  // Follows the removal of saved_npcs.ini, so nothing read after it comes from an earlier test's
  // file.
  wardrobe::resetSavedNpcs();
  g_mark = harness::mark();
}

void Fixture::TearDown() {
  g_countdown = -1;
  g_atFrame = nullptr;
  worldtest::Fixture::TearDown();
}

void atFrame(int n, std::function<void()> fn) {
  g_atFrame = std::move(fn);
  g_countdown = n;
}

void onGameLong(std::function<void()> fn) { ASSERT_GE(menufx::onGame(std::move(fn), 200000), 0); }

void drainJobs() {
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
}

bool wears(const game::Entity& ped, uint32_t item) {
  for (const tgclothing::Piece& p : tgclothing::worn({ped.a, ped.b}))
    if (p.item == item) return true;
  return false;
}

void setting(const std::string& key, const std::string& value) { worldfx::setting(key, value); }

game::Entity pedOf(uint64_t model) {
  float p[4];
  entities::position(::world::player(), p);
  // 3 m along the world's x axis, whichever way the player faces.
  const float at[3] = {p[0] + 3, p[1], p[2]};
  const ::world::Entity e = entities::create(entities::kPed, model, at, 0, 1.0f);
  return {e.a, e.b};
}

int logCount(const std::string& text) { return menufx::countMenuLines(g_mark, text); }

void dataFile(const wchar_t* name, const std::string& text) {
  const std::wstring path = util::dataFolder() + name;
  // The result is ignored: a file that is already absent is as good as deleted.
  if (text.empty()) {
    DeleteFileW(path.c_str());
    return;
  }
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  WriteFile(h, text.data(), (DWORD)text.size(), &n, nullptr);
  CloseHandle(h);
}
}  // namespace pedstest
