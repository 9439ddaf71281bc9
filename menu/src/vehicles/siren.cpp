// Police Siren: finding the siren parts' item definitions and fitting them.
#include "vehicles/siren.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/clock.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "weapons/ammo.h"

namespace siren {
namespace {
// Fits the four kParts entries to a vehicle by handing the game pointers to their definition
// records. add() checks the build and the busy flag, then queues fit() as a job. fit() reuses the
// pointers in g_definitions while they still validate; otherwise it tries the item catalogue first
// and a memory search second, and both accept a record by the tests isDefinition() makes. The
// search gives frames back to the game, so fit() reads the vehicle again before it adds anything.
// After adding, it reads the fitted items back and reports from those.
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint64_t kImageSize = 0x0B06D000;
constexpr size_t kChunk = 0x10000;
// 128 MB, the margin searched on both sides of the car's own parts.
constexpr uint64_t kNear = 128ull << 20;
// One below 8 MB. A full chunk advances 65504 bytes, so in one long region the search gives up a
// frame after 129 chunks (8450016 bytes).
constexpr uint64_t kYieldEvery = 0x7FFFFF;

// Set by add() before the job is queued and cleared when fit() returns or the queueing fails; a
// second add() in between is turned away.
int g_busy = 0;
// Index i belongs to kParts[i]. The pointers outlive a fit, so they are validated again before
// each reuse instead of being trusted because they are set.
void* g_definitions[4] = {};
uint64_t g_imageStart = 0, g_imageEnd = 0;
uint32_t g_buildForTests = 0;
Search g_search;

uint32_t build() { return g_buildForTests ? g_buildForTests : hookapi::getGameVersion(); }

void readImageRange() {
  g_imageStart = (uint64_t)(uintptr_t)hookapi::getGameBase();
  g_imageEnd = g_imageStart + kImageSize;
}
// Half-open range. A zero start means the range hasn't been read yet, and then no pointer counts
// as inside.
bool inImage(uint64_t p) { return g_imageStart && p >= g_imageStart && p < g_imageEnd; }

bool readParts(const game::Entity& vehicle, vmods::VehicleMods& mods, std::vector<vmods::FittedItem>& parts) {
  return game::entityExists(vehicle) && vmods::readVehicle(vehicle, mods) && vmods::fittedItems(mods, parts);
}

// 0xEE gathers the six page protections that allow reading (0x02, 0x04, 0x08, 0x20, 0x40, 0x80).
// 0x101 is no-access plus the guard flag: a guard page can carry a readable protection too, but
// touching it raises an exception.
bool readable(const MEMORY_BASIC_INFORMATION& mi) {
  return mi.State == MEM_COMMIT && (mi.Protect & 0xEE) && !(mi.Protect & 0x101);
}

// The stored definitions through the item catalogue, when it hands out the
// same records as the car's own parts.
bool fromCatalogue(const std::vector<vmods::FittedItem>& parts) {
  // Needs at least one fitted part. The fifth hash is a control: the car's entry for that item is
  // already known, so the catalogue must answer with the same pointer before its other four
  // answers are considered.
  const uint32_t hashes[5] = {kParts[0], kParts[1], kParts[2], kParts[3], parts[0].item};
  void* entries[5] = {};
  if (!vmods::findItems(hashes, 5, entries)) {
    util::log("siren: the item catalog couldn't be read");
    return false;
  }
  if (entries[4] != parts[0].entry) {
    util::log("siren: the catalog's %08X is %llX, the car's %llX: not the definitions, searching", parts[0].item,
              (unsigned long long)(uintptr_t)entries[4], (unsigned long long)(uintptr_t)parts[0].entry);
    return false;
  }
  for (int i = 0; i < 4; ++i)
    if (!isDefinition(entries[i], i)) {
      util::log("siren: %08X isn't in the catalog as a definition (%llX)", kParts[i],
                (unsigned long long)(uintptr_t)entries[i]);
      return false;
    }
  // Stored only after all four passed, so a refusal above leaves the earlier pointers as they
  // were.
  for (int i = 0; i < 4; ++i) g_definitions[i] = entries[i];
  return true;
}
}  // namespace

// The arguments swap places here: ammo::guardedCopy takes the source first.
bool guardedCopy(void* destination, const void* source, size_t count) {
  return ammo::guardedCopy(source, destination, count);
}

// A record passes when its first 8 bytes point into the game image, bytes 8 and 9 are 0xFFFF, and
// the hash at offset 32 is the one for this index. The reads are guarded, so a stale pointer gives
// false rather than a crash.
bool isDefinition(const void* pointer, int index) {
  if (!pointer || index < 0 || index > 3) return false;
  if (!g_imageStart) readImageRange();
  uint8_t head[16];
  uint32_t hash = 0;
  if (!guardedCopy(head, pointer, sizeof head) || !guardedCopy(&hash, (const uint8_t*)pointer + 32, 4)) return false;
  uint64_t image = 0;
  uint16_t mark = 0;
  memcpy(&image, head, 8);
  memcpy(&mark, head + 8, 2);
  return inImage(image) && mark == 0xFFFF && hash == kParts[index];
}

bool definitionsValid() {
  for (int i = 0; i < 4; ++i)
    if (!isDefinition(g_definitions[i], i)) return false;
  return true;
}

// Walks the address space region by region until all four definitions validate, the range ends or
// VirtualQuery fails. Finds go straight into g_definitions. The stop test runs between regions, so
// a region once begun is read to its end.
void scanRange(uint64_t start, uint64_t end, uint8_t* buffer, uint64_t& yieldCount, uint64_t& totalCount) {
  const uint64_t bufferStart = (uint64_t)(uintptr_t)buffer, bufferEnd = bufferStart + kChunk;
  uint64_t p = start;
  while (!definitionsValid()) {
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery((const void*)(uintptr_t)p, &mi, sizeof mi)) return;
    const uint64_t regionEnd = std::min<uint64_t>((uint64_t)(uintptr_t)mi.BaseAddress + mi.RegionSize, end);
    if (p >= regionEnd) return;
    if (readable(mi)) {
      // Records are looked for on 16-byte boundaries, so the start is rounded down to one.
      for (uint64_t q = p & ~15ull; q < regionEnd;) {
        const size_t n = (size_t)std::min<uint64_t>(kChunk, regionEnd - q);
        const uint64_t at = q;
        q += n;
        // The buffer holds copies of what was just read. Scanning it could match such a copy and
        // store a pointer into memory that is freed after the search.
        if (at < bufferEnd && at + n > bufferStart) continue;
        // q has already moved past this chunk, so a failed copy skips it whole and adds nothing to
        // the counts.
        if (!guardedCopy(buffer, (const void*)(uintptr_t)at, n)) continue;
        // The next chunk starts at the first 16-byte step this one could not
        // hold whole (a record is 36 bytes).
        if (q < regionEnd && n >= 36) q = at + ((n - 36) / 16 + 1) * 16;
        for (size_t i = 0; n >= 36 && i + 36 <= n; i += 16) {
          uint32_t hash;
          memcpy(&hash, buffer + i + 32, 4);
          for (int j = 0; j < 4; ++j) {
            if (hash != kParts[j]) continue;
            uint16_t mark;
            uint64_t image;
            memcpy(&mark, buffer + i + 8, 2);
            memcpy(&image, buffer + i, 8);
            // The hash alone could turn up in unrelated data, so the mark and image pointer must
            // agree. A slot that already validates keeps its first find; a stale one is replaced.
            if (mark == 0xFFFF && inImage(image) && !isDefinition(g_definitions[j], j))
              g_definitions[j] = (void*)(uintptr_t)(at + i);
          }
        }
        totalCount += q - at;  // bytes new to this chunk
        yieldCount += q - at;
        if (yieldCount > kYieldEvery) {
          yieldCount = 0;
          ++g_search.yields;
          hookapi::scriptWait(0);
          readImageRange();
        }
      }
    }
    // Moves by the region's real end, not the clipped one; past the range, the check above then
    // returns.
    p = (uint64_t)(uintptr_t)mi.BaseAddress + mi.RegionSize;
  }
}

// The search's buffer while it runs: the search yields frames, and a reload
// then deletes its fiber.
namespace {
uint8_t* g_buffer = nullptr;
}

void shutdown() {
  if (g_buffer) VirtualFree(g_buffer, 0, MEM_RELEASE);
  g_buffer = nullptr;
}

// Leaves its finds in g_definitions, so the caller asks definitionsValid() for the outcome. The
// wide pass around the car's parts comes first, then the first 64 KiB of up to four allocations
// those parts lie in.
void searchMemory(const std::vector<vmods::FittedItem>& fittedParts) {
  g_search = Search{};
  // Frees a buffer still held from a search that didn't reach its end.
  shutdown();
  uint8_t* buffer = (uint8_t*)VirtualAlloc(nullptr, kChunk, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!buffer) return;
  g_buffer = buffer;
  uint64_t lowest = 0, highest = 0;
  std::vector<uint64_t> blocks;
  for (const vmods::FittedItem& f : fittedParts) {
    const uint64_t d = (uint64_t)(uintptr_t)f.entry;
    if (!lowest || d < lowest) lowest = d;
    if (d > highest) highest = d;
    // Placed after the bounds are updated, so every part widens the near range even when four
    // blocks are already listed.
    if (blocks.size() >= 4) continue;
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery(f.entry, &mi, sizeof mi)) continue;
    const uint64_t base = (uint64_t)(uintptr_t)mi.AllocationBase;
    if (std::find(blocks.begin(), blocks.end(), base) == blocks.end()) blocks.push_back(base);
  }
  uint64_t yieldCount = 0, total = 0;
  if (highest) {
    // Keeps the subtraction from wrapping below zero. With the lowest part at 0x100000000 the scan
    // starts at 0xF8000000; at 0x7000000, less than 128 MB up, it starts at 0x10000.
    const uint64_t from = lowest > kNear ? lowest - kNear : 0x10000;
    scanRange(from, highest + kNear, buffer, yieldCount, total);
  }
  const uint64_t nearby = total;
  for (uint64_t b : blocks) {
    if (definitionsValid()) break;
    scanRange(b, b + kChunk, buffer, yieldCount, total);
  }
  shutdown();
  g_search.blocks = (int)blocks.size();
  g_search.read = total;
  g_search.nearby = nearby;
  util::log("siren: %d block(s), %llu MB read (%llu MB near the car's parts)", (int)blocks.size(),
            (unsigned long long)(total >> 20), (unsigned long long)(nearby >> 20));
}

void fit(const game::Entity& vehicle) {
  vmods::VehicleMods mods;
  std::vector<vmods::FittedItem> parts;
  if (!readParts(vehicle, mods, parts)) {
    util::notify("Police Siren: can't read this vehicle's parts");
    return;
  }
  if (!g_imageStart) readImageRange();
  if (!definitionsValid()) {
    const double t0 = util::now();
    const bool catalogue = !parts.empty() && fromCatalogue(parts);
    if (!catalogue) {
      if (parts.empty()) {
        util::notify("Police Siren: can't read this vehicle's parts");
        return;
      }
      searchMemory(parts);
    }
    const bool found = definitionsValid();
    util::log("siren: definitions %s in %.1f s (%s)", found ? "found" : "NOT found", util::now() - t0,
              catalogue ? "the item catalog" : "a memory search");
    if (!found) {
      util::notify("Police Siren: the game's siren parts weren't found");
      return;
    }
    // The search may have let frames pass, so the vehicle can be gone and the first reading out of
    // date.
    if (!readParts(vehicle, mods, parts)) {
      util::notify("Police Siren: the vehicle is gone");
      return;
    }
  }
  // Counted over all four first, so that a refusal reports every part on.
  bool on[4] = {};
  int added = 0, already = 0;
  for (int i = 0; i < 4; ++i) {
    // Or-ed per part, so an item listed twice still counts once in the total.
    for (const vmods::FittedItem& f : parts) on[i] |= f.item == kParts[i];
    already += on[i];
  }
  for (int i = 0; i < 4; ++i) {
    if (on[i]) continue;
    if (!vmods::addPart(mods, g_definitions[i])) {
      util::log("siren: the game refused %08X after %d added", kParts[i], added);
      // With one part on beforehand and one added before the refusal, this reports 2 of 4.
      util::notify("Police Siren: the game refused a part (%d of 4 on)", added + already);
      return;
    }
    ++added;
  }
  // The routine answers without saying whether the vehicle took the part:
  // what is on is read back.
  if (added) {
    if (!readParts(vehicle, mods, parts)) {
      util::notify("Police Siren: the vehicle is gone");
      return;
    }
    int now = 0;
    uint32_t missing = 0;
    for (int i = 0; i < 4; ++i) {
      bool has = false;
      for (const vmods::FittedItem& f : parts) has |= f.item == kParts[i];
      now += has;
      // Keeps the first missing part for the log; the count covers all four.
      if (!has && !missing) missing = kParts[i];
    }
    if (missing) {
      util::log("siren: %08X isn't on after adding (%d of 4 on): the vehicle didn't take it", missing, now);
      util::notify("Police Siren: the game refused a part (%d of 4 on)", now);
      return;
    }
  }
  util::log("siren: %d part(s) added, %d already on", added, already);
  if (added)
    util::notify("Police siren added: the horn turns it on and off");
  else
    util::notify("This vehicle already has a siren: use the horn");
}

void add(const game::Entity& vehicle) {
  if (build() != kKnownBuild) {
    util::notify("Police Siren: needs game build 1.0.2.1");
    return;
  }
  if (g_busy) {
    util::notify("Police Siren: a moment, still adding");
    return;
  }
  // Set before queueing, so the job's own reset can't be overwritten by a later set here.
  g_busy = 1;
  if (!jobs::enqueue("police siren", [vehicle] {
        fit(vehicle);
        g_busy = 0;
      }))
    g_busy = 0;
}

void* const* definitions() { return g_definitions; }
const Search& lastSearch() { return g_search; }
bool busy() { return g_busy != 0; }

void setBuildForTests(uint32_t b) { g_buildForTests = b; }
void resetForTests() {
  g_busy = 0;
  for (void*& d : g_definitions) d = nullptr;
  g_imageStart = g_imageEnd = 0;
  g_buildForTests = 0;
  g_search = Search{};
}

}  // namespace siren
