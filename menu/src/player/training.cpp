/*
 * Finds both characters' training blocks in a game heap, shows and edits their level, points and
 * workouts, and holds locked values. tick() drives it: locate() checks the known entries or scans
 * the heap a piece per call, then the stats are read and locked ones written back. The edit
 * functions go through readStat and writeStat, which follow the entry to its block again each
 * time, so a moved block isn't written through an old address. Locks are kept in an ini file, and
 * load() has to run before tick() does anything.
 */
#include "player/training.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/native.h"
#include "core/world.h"
#include "player/profile_game.h"
#include "ui/nav.h"

namespace trainingMenu {

namespace {
constexpr uintptr_t kHeapStart = 0xABCE178, kHeapSize = 0xABCE1B0, kMarker = 0xABC4750;
// These arrays are indexed by slot, 0 for Jason and 1 for Lucia, the reverse of what
// storyCharacter returns.
constexpr uint32_t kCharHash[2] = {0x072B3FF4u, 0xD058819Fu};
constexpr uint32_t kOwnerHash[2] = {0x25350E5Cu, 0xB3634B85u};
constexpr uint32_t kStatHash[3] = {0xBA36579Au, 0x151FA137u, 0xE391E9E5u};
constexpr uint64_t kSwitchInProgress = 0xAD6886E212DF34E0ull, kFadedOut = 0x20D007B80AB8D37Full;
constexpr uint64_t kStatValid = 0xE368BC003B701E68ull, kStatGet = 0x37FD10C1898043D5ull,
                   kStatSet = 0x6A19A1115B220A20ull;
constexpr uint64_t kCharIndex = 0x0CDE8ACB5D22736Dull, kAttrGet = 0x5BEA2E0B99571F5Aull,
                   kAttrSet = 0xC9441974E6FA0BD7ull;
constexpr uint64_t kCharacterHash = 0x6BB683FC651CCE47ull, kPlayerIndex = 0x26A8372BB81C7A4Full,
                   kPlayerPedId = 0x6471F11FF69D8A77ull, kRank = 0xD6FBF21F5B371DC1ull,
                   kBaseRank = 0xA2B82B1AA25ED1FDull, kHealth = 0x158C3F087DC97878ull,
                   kMaxHealth = 0x92E8F3C3EA28A89Full;
constexpr size_t kChunk = 0x10000;
// Sixteen chunks of 64 KB make 1 MB per call, so the largest heap accepted, 64 MB, takes 64 calls.
constexpr int kChunksPerCall = 16;
const char* const kNames[2] = {"Jason", "Lucia"};

const uint64_t* callNone(uint64_t id) {
  game::begin(id);
  return game::call();
}

// Points at a table and a position in it, not at the block, so the path can be checked again
// before each use.
struct Entry {
  uintptr_t table = 0;
  uint32_t index = 0;
  bool set() const { return table != 0; }
};
struct Heap {
  uintptr_t start = 0;
  uint64_t size = 0;
  uintptr_t marker = 0;
  bool operator==(const Heap& o) const { return start == o.start && size == o.size && marker == o.marker; }
};

// The locks are indexed by slot * 3 + stat, so Lucia's cardio is 1 * 3 + 1 = 4. current holds the
// entries in use, while candidate and ambiguous belong to the scan still running.
struct State {
  bool loaded = false;
  Lock locks[6];
  Vitals vit[2];
  Entry current[2], candidate[2];
  bool ambiguous[2] = {false, false};
  uint64_t cursor = 0;
  int retries = 0;
  double nextScan = 0.0;
  Heap heap;
  bool heapKept = false;
  int available = 0;
  double nextTick = 0.0;
  // -2 stands for no training page on screen and -1 for a character who is neither of the two.
  int mark = -2;
  std::vector<unsigned char> chunk;
};
State g;

void clearLocated() {
  for (int s = 0; s < 2; ++s) {
    g.current[s] = {};
    g.candidate[s] = {};
    g.ambiguous[s] = false;
  }
  g.cursor = 0;
  g.retries = 0;
  g.nextScan = 0.0;
}

// Compares by subtraction so that a wild address or length can't wrap around. With a size of 4096
// and n = 40, the last offset that passes is 4056.
bool inHeap(uintptr_t at, uint64_t n) {
  const uintptr_t start = g.heap.start;
  return at >= start && n <= g.heap.size && at - start <= g.heap.size - n;
}

template <typename T>
bool read(uintptr_t at, T* out) {
  return inHeap(at, sizeof(T)) && profilegame::readExact(at, out, sizeof(T));
}

// The heap's bounds and marker, or false when it is absent.
bool readHeap(Heap* out) {
  const uintptr_t base = profilegame::base();
  uint64_t start = 0, size = 0;
  if (!profilegame::readExact(base + kHeapStart, &start, 8) || !profilegame::readExact(base + kHeapSize, &size, 8))
    return false;
  // Filled in before the checks, so the caller can compare the bounds even when the result is
  // false.
  out->start = (uintptr_t)start;
  out->size = size;
  out->marker = base + kMarker;
  // The last test catches a start and size whose sum overflows.
  if (start == 0 || size < 4096 || size > 0x4000000 || start + size < start) return false;
  uintptr_t at = (uintptr_t)start;
  const uintptr_t end = (uintptr_t)(start + size);
  // Walks the regions that cover the heap. A single one that isn't committed, private or mapped,
  // and writable rejects the whole heap.
  while (at < end) {
    MEMORY_BASIC_INFORMATION mi{};
    if (VirtualQuery((LPCVOID)at, &mi, sizeof mi) != sizeof mi) return false;
    if (mi.State != MEM_COMMIT || (mi.Type != MEM_PRIVATE && mi.Type != MEM_MAPPED)) return false;
    if (mi.Protect != PAGE_READWRITE && mi.Protect != PAGE_WRITECOPY) return false;
    const uintptr_t blockEnd = (uintptr_t)mi.BaseAddress + mi.RegionSize;
    // Without progress the walk would loop forever.
    if (blockEnd <= at) return false;
    at = blockEnd;
  }
  return true;
}

// Tests the 40-byte header: the heap's marker, a first number between 1 and the second, at most
// 256 entries and an entry size of 24. count is set only on success.
bool tableAccepted(uintptr_t table, uint32_t* count) {
  unsigned char h[40];
  if (!inHeap(table, 40) || !profilegame::readExact(table, h, 40)) return false;
  uint64_t marker, size;
  uint32_t first, n;
  memcpy(&marker, h, 8);
  memcpy(&first, h + 8, 4);
  memcpy(&n, h + 12, 4);
  memcpy(&size, h + 16, 8);
  if (marker != g.heap.marker || first == 0 || first > n || n > 256 || size != 24) return false;
  // The entries must fit in the heap as well: 256 of them need 40 + 6144 = 6184 bytes.
  if (!inHeap(table, 40 + 24ull * n)) return false;
  *count = n;
  return true;
}

// Rejects a block with any number outside the slot's limits. The casts to unsigned refuse negative
// numbers with the same comparison.
bool blockValid(int slot, const unsigned char* b) {
  int32_t v[14];
  memcpy(v, b, 56);
  if ((uint32_t)v[0] != kCharHash[slot]) return false;
  if (v[1] < 0 || v[1] > (slot == 0 ? 15 : 19)) return false;
  // v[5], v[8] and v[11] start the three stats, at the bytes 20, 32 and 44 that offsetOf uses.
  if ((uint32_t)v[2] > 3) return false;
  if (v[5] < 0 || v[5] > (slot == 0 ? 3 : 4) || v[6] < 0 || (uint32_t)v[7] > 3) return false;
  if (v[8] < 0 || v[8] > 3 || v[9] < 0 || (uint32_t)v[10] > 3) return false;
  if (v[11] < 0 || v[11] > 3 || v[12] < 0) return false;
  return true;
}

// The block's address and contents when the entry holds for the slot.
bool checkEntry(int slot, const Entry& e, uintptr_t* block, unsigned char* bytes) {
  uint32_t count = 0;
  if (!e.set() || !tableAccepted(e.table, &count) || e.index >= count) return false;
  // The path goes from the table entry to an 88-byte record and on to the block. Each pointer is
  // tested against the heap before it is followed, and both the entry and the record must carry
  // the slot's hash.
  const uintptr_t entry = e.table + 40 + 24ull * e.index;
  uint64_t hash = 0, record = 0;
  if (!read(entry + 8, &hash) || hash != kCharHash[slot] || !read(entry + 16, &record)) return false;
  unsigned char r[88];
  if (!inHeap((uintptr_t)record, 88) || !profilegame::readExact((uintptr_t)record, r, 88)) return false;
  uint32_t id, s, owner;
  uint64_t p;
  memcpy(&id, r + 12, 4);
  memcpy(&s, r + 16, 4);
  memcpy(&owner, r + 20, 4);
  memcpy(&p, r + 80, 8);
  if (id != kCharHash[slot] || s != (uint32_t)slot || owner != kOwnerHash[slot]) return false;
  // The block begins 8 bytes after the record's pointer and is 56 bytes long, 64 in all.
  if (!inHeap((uintptr_t)p, 64) || !inHeap((uintptr_t)p + 8, 56)) return false;
  unsigned char b[56];
  if (!profilegame::readExact((uintptr_t)p + 8, b, 56) || !blockValid(slot, b)) return false;
  // Both outputs may be null and are written only once everything has passed.
  if (block) *block = (uintptr_t)p + 8;
  if (bytes) memcpy(bytes, b, 56);
  return true;
}

// Bit 0 is Jason and bit 1 is Lucia. An entry that no longer holds is forgotten, which makes
// locate() look for it again.
int checkCurrent() {
  int bits = 0;
  for (int s = 0; s < 2; ++s) {
    if (!g.current[s].set()) continue;
    if (checkEntry(s, g.current[s], nullptr, nullptr))
      bits |= 1 << s;
    else
      g.current[s] = {};
  }
  return bits;
}

void offer(int slot, const Entry& e) {
  uintptr_t block = 0;
  if (!checkEntry(slot, e, &block, nullptr)) return;
  if (g.candidate[slot].set()) {
    uintptr_t before = 0;
    // Two entries that lead to the same block are no conflict. A different block, or an earlier
    // candidate that stopped holding, leaves the slot without a clear answer.
    if (!checkEntry(slot, g.candidate[slot], &before, nullptr) || before != block) g.ambiguous[slot] = true;
  }
  g.candidate[slot] = e;
}

void scanTable(uintptr_t table) {
  uint32_t count = 0;
  if (!tableAccepted(table, &count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t hash = 0;
    // An entry that can't be read is passed over and the rest are still tried.
    if (!read(table + 40 + 24ull * i + 8, &hash)) continue;
    for (int s = 0; s < 2; ++s)
      if (hash == kCharHash[s]) offer(s, {table, i});
  }
}

// Levels count from 0 here and from 1 on the page: Lucia's strength goes up to 4, shown as 5, and
// the others to 3, shown as 4.
int32_t levelTop(int slot, int stat) { return slot == 1 && stat == 0 ? 4 : 3; }

bool offsetOf(int stat, size_t* at, size_t* n) {
  static const size_t kAt[3] = {20, 32, 44};
  if (stat < 0 || stat > 2) return false;
  *at = kAt[stat];
  *n = stat == 2 ? 8 : 12;
  return true;
}

Triple tripleOf(const unsigned char* b, int stat) {
  size_t at = 0, n = 0;
  offsetOf(stat, &at, &n);
  Triple t;
  memcpy(&t.level, b + at, 4);
  memcpy(&t.points, b + at + 4, 4);
  if (stat != 2) memcpy(&t.workouts, b + at + 8, 4);
  return t;
}

// Compares the bounds as they are now with the ones locate() kept, since the heap may have changed
// since the last tick.
bool sameHeap() {
  Heap now;
  const bool ok = readHeap(&now);
  return ok && g.heapKept && now == g.heap;
}

bool hasCharacterNatives() {
  return game::hasNative(kCharIndex) && game::hasNative(kAttrGet) && game::hasNative(kAttrSet);
}

void syncStatSystem(int slot, int stat, int32_t level) {
  uint32_t id[4] = {0x29BF0DEEu, kStatHash[stat], kOwnerHash[slot], 0xFFFFFFFFu};
  game::begin(kStatValid);
  game::push((const void*)id);
  // Stops quietly when the statistic isn't valid, can't be read or already has this level.
  if (!game::readBool(game::call())) return;
  int64_t value = -1;
  game::begin(kStatGet);
  game::push((const void*)id);
  game::push((const void*)&value);
  if (!game::readBool(game::call()) || value == level) return;
  game::begin(kStatSet);
  game::push((const void*)id);
  game::push(level);
  game::call();
}

void keepHeld(int slot, int stat, const Triple& t) {
  Lock& l = g.locks[slot * 3 + stat];
  l.level = t.level;
  l.points = t.points;
  l.workouts = t.workouts;
}

std::wstring iniPath() { return util::dataFolder() + L"training.ini"; }
std::string keyOf(int slot, int stat, const char* end) {
  static const char* const kStats[3] = {"strength.", "cardio.", "focus."};
  return std::string(slot == 0 ? "jason." : "lucia.") + kStats[stat] + end;
}

bool anyLock(int slot) {
  for (int s = 0; s < 3; ++s)
    if (g.locks[slot * 3 + s].locked) return true;
  return false;
}
}  // namespace

Lock& lock(int slot, int stat) { return g.locks[slot * 3 + stat]; }
int available() { return g.available; }
double nextScan() { return g.nextScan; }

// Returns the bits of the characters whose entries hold now. wanted uses the same bits and decides
// whether a missing one is worth a scan.
int locate(double now, int wanted) {
  // A different build, no player ped, a character switch or a faded-out screen drops all entries,
  // and the search starts over afterwards.
  if (profilegame::build() != profilegame::kKnownBuild || game::playerPed().zero() ||
      game::readBool(callNone(kSwitchInProgress)) || game::readBool(callNone(kFadedOut))) {
    clearLocated();
    return 0;
  }
  Heap fresh;
  const bool present = readHeap(&fresh);
  // Entries are addresses inside the old heap, so a change of start, size or marker makes them
  // worthless, a half-done scan included.
  if (!g.heapKept || !(fresh == g.heap)) {
    clearLocated();
    g.heap = fresh;
    g.heapKept = true;
  }
  if (!present) {
    g.heapKept = false;
    return 0;
  }
  const int bits = checkCurrent();
  // No scan starts while all wanted characters are known, but one already begun is carried on to
  // the end. nextScan spaces out the attempts.
  if ((g.cursor == 0 && (wanted & ~bits) == 0) || now < g.nextScan) return bits;
  g.chunk.resize(kChunk);
  for (int c = 0; c < kChunksPerCall && g.cursor < g.heap.size; ++c) {
    const size_t n = (size_t)std::min<uint64_t>(kChunk, g.heap.size - g.cursor);
    const uintptr_t at = g.heap.start + (uintptr_t)g.cursor;
    if (!profilegame::readExact(at, g.chunk.data(), n)) {
      clearLocated();
      return 0;
    }
    // The marker is looked for at every eighth byte from the heap's start. The chunk size is a
    // multiple of 8, so no such word is split between two chunks.
    for (size_t off = 0; off + 8 <= n; off += 8) {
      uint64_t word;
      memcpy(&word, g.chunk.data() + off, 8);
      if (word == g.heap.marker) scanTable(at + off);
    }
    g.cursor += n;
  }
  // The scan isn't through yet: the cursor keeps the place for the next call, and only the entries
  // already known are reported.
  if (g.cursor < g.heap.size) return bits;
  int found = 0;
  for (int s = 0; s < 2; ++s) {
    // An ambiguous slot gets nothing rather than a guess. The others are checked once more,
    // because the scan may have taken many calls.
    g.current[s] = g.ambiguous[s] ? Entry{} : g.candidate[s];
    if (g.current[s].set() && checkEntry(s, g.current[s], nullptr, nullptr))
      found |= 1 << s;
    else
      g.current[s] = {};
    g.candidate[s] = {};
    g.ambiguous[s] = false;
  }
  g.cursor = 0;
  g.retries = (wanted & ~found) ? std::min(g.retries + 1, 5) : 0;
  // Scans in a row that miss a wanted character wait 2, 4, 8 and 16 seconds, then 30, where 2 * 16
  // = 32 is capped. A complete find resets this to 2.
  const double wait = std::min(2.0 * double(1 << std::max(g.retries - 1, 0)), 30.0);
  g.nextScan = now + wait;
  return found;
}

bool readStat(int slot, int stat, Triple* out) {
  if (slot < 0 || slot > 1 || stat < 0 || stat > 2) return false;
  unsigned char b[56];
  if (!checkEntry(slot, g.current[slot], nullptr, b)) return false;
  *out = tripleOf(b, stat);
  return true;
}

// Checks the value, writes the stat, brings the strength tier and the character's attributes in
// line, and reads back. True means that the block now holds the value.
bool writeStat(int slot, int stat, const Triple& value) {
  if (slot < 0 || slot > 1 || stat < 0 || stat > 2 || !sameHeap()) return false;
  if (value.level < 0 || value.level > levelTop(slot, stat) || value.points < 0 || value.workouts < 0 ||
      value.workouts > 3 || (stat == 2 && value.workouts != 0))
    return false;
  uintptr_t block = 0;
  unsigned char b[56];
  if (!checkEntry(slot, g.current[slot], &block, b)) return false;
  const Triple old = tripleOf(b, stat);
  size_t at = 0, n = 0;
  offsetOf(stat, &at, &n);
  const int32_t oldWords[3] = {old.level, old.points, old.workouts};
  const int32_t newWords[3] = {value.level, value.points, value.workouts};
  // An equal value skips this write but still goes on, so a strength tier that doesn't match gets
  // corrected. The write is refused if the game changed the numbers since they were read.
  if (old != value && !profilegame::compareThenWrite(block + at, oldWords, newWords, n)) return false;
  if (stat == 0) {
    int32_t tier = 0, bodyBase = 0;
    memcpy(&tier, b + 4, 4);
    memcpy(&bodyBase, b + 8, 4);
    // Four tiers a level on top of the base: base 2 at level 3 gives 14. Lucia's base 1 at level 4
    // would give 17 and is capped at 16.
    const int32_t want = std::min(bodyBase + 4 * value.level, 16);
    if (want != tier && !profilegame::compareThenWrite(block + 4, &tier, &want, 4)) {
      // Without the tier the new strength would stand half applied, so the old numbers are put
      // back, provided the new ones are still there.
      if (old != value) profilegame::compareThenWrite(block + at, newWords, oldWords, n);
      return false;
    }
  }
  if (old.level != value.level) {
    syncStatSystem(slot, stat, value.level);
    const int index = characterIndex(slot);
    if (stat == 0 && index >= 0 && value.level >= 0 && value.level <= 4) {
      static const int kMuscle[5] = {40, 60, 80, 90, 100};
      const int muscle = attribute(index, 29);
      // A reading outside 0 to 100 means the attribute isn't understood, and it is left alone. At
      // level 3 Jason gets 100, since that is his top, while Lucia gets 90 and reaches 100 at
      // level 4.
      if (muscle >= 0 && muscle <= 100)
        setAttribute(slot, index, 29, slot == 0 && value.level == 3 ? 100 : kMuscle[value.level]);
    }
    // Levels above 3 earn no reward, so Lucia going from 3 to 4 adds nothing here.
    const int oldCap = std::min(old.level, 3), newCap = std::min(value.level, 3);
    if (stat != 2 && oldCap != newCap && index >= 0) {
      const int attr = stat == 0 ? 30 : 31;
      const int before = attribute(index, attr);
      if (before >= 1 && before <= 1000) {
        // Ten points for each level gained or lost: from level 1 to 3, a value of 200 becomes 220.
        // The reward is added to what is there, so other changes to it survive.
        const int after = std::max(1, std::min(1000, before + 10 * (newCap - oldCap)));
        setAttribute(slot, index, attr, after);
        util::log("training: %s %s reward %d -> %d (%+d levels)", kNames[slot],
                  stat == 0 ? "max health" : "max stamina", before, after, newCap - oldCap);
      }
    }
  }
  Triple back;
  return readStat(slot, stat, &back) && back == value;
}

// -1 covers a bad slot, missing natives and a negative answer, so callers need just one test.
int characterIndex(int slot) {
  if (slot < 0 || slot > 1 || !hasCharacterNatives()) return -1;
  const int32_t r = (int32_t)(uint32_t)game::invokeNative(kCharIndex, kCharHash[slot]);
  return r < 0 ? -1 : r;
}

// Does no checks of its own: the index must come from characterIndex, and callers judge the range
// of the result.
int attribute(int index, int attr) {
  return (int32_t)(uint32_t)game::invokeNative(kAttrGet, (int32_t)index, (int32_t)attr);
}

void setAttribute(int slot, int index, int attr, int value) {
  if (attribute(index, attr) != value) game::invokeNative(kAttrSet, (int32_t)index, (int32_t)attr, (int32_t)value);
  const int32_t player = (int32_t)(uint32_t)game::invokeNative(kPlayerIndex);
  // The ped is touched only while the player is this character; otherwise just the stored
  // attribute changes.
  if ((uint32_t)game::invokeNative(kCharacterHash, player) != kCharHash[slot]) return;
  game::begin(kPlayerPedId);
  const game::Entity ped = game::readEntity(game::call());
  if (ped.zero()) return;
  if ((int32_t)(uint32_t)game::invokeNative(kRank, ped, (int32_t)attr) != value)
    game::invokeNative(kBaseRank, ped, (int32_t)attr, (int32_t)value);
}

Vitals vitals(int slot) {
  if (slot < 0 || slot > 1) return {};
  Vitals& v = g.vit[slot];
  const double now = util::now();
  // The answers are kept for half a second per slot. A negative time marks them stale and forces a
  // new read.
  if (v.time >= 0.0 && now - v.time < 0.5) return v;
  v = Vitals{};
  v.time = now;
  const int index = characterIndex(slot);
  if (index >= 0) {
    auto keep = [&](int attr) {
      const int a = attribute(index, attr);
      // Anything outside 0 to 1000 is turned into -1, meaning unknown.
      return a >= 0 && a <= 1000 ? a : -1;
    };
    v.maxHealth = keep(30);
    v.maxStamina = keep(31);
    v.muscle = keep(29);
    v.weight = keep(14);
  }
  const int32_t player = (int32_t)(uint32_t)game::invokeNative(kPlayerIndex);
  const game::Entity ped = game::playerPed();
  // Health comes from the ped, so it is read only for the character being played.
  if ((uint32_t)game::invokeNative(kCharacterHash, player) == kCharHash[slot] && game::entityExists(ped)) {
    v.health = (int32_t)(uint32_t)game::invokeNative(kHealth, ped);
    v.healthMax = (int32_t)(uint32_t)game::invokeNative(kMaxHealth, ped, false);
  }
  return v;
}

namespace {
void notReady() { util::notify("Training data is not ready."); }
void markStale(int slot) { g.vit[slot].time = -1.0; }
// An edit of a locked stat becomes the new held value; otherwise the next tick would write the old
// one back.
void afterWrite(int slot, int stat, const Triple& t) {
  if (g.locks[slot * 3 + stat].locked) {
    keepHeld(slot, stat, t);
    save();
  }
  markStale(slot);
}
}  // namespace

void levelChanged(int slot, int stat) {
  Triple cur;
  if (!readStat(slot, stat, &cur)) {
    notReady();
  } else {
    Lock& l = g.locks[slot * 3 + stat];
    // The row counts from 1. Picking the level already reached keeps points and workouts, while
    // another level starts empty: 3 on the row over a current level of 1 writes {2, 0, 0}.
    const Triple next = l.levelShown == cur.level + 1 ? cur : Triple{l.levelShown - 1, 0, 0};
    if (writeStat(slot, stat, next))
      afterWrite(slot, stat, next);
    else
      notReady();
  }
  ui::refresh();
}

void workoutsChanged(int slot, int stat) {
  Triple cur;
  if (!readStat(slot, stat, &cur)) {
    notReady();
  } else {
    // Only the workouts come from the row; level and points are taken from the block as it is now.
    const Triple next{cur.level, cur.points, g.locks[slot * 3 + stat].workoutsShown};
    if (writeStat(slot, stat, next))
      afterWrite(slot, stat, next);
    else
      notReady();
  }
  ui::refresh();
}

void pointsEntered(int slot, int stat, const std::string& text, int32_t keptLevel) {
  std::string t = text;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  size_t first = 0;
  while (first < t.size() && (t[first] == ' ' || t[first] == '\t')) ++first;
  t = t.substr(first);
  int32_t points = 0;
  if (!parseWholeNumber(t, &points)) {
    util::notify("Enter a non-negative whole number.");
    return;
  }
  Triple cur;
  // A keptLevel of 0 or more must still be the current level, so points meant for one level don't
  // land on another. A negative one skips the test.
  if (!readStat(slot, stat, &cur) || (keptLevel >= 0 && cur.level != keptLevel)) {
    notReady();
  } else {
    const Triple next{cur.level, points, cur.workouts};
    if (writeStat(slot, stat, next))
      afterWrite(slot, stat, next);
    else
      notReady();
  }
  ui::refresh();
}

void lockChanged(int slot, int stat) {
  Lock& l = g.locks[slot * 3 + stat];
  if (l.locked) {
    Triple cur;
    if (readStat(slot, stat, &cur)) {
      // Locking captures what the block holds at this moment. If it can't be read, the lock goes
      // off again, as there would be nothing to hold.
      keepHeld(slot, stat, cur);
      save();
    } else {
      l.locked = false;
      notReady();
    }
  } else {
    // The stat is already unlocked here, and save() leaves such stats out, which removes it from
    // the file.
    save();
  }
  ui::refresh();
}

void maxOut(int slot) {
  int raised = 0;
  for (int stat = 0; stat < 3; ++stat) {
    Triple cur;
    if (!readStat(slot, stat, &cur)) {
      notReady();
      markStale(slot);
      ui::refresh();
      return;
    }
    // Also keeps Lucia's strength at 4 from being lowered to 3.
    if (cur.level >= 3) continue;
    const Triple top{3, 0, 0};
    if (!writeStat(slot, stat, top)) {
      notReady();
      markStale(slot);
      ui::refresh();
      return;
    }
    ++raised;
    // The held value moves along, or the lock would pull the stat back down.
    if (g.locks[slot * 3 + stat].locked) keepHeld(slot, stat, top);
  }
  if (raised && (anyLock(0) || anyLock(1))) save();
  markStale(slot);
  const std::string name = i18n::tr(kNames[slot]);
  if (raised)
    util::notify("%s: strength, cardio and focus at level 4", name.c_str());
  else
    util::notify("%s: training is already at the top", name.c_str());
  ui::refresh();
}

// Takes digits with an optional minus in front: "-0" gives 0, while "-5", "-", "+5" and empty text
// are refused. out is written only on success.
bool parseWholeNumber(const std::string& text, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Tested after every digit, so v stays far from overflowing 64 bits however long the text is.
    if (v > 2147483648ll) return false;
  }
  if (negative) v = -v;
  if (v < 0 || v > 2147483647ll) return false;
  *out = (int32_t)v;
  return true;
}

void load() {
  if (g.loaded) return;
  // Set before the file is read, so a missing file still counts as loaded and tick() can run.
  g.loaded = true;
  util::Ini ini;
  if (!util::readIni(ini, iniPath())) return;
  for (int slot = 0; slot < 2; ++slot)
    for (int stat = 0; stat < 3; ++stat) {
      int32_t v[3];
      const char* const ends[3] = {"level", "points", "sessions"};
      bool ok = true;
      for (int k = 0; k < 3 && ok; ++k) ok = parseWholeNumber(util::iniGet(ini, keyOf(slot, stat, ends[k]), ""), &v[k]);
      // A stat needs all three numbers in range; otherwise it stays unlocked and the remaining
      // ones are still read.
      if (!ok || v[0] > levelTop(slot, stat) || v[2] > 3 || (stat == 2 && v[2] != 0)) continue;
      Lock& l = g.locks[slot * 3 + stat];
      l.locked = true;
      keepHeld(slot, stat, {v[0], v[1], v[2]});
    }
}

bool save() {
  // Starts from an empty ini and writes locked stats only, which is why load() takes a stat's
  // presence as its lock.
  util::Ini ini;
  for (int slot = 0; slot < 2; ++slot)
    for (int stat = 0; stat < 3; ++stat) {
      const Lock& l = g.locks[slot * 3 + stat];
      if (!l.locked) continue;
      util::iniSetInt(ini, keyOf(slot, stat, "level"), l.level);
      util::iniSetInt(ini, keyOf(slot, stat, "points"), l.points);
      util::iniSetInt(ini, keyOf(slot, stat, "sessions"), l.workouts);
    }
  if (util::writeIni(ini, iniPath(), "# Lumicade training locks\n")) return true;
  util::notifyUnsaved("Training locks could not be saved.");
  return false;
}

// Works in memory alone: the file keeps its locks unless clearLocks() is the caller.
void releaseLocks() {
  for (Lock& l : g.locks) l.locked = false;
  g.available = 0;
  g.nextTick = 0.0;
  clearLocated();
}

void clearLocks() {
  bool any = false;
  // Asked before the release, which would make the answer false.
  for (const Lock& l : g.locks) any = any || l.locked;
  releaseLocks();
  if (any) save();
}

void tick(double now) {
  if (!g.loaded || now < g.nextTick) return;
  const int32_t page = ui::isOpen() ? ui::currentPage() : -1;
  const bool shown = ui::isOpen() && isTrainingPage(page);
  int mark = -2;
  if (shown) {
    const int c = game::storyCharacter();
    // Turns storyCharacter's 1 and 0 into slots 0 and 1.
    mark = c == 1 ? 0 : c == 0 ? 1 : -1;
  }
  // Refreshes when the character changes while a training page stays on screen, not when the page
  // opens or closes.
  if (mark != g.mark && mark != -2 && g.mark != -2) ui::refresh();
  g.mark = mark;
  int wanted = 0;
  int pageSlot = -1;
  for (int s = 0; s < 2; ++s) {
    // A training page whose slot is -1 asks for both characters. Apart from that, a character is
    // looked for only on their own page or while one of their stats is locked.
    const bool onPage = shown && (isTrainingPage(page) && (pageSlotOf(page) == s || pageSlotOf(page) == -1));
    if (shown && pageSlotOf(page) == s) pageSlot = s;
    if (onPage || anyLock(s)) wanted |= 1 << s;
  }
  if (!wanted) {
    g.nextTick = now + 0.1;
    return;
  }
  const int bits = locate(now, wanted);
  // Comes back after 0.03 seconds while a character is missing, so a scan moves on quickly, and
  // after 0.75 once all are found.
  g.nextTick = now + ((wanted & ~bits) ? 0.03 : 0.75);
  if (bits != g.available) {
    util::log("training: available characters: Jason=%d Lucia=%d", bits & 1, (bits >> 1) & 1);
    g.available = bits;
    if (shown) ui::refresh();
  }
  if (!bits) return;
  for (int s = 0; s < 2; ++s)
    for (int stat = 0; stat < 3; ++stat) {
      Lock& l = g.locks[s * 3 + stat];
      // An unlocked stat is read only to fill the rows of the page on screen.
      if (!l.locked && pageSlot != s) continue;
      Triple cur;
      if (!readStat(s, stat, &cur)) continue;
      const Triple held{l.level, l.points, l.workouts};
      // If the write fails, cur keeps the block's real values and the rows show those; the next
      // tick tries again.
      if (l.locked && cur != held && writeStat(s, stat, held)) cur = held;
      if (pageSlot == s) {
        l.levelShown = cur.level + 1;
        l.workoutsShown = cur.workouts;
      }
    }
}

// Forgets that the file was loaded as well, so tick() does nothing until load() runs again.
void resetState() { g = State{}; }

}  // namespace trainingMenu
