// The addon host's frame step beside the 16.7 ms frame: 8 running addons,
// each ticked behind the guard, one of them marking its 20-row page dirty
// every frame while that page is on top (rebuilt each step); 64 events handed
// to 8 subscribers in one step; the catalogues reloaded with 2,000 addon
// lines per list; and an addon adding a place every frame for 600 frames
// (the places reload once a second, Last Location and Recent kept).
// The guard's own cost against a direct call is bench_guard's.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "addons/host.h"
#include "bench/bench.h"
#include "places/locations.h"
#include "ui/inputcontext.h"
#include "ui/layer.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {
bool inView() { return true; }
int g_next = 0;
const AddonApi* g_apis[8];
uint32_t g_label = 0;
uint64_t g_ticks = 0;

int info(AddonInfo* i) {
  i->api_major = 1;
  i->api_minor = 2;
  snprintf(i->id, sizeof i->id, "bench-%d", g_next);
  snprintf(i->name, sizeof i->name, "Bench %d", g_next);
  strcpy(i->version, "1.0");
  return 0;
}

void quietTick(void*, double) { ++g_ticks; }
int g_placed = 0;
void placeTick(void*, double) {
  ++g_ticks;
  const std::string name = "Placed " + std::to_string(++g_placed);
  g_apis[1]->add_location(g_apis[1]->ctx, name.c_str(), (float)g_placed, 1.0f, 2.0f, "Region", "District", "Bench");
}
uint64_t g_heard = 0;
void hear(void*, const AddonEvent*) { ++g_heard; }
void dirtyTick(void*, double) {
  ++g_ticks;
  g_apis[0]->set_label(g_apis[0]->ctx, g_label, (g_ticks & 1) ? "Odd" : "Even");
}

int init(const AddonApi* api) {
  const int n = g_next;
  g_apis[n] = api;
  if (n == 0) {
    const uint32_t page = api->add_page(api->ctx, "Bench Page");
    g_label = api->add_action(api->ctx, page, "Label", "", nullptr, nullptr);
    for (int r = 1; r < 20; ++r)
      api->add_toggle(api->ctx, page, ("Row " + std::to_string(r)).c_str(), "A help text.", 0, nullptr, nullptr);
  }
  api->set_tick(api->ctx, n == 0 ? dirtyTick : quietTick, nullptr);
  return 0;
}
}  // namespace

int main() {
  ui::setVisibleSource(inView);
  const ui::LayerInfo none;
  ui::useLayer(&none);
  ui::addPage("Main Menu", "main_menu");
  addons::ModuleEntryPoints e;
  e.info = info;
  e.init = init;
  e.module = GetModuleHandleW(nullptr);
  e.fileName = "bench_menu_addons.exe";
  for (g_next = 0; g_next < 8; ++g_next)
    if (!addons::admit(e)) {
      printf("addon %d was not admitted\n", g_next);
      return 1;
    }
  ui::open();
  ui::openPage(addons::records()[0]->pages[0]->menuPage);
  double now = 0.0;
  auto step = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      now += 0.016;
      addons::tick(now, 0.016f);
    }
  };
  bench::report("addons::tick, 8 addons, a dirty 20-row page on top, vs the 16.7 ms frame", bench::bestNs(step, 500),
                16.7e6, 0.02);
  if (g_ticks == 0 || ui::page(ui::currentPage()).rows.at(0).label.empty()) return 1;

  // main stands in for the addons' own code from here on.
  const addons::CallSite outside = addons::enterCall();
  for (const auto& a : addons::records()) a->api.subscribe_event(a.get(), 6, hear, nullptr);
  addons::options().maxEvents = 64;
  auto deliver = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      for (int e = 0; e < 64; ++e) addons::postBareEvent(6);
      now += 0.016;
      addons::tick(now, 0.016f);
    }
  };
  bench::report("addons::tick delivering 64 events to 8 subscribers, vs the 16.7 ms frame", bench::bestNs(deliver, 50),
                16.7e6, 0.05);
  if (g_heard == 0 || g_heard % (64 * 8) != 0) return 1;

  addons::Addon& pack = *addons::records()[0];
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "entry" + std::to_string(i);
    for (int list = 0; list < 3; ++list)
      pack.api.add_data_entry(&pack, list, "Bench", name.c_str(), 0x10000 + (uint64_t)i);
    pack.api.add_location(&pack, name.c_str(), (float)i, (float)-i, 10.0f, "Region", "District", "Bench");
  }
  auto reload = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      addons::dataChanged = true;
      now += 0.016;
      addons::tick(now, 0.016f);
    }
  };
  bench::report("addons::tick reloading the catalogues with 2,000 addon lines per list, vs the 16.7 ms frame",
                bench::bestNs(reload, 3, 3), 16.7e6, 1.0);
  if (addons::dataLines(0).size() != 2000 || addons::dataLines(3).size() != 2000) return 1;

  // Last Location and Recent on places of the pack, then another addon adds a
  // place every frame.
  auto indexOf = [](const std::string& id) {
    for (size_t i = 0; i < locations::places().size(); ++i)
      if (locations::places()[i].id == id) return (int32_t)i;
    return (int32_t)-1;
  };
  locations::lastPlace() = indexOf("bench-0:5");
  locations::recent() = {(uint32_t)indexOf("bench-0:7"), (uint32_t)indexOf("bench-0:3")};
  if (locations::lastPlace() < 0) return 1;
  addons::Addon& adder = *addons::records()[1];
  adder.api.set_tick(&adder, placeTick, nullptr);
  auto placing = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      now += 1.0 / 60;
      addons::tick(now, 1.0f / 60);
    }
  };
  bench::report("addons::tick with an addon adding a place every frame for 600 frames, a frame on average, vs the "
                "16.7 ms frame",
                bench::bestNs(placing, 600, 3), 16.7e6, 0.01);
  now += 1.0;
  addons::tick(now, 1.0f / 60);
  if (indexOf("bench-1:" + std::to_string(g_placed)) < 0) return 1;
  if (locations::places().at(locations::lastPlace()).id != "bench-0:5" || locations::recent().size() != 2 ||
      locations::places().at(locations::recent()[0]).id != "bench-0:7" ||
      locations::places().at(locations::recent()[1]).id != "bench-0:3") {
    printf("Last Location or Recent lost across the reloads\n");
    return 1;
  }
  addons::leaveCall(outside);
  return bench::finish();
}
