#include "addons_fixture.h"

#include <map>

#include "core/clock.h"
#include "core/i18n.h"
#include "keys_fixture.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "ui/tick.h"

namespace addonfx {

double clockNow = 1000.0;

namespace {
bool g_real = false;
double g_realStart = 0.0;
double testClock() { return clockNow + (g_real ? util::now() - g_realStart : 0.0); }

const char* const kEnv[] = {"ADDON_GOOD_FAULT", "ADDON_FAULTY_FAULT", "ADDON_THROWER_FAULT", "ADDON_PROBE_FAULT",
                            "ADDON_PROBE_ID",   "ADDON_PROBE_NAME",   "ADDON_PROBE_API",     "ADDON_PROBE_INIT",
                            "ADDON_PROBE_TICK_MS", "ADDON_PROBE_VERSION", "ADDON_PROBE_PAGES"};
}  // namespace

void realTime(bool on) {
  g_real = on;
  g_realStart = util::now();
}

std::wstring pathOf(const char* name) {
  std::string p = std::string(ADDON_DIR) + "/" + name + ".asi";
  for (char& c : p)
    if (c == '/') c = '\\';
  return std::wstring(p.begin(), p.end());
}

HMODULE load(const char* name) {
  static std::map<std::string, HMODULE> loaded;
  HMODULE& m = loaded[name];
  if (!m || !GetModuleHandleW(pathOf(name).c_str())) m = LoadLibraryW(pathOf(name).c_str());
  return m;
}

void setEnv(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

void Addons::SetUp() {
  svcfx::Services::SetUp();
  ui::resetTick();
  ui::resetTextEntry();
  i18n::setTable("en-US", {});
  addons::resetHost();
  clockNow = 1000.0;
  realTime(false);
  addons::useClock(testClock);
  settings::keyKeepers().load.add(addons::loadSettings);
  settings::keyKeepers().save.add(addons::saveSettings);
  for (const char* e : kEnv) setEnv(e, nullptr);
  outside = addons::enterCall();
}

void Addons::TearDown() {
  addons::leaveCall(outside);
  for (const char* e : kEnv) setEnv(e, nullptr);
  ui::stopTyping();
  ui::resetTextEntry();
  addons::resetHost();
  addons::useClock(nullptr);
  svcfx::Services::TearDown();
}

addons::Addon* Addons::probe(const char* name) {
  const size_t before = addons::records().size();
  addons::probeModule(load(name), pathOf(name));
  return addons::records().size() > before ? addons::records().back().get() : nullptr;
}

void Addons::step(float dt) { addons::tick(testClock(), dt); }

void Addons::tap(int vk) {
  keysfx::press(vk);
  ui::tick(uiNow += 1.0 / 60, 1.0f / 60);
  keysfx::release(vk);
  ui::tick(uiNow += 1.0 / 60, 1.0f / 60);
}

ui::Menu& Addons::built(addons::Addon& a, size_t page) {
  const int32_t p = a.pages.at(page)->menuPage;
  ui::buildPage(p);
  return ui::page(p);
}

ui::Row* Addons::row(ui::Menu& m, const std::string& label) {
  for (ui::Row& r : m.rows)
    if (r.label == label) return &r;
  return nullptr;
}

int Addons::count(const std::string& text) { return keysfx::countLog(text); }

}  // namespace addonfx
