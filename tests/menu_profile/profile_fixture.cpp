/*
 * Sets up the state that the profile tests run on. The suite step starts the menu, binds the
 * natives and reserves one address range that stands for the game's image; it must come before the
 * step for each test, which places the training and relationship words in that range. That second
 * step also puts the features, notices and menu options back to a known start. The helpers run
 * code on the game thread and read back the notices and files it leaves.
 */
#include "profile_fixture.h"

#include <windows.h>

#include <cstdio>

#include "core/folders.h"
#include "core/notices.h"
#include "menu_fixture.h"
#include "player/criminal.h"
#include "player/heat.h"
#include "player/profile_game.h"
#include "player/relation.h"
#include "player/training.h"
#include "testgame/profile.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "world_natives.h"

namespace profilefx {
namespace {
uintptr_t g_base = 0;
}

uintptr_t base() { return g_base; }

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  // This runs once for every suite, but the range is reserved only the first time and kept, so
  // base() stays the same for the whole program.
  if (!g_base) {
    // The whole span is only reserved; the two pages committed next are the only ones that can be
    // read or written, and touching any other address in it faults.
    g_base = (uintptr_t)VirtualAlloc(nullptr, 0xABD0000, MEM_RESERVE, PAGE_NOACCESS);
    VirtualAlloc((void*)(g_base + 0xA94B000), 0x1000, MEM_COMMIT, PAGE_READWRITE);
    VirtualAlloc((void*)(g_base + 0xABCE000), 0x1000, MEM_COMMIT, PAGE_READWRITE);
  }
  profilegame::useBase(g_base);
  profilegame::useBuild(profilegame::kKnownBuild);
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
}

void Fixture::SetUp() {
  tgprofile::reset();
  tgprofile::setPlayer(0);
  tgprofile::placeTraining(g_base);
  tgprofile::placeRelation(g_base);
  // Set again for each test, since some switch to another build and the suite step does not run
  // between tests.
  profilegame::useBuild(profilegame::kKnownBuild);
  DeleteFileW((util::dataFolder() + L"training.ini").c_str());
  trainingMenu::resetState();
  criminal::resetState();
  relation::resetState();
  heat::resetState();
  ui::setOpen(false);
  ui::clearNotices();
  ui::warningNotifications = true;
  ui::experimentalOptions = true;
  worldfx::clear();
}

// A failed ASSERT returns only from this helper, so the calling test is marked failed but goes on.
void onGame(std::function<void()> fn, int limit) { ASSERT_GE(menufx::onGame(std::move(fn), limit), 0); }

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ui::Notice& n : ui::noticeList()) out.push_back(n.text);
  return out;
}
bool hasNotice(const std::string& text) {
  for (const std::string& n : notices())
    if (n == text) return true;
  return false;
}
std::string lastNotice() {
  const std::vector<std::string> n = notices();
  return n.empty() ? std::string() : n.back();
}

std::string readFile(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  // A file that can't be opened reads as empty text, so callers can't tell it from an empty file.
  if (!f) return "";
  std::string text;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
void writeFile(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}
}  // namespace profilefx
