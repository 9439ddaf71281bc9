// The model catalogue and the clothing system beside the 16.7 ms frame of a
// 60 fps game: the model check's frames (budget 40) over the built-in
// vehicles and a generated 3,000-line peds.txt, loading that peds.txt (a
// linear duplicate scan per line), and reading what a ped of 512 components
// wears with the readable-region cache, beside the same count of system
// queries (one per check, as a walk without the cache would make at least).
// In-process: the hook's runtime calling the stand-in's models and its
// clothing routines at the known build's addresses (the program is laid out
// as the stand-in game is).
// Measured under Wine: the check's longest frame about 0.2 ms (0.13 ms on
// average, 74 frames), the load about 6 ms (the duplicate scan), a read of
// 512 components about 13 us against some 2.6 ms for its 2,050 queries.
// Targets: a frame of the check and a read of 512 components each under 10 %
// of the frame, the load within one frame, the cached read under half the
// time of its system queries.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/peds_bench.h"
#include "core/folders.h"
#include "core/readable.h"
#include "peds/catalogue_synthetic.h"
#include "peds/metaped.h"
#include "peds/models.h"
#include "story_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "world_natives.h"

namespace {

bool writeData(const wchar_t* name, const std::string& text) {
  const std::wstring path = util::dataFolder() + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = WriteFile(h, text.data(), (DWORD)text.size(), &n, nullptr) && n == text.size();
  CloseHandle(h);
  return ok;
}

// 3,000 lines in 30 categories: distinct models, every 7th with tags, every
// 50th a repeat of the line before it (dropped by the duplicate scan), a few
// models the game has.
std::string pedsText() {
  std::string out = "# generated\n";
  char line[160] = "";
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 49)
      ;  // line still holds the one before
    else if (i % 500 == 0)
      snprintf(line, sizeof line, "Story|player_story000_00||name=Lucia %d\n", i);
    else if (i % 7 == 0)
      snprintf(line, sizeof line, "Crowd/Group %02d|bench_ped_%04d||name=Ped %d;title=Bench Ped %d\n", i % 30, i, i,
               i);
    else
      snprintf(line, sizeof line, "Crowd/Group %02d|bench_ped_%04d\n", i % 30, i);
    out += line;
  }
  return out;
}

void loadPeds() { models::loadKind(models::kPeds, L"peds.txt", models::builtinPeds, models::kBuiltinPedCount); }
}  // namespace

int main() {
  if (!bench::startPedsBench("bench_peds")) return 1;
  for (const wchar_t* f : {L"vehicles.txt", L"vehicles_captured.txt"}) DeleteFileW((util::dataFolder() + f).c_str());
  if (!writeData(L"peds.txt", pedsText())) {
    printf("bench_peds: can't write peds.txt\n");
    return 1;
  }

  // The load of peds.txt, best of 5.
  double load = 1e300;
  for (int run = 0; run < 5; ++run) {
    fixture::runJob([&] {
      const double a = bench::nowNs();
      loadPeds();
      const double t = bench::nowNs() - a;
      if (t < load) load = t;
    });
  }
  printf("peds.txt: %zu models in %zu categories\n", models::list(models::kPeds).size(),
         models::categories(models::kPeds).size());

  // The whole check, one validateSome(40) a frame; of 3 runs the best
  // longest frame counts (a loaded machine stalls any frame).
  double longest = 1e300, mean = 0;
  int frames = 0;
  for (int run = 0; run < 3; ++run) {
    models::load();
    double worst = 0, total = 0;
    int n = 0;
    while (!models::allChecked() && n < 1000) {
      fixture::runJob([&] {
        const double a = bench::nowNs();
        models::validateSome(40);
        const double t = bench::nowNs() - a;
        total += t;
        if (t > worst) worst = t;
      });
      ++n;
    }
    if (worst < longest) longest = worst;
    mean = total / n;
    frames = n;
  }
  DeleteFileW((util::dataFolder() + L"peds.txt").c_str());  // the folder is every bench's
  printf("model check: %d frames, %u peds and %u vehicles checked (%u and %u accepted), mean %.1f us\n", frames,
         models::checkedCount(models::kPeds), models::checkedCount(models::kVehicles),
         models::acceptedCount(models::kPeds), models::acceptedCount(models::kVehicles), mean / 1e3);

  // What a ped of 512 components wears.
  float p[4];
  entities::position(::world::player(), p);
  const float at[3] = {p[0] + 3, p[1], p[2]};
  const ::world::Entity e = entities::create(entities::kPed, 0x1111, at, 0, 1.0f);
  tgclothing::setComponentCount(e, 512);
  const game::Entity ped{e.a, e.b};
  std::vector<metaped::Worn> worn;
  std::string why;
  bool ok = false;
  fixture::runJob([&] { ok = metaped::readWorn(ped, &worn, &why); });
  size_t keyed = 0;
  for (const metaped::Worn& w : worn) keyed += w.key != 0;
  printf("readWorn: %s, %zu records, %zu with keys%s%s\n", ok ? "read" : "refused", worn.size(), keyed,
         why.empty() ? "" : ": ", why.c_str());
  if (!ok || worn.size() != 512) {
    printf("bench_peds: the ped's 512 components weren't read\n");
    return 1;
  }
  // The walk's checks: the count and the block list, then per component its
  // block slot, entry, item word and key area.
  const uint64_t checks = 2 + 4 * 512;
  const uint8_t* probe = reinterpret_cast<const uint8_t*>(&worn);
  auto reads = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) metaped::readWorn(ped, &worn, nullptr);
  };
  auto queries = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
      for (uint64_t c = 0; c < checks; ++c) carry::isReadable(probe, 8);
  };
  // Side by side, runs interleaved; best of each.
  double read = 1e300, query = 1e300;
  fixture::runJob([&] {
    for (int r = 0; r < 7; ++r) {
      const double a = bench::timeNs(reads, 20), b = bench::timeNs(queries, 20);
      if (a < read) read = a;
      if (b < query) query = b;
    }
  });
  printf("readWorn %.1f us, %llu system queries %.1f us\n", read / 1e3, (unsigned long long)checks, query / 1e3);

  bench::report("models::validateSome(40), longest frame of the check vs the 16.7 ms frame", longest, 16.7e6, 0.1);
  bench::report("loading a 3,000-line peds.txt vs the 16.7 ms frame", load, 16.7e6, 1.0);
  bench::report("metaped::readWorn of 512 components vs the 16.7 ms frame", read, 16.7e6, 0.1);
  bench::report("metaped::readWorn of 512 components, cached, vs a system query per check", read, query, 0.5);
  return bench::finish();
}
