/*
 * Puts the world, the ped behaviour, the squad, aim assist and state.ini back to a known start,
 * and lets tests read the menu log and the saved guard list. SetUp runs the world fixture first
 * and takes the log mark last, so logCount leaves out whatever the set-up itself logged. The state
 * helpers work on the same file in the data folder that the squad loads and saves.
 */
#include "guards_fixture.h"

#include <cstdio>

#include "core/folders.h"
#include "core/ini.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "player/aimassist.h"
#include "player/bodyguards.h"
#include "testgame/peds_combat.h"
#include "ui/draw.h"
#include "world_natives.h"

namespace guardstest {
namespace {
uint64_t g_mark = 0;
}
void GuardsFixture::SetUp() {
  worldtest::Fixture::SetUp();
  pedscombat::reset();
  bodyguards::resetForTests();
  aimassist::resetForTests();
  ui::setDrawSize(1920, 1080);
  // Without this a list saved by an earlier test could be read back at this test's first tick.
  _wremove((util::dataFolder() + L"state.ini").c_str());
  // The catalogue as the start-up loads it, checked against the stand-in's models.
  models::load();
  while (!models::allChecked()) worldtest::onGame([] { models::validateSome(40); });
  worldfx::clear();
  g_mark = harness::mark();
}
int logCount(const std::string& text) { return menufx::countMenuLines(g_mark, text); }
}  // namespace guardstest

void writeState(const std::string& value) {
  util::Ini ini;
  util::iniSet(ini, "bodyguards", value);
  util::iniSet(ini, "bodyguards_session", util::sessionId());  // as a copy of this run wrote it
  util::writeIni(ini, util::dataFolder() + L"state.ini", "# test\n");
}
std::string readState() {
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"state.ini");
  return util::iniGet(ini, "bodyguards", "<none>");
}
std::string readStateLine() {
  FILE* f = _wfopen((util::dataFolder() + L"state.ini").c_str(), L"rb");
  if (!f) return "<no file>";
  char line[512];
  std::string out = "<no line>";
  while (fgets(line, sizeof line, f)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (l.rfind("bodyguards=", 0) == 0) out = l;
  }
  fclose(f);
  return out;
}
