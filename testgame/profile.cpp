/*
 * Lays out a training heap, a relationship record and a chase's police records as raw memory, and
 * answers the natives that read and change them, the character attributes, the stats and the
 * criminal profiles. It all hangs on the one State g: placeTraining and placeRelation fill their
 * memory and write its address at fixed offsets from base, where a reader of the image finds it.
 * configure starts each part from a setting, and observe ties the police records to the world's
 * wanted level.
 */
#include "testgame/profile.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "testgame/context.h"
#include "testgame/world.h"

namespace tgprofile {

namespace {
constexpr uintptr_t kHeapStartAt = 0xABCE178, kHeapSizeAt = 0xABCE1B0, kMarker = 0xABC4750,
                    kRelationAt = 0xA94B7A8;
// The character, owner and criminal tables share one index, the slot: entry 0 of each belongs to
// the same character, and writeRecord and statOfId rely on that.
constexpr uint32_t kCharHash[2] = {0x072B3FF4u, 0xD058819Fu};
constexpr uint32_t kOwnerHash[2] = {0x25350E5Cu, 0xB3634B85u};
constexpr uint32_t kStatHash[3] = {0xBA36579Au, 0x151FA137u, 0xE391E9E5u};
constexpr uint32_t kCriminalHash[2] = {0x257E5BACu, 0x2FE5AF54u};
constexpr uint32_t kTypeHashes[6] = {0xDCE6E966u, 0xB846A9F9u, 0x79899614u,
                                     0x622EEB4Eu, 0x5D81EFFBu, 0x9326A70Cu};
// Offsets in the heap.
constexpr uint32_t kTable = 0x1000, kTable2 = 0x1800, kRecords = 0x2000, kPointers = 0x3000;

struct State {
  int player = 0;
  uintptr_t base = 0;
  uint8_t* heap = nullptr;
  uint32_t size = 0;
  bool second = false;
  int secondSlot = 0;
  int32_t attributes[2][64] = {};
  int64_t stats[2][3] = {};
  int statSets = 0;
  Profile profiles[2] = {{0, 0.0f, -1}, {0, 0.0f, -1}};
  Relation* rel = nullptr;
  uint8_t* police = nullptr;
  int policeCount = 0;
  // The held crime: its stars, and the wanted level's cap and hold as the
  // game was last told.
  int32_t heldCrime = 0;
  int32_t cap = 5;
  bool wantedHeld = false;
  int crimeReturns = 0;
};
State g;

uint64_t arg(NativeContext* c, int i) { return c->args[i]; }
void putWord(NativeContext* c, uint64_t v) { c->results[0] = v; }
void putFloat(NativeContext* c, float f) {
  uint32_t w;
  memcpy(&w, &f, 4);
  c->results[0] = w;
}
float argFloat(NativeContext* c, int i) {
  const uint32_t w = (uint32_t)c->args[i];
  float f;
  memcpy(&f, &w, 4);
  return f;
}

template <class T>
void at(uint8_t* heap, uint32_t off, T v) {
  memcpy(heap + off, &v, sizeof v);
}

// Entries of 24 bytes start 40 bytes in, with the hash at +8 and the record's address at +16. For
// the table at 0x1000 the two entries lie at 0x1028 and 0x1040.
void writeTable(uint8_t* heap, uint32_t table, int count, const int* slots, const uint32_t* records) {
  at<uint64_t>(heap, table, g.base + kMarker);
  at<uint32_t>(heap, table + 8, 1);
  at<uint32_t>(heap, table + 12, (uint32_t)count);
  at<uint64_t>(heap, table + 16, 24);
  for (int i = 0; i < count; ++i) {
    const uint32_t e = table + 40 + 24 * i;
    at<uint64_t>(heap, e + 8, kCharHash[slots[i]]);
    at<uint64_t>(heap, e + 16, (uint64_t)(uintptr_t)(heap + records[i]));
  }
}

// The address at +80 points 8 bytes before the block itself, which is why block adds 8: slot 1 has
// heap offset 0x3100 here and its block at 0x3108.
void writeRecord(uint8_t* heap, uint32_t record, int slot, uint32_t pointer) {
  at<uint32_t>(heap, record + 12, kCharHash[slot]);
  at<uint32_t>(heap, record + 16, (uint32_t)slot);
  at<uint32_t>(heap, record + 20, kOwnerHash[slot]);
  at<uint64_t>(heap, record + 80, (uint64_t)(uintptr_t)(heap + pointer));
}

void publish() {
  const uint64_t start = (uint64_t)(uintptr_t)g.heap, size = g.size;
  memcpy((void*)(g.base + kHeapStartAt), &start, 8);
  memcpy((void*)(g.base + kHeapSizeAt), &size, 8);
}

int slotOfHash(uint64_t hash) {
  for (int s = 0; s < 2; ++s)
    if ((uint32_t)hash == kCharHash[s]) return s;
  return -1;
}
int criminalOf(uint64_t hash) {
  for (int s = 0; s < 2; ++s)
    if ((uint32_t)hash == kCriminalHash[s]) return s;
  return -1;
}
// A code of 0 or more is fixed; otherwise the score's band decides, each bound belonging to the
// band below it: -10 gives 7, -11 gives 5, -41 gives 4 and -71 gives 2.
int32_t codeOf(const Profile& p) {
  if (p.code >= 0) return p.code;
  return p.score > -11 ? 7 : p.score > -41 ? 5 : p.score > -71 ? 4 : 2;
}
// An id is four 32-bit words at the address, so 16 bytes there must be readable. All four must
// match; slot and stat are written on a match and left alone otherwise.
bool statOfId(uint64_t address, int* slot, int* stat) {
  uint32_t id[4];
  memcpy(id, (const void*)(uintptr_t)address, 16);
  for (int s = 0; s < 2; ++s)
    for (int t = 0; t < 3; ++t)
      if (id[0] == 0x29BF0DEEu && id[1] == kStatHash[t] && id[2] == kOwnerHash[s] && id[3] == 0xFFFFFFFFu) {
        *slot = s;
        *stat = t;
        return true;
      }
  return false;
}
}  // namespace

void setPlayer(int slot) { g.player = slot; }

void placeTraining(uintptr_t base, uint32_t size) {
  g.base = base;
  // At least 64 KB, because the second table sits at 0x1800 + 0x8000 = 0x9800.
  g.size = std::max<uint32_t>(size, 0x10000);
  g.heap = (uint8_t*)VirtualAlloc(nullptr, g.size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const int slots[2] = {0, 1};
  const uint32_t records[2] = {kRecords, kRecords + 0x100};
  writeTable(g.heap, kTable, 2, slots, records);
  for (int s = 0; s < 2; ++s) {
    writeRecord(g.heap, kRecords + 0x100 * s, s, kPointers + 0x100 * s);
    Block* b = block(s);
    b->hash = kCharHash[s];
    b->tier = 4;
    b->bodyBase = 0;
    for (int t = 0; t < 3; ++t) g.stats[s][t] = 1;
    b->strength[0] = 1;
    b->strength[1] = 20;
    b->strength[2] = 2;
    b->cardio[0] = 1;
    b->cardio[1] = 10;
    b->cardio[2] = 1;
    b->focus[0] = 1;
    b->focus[1] = 5;
    g.attributes[s][29] = 60;
    g.attributes[s][30] = 200;
    g.attributes[s][31] = 150;
    g.attributes[s][14] = 40;
  }
  // Last, so that whoever follows the published address finds the tables and blocks filled in.
  publish();
}

uintptr_t heapStart() { return (uintptr_t)g.heap; }
uint32_t heapSize() { return g.size; }
Block* block(int slot) { return (Block*)(g.heap + kPointers + 0x100 * slot + 8); }

// The new block is a copy taken now; later changes to either one do not reach the other.
void addSecondBlock(int slot) {
  const int slots[1] = {slot};
  const uint32_t records[1] = {kRecords + 0x400};
  writeTable(g.heap, kTable2 + 0x8000, 1, slots, records);
  writeRecord(g.heap, kRecords + 0x400, slot, kPointers + 0x400);
  memcpy(g.heap + kPointers + 0x400 + 8, block(slot), sizeof(Block));
  g.second = true;
}
void dropSecondBlock() {
  // The header's 40 bytes and the one entry's 24 make 64, so marker, count and entry all go; the
  // copied record and block stay in the heap.
  memset(g.heap + kTable2 + 0x8000, 0, 64);
  g.second = false;
}

// Both blocks are saved by value first, because placeTraining points g.heap at new memory. That
// call also sets the stats and four attributes of each slot back to their start values; the blocks
// alone are carried over.
void moveHeap() {
  uint8_t* old = g.heap;
  Block kept[2] = {*block(0), *block(1)};
  placeTraining(g.base, g.size);
  *block(0) = kept[0];
  *block(1) = kept[1];
  // The old allocation stays mapped but loses its marker and tables, so a reader still holding its
  // address finds zeros instead of a valid block.
  memset(old, 0, g.size);
}

// The attribute wraps at 64, so any number stays inside the array; the slot is not checked and
// must be 0 or 1.
int32_t& attributeOf(int slot, int attribute) { return g.attributes[slot][attribute & 63]; }
int64_t& statOf(int slot, int stat) { return g.stats[slot][stat]; }
int statSets() { return g.statSets; }

Profile& profileOf(int character) { return g.profiles[character]; }

namespace {
uint8_t* relationBytes() { return (uint8_t*)g.rel - 0x800; }
}
namespace {
void storeRelation(const Relation& v) {
  uint8_t* r = relationBytes();
  memcpy(r + 0x188, &v.upper, 4);
  memcpy(r + 0x18C, &v.lower, 4);
  r[0x191] = v.flag;
  g.rel->value = v.value;
  g.rel->grade = v.grade;
}
}  // namespace

void placeRelation(uintptr_t base) {
  g.base = base;
  uint8_t* r = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  g.rel = (Relation*)(r + 0x800);
  const uint64_t p = (uint64_t)(uintptr_t)r;
  memcpy((void*)(base + kRelationAt), &p, 8);
  // Goes through g.rel, so it comes after the new allocation is in place. The record starts with
  // bounds 30 to 60, flag 1 and value 45.
  storeRelation({60, 30, 1, 45.0f, 1});
}
// The record's bounds and flag live at their offsets; the value and grade
// beside them in the stand-in's own bookkeeping.
Relation& relation() {
  // One shared copy, filled anew at each call: a write to it does not reach the record, and a
  // reference returned earlier changes with the next call.
  static Relation view;
  uint8_t* r = relationBytes();
  memcpy(&view.upper, r + 0x188, 4);
  memcpy(&view.lower, r + 0x18C, 4);
  view.flag = r[0x191];
  view.value = g.rel->value;
  view.grade = g.rel->grade;
  return view;
}
void swapRelation() {
  const Relation v = relation();
  placeRelation(g.base);
  storeRelation(v);
}
uintptr_t relationRecord() { return (uintptr_t)relationBytes(); }
void setRelationValue(float v) { g.rel->value = v; }
void clearRelationPointer() {
  const uint64_t none = 0;
  // Only the published pointer goes; g.rel stays, so the natives still answer from the record.
  memcpy((void*)(g.base + kRelationAt), &none, 8);
}

void startChase(const int* levels, int n) {
  if (!g.police) {
    // Below 8 GB: the first free stretch the system gives from 1 GB up.
    for (uintptr_t at = 0x40000000; at < 0x1F0000000ull && !g.police; at += 0x10000000)
      g.police = (uint8_t*)VirtualAlloc((void*)at, 0x10000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  memset(g.police, 0, 0x10000);
  g.policeCount = n;
  // Records lie 0x400 bytes apart, so the 0x10000 bytes hold up to 64. Each level must be 1 to 6,
  // as it picks its type word at level - 1.
  for (int i = 0; i < n; ++i) {
    uint8_t* r = g.police + 0x400 * i + 0x40;
    at<uint32_t>(r, 0, 3);
    at<uint32_t>(r, 4, 1);
    for (int w = 0; w < 8; ++w) at<uint32_t>(r, 16 + 4 * w, w % 3 ? 0x1000u + 16 * i + w : 0);
    for (int w = 0; w < 3; ++w) at<uint32_t>(r, 48 + 4 * w, 0x2000u + 16 * i + w);
    at<uint32_t>(r, 112, 0x3000u + i);
    at<uint32_t>(r, 116, 0);
    at<uint32_t>(r, 192, 9);
    at<uint32_t>(r, 196, 2);
    at<uint32_t>(r, 208, kTypeHashes[levels[i] - 1]);
    at<uint32_t>(r, 212, 0x6B1418B5u);
  }
}
uintptr_t policeRecord(int i) { return (uintptr_t)(g.police + 0x400 * i + 0x40); }
void endSearch() {
  for (int i = 0; i < g.policeCount; ++i) memset((void*)(policeRecord(i) + 208), 0, 4);
}

bool native(uint64_t id, NativeContext* c) {
  switch (id) {
    case 0x6BB683FC651CCE47ull:  // VI_GET_PLAYER_CHARACTER_HASH
      putWord(c, g.player >= 0 && g.player <= 1 ? kCharHash[g.player] : 0x12345678u);
      return true;
    case 0x0CDE8ACB5D22736Dull: {  // character id hash to index
      const int s = slotOfHash(arg(c, 0));
      // Indexes start at 3, so slot 0 is 3 and slot 1 is 4, and the next two cases subtract the 3
      // again. An unknown hash gives -1 in all 64 bits.
      putWord(c, (uint64_t)(int64_t)(s >= 0 ? 3 + s : -1));
      return true;
    }
    case 0x5BEA2E0B99571F5Aull: {
      const int s = (int)arg(c, 0) - 3;
      putWord(c, (uint32_t)(s == 0 || s == 1 ? g.attributes[s][arg(c, 1) & 63] : -1));
      return true;
    }
    case 0xC9441974E6FA0BD7ull: {
      const int s = (int)arg(c, 0) - 3;
      if (s == 0 || s == 1) g.attributes[s][arg(c, 1) & 63] = (int32_t)arg(c, 2);
      return true;
    }
    case 0xD6FBF21F5B371DC1ull:  // GET_ATTRIBUTE_RANK
      // Answers for the character being played, whichever ped the first two words name.
      putWord(c, (uint32_t)(g.player == 0 || g.player == 1 ? g.attributes[g.player][arg(c, 2) & 63] : 0));
      return true;
    case 0xA2B82B1AA25ED1FDull:  // SET_ATTRIBUTE_BASE_RANK
      return true;
    case 0xE368BC003B701E68ull: {  // STAT_ID_IS_VALID
      int s, t;
      putWord(c, statOfId(arg(c, 0), &s, &t) ? 1 : 0);
      return true;
    }
    case 0x37FD10C1898043D5ull: {  // STAT_ID_GET_INT
      int s, t;
      const bool ok = statOfId(arg(c, 0), &s, &t);
      if (ok) memcpy((void*)(uintptr_t)arg(c, 1), &g.stats[s][t], 8);
      putWord(c, ok ? 1 : 0);
      return true;
    }
    case 0x6A19A1115B220A20ull: {  // STAT_ID_SET_INT
      int s, t;
      if (statOfId(arg(c, 0), &s, &t)) {
        // Cut to 32 bits and sign-extended: 0x100000005 is kept as 5.
        g.stats[s][t] = (int32_t)arg(c, 1);
        ++g.statSets;
      }
      return true;
    }
    case 0x8E7E5529D775CC9Full: {
      const int k = criminalOf(arg(c, 0));
      putWord(c, (uint32_t)(k >= 0 ? g.profiles[k].condition : 0));
      return true;
    }
    case 0xB99BA0E3611EFFBBull: {
      const int k = criminalOf(arg(c, 0));
      if (k >= 0) g.profiles[k].condition = (int32_t)arg(c, 1);
      return true;
    }
    case 0xDBC5FD94E329B1B7ull: {
      const int k = criminalOf(arg(c, 0));
      putFloat(c, k >= 0 ? g.profiles[k].score : 0.0f);
      return true;
    }
    case 0x4FA3A918D3A62600ull: {
      const int k = criminalOf(arg(c, 0));
      if (k >= 0) g.profiles[k].score = argFloat(c, 1);
      return true;
    }
    case 0x6FD083FFCF8D1155ull: {
      const int k = criminalOf(arg(c, 0));
      putWord(c, (uint32_t)(k >= 0 ? codeOf(g.profiles[k]) : 0));
      return true;
    }
    case 0x90E741FD01D39097ull:
      putFloat(c, g.rel ? g.rel->value : 0.0f);
      return true;
    case 0xE511D254B392363Dull: {  // the set clamps to the story's range while its flag is 1
      if (!g.rel) return true;
      Relation v = relation();
      float want = (float)(int32_t)arg(c, 0);
      // With bounds 30 to 60 and flag 1, 75 becomes 60 and 10 becomes 30; with another flag value
      // both are kept as given.
      if (v.flag == 1) want = std::max((float)v.lower, std::min((float)v.upper, want));
      v.value = want;
      storeRelation(v);
      return true;
    }
    case 0x3F29BC097139E9E0ull:
      if (g.rel) g.rel->grade = (int32_t)arg(c, 0);
      return true;
    default:
      return false;
  }
}

bool observe(uint64_t id, NativeContext* c) {
  switch (id) {
    case 0xC6E004E4798B2EC7ull:  // the wanted level held at 0 (ped, on)
      g.wantedHeld = (uint32_t)arg(c, 2) != 0;
      break;
    case 0x11DC91E6D75B42D3ull:  // SET_MAX_WANTED_LEVEL
      g.cap = (int32_t)arg(c, 0);
      break;
    case 0xF6740262543ACD06ull: {  // GET_PLAYER_WANTED_LEVEL
      bool records = false;
      for (int i = 0; i < g.policeCount; ++i) records |= *(const uint32_t*)(policeRecord(i) + 208) != 0;
      // The level is raised before the world answers this call, so the caller already sees it come
      // back.
      if (g.heldCrime > 0 && records && !g.wantedHeld && g.cap > 0 && world::wantedLevel() == 0) {
        // With a held crime of 5 and a cap of 3 it comes back at 3.
        world::change("wanted", std::min(g.heldCrime, g.cap));
        ++g.crimeReturns;
      }
      break;
    }
    default:
      break;
  }
  return false;
}

int configure(const std::string& key, const std::string& value) {
  if (key == "profile-held-crime") {
    const int n = atoi(value.c_str());
    // atoi gives 0 for text that is no number, and the length check turns away forms such as 03 or
    // 3x, which it would read as 3.
    if (n < 1 || n > 6 || value.size() != 1) return -1;
    g.heldCrime = n;
    return 1;
  }
  const uintptr_t image = (uintptr_t)GetModuleHandleW(nullptr);
  if (key == "profile-player") {
    if (value == "jason") g.player = 0;
    else if (value == "lucia") g.player = 1;
    else if (value == "other") g.player = -1;
    else return -1;
    return 1;
  }
  if (key == "profile-training" || key == "profile-relation") {
    if (value != "1") return -1;
    if (key == "profile-training")
      placeTraining(image);
    else
      placeRelation(image);
    return 1;
  }
  if (key == "profile-chase") {
    int levels[16];
    int n = 0;
    size_t at = 0;
    // The value 2,5 gives two records. An empty part fails, but a comma at the very end just ends
    // the loop and is accepted; levels after the sixteenth are not read.
    while (at < value.size() && n < 16) {
      const size_t comma = value.find(',', at);
      const std::string part = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (part.size() != 1 || part[0] < '1' || part[0] > '6') return -1;
      levels[n++] = part[0] - '0';
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    if (n == 0) return -1;
    startChase(levels, n);
    return 1;
  }
  return 0;
}

void reset() {
  if (g.heap) VirtualFree(g.heap, 0, MEM_RELEASE);
  // The police memory outlives the state: it is zeroed and handed to the new one, so startChase
  // need not look for room below 8 GB again and the records keep their addresses.
  uint8_t* police = g.police;
  g = State{};
  g.police = police;
  if (police) memset(police, 0, 0x10000);
}

void dump(FILE* f) {
  // A relation of -1.0 here means that no record has been placed.
  fprintf(f, "profile player %d relation %.1f\n", g.player, g.rel ? g.rel->value : -1.0f);
  int left = 0;
  for (int i = 0; i < g.policeCount; ++i) left += *(const uint32_t*)(policeRecord(i) + 208) != 0;
  fprintf(f, "held-crime stars %d returns %d police-records %d searching %d\n", (int)g.heldCrime, g.crimeReturns,
          g.policeCount, left);
}

}  // namespace tgprofile
