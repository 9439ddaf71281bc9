// A vehicle card request (vpreview::provideCard) for a picture that is ready,
// while the loader thread decodes and uploads others: 40 pictures of 256x128
// through 24 textures, so uploads go on all the time. The upload copies the
// pixels as the hook does; the card request shares the loader's mutex.
// Measured under Wine: about 1.4 us a request.
// Target: a request under 0.5 % of the 16.7 ms frame (it runs every frame a
// card is shown).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "tests/menu_pictures/pictures_fixture.h"
#include "vehicles/vpreview.h"

namespace {
std::atomic<int> g_uploads{0};
std::vector<unsigned int> g_copy;
int upload(const unsigned int* pixels, int w, int h) {
  g_copy.assign(pixels, pixels + (size_t)w * h);
  return 100 + g_uploads++;
}
int reupload(int texture, const unsigned int* pixels, int w, int h) {
  g_copy.assign(pixels, pixels + (size_t)w * h);
  ++g_uploads;
  return texture >= 0;
}
}  // namespace

int main() {
  const std::wstring game = picfx::freshFolder(L"bench-pictures");
  std::vector<picfx::Picture> pictures;
  std::string lines;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back("bench_car_" + std::to_string(i));
    pictures.push_back({names.back(), 256, 128});
    lines += "Super|" + names.back() + "\n";
  }
  picfx::writeStore(game, pictures);
  const std::wstring path = game + L"\\data\\ttdb\\ui\\ttdb_ui.ttpf";
  SetEnvironmentVariableW(L"LUMICADE_SIM_TTPF", path.c_str());
  picfx::loadVehicles(lines);
  vpreview::useTextureCalls(upload, reupload);
  picfx::card(names[0]);
  for (int i = 0; i < 2500 && vpreview::entryOf(names[0]).state != vpreview::State::Ready; ++i) Sleep(2);
  if (vpreview::entryOf(names[0]).state != vpreview::State::Ready) {
    printf("the first picture never came\n");
    return 1;
  }

  // Every 20th request asks for another picture: the loader stays busy.
  int next = 1;
  const int before = g_uploads;
  const double request = bench::bestNs(
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          if (i % 20 == 0) picfx::card(names[(size_t)(next++ % 39) + 1]);
          picfx::card(names[0]);
        }
      },
      2000, 5);
  printf("uploads while measured: %d\n", g_uploads - before);
  bench::report("a vehicle card request while the loader uploads vs the 16.7 ms frame", request, 16.7e6, 0.005);
  vpreview::shutdown();
  return bench::finish();
}
