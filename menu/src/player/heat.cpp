/*
 * Finds police records by scanning the process's private read-write memory for a type-and-marker
 * pair, then checks a copy of each candidate before trusting its address. Clearing heat swaps a
 * record's type word to 0, while the icon requests zero or restore word ranges inside records held
 * in a shared state. Long searches run as jobs and yield to the game, so a busy flag keeps a
 * second job from starting and a reapply flag carries over icon changes made meanwhile. Addresses
 * are checked again before records are changed, because the game can drop or reuse a record at any
 * time.
 */
#include "player/heat.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "player/profile_game.h"
#include "weapons/ammo.h"

namespace heat {

// Order matters: the position plus one is the heat level, so a record whose type is 0x79899614, at
// index 2, has level 3.
const uint32_t kTypeHashes[6] = {0xDCE6E966u, 0xB846A9F9u, 0x79899614u, 0x622EEB4Eu, 0x5D81EFFBu, 0x9326A70Cu};

namespace {
constexpr size_t kChunk = 0x10000;
constexpr uintptr_t kTop = 0x200000000ull;
constexpr int kHitsPerChunk = 64;
// Ranges by block index, the same index as the flags: 32, 12 and 8 bytes, so 8, 3 and 2 words. A
// range over 32 bytes would overrun the eight saved words.
constexpr uint32_t kBlockFrom[3] = {16, 48, 112}, kBlockTo[3] = {48, 60, 120};

struct State {
  // True means the icon is shown; a flag is only the wish, and applyFlags carries it into the
  // records.
  bool flags[3] = {true, true, true};  // appearance, clothing, vehicle
  std::vector<KeptRecord> kept;
  bool busy = false;
  bool reapply = false;
  double nextCheck = 0.0;
};
State g;

bool knownBuild() { return profilegame::build() == profilegame::kKnownBuild; }

// The counts must be plausible as well as the marker: the word at 192 may not be below the one at
// 196, so 3 and 2 pass but 2 and 3 fail. A cleared type of 0 matches no hash and gives level 0.
int levelOf(const unsigned char* r) {
  uint32_t w[4], type, marker;
  memcpy(&w[0], r, 4);
  memcpy(&w[1], r + 4, 4);
  memcpy(&w[2], r + 192, 4);
  memcpy(&w[3], r + 196, 4);
  memcpy(&type, r + 208, 4);
  memcpy(&marker, r + 212, 4);
  if (w[0] < 1 || w[0] > 255 || w[1] != 1 || w[2] > 255 || w[2] < w[3] || w[3] < 1 || marker != kMarker) return 0;
  for (int i = 0; i < 6; ++i)
    if (type == kTypeHashes[i]) return i + 1;
  return 0;
}

struct Scan {
  const unsigned char* at;
  size_t n;
  uintptr_t hits[kHitsPerChunk];
  int count;
};
void runScan(void* arg) {
  Scan* s = static_cast<Scan*>(arg);
  // Steps of 8 suffice for records aligned to 8 bytes, since the type sits at offset 208, a
  // multiple of 8, with the marker right behind it.
  for (size_t off = 0; off + 8 <= s->n && s->count < kHitsPerChunk; off += 8) {
    const uint32_t* w = (const uint32_t*)(s->at + off);
    if (w[1] != kMarker) continue;
    for (uint32_t t : kTypeHashes)
      if (w[0] == t) {
        s->hits[s->count++] = (uintptr_t)(s->at + off);
        break;
      }
  }
}

// Takes the type it has just read as the expected value, so the swap to 0 does not happen if the
// game changed the word in between.
bool clearOne(uintptr_t address) {
  unsigned char r[kRecordSize];
  if (address <= 0xFFFF || !ammo::guardedCopy((const void*)address, r, kRecordSize)) return false;
  if (!levelOf(r)) {
    SecureZeroMemory(r, kRecordSize);
    return false;
  }
  uint32_t type;
  memcpy(&type, r + 208, 4);
  SecureZeroMemory(r, kRecordSize);
  return ammo::guardedCompareExchange((volatile uint32_t*)(address + 208), type, 0);
}

// Hiding icons never makes a record look gone, because the icon ranges avoid every offset levelOf
// reads. Dropping a record also discards its saved icon words.
void dropGone() {
  g.kept.erase(std::remove_if(g.kept.begin(), g.kept.end(),
                              [](const KeptRecord& k) { return recordLevel(k.address) == 0; }),
               g.kept.end());
}
void allOn() { g.flags[0] = g.flags[1] = g.flags[2] = true; }

void keep(uintptr_t address) {
  for (const KeptRecord& k : g.kept)
    if (k.address == address) return;
  KeptRecord k;
  k.address = address;
  for (int b = 0; b < 3; ++b) {
    k.blocks[b].from = kBlockFrom[b];
    k.blocks[b].to = kBlockTo[b];
  }
  g.kept.push_back(k);
}

void clearBlock(uintptr_t address, IconBlock& b) {
  // A second pass would read the zeros written by the first and overwrite the saved words with
  // them.
  if (b.cleared) return;
  uint32_t words[8];
  const size_t n = (b.to - b.from) / 4;
  if (!ammo::guardedCopy((const void*)(address + b.from), words, n * 4)) return;
  for (size_t i = 0; i < n; ++i) {
    b.saved[i] = 0;
    // Only words really swapped are saved. If a block reads 5, 0, 7 and the 7 changes before its
    // swap, the saved words are 5, 0, 0 and the restore leaves the last one alone.
    if (words[i] != 0 && ammo::guardedCompareExchange((volatile uint32_t*)(address + b.from + 4 * i), words[i], 0))
      b.saved[i] = words[i];
  }
  b.cleared = true;
}
void restoreBlock(uintptr_t address, IconBlock& b) {
  if (!b.cleared) return;
  const size_t n = (b.to - b.from) / 4;
  for (size_t i = 0; i < n; ++i)
    if (b.saved[i] != 0) ammo::guardedCompareExchange((volatile uint32_t*)(address + b.from + 4 * i), 0, b.saved[i]);
  b.cleared = false;
}

void applyFlags() {
  dropGone();
  for (KeptRecord& k : g.kept)
    for (int b = 0; b < 3; ++b) {
      if (g.flags[b])
        restoreBlock(k.address, k.blocks[b]);
      else
        clearBlock(k.address, k.blocks[b]);
    }
}

void report() {
  const std::string on = i18n::tr("on"), off = i18n::tr("off");
  const int n = (int)g.kept.size();
  util::notify(n == 1 ? "Clothing icon %s, appearance icon %s, vehicle icon %s (%d police record)"
                      : "Clothing icon %s, appearance icon %s, vehicle icon %s (%d police records)",
               (g.flags[1] ? on : off).c_str(), (g.flags[0] ? on : off).c_str(), (g.flags[2] ? on : off).c_str(), n);
}

void runJob(const char* name, std::function<void()> action) {
  if (g.busy) {
    util::notify("Heat: still looking for the police records, a moment");
    return;
  }
  // Set before enqueueing; were the job to run inside that call, setting it afterwards would leave
  // it stuck on.
  g.busy = true;
  if (!jobs::enqueue(name, [action] {
        action();
        g.busy = false;
        if (g.reapply) {
          g.reapply = false;
          applyFlags();
          if (!g.kept.empty()) report();
        }
      }))
    g.busy = false;
}
}  // namespace

bool* appearanceIcon() { return &g.flags[0]; }
bool* clothingIcon() { return &g.flags[1]; }
bool* vehicleIcon() { return &g.flags[2]; }
bool busy() { return g.busy; }
const std::vector<KeptRecord>& kept() { return g.kept; }

int recordLevel(uintptr_t address) {
  unsigned char r[kRecordSize];
  if (address <= 0xFFFF || !ammo::guardedCopy((const void*)address, r, kRecordSize)) return 0;
  const int level = levelOf(r);
  // The copy must not look like a record to a later search of this stack.
  SecureZeroMemory(r, kRecordSize);
  return level;
}

int search(std::vector<uintptr_t>* out, int most) {
  const double started = util::now();
  double pause = started;
  uint64_t bytes = 0;
  int hits = 0;
  const size_t before = out->size();
  uintptr_t at = 0x10000;
  std::vector<unsigned char> none;
  while ((int)(out->size() - before) < most) {
    MEMORY_BASIC_INFORMATION mi{};
    if (VirtualQuery((LPCVOID)at, &mi, sizeof mi) != sizeof mi) break;
    const uintptr_t start = (uintptr_t)mi.BaseAddress, end = start + mi.RegionSize;
    if (end <= start || end <= at) break;
    const DWORD p = mi.Protect;
    // Guard pages are skipped because touching one raises an exception and uses up its guard.
    if (mi.State == MEM_COMMIT && mi.Type == MEM_PRIVATE && (p & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) &&
        !(p & (PAGE_NOACCESS | PAGE_GUARD))) {
      for (uintptr_t c = start; c < end && c < kTop && (int)(out->size() - before) < most; c += kChunk) {
        Scan s{(const unsigned char*)c, (size_t)std::min<uintptr_t>(kChunk, end - c), {}, 0};
        guard::callGuarded(runScan, &s);
        bytes += s.n;
        hits += s.count;
        for (int i = 0; i < s.count && (int)(out->size() - before) < most; ++i) {
          // The hit is the address of the type word, so the record starts 208 bytes earlier.
          const uintptr_t record = s.hits[i] - 208;
          if (s.hits[i] < 208 || recordLevel(record) == 0) continue;
          if (std::find(out->begin() + before, out->end(), record) == out->end()) out->push_back(record);
        }
        // Hands control back after about 4 ms of scanning, so other code may change the flags
        // before the search returns.
        if (util::now() - pause >= 0.004) {
          hookapi::scriptWait(0);
          pause = util::now();
        }
      }
    }
    if (end > 0x1FFFFFFFFull) break;
    at = end;
  }
  const int found = (int)(out->size() - before);
  util::log("heat: searched %zu MB in %.1f s: %d candidate(s), %d police record(s)", (size_t)(bytes >> 20),
            util::now() - started, hits, found);
  return found;
}

int clearRecords(int* highest) {
  if (highest) *highest = 0;
  if (!knownBuild()) return -1;
  // clearHeat's job has already set the flag, so the earlier value is put back rather than false,
  // which would end the busy state too soon.
  const bool wasBusy = g.busy;
  g.busy = true;
  int count = 0, top = 0;
  auto clear = [&](uintptr_t address) {
    const int level = recordLevel(address);
    if (level && clearOne(address)) {
      ++count;
      top = std::max(top, level);
    }
  };
  // Kept records go first; once cleared they fail the level check, so the search cannot count them
  // twice.
  for (const KeptRecord& k : g.kept) clear(k.address);
  std::vector<uintptr_t> found;
  search(&found, 32);
  for (uintptr_t a : found) clear(a);
  dropGone();
  if (g.kept.empty()) allOn();
  g.busy = wasBusy;
  util::log("heat: %d record(s) cleared (highest heat level %d)", count, top);
  if (highest) *highest = top;
  return count;
}

void requestIcons(const char* jobName) {
  if (!knownBuild()) {
    util::notify("Heat: needs game build 1.0.2.1");
    allOn();
    return;
  }
  if (g.busy) {
    g.reapply = true;
    return;
  }
  dropGone();
  if (!g.kept.empty()) {
    applyFlags();
    report();
    return;
  }
  runJob(jobName, [] {
    std::vector<uintptr_t> found;
    search(&found, 32);
    for (uintptr_t a : found) keep(a);
    // applyFlags below reads the flags as they are now, including changes made during the search,
    // so a pending reapply would only repeat the work and the notice.
    g.reapply = false;
    if (!found.empty()) {
      applyFlags();
      report();
    } else {
      allOn();
      util::notify("No heat: the icons only show while the police are searching");
    }
  });
}

void applyIcons() { requestIcons("Looking for the police records"); }

void clearIdentification() {
  g.flags[0] = g.flags[1] = g.flags[2] = false;
  requestIcons("Clearing your identification");
}

void clearHeat() {
  if (!knownBuild()) {
    util::notify("Heat: needs game build 1.0.2.1");
    return;
  }
  runJob("Clearing the heat", [] {
    int top = 0;
    const int n = clearRecords(&top);
    if (n == 1)
      util::notify("Heat cleared (%d police record, heat level %d)", n, top);
    else if (n > 1)
      util::notify("Heat cleared (%d police records, heat level %d)", n, top);
    else
      util::notify("No heat to clear");
  });
}

std::string levelText() {
  if (g.busy) return "...";
  int top = 0;
  for (const KeptRecord& k : g.kept) top = std::max(top, recordLevel(k.address));
  return top ? std::to_string(top) : "-";
}

void turnOff() {
  allOn();
  if (!g.busy) applyFlags();
}

void tick(double now) {
  if (now < g.nextCheck || g.busy) return;
  if (g.kept.empty()) return;
  // With records kept, checks run at most once a second: one at 10.0 makes the next due at 11.0.
  // When the last record goes, the flags return to shown.
  g.nextCheck = now + 1.0;
  dropGone();
  if (g.kept.empty()) allOn();
}

// Forgets the saved icon words without writing them back to the records.
void resetState() { g = State{}; }

}  // namespace heat
