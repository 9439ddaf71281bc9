// The Spooner's per-frame step with Spooner Mode off, over 300 tracked
// records of which 40 ride solidly on vehicles, beside the 16.7 ms frame of a
// 60 fps game; and loading a 5,000-line objects.txt (done each time the Spawn
// page opens) against the same frame; then a frame of Spooner Mode (the step
// and its HUD) with the browser open over that catalogue and two dotted
// boxes 2.5 m in front of the camera, and one filter keystroke's rebuild of
// the browser's list. In-process: the hook's runtime calling the stand-in's
// world, so each native pays the hook's call path.
// Measured under Wine: the step about 0.4 to 0.7 ms (620 natives a frame,
// 2 to 4 % of the frame); the load about 4 to 8 ms (1.7 to 3 ms of it reading
// the file); the mode's frame with the same 300 records 1.5 to 1.8 ms (9 to 11 %);
// the keystroke's rebuild about 0.2 ms.
// Target: the step under 10 % of the frame, the load under half a frame, the
// mode's frame under a quarter, the rebuild under half.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "core/files.h"
#include "core/folders.h"
#include "spawner/spooner.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "world_natives.h"

namespace {
double g_now = 1000.0;

void makeWorld() {
  fixture::runJob([] {
    for (int i = 0; i < 260; ++i) {
      const float at[3] = {100.0f + (float)(i % 20) * 3, -150.0f + (float)(i / 20) * 3, 30.0f};
      const world::Entity e = entities::create(entities::kObject, 0x3333, at, 20, 0);
      spooner::track({e.a, e.b}, true, true);
    }
    for (int i = 0; i < 40; ++i) {
      const float at[3] = {300.0f + (float)i * 8, -150.0f, 30.0f};
      const world::Entity v = entities::create(entities::kVehicle, 0x2222, at, 20, 0);
      const float on[3] = {at[0], at[1] + 1, 32.0f};
      const world::Entity p = entities::create(entities::kObject, 0x3333, on, 20, 0);
      spooner::Tracked& r = spooner::track({p.a, p.b}, true, false);
      spooner::attach(r, {v.a, v.b});
    }
  });
}

void frameStep() {
  g_now += 1.0 / 60;
  spooner::tick(g_now, 1.0f / 60);
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
  makeWorld();
  int attached = 0;
  for (const spooner::Tracked& t : spooner::tracked()) attached += !t.attachedTo.zero() && t.solid;
  worldfx::clear();
  fixture::runJob([] {
    for (int i = 0; i < 60; ++i) frameStep();
  });
  printf("tracked %zu, solidly attached %d, natives per frame %.1f\n", spooner::tracked().size(), attached,
         (double)worldfx::calls().size() / 60.0);
  const double tick = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) frameStep();
          worldfx::clear();
        });
      },
      120, 3);
  bench::report("spooner::tick, mode off, 300 records and 40 solid attachments, vs the 16.7 ms frame", tick, 16.7e6,
                0.10);

  std::string text = "# 5,000 lines\n";
  char line[96];
  for (int i = 0; i < 5000; ++i) {
    snprintf(line, sizeof line, "Category %02d/Group %d|bench_prop_%05d%s\n", i % 40, i % 7, i,
             i % 3 ? "" : "|0x00000000ABCD0000");
    text += line;
  }
  util::writeFileNow(util::dataFolder() + L"objects.txt", text);
  spooner::loadCatalogue();
  size_t entries = 0;
  for (const spooner::Category& c : spooner::catalogue(0)) entries += c.entries.size();
  printf("objects.txt: %zu categories, %zu entries\n", spooner::catalogue(0).size(), entries);
  const double load = bench::bestNs([](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) spooner::loadCatalogue();
  }, 10, 5);
  bench::report("spooner::loadCatalogue, 5,000 lines of objects.txt, vs the 16.7 ms frame", load, 16.7e6, 0.5);
  const std::vector<std::string> lines = util::readLines(util::dataFolder() + L"objects.txt");
  const double read = bench::bestNs([](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) util::readLines(util::dataFolder() + L"objects.txt");
  }, 10, 5);
  const double parse = bench::bestNs([&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      std::vector<spooner::Category> tab;
      spooner::parseObjectLines(lines, &tab);
    }
  }, 10, 5);
  printf("of which reading the file %.2f ms, parsing its lines %.2f ms\n", read / 1e6, parse / 1e6);

  // Spooner Mode on, the browser open over that catalogue, a selection and a
  // pointed prop close in front of the camera (their box edges long on screen).
  util::writeFileNow(util::dataFolder() + L"settings.ini", "freecam_cam_hash=0xFFE1773D\n");
  spooner::mode().requested = true;
  fixture::runJob([] { frameStep(); });
  if (!spooner::mode().active) {
    printf("Spooner Mode did not start\n");
    return 1;
  }
  spooner::mode().pitch = 0;
  const spooner::Vector3 c = spooner::mode().cameraPosition, d = spooner::lookDirection();
  fixture::runJob([&] {
    for (int i = 0; i < 2; ++i) {
      const float at[3] = {c.x + d.x * 2.5f + (i ? 0.8f : -0.8f), c.y + d.y * 2.5f, c.z - 0.3f};
      const world::Entity e = entities::create(entities::kObject, 0x3333, at, 20, 0);
      spooner::track({e.a, e.b}, true, true);
      if (i == 0) spooner::select({e.a, e.b});
      else spooner::mode().pointed = {e.a, e.b};
    }
    spooner::setBrowserOpen(true);
    spooner::browserSetTab(1);
  });
  const double modeFrame = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            frameStep();
            spooner::drawHud();
          }
          worldfx::clear();
        });
      },
      120, 3);
  bench::report("spooner::tick + drawHud, browser open over 5,000 objects, two boxes close up, vs the 16.7 ms frame",
                modeFrame, 16.7e6, 0.25);
  spooner::browser().filter = "bench 1";
  const double keystroke = bench::bestNs([](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) spooner::browserRebuild();
  }, 20, 5);
  printf("filter \"bench 1\": %zu rows\n", spooner::browser().rows.size());
  bench::report("one filter keystroke's rebuild of the browser over 5,000 objects, vs the 16.7 ms frame", keystroke,
                16.7e6, 0.5);
  return bench::finish();
}
