/*
 * Plays the game's clothing system inside the test program: a list of pieces for each ped, shown
 * to outside readers as binary records and as routine bytes placed at fixed offsets in the
 * program's own image. The placed bytes jump to the handlers here, which together with native()
 * change the lists under one mutex. File loads, builds and put-backs are queued and carried out by
 * frame(). A change to a ped's pieces has to be followed by buildRecord, or readers go on seeing
 * the old record. place() must run before the first ped is touched, since the records live in the
 * arena it sets up.
 */
#include "testgame/clothing.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "common/text/murmur3.h"
#include "testgame/bodytable.h"
#include "testgame/callargs.h"
#include "testgame/clothing_layout.h"
#include "testgame/entities.h"
#include "testgame/outfits.h"
#include "testgame/world_custody.h"
#include "settingvalue.h"

namespace tgclothing {
namespace {
using settingvalue::flag;
using world::Entity;

// The stride of the ped objects in the pool. placeData also writes it into the descriptor, and
// buildRecordCode multiplies by the descriptor's copy.
constexpr uint32_t kObjectSize = 0x200;
constexpr int kPoolSize = 512;
// The low 17 bits are clear, because a handle carries the pool index there; the bits above must
// match the slot's word. So 0x0ACE0005 is the handle of index 5.
constexpr uint32_t kSlotWord = 0x0ACE0000;
constexpr uint64_t kApply = 0x33E80177B03DA5B6ull, kLoaderNative = 0xD91AA37E72B91618ull,
                   kNewCollection = 0xF3C87E2F9F2FF6B1ull, kCopyLook = 0x01905CE10F8F2159ull,
                   kRelease = 0x8D7FC24751107432ull, kFillSet = 0xC4A66B60B1AB2291ull;

// Synthetic items: name and category name.
struct ItemDef {
  const char* name;
  const char* category;
  // With false, a key lookup for variant 1 leaves a zeroed record, as it does for an unknown item;
  // only the dress has this.
  bool body1 = true;  // the game has a version for body variant 1
};
// The order counts: setComponentCount deals these 19 items out from the first and starts over
// after the last.
const ItemDef kItems[] = {
    {"tg_basetops_a", "basetops"}, {"tg_basebottoms_a", "basebottoms"}, {"tg_heads_a", "heads"},
    {"tg_hair_a", "hair"},         {"tg_shirts_a", "shirts"},           {"tg_shirts_b", "shirts"},
    {"tg_pants_a", "pants"},       {"tg_pants_b", "pants"},             {"tg_shoes_a", "shoes"},
    {"tg_jackets_a", "jackets"},   {"tg_hats_a", "hats"},               {"tg_shades_a", "shades"},
    {"tg_watches_a", "watches"},   {"tg_dress_a", "dress", false},      {"tg_hair_b", "hair"},
    {"tg_earrings_a", "piercings"}, {"tg_bras_a", "bras"},            {"tg_brows_a", "brows"},
    {"tg_lashes_a", "lashes"},
};
// The bodies, heads and hair of the look models, and a piece of every
// category a costume's head displaces.
const ItemDef kMoreItems[] = {
    {"tg_basetops_b", "basetops"},  {"tg_basebottoms_b", "basebottoms"}, {"tg_heads_b", "heads"},
    {"tg_hair_c", "hair"},          {"tg_heads_c", "heads"},             {"tg_masks_a", "masks"},
    {"tg_altmasks_a", "altmasks"},  {"tg_proxymasks_a", "proxymasks"},   {"tg_wraps_a", "wraps"},
    {"tg_altwraps_a", "altwraps"},  {"tg_proxywraps_a", "proxywraps"},   {"tg_althats_a", "althats"},
    {"tg_proxyhats_a", "proxyhats"}, {"tg_helmets_a", "helmets"},        {"tg_althelmets_a", "althelmets"},
    {"tg_proxyhelmets_a", "proxyhelmets"},
};
// The base a ped wears when its model lists no body of its own. A build finds a ped's own base by
// these item names, not by category.
const char* const kBody[] = {"tg_basetops_a", "tg_basebottoms_a", "tg_heads_a", "tg_hair_a"};
// The game's costumes and their own heads (extra pieces of a pack, by hash).
struct BuiltinExtra {
  uint32_t item, pack;
  const char* category;
};
const BuiltinExtra kCostumes[] = {
    {0x1A63CD8E, 0x44E21C90, "costume"}, {0x408405AA, 0x44E21C90, "costume"}, {0x83350801, 0x44E21C90, "costume"},
    {0xAE55C064, 0x44E21C90, "costume"}, {0xF253EF95, 0x44E21C90, "heads"},   {0xC69879C5, 0xD9E5EE46, "heads"},
    {0xF6ECD8E2, 0x44E21C90, "heads"},   {0x45C56B41, 0x44E21C90, "heads"},
};

// Models of the clothing system: body hash, look group, looks (item names; a
// look key repeats when a name list is null).
struct LookDef {
  // Together with the model's group this makes the key under which the look's files are loaded, so
  // a key repeated within one model means the same files.
  uint32_t key;
  std::vector<const char*> items;
};
struct ModelDef {
  uint64_t key;
  uint32_t bodyHash, group;
  std::vector<LookDef> looks;
  // Used only when looks is empty; otherwise a ped starts in look 0.
  std::vector<const char*> plain;  // what a ped of a model without looks wears
  std::vector<const char*> body = {};  // its own body, head and hair (empty: the shared ones)
  bool noBody = false;                 // its peds wear no base body
};
// Lower-cased first, so that the spelling of a model name doesn't change its key.
uint64_t nameKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
// Both tables are built once and then stay as they are. Indexes into the result are therefore
// stable, and modelRecords relies on that by holding one record for each entry in the same order.
const std::vector<ModelDef>& modelDefs() {
  static const std::vector<ModelDef> defs = {
      {0xFBF1DAE41545B75Dull, 0x1D3C5B7A, 0x5A000001,
       {{0x7A000100, {"tg_shirts_a", "tg_pants_a", "tg_shoes_a", "tg_hats_a"}},
        {0x7A000101, {"tg_jackets_a", "tg_pants_b", "tg_shoes_a"}},
        {0x7A000102, {"tg_shirts_b", "tg_pants_a", "tg_shades_a"}}},
       {}},
      {0x6B13B6B43F959856ull, 0xF6A70676, 0x5A000002,
       {{0x7A000200, {"tg_dress_a", "tg_shoes_a"}}, {0x7A000201, {"tg_shirts_a", "tg_pants_a", "tg_watches_a"}}},
       {}},
      {0x1111, 0, 0x5A000003,
       {{0x7A000300, {"tg_shirts_a", "tg_pants_a", "tg_shoes_a"}},
        {0x7A000301, {"tg_jackets_a", "tg_pants_b", "tg_hats_a"}}},
       {}},
      {0x1112, 0, 0, {}, {"tg_shirts_a", "tg_pants_a"}},  // no looks of its own
      {0x1113, 0, 0x5A000005,
       {{0x7A000500, {"tg_shirts_a", "tg_pants_a"}}, {0x7A000501, {"tg_shirts_b", "tg_pants_b"}},
        {0x7A000500, {"tg_shirts_a", "tg_pants_a"}}},  // the list repeats its first key
       {}},
      // An NPC model whose kit carries extra pieces (clothing-kit): the game
      // knows them once the files of its look 0 are in.
      {0x2D34ABA2A214D70Cull, 0, 0x5A000006,
       {{0x7A000600, {"tg_jackets_a", "tg_pants_b", "tg_shoes_a"}}, {0x7A000601, {"tg_shirts_a", "tg_pants_a"}}},
       {}},
      // A model whose peds have no base body: only their clothes.
      {0x1114, 0, 0x5A000007, {{0x7A000700, {"tg_shirts_b", "tg_pants_a"}}}, {}, {}, true},
  };
  static const std::vector<ModelDef> all = [] {
    std::vector<ModelDef> out = defs;
    // The look models of every body: two looks each, a body of their own.
    uint32_t n = 0;
    for (const tgbody::BodyModel& m : tgbody::kBodyModels) {
      // The shift leaves 256 look keys to each model. For n = 1 the group is 0x5B000001 and the
      // looks are 0x7B000100 and 0x7B000101; being odd, it gets tg_basetops_b and tg_heads_c.
      const uint32_t group = 0x5B000000 + n, key = 0x7B000000 + (n << 8);
      const bool second = n % 2 != 0;
      out.push_back({nameKey(m.name), 0, group,
                     {{key, {"tg_shirts_b", "tg_pants_b", "tg_shoes_a"}},
                      {key + 1, {"tg_jackets_a", "tg_pants_a", "tg_shades_a"}}},
                     {},
                     {second ? "tg_basetops_b" : "tg_basetops_a", "tg_basebottoms_b",
                      second ? "tg_heads_c" : "tg_heads_b", "tg_hair_c"}});
      ++n;
    }
    return out;
  }();
  return all;
}
// Stands for any model without an entry, so modelDef can return a reference without a null case.
const ModelDef kOther = {0, 0, 0, {}, {"tg_shirts_a", "tg_pants_a", "tg_shoes_a"}};

// Peds are only added, and dropped all together by reset, so an index stays good between resets. A
// pointer to a Ped does not: the vector may move when live() adds another, which is why the queues
// hold indexes.
struct Ped {
  Entity e{};
  // The position in peds and also the number of the ped's object in the pool.
  int index = -1;
  // What the metadata and item removal routines find the ped by; 0 matches no ped.
  uint32_t lookId = 0;
  uint64_t model = 0;
  // Set by setFar; the dressing routine refuses such a ped.
  bool distant = false;
  std::vector<Piece> pieces;
  // Points into the arena at the latest record. buildRecord makes a new one instead of editing
  // this one.
  uint8_t* record = nullptr;
  // How many removals by category this ped has had, and how many metadata reads since the last of
  // them. metaCode compares both with comeBack.
  int removal = 0, readsSinceRemoval = 0;
  // What the latest removal by category took off; emptied at the next one, or once the pieces have
  // come back.
  std::vector<Piece> removed;
  std::vector<Piece> layersOff;  // body layers taken off, which clothing-layers-back puts back
};
struct Inventory {
  int ped = -1;  // index into peds, -1 untied
  // Item hashes without categories; a finished build looks the categories up again with itemDef.
  std::vector<uint32_t> items;
  // Set for those made by the native and not by the create routine; collectionItems answers only
  // for these.
  bool collection = false;
};
struct Build {
  int64_t at;
  int ped;
  // A copy taken when the build starts, so changing or releasing the inventory afterwards doesn't
  // alter a build under way.
  std::vector<uint32_t> items;
};
// A piece outside the synthetic items (an extra piece of a pack): applying
// it shows on the ped, or is taken and changes nothing.
struct ExtraDef {
  uint32_t item, pack;
  std::string category;
  bool shows;
};
// What configure sets. reset puts a fresh one in place, so the defaults given here are what each
// test starts from.
struct Settings {
  bool removeDetoured = false, untied = false;
  // Names of routines as in kRoutines, or empty for none: one gets a byte changed where it is
  // placed, the other faults when it is called.
  std::string changedByte, fault;
  int64_t filesFrames = 2, buildFrames = 2;
  // How many of the next file requests go unanswered; each refusal counts it down.
  int refuse = 0;
  std::vector<ExtraDef> extras;
  std::set<uint32_t> stuck;  // items their removal by item leaves on
  std::set<uint32_t> returning;  // items the game puts back a frame after their removal by item
  std::vector<Piece> kept;       // pieces the game keeps putting on the player's ped, every frame
  std::set<std::pair<uint32_t, uint32_t>> noVersion;  // (item, body variant) the game has no version of
  std::vector<std::pair<uint32_t, uint64_t>> kits;     // (extra item, NPC model whose look 0 makes it known)
  double layersBack = 0;                               // seconds between put-backs of removed body layers
  int64_t headlessAt = 0;                              // a broken save: from this frame the player's ped has no head
  uint32_t putOnItem = 0;                              // clothing-put-on-at-log: the item, then its trigger
  std::string putOnLog;
  int64_t ownHeadBack = 0;  // frames after a look lands on the player until the game puts their own head back
  std::vector<std::pair<int64_t, int64_t>> redress;  // (frame, every n frames or 0): the game redresses the player
  std::string redressLog;  // clothing-redress-at-log: the game redresses the player once the hook's log holds it
  uint32_t rebuildDrops = 0;      // an item a rebuild leaves out
  bool rebuildDropsHead = false;  // a rebuild leaves the head out
  bool bodyLayers = false;                             // Jason's and Lucia's bodies wear layers
};
// Holds the ped's index and a copy of the head it wore before the look, because by the time this
// falls due the ped's list has been replaced.
struct HeadBack {
  int ped;
  int64_t at;
  Piece head;
};
std::vector<HeadBack> headBacks;

// Recursive, so a thread that already holds it can enter another of these functions without
// blocking itself.
std::recursive_mutex mutex;
Settings settings;
bool isPlaced = false;
uint8_t* base = nullptr;
uint8_t* arena = nullptr;
// arenaUsed is the next free offset. arenaFixed marks the end of the pool, slots, descriptor and
// model records, which have to outlive the wrap.
size_t arenaUsed = 0, arenaFixed = 0;  // records wrap round to just after the fixed part
constexpr size_t kArenaSize = 32u << 20;
uint8_t* pool = nullptr;
uint8_t* descriptor = nullptr;
uint32_t* slots = nullptr;
uint8_t* outfit = nullptr;
std::vector<Ped> peds;
std::map<uint32_t, Inventory> inventories;
uint32_t nextInventory = 0x30001, nextLookId = 0x100;
// File key to the frame on which frame() moves it to loadedFiles. The key is an item's key or, for
// a look, its group and look key.
std::map<uint64_t, int64_t> pendingFiles;
std::set<uint64_t> loadedFiles;
std::vector<Build> builds;
// Pairs of (removal number of the ped, metadata read after it). With (1, 2), what a ped's first
// removal took off is back on its second read.
std::vector<std::pair<int, int>> comeBack;
// The redress of clothing-redress-at-log and the first removal from the
// player's ped after it (frames and milliseconds; -1 none yet).
struct LogRedress {
  int64_t frame = -1, offFrame = -1;
  std::chrono::steady_clock::time_point at{};
  long long offMs = -1;
} logRedress;
std::vector<std::pair<int, Piece>> putBack;  // (ped index, piece) the game puts back next frame
std::map<std::string, int> callCount;
int removalCount = 0, layerReturns = 0;
std::chrono::steady_clock::time_point lastLayersBack{};
// One more than there are models: the last record serves every model without an entry.
std::vector<uint8_t*> modelRecords;  // by model index

// Hands out zeroed memory in steps of 16 bytes, so 44 bytes take 48. Nothing is freed: when the
// arena is full, allocation goes back to arenaFixed and reuses the room of the oldest ped records.
// buildRecord counts on the zeroes for the fields it doesn't write.
uint8_t* alloc(size_t n) {
  n = (n + 15) & ~(size_t)15;
  if (arenaUsed + n > kArenaSize) arenaUsed = arenaFixed;  // old records stay readable
  uint8_t* p = arena + arenaUsed;
  arenaUsed += n;
  memset(p, 0, n);
  return p;
}

// Null means the item isn't one of the synthetic ones; callers then try the costumes and the
// configured extras, or ignore the item.
const ItemDef* itemDef(uint32_t item) {
  for (const ItemDef& d : kItems)
    if (joaat(d.name) == item) return &d;
  for (const ItemDef& d : kMoreItems)
    if (joaat(d.name) == item) return &d;
  return nullptr;
}
// An unknown name gives {0, 0}. Such a piece still takes an entry in the record, but buildRecord
// writes no key for it.
Piece pieceOf(const char* name) {
  for (const ItemDef* list : {(const ItemDef*)kItems, (const ItemDef*)kMoreItems}) {
    // The loop sees only pointers, which have lost the array lengths, so the length is chosen by
    // which list it is.
    const size_t n = list == kItems ? sizeof kItems / sizeof kItems[0] : sizeof kMoreItems / sizeof kMoreItems[0];
    for (size_t i = 0; i < n; ++i)
      if (!strcmp(list[i].name, name)) return {joaat(list[i].name), joaat(list[i].category)};
  }
  return {0, 0};
}
const ModelDef& modelDef(uint64_t key) {
  for (const ModelDef& m : modelDefs())
    if (m.key == key) return m;
  return kOther;
}
// Gives -1 for an unknown model, where modelDef gives kOther: use this one when the difference
// matters.
int modelIndexOf(uint64_t key) {
  const std::vector<ModelDef>& d = modelDefs();
  for (size_t i = 0; i < d.size(); ++i)
    if (d[i].key == key) return (int)i;
  return -1;
}
uint8_t* modelRecord(uint64_t key) {
  const int i = modelIndexOf(key);
  return i < 0 ? modelRecords.back() : modelRecords[(size_t)i];
}
// Variant 1 needs a body hash that is neither 0 nor 0xF6A70676. Models without a hash, the look
// models among them, are therefore variant 0.
int variantOf(const Ped& p) {
  const uint32_t h = modelDef(p.model).bodyHash;
  return h != 0 && h != 0xF6A70676 ? 1 : 0;
}

// The four body pieces come first and the clothes after them. The first model's look 0 has four
// clothes, so its ped wears eight pieces.
std::vector<Piece> withBody(const std::vector<const char*>& items, const std::vector<const char*>& body = {}) {
  std::vector<Piece> out;
  if (body.empty())
    for (const char* b : kBody) out.push_back(pieceOf(b));
  for (const char* b : body) out.push_back(pieceOf(b));
  for (const char* i : items) out.push_back(pieceOf(i));
  return out;
}
// The items on a ped of the model, over its own or the shared base body
// unless it has none.
std::vector<Piece> dressed(const ModelDef& m, const std::vector<const char*>& items) {
  if (!m.noBody) return withBody(items, m.body);
  std::vector<Piece> out;
  for (const char* i : items) out.push_back(pieceOf(i));
  return out;
}
// Look 0 of the model, or its plain list when it has no looks. With body layers on, the first
// story model's eight pieces become twelve.
std::vector<Piece> defaultPieces(uint64_t model) {
  const ModelDef& m = modelDef(model);
  std::vector<Piece> out = dressed(m, m.looks.empty() ? m.plain : m.looks[0].items);
  // Layers of the story bodies: Jason's brows listed twice, his lashes, and
  // a skin layer the game has no key for; Lucia's brows.
  if (settings.bodyLayers && (model == 0xFBF1DAE41545B75Dull || model == 0x6B13B6B43F959856ull)) {
    out.push_back(pieceOf("tg_brows_a"));
    if (model == 0xFBF1DAE41545B75Dull) {
      out.push_back(pieceOf("tg_brows_a"));
      out.push_back(pieceOf("tg_lashes_a"));
      // itemDef doesn't know this item, so buildRecord leaves its key area zeroed; that gives
      // readers a worn piece without a key.
      out.push_back({0x0B0C00FF, joaat("skintone")});
    }
  }
  return out;
}

// The look record of the ped's pieces: the count at +0x160, from +0x168 the
// record's own array of pointers to blocks of three 40-byte entries, then
// components and key areas (a decoy record at 0, the key record at 12).
void buildRecord(Ped& p) {
  // Eight pieces need (8 + 2) / 3 = 3 blocks. Piece 7 lies in block 7 / 3 = 2 at entry 7 % 3 = 1,
  // which is 40 bytes in.
  const size_t n = p.pieces.size();
  const size_t blockCount = (n + 2) / 3;
  // A ped wearing nothing still gets room for one block pointer, left null, with a count of 0.
  uint8_t* record = alloc(0x168 + std::max<size_t>(blockCount, 1) * 8);
  const uint32_t count = (uint32_t)n;
  memcpy(record + 0x160, &count, 4);
  uint8_t** blocks = (uint8_t**)(record + 0x168);
  for (size_t b = 0; b < blockCount; ++b) blocks[b] = alloc(120);
  const int variant = variantOf(p);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* entry = blocks[i / 3] + (i % 3) * 40;
    uint8_t* component = alloc(0x60);
    uint8_t* keys = alloc(44);
    memcpy(component + 0x50, &p.pieces[i].item, 4);
    memcpy(component + 0x54, &p.pieces[i].category, 4);
    memcpy(entry, &component, 8);
    memcpy(entry + 8, &keys, 8);
    if (p.pieces[i].item && itemDef(p.pieces[i].item)) {
      memcpy(keys, &p.pieces[i].item, 4);  // a record of its item that isn't a key (byte 11 not 0xFF)
      const uint64_t key = itemKey(p.pieces[i].item);
      const uint32_t extra = keyExtra(variant);
      // The second record begins at 12, so the top byte of extra lands at 23, its byte 11, and is
      // 0xFF. In the decoy that byte stays zero, and this is how a reader tells them apart.
      memcpy(keys + 12, &key, 8);
      memcpy(keys + 20, &extra, 4);
    }
  }
  // Set only once the record is filled in. The old record isn't edited, so a reader still holding
  // it doesn't see it half changed.
  p.record = record;
}

Ped* pedOf(const Entity& e) {
  for (Ped& p : peds)
    if (p.e.a == e.a && p.e.b == e.b) return &p;
  return nullptr;
}
// Only the exact start of an object matches; null or an address inside an object finds no ped.
Ped* pedAt(const uint8_t* object) {
  for (Ped& p : peds)
    if (pool + (size_t)p.index * kObjectSize == object) return &p;
  return nullptr;
}
Ped* pedWithLook(uint32_t id) {
  for (Ped& p : peds)
    if (p.lookId == id && id) return &p;
  return nullptr;
}
uint8_t* objectOf(const Ped& p) { return pool + (size_t)p.index * kObjectSize; }
// The two fields readers take from a ped's object: its model record at +0x20 and its look id at
// +0x9C. Call it after changing either one.
void writeObject(Ped& p) {
  uint8_t* o = objectOf(p);
  uint8_t* m = modelRecord(p.model);
  memcpy(o + 0x20, &m, 8);
  memcpy(o + 0x9C, &p.lookId, 4);
}

// The ped record of a live ped, made on first sight; null for the gone and non-peds.
Ped* live(const Entity& e) {
  // Stays false when the callback isn't run, so an entity that can't be read is treated like one
  // that isn't a ped.
  bool ped = false;
  uint64_t model = 0;
  entities::with(e, [&](entities::State& s) {
    ped = s.kind == entities::kPed;
    model = s.model;
  });
  if (!ped) return nullptr;
  Ped* p = pedOf(e);
  if (!p) {
    // The pool has one object for each ped, so the 513th new ped since a reset is refused.
    if ((int)peds.size() >= kPoolSize) return nullptr;
    Ped n;
    n.e = e;
    n.index = (int)peds.size();
    n.lookId = nextLookId++;
    n.model = model;
    n.pieces = defaultPieces(model);
    // May move the whole vector, so a Ped pointer obtained before a call to live() must not be
    // used after it.
    peds.push_back(n);
    p = &peds.back();
    buildRecord(*p);
  }
  // An entity that changed its model is dressed afresh in the new model's default pieces. It keeps
  // its index and look id, so its object stays where it is.
  if (p->model != model) {
    p->model = model;
    p->pieces = defaultPieces(model);
    buildRecord(*p);
  }
  writeObject(*p);
  return p;
}

// Handlers call this before they take the mutex, so the fault raised here doesn't leave the mutex
// held by a thread whose call was cut short.
void count(const char* name) {
  ++callCount[name];
  if (settings.fault == name) {  // a fault inside the game's routine
    volatile uintptr_t bad = 0x10;
    *(volatile int*)bad = 1;
  }
}

// The categories of the body's own layers, which the game puts back on its own.
bool isBodyLayer(uint32_t category) {
  for (const char* c : {"bodyuppers", "bodylowers", "basetops", "basebottoms"})
    if (joaat(c) == category) return true;
  return false;
}

// Splits the list by drop, keeping the order, and appends what came off to out, which must not be
// null. Body layers among them are also noted in layersOff, once per item, for frame() to return.
// The record is rebuilt even when nothing came off.
void removeWhere(Ped& p, const std::function<bool(const Piece&)>& drop, std::vector<Piece>* out) {
  std::vector<Piece> kept;
  for (const Piece& x : p.pieces) {
    const bool gone = drop(x);
    (gone ? *out : kept).push_back(x);
    if (gone && isBodyLayer(x.category) &&
        std::none_of(p.layersOff.begin(), p.layersOff.end(), [&](const Piece& y) { return y.item == x.item; }))
      p.layersOff.push_back(x);
  }
  p.pieces.swap(kept);
  buildRecord(p);
}

// The files of a model's look 0 are in.
bool lookZeroLoaded(uint64_t model) {
  // The file key is the group in the high half and the look key in the low: group 0x5A000006 with
  // look 0x7A000600 is 0x5A0000067A000600. A model without looks is not loaded.
  const ModelDef& m = modelDef(model);
  return !m.looks.empty() && loadedFiles.count((uint64_t)m.group << 32 | m.looks[0].key);
}
// The key of an extra piece the game knows: a costume or its head, one of
// clothing-extra, unless an NPC kit carries it (clothing-kit), then only once
// that kit is loaded; 0 for none.
uint64_t kitKey(uint32_t item) {
  // The pack used for a configured extra that gives its pack as 0, and for an item that only a kit
  // names.
  uint32_t pack = 0x44E21C90;
  bool extra = false;
  for (const BuiltinExtra& x : kCostumes)
    if (x.item == item) {
      pack = x.pack;
      extra = true;
      break;
    }
  for (const ExtraDef& x : settings.extras)
    if (x.item == item) {
      pack = x.pack ? x.pack : pack;
      extra = true;
      break;
    }
  bool kit = false;
  // An item may be listed in several kits; one of them being loaded is enough. Once a kit names
  // the item, being a costume or a configured extra no longer makes it known by itself.
  for (const auto& k : settings.kits) {
    if (k.first != item) continue;
    kit = true;
    if (lookZeroLoaded(k.second)) return (uint64_t)pack << 32 | item;
  }
  return extra && !kit ? (uint64_t)pack << 32 | item : 0;
}

// --- The routines' working code, entered from the placed bytes. ---
uint64_t resolveCode(const uint64_t* handle) {
  count("resolve");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = live({handle[0], handle[1]});
  return p ? (uint64_t)(uintptr_t)objectOf(*p) : 0;
}
// Gives the ped's current record, and is also where removed pieces come back: each read is
// counted, and the read named in comeBack restores them before the pointer is returned, so that
// same read already shows them.
uint64_t metaCode(uint32_t id) {
  count("meta");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = pedWithLook(id);
  if (!p) return 0;
  ++p->readsSinceRemoval;
  for (const std::pair<int, int>& c : comeBack)
    if (c.first == p->removal && c.second == p->readsSinceRemoval && !p->removed.empty()) {
      for (const Piece& x : p->removed) p->pieces.push_back(x);
      p->removed.clear();
      buildRecord(*p);
    }
  return (uint64_t)(uintptr_t)p->record;
}
struct CategoryList {
  const uint32_t* hashes;
  uint32_t count, zero;
};
void removeCode(uint8_t* object, const CategoryList* list, uint64_t, uint64_t) {
  count("remove");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = pedAt(object);
  if (!p) return;
  // The categories are copied before anything is taken off; a piece goes when its category is
  // anywhere in the list.
  std::vector<uint32_t> cats(list->hashes, list->hashes + list->count);
  ++removalCount;
  ++p->removal;
  // Reads are counted afresh from each removal, and p->removed holds only what this one takes.
  p->readsSinceRemoval = 0;
  p->removed.clear();
  removeWhere(*p, [&](const Piece& x) { return std::find(cats.begin(), cats.end(), x.category) != cats.end(); },
              &p->removed);
  const Entity me = world::player();
  // Times the first removal that took something off the player after the log's redress. offFrame
  // is then no longer -1, so later removals don't overwrite it.
  if (logRedress.frame >= 0 && logRedress.offFrame < 0 && !p->removed.empty() && p->e.a == me.a && p->e.b == me.b) {
    logRedress.offFrame = world::frame();
    logRedress.offMs = (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - logRedress.at)
                           .count();
  }
}
// Fills 12 bytes: the 8-byte key and the 4-byte extra word. They are zeroed first, so each early
// return leaves the answer for "no such version". Variant 1 of tg_dress_a ends that way, while
// variant 0 gets a key.
void keyLookupCode(uint8_t* record, uint32_t item, uint32_t variant, uint32_t) {
  count("key lookup");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const ItemDef* d = itemDef(item);
  memset(record, 0, 12);
  if (variant > 1 || settings.noVersion.count({item, variant})) return;
  const uint64_t kit = d ? 0 : kitKey(item);
  if (!d && !kit) return;
  if (d && variant == 1 && !d->body1) return;
  const uint64_t key = d ? itemKey(item) : kit;
  const uint32_t extra = keyExtra((int)variant);
  memcpy(record, &key, 8);
  memcpy(record + 8, &extra, 4);
}
// Only the 8-byte key decides; the variant in the extra word plays no part, so both variants of an
// item count as loaded together.
uint8_t isLoadedCode(const uint8_t* record) {
  count("is-loaded");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  uint64_t key;
  memcpy(&key, record, 8);
  return loadedFiles.count(key) ? 1 : 0;
}
// Queues the piece's files and copies its 12 bytes to out as the sign that the request was taken.
// A refused request returns with out untouched, so the caller must have cleared it beforehand to
// notice.
void fileRequestCode(uint8_t* out, const uint8_t* piece, uint64_t, void*, void*, void*) {
  count("file request");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (settings.refuse > 0) {
    --settings.refuse;
    return;
  }
  memcpy(out, piece, 12);
  uint64_t key;
  memcpy(&key, piece, 8);
  // Asking again for files already under way doesn't postpone them. With the default of 2, a
  // request on frame 100 is loaded when frame() runs for 102.
  if (!loadedFiles.count(key) && !pendingFiles.count(key)) pendingFiles[key] = world::frame() + settings.filesFrames;
}
// Finds the ped by look id, not by object. A stuck item stays on, and since nothing then came off,
// the returning list has nothing to queue for it either.
void itemRemovalCode(uint32_t lookId, uint32_t item, uint32_t) {
  count("item removal");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = pedWithLook(lookId);
  std::vector<Piece> gone;
  if (p && !settings.stuck.count(item)) removeWhere(*p, [&](const Piece& x) { return x.item == item; }, &gone);
  if (p && settings.returning.count(item))
    for (const Piece& x : gone) putBack.push_back({p->index, x});
}
void createInventoryCode(uint32_t* id, uint8_t*, int) {
  count("create inventory");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  *id = nextInventory++;
  inventories[*id] = Inventory{};
}
// Ties the inventory to the ped whose object is given; startBuildCode later insists on that tie.
// With clothing-untied it reports failure and ties nothing.
uint8_t tieCode(uint8_t* object, uint32_t id, uint8_t) {
  count("tie");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = pedAt(object);
  auto it = inventories.find(id);
  if (settings.untied || !p || it == inventories.end()) return 0;
  it->second.ped = p->index;
  return 1;
}
// Only the first word of the pair is used, as the item hash. An unknown inventory is ignored, and
// the same item can be added twice.
void addItemCode(uint32_t id, uint8_t*, const uint32_t* pair, uint64_t, uint64_t, uint64_t) {
  count("add item");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = inventories.find(id);
  if (it != inventories.end() && pair) it->second.items.push_back(pair[0]);
}
// Turns a handle into an object address from the descriptor alone. For 0x0ACE0005 the index is 5,
// the upper bits match the slot's word, and the result is the pool's start + 5 * 0x200 = 0xA00.
uint64_t buildRecordCode(const uint32_t* build, const uint8_t* desc, uint64_t handle) {
  count("build record");
  const uint8_t* first = nullptr;
  uint32_t size = 0;
  const uint32_t* words = nullptr;
  memcpy(&first, desc, 8);
  memcpy(&size, desc + 8, 4);
  memcpy(&words, desc + 0x28, 8);
  const uint32_t index = (uint32_t)handle & 0x1FFFF;
  // The index is checked before words[index] is read, so a handle past the pool gives 0 and
  // nothing is read beyond the slots.
  if (build[0] != (uint32_t)handle || index >= kPoolSize || (words[index] & ~0x1FFFFu) != ((uint32_t)handle & ~0x1FFFFu))
    return 0;
  return (uint64_t)(uintptr_t)(first + (size_t)index * size);
}
// Answers with the id itself when the inventory exists and 0 otherwise; startBuildCode compares
// the answer with the id it was given.
uint32_t buildIdCode(uint32_t id) {
  count("build id");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return inventories.count(id) ? id : 0;
}
// Each of the two records is four words: a data pointer, then its resolve, copy and empty
// routines. The first must resolve to a ped's object and the second to the inventory id. All of
// them run before the mutex is taken.
uint8_t startBuildCode(uint32_t id, uint32_t, const uint64_t* a, const uint64_t* b) {
  count("start build");
  // The records' routines, as the game runs them.
  using Resolve = uint64_t (*)(const void*);
  using Copy = void (*)(uint32_t*, const void*);
  using Empty = void (*)();
  const uint64_t object = ((Resolve)(uintptr_t)a[1])((const void*)(uintptr_t)a[0]);
  uint32_t copied = 0;
  ((Copy)(uintptr_t)a[2])(&copied, (const void*)(uintptr_t)a[0]);
  ((Empty)(uintptr_t)a[3])();
  const uint32_t inventory = (uint32_t)((Resolve)(uintptr_t)b[1])((const void*)(uintptr_t)b[0]);
  ((Copy)(uintptr_t)b[2])(&copied, (const void*)(uintptr_t)b[0]);
  ((Empty)(uintptr_t)b[3])();
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = pedAt((const uint8_t*)(uintptr_t)object);
  auto it = inventories.find(inventory);
  // The build is refused unless the inventory is the one asked for and is tied to this same ped.
  if (!p || inventory != id || it == inventories.end() || it->second.ped != p->index) return 0;
  builds.push_back({world::frame() + settings.buildFrames, p->index, it->second.items});
  return 1;
}
// The index given out is the model's place in the table plus 0x1000; lookReaderCode takes the
// 0x1000 off again, so the two must change together.
uint64_t modelLookupCode(uint64_t key, uint32_t* index, uint8_t) {
  count("model lookup");
  const int i = modelIndexOf(key);
  if (i < 0) return 0;
  *index = 0x1000 + (uint32_t)i;
  return (uint64_t)(uintptr_t)modelRecords[(size_t)i];
}
void lookReaderCode(uint32_t* record, uint32_t modelIndex, uint32_t look) {
  count("look reader");
  memset(record, 0, 16);
  const std::vector<ModelDef>& d = modelDefs();
  // Unsigned on purpose of the check below: an index under 0x1000 wraps to a huge number and is
  // turned away by the size test, leaving the record zeroed.
  const uint32_t i = modelIndex - 0x1000;
  if (i >= d.size() || look >= d[i].looks.size()) return;
  record[0] = d[i].looks[look].key;
  record[1] = d[i].group;
  record[2] = 0xFF030000;
}
// Must build the same key as lookZeroLoaded: group high, look key low.
uint64_t lookFiles(const uint32_t* record) { return (uint64_t)record[1] << 32 | record[0]; }
uint64_t outfitRecordCode(const uint32_t* record) {
  count("outfit record");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return loadedFiles.count(lookFiles(record)) ? (uint64_t)(uintptr_t)outfit : 0;
}
// Puts a look on the ped, provided its files are loaded and the ped isn't far. Both the look key
// and the group must match, and the first match wins, so a key repeated in a model's list gives
// its first entry. The result is 0 when nothing was changed.
uint8_t dressingCode(uint8_t* object, const uint32_t* record, uint8_t, uint64_t, void*, void*) {
  count("dressing");
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = pedAt(object);
  if (!p || p->distant || !loadedFiles.count(lookFiles(record))) return 0;
  for (const ModelDef& m : modelDefs())
    for (const LookDef& l : m.looks)
      if (l.key == record[0] && m.group == record[1]) {
        // Kept because the look replaces the list, and the head to be put back later is the one
        // worn before it.
        const std::vector<Piece> old = p->pieces;
        p->pieces = dressed(m, l.items);
        buildRecord(*p);
        const Ped* player = pedOf(world::player());
        if (settings.ownHeadBack > 0 && player == p)
          for (const Piece& h : old)
            if (h.category == joaat("heads")) {
              headBacks.push_back({p->index, world::frame() + settings.ownHeadBack, h});
              break;
            }
        return 1;
      }
  return 0;
}

// --- Placing the bytes. ---
struct Code {
  std::vector<uint8_t> b;
  Code& add(std::initializer_list<uint8_t> x) {
    b.insert(b.end(), x);
    return *this;
  }
  // Takes 12 bytes: 2, then the 8-byte address, then 2. The full address lets it reach a handler
  // at any distance, at the price of overwriting rax.
  Code& jumpTo(const void* fn) {  // movabs rax, fn; jmp rax
    add({0x48, 0xB8});
    const uint64_t a = (uint64_t)(uintptr_t)fn;
    for (int i = 0; i < 8; ++i) b.push_back((uint8_t)(a >> (8 * i)));
    return add({0xFF, 0xE0});
  }
  Code& rel32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    return *this;
  }
};
// Copies without a bounds check to base + rva, so it may be used only while isPlaced holds; base
// is null otherwise.
void put(uint32_t rva, const Code& c) { memcpy(base + rva, c.b.data(), c.b.size()); }
// An unknown name gives the first routine, so a caller that can't be sure of the name has to
// compare it afterwards.
const Routine& routine(const char* name) {
  for (const Routine& r : kRoutines)
    if (!strcmp(r.name, name)) return r;
  return kRoutines[0];
}
// The routine's checked bytes, then more code.
Code head(const char* name) {
  const Routine& r = routine(name);
  Code c;
  c.b.assign(r.bytes, r.bytes + r.count);
  return c;
}

// Writes each routine's checked bytes followed by code that undoes their stack use and jumps to
// the handler. Because the stack is back as the caller left it, the handler returns straight to
// the caller. It can be run again at any time while placed, which is how changed settings reach
// the bytes.
void placeRoutines() {
  const uint32_t kRet = 0xC3;
  // resolve: push rsi; sub rsp,20h; call 0x4372D0 (a ret); test rax,rax; add rsp,20h; pop rsi; jmp code
  // (the known build's first 12 bytes, which the wallet checks).
  {
    Code c = head("resolve");
    // A call's displacement counts from the end of the call, which is 10 bytes into the routine: 6
    // checked bytes and the 4 of the displacement.
    c.rel32((int32_t)(0x4372D0 - (routine("resolve").rva + 10))).add({0x48, 0x85, 0xC0, 0x48, 0x83, 0xC4, 0x20, 0x5E});
    c.jumpTo((void*)&resolveCode).add({(uint8_t)kRet});
    base[0x4372D0] = (uint8_t)kRet;
    put(routine("resolve").rva, c);
  }
  put(routine("meta").rva, head("meta").jumpTo((void*)&metaCode));
  {
    const Routine& r = routine("remove");
    Code c = head("remove");
    c.add({0x48, 0x83, 0xC4, 0x30, 0x5B, 0x5D, 0x5F, 0x5E, 0x41, 0x5E}).jumpTo((void*)&removeCode);
    if (settings.removeDetoured) {
      // jmp to a copy of the first 10 bytes that jumps back; five nops.
      const uint32_t tramp = r.rva + 0x100;
      // Replaces the first five bytes by a jump to tramp; its displacement is 0x100 - 5 = 0xFB.
      c.b[0] = 0xE9;
      const int32_t d = (int32_t)(tramp - (r.rva + 5));
      memcpy(&c.b[1], &d, 4);
      for (int i = 5; i < 10; ++i) c.b[i] = 0x90;
      Code t;
      t.b.assign(r.bytes, r.bytes + 10);
      // The copied 10 bytes and this 5-byte jump end at tramp + 15. Going back to the routine's
      // byte 10 is therefore 10 - 0x100 - 15 = -261.
      t.add({0xE9}).rel32((int32_t)((r.rva + 10) - (tramp + 15)));
      put(tramp, t);
    }
    put(r.rva, c);
    // 0x27AB777: a null object or no categories.
    put(0x27AB777, Code().add({0x48, 0x83, 0xC4, 0x30, 0x5B, 0x5D, 0x5F, 0x5E, 0x41, 0x5E, 0x31, 0xC0, 0xC3}));
  }
  put(routine("key lookup").rva, head("key lookup").add({0x00, 0x00, 0x48, 0x83, 0xC4, 0x28, 0x5B, 0x5D, 0x5F, 0x5E})
                                     .jumpTo((void*)&keyLookupCode));
  {
    Code c = head("is-loaded");
    // The displacement skips the 9 bytes after it and the 12-byte jump, 21 together, and so lands
    // on the final ret. Adding or removing bytes in between means changing this number.
    c.rel32(21).add({0x48, 0x89, 0xF1, 0x48, 0x83, 0xC4, 0x28, 0x5F, 0x5E}).jumpTo((void*)&isLoadedCode).add({0xC3});
    put(routine("is-loaded").rva, c);
  }
  put(routine("file request").rva,
      head("file request").add({0x48, 0x89, 0xF9, 0x49, 0x89, 0xC1, 0x48, 0x83, 0xC4, 0x78, 0x5F, 0x5E})
          .jumpTo((void*)&fileRequestCode));
  {
    Code c = head("item removal");
    // As for is-loaded: 15 bytes and the 12-byte jump make 27, which leads to the ret at the end.
    c.rel32(27)
        .add({0x89, 0xE9, 0x89, 0xF2, 0x41, 0x89, 0xD8, 0x48, 0x83, 0xC4, 0x28, 0x5B, 0x5D, 0x5F, 0x5E})
        .jumpTo((void*)&itemRemovalCode)
        .add({0xC3});
    put(routine("item removal").rva, c);
  }
  put(routine("create inventory").rva,
      head("create inventory").add({0x48, 0x83, 0xC4, 0x20, 0x5B, 0x5F, 0x5E}).jumpTo((void*)&createInventoryCode));
  put(routine("tie").rva, head("tie"));
  put(0x1AD8E10, Code().jumpTo((void*)&tieCode));
  put(routine("add item").rva, head("add item")
                                   .add({0x00, 0x00, 0x00, 0x48, 0x81, 0xC4, 0xA8, 0x00, 0x00, 0x00, 0x5B, 0x5F, 0x5E,
                                         0x41, 0x5C, 0x41, 0x5D, 0x41, 0x5E, 0x41, 0x5F, 0x5D})
                                   .jumpTo((void*)&addItemCode));
  put(routine("start build").rva, head("start build")
                                      .add({0x48, 0x81, 0xC4, 0x98, 0x00, 0x00, 0x00, 0x5B, 0x5F, 0x5E, 0x41, 0x5E})
                                      .jumpTo((void*)&startBuildCode));
  put(routine("build record").rva,
      head("build record").add({0x48, 0x83, 0xC4, 0x78, 0x5F, 0x5E}).jumpTo((void*)&buildRecordCode));
  put(0x384FE10, Code().add({0x48, 0x83, 0xC4, 0x78, 0x5F, 0x5E, 0x31, 0xC0, 0xC3}));
  put(routine("build record copy").rva, head("build record copy").add({0xC3}));
  put(0x2FA9463, Code().add({0xC3}));
  put(routine("build id").rva, head("build id"));
  put(0x27724C0, Code().jumpTo((void*)&buildIdCode));
  put(routine("build id copy").rva, head("build id copy"));
  put(routine("empty").rva, head("empty"));
  {
    // mov r10d,[rip+disp] reads the pool's neighbour word.
    const Routine& r = routine("model lookup");
    // The displacement is the instruction's last 4 bytes and counts from its end, hence the head's
    // length plus 4. The word it reaches, kPedPool + 8, is where placeData stores the number of
    // models.
    const uint32_t next = r.rva + r.count + 4;
    Code c = head("model lookup");
    c.rel32((int32_t)((kPedPool + 8) - next)).add({0x5B, 0x5D, 0x5F, 0x5E}).jumpTo((void*)&modelLookupCode);
    put(r.rva, c);
    put(0xBF864, Code().add({0x5B, 0x5D, 0x5F, 0x5E, 0x31, 0xC0, 0xC3}));
  }
  put(routine("look reader").rva,
      head("look reader").add({0x48, 0x83, 0xC4, 0x28, 0x5B, 0x5D, 0x5F, 0x5E}).jumpTo((void*)&lookReaderCode));
  put(routine("outfit record").rva,
      head("outfit record").add({0x48, 0x83, 0xC4, 0x30, 0x5B, 0x5F, 0x5E}).jumpTo((void*)&outfitRecordCode));
  put(routine("dressing").rva, head("dressing")
                                   .add({0x48, 0x81, 0xC4, 0x90, 0x00, 0x00, 0x00, 0x5B, 0x5F, 0x5E})
                                   .jumpTo((void*)&dressingCode));
  if (!settings.changedByte.empty()) {
    // Flips the lowest bit of the last checked byte. The routines above have just been written
    // afresh, so running this again doesn't flip it back. The name is compared once more because
    // routine() falls back to the first entry.
    const Routine& r = routine(settings.changedByte.c_str());
    if (!strcmp(r.name, settings.changedByte.c_str())) base[r.rva + r.count - 1] ^= 0x01;
  }
  // Code was written as data, so the processor must drop any instructions it fetched from there
  // earlier.
  FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
}

// Lays out the fixed part of the arena and starts it from 0 again, which overwrites all ped
// records; reset therefore clears the peds first. The arena itself is reserved once and reused.
void placeData() {
  if (!arena) arena = (uint8_t*)VirtualAlloc(nullptr, kArenaSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  arenaUsed = arenaFixed = 0;
  pool = alloc((size_t)kPoolSize * kObjectSize);
  slots = (uint32_t*)alloc(kPoolSize * 4);
  for (int i = 0; i < kPoolSize; ++i) slots[i] = kSlotWord;
  descriptor = alloc(0x40);
  // The descriptor as buildRecordCode reads it: the pool's start at 0, the object size at 8, the
  // slot words at +0x28.
  memcpy(descriptor, &pool, 8);
  const uint32_t size = kObjectSize;
  memcpy(descriptor + 8, &size, 4);
  memcpy(descriptor + 0x28, &slots, 8);
  outfit = alloc(0x400);
  modelRecords.clear();
  // In the order of modelDefs, because modelRecord and modelLookupCode use an index into that
  // table here.
  for (const ModelDef& m : modelDefs()) {
    uint8_t* r = alloc(0x300);
    memcpy(r + 0x21C, &m.group, 4);
    memcpy(r + 0x264, &m.bodyHash, 4);
    modelRecords.push_back(r);
  }
  uint8_t* other = alloc(0x300);  // every other ped model: no looks, no body hash
  modelRecords.push_back(other);
  // From here on the arena belongs to ped records; whatever must survive a wrap has to be
  // allocated above this line.
  arenaFixed = arenaUsed;
  if (isPlaced) {
    // The image gets the descriptor's address only after the descriptor and pool are filled in.
    memcpy(base + kPedPool, &descriptor, 8);
    const uint32_t models = (uint32_t)modelDefs().size();
    memcpy(base + kPedPool + 8, &models, 4);
  }
}

// Takes whole numbers from 0 up; an empty text, a minus number or anything left over, as in "12x",
// is refused and out stays unchanged.
bool number(const std::string& v, int64_t* out) {
  char* end = nullptr;
  const long long n = strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end || n < 0) return false;
  *out = n;
  return true;
}
// Settings write a routine's name with dashes, so "file-request" is looked up as "file request".
// Empty when there is no such routine.
std::string routineName(std::string v) {
  std::replace(v.begin(), v.end(), '-', ' ');
  for (const Routine& r : kRoutines)
    if (v == r.name) return v;
  return "";
}
}  // namespace

bool isItem(uint32_t item) { return itemDef(item) != nullptr; }


// The item's top byte is repeated in the high half: 0x12345678 becomes 0x0A10001212345678.
// native() refuses an item whose high half differs from this.
uint64_t itemKey(uint32_t item) { return (uint64_t)(0x0A100000u | (item >> 24)) << 32 | item; }
// Variant 0 gives 0xFF000000 and variant 1 gives 0xFF000010.
uint32_t keyExtra(int variant) { return 0xFF000000u | ((uint32_t)variant << 4); }

// Returns 1 for a setting taken, -1 for a bad value and 0 for a key that isn't one of these. A
// list setting adds to what earlier calls gave.
int configure(const std::string& key, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  int64_t n = 0;
  bool b = false;
  if (key == "clothing-remove-detoured") {
    if (!flag(value, &b)) return -1;
    settings.removeDetoured = b;
  } else if (key == "clothing-untied") {
    if (!flag(value, &b)) return -1;
    settings.untied = b;
  } else if (key == "clothing-changed-byte" || key == "clothing-fault") {
    const std::string name = routineName(value);
    // "none" has an empty routine name too, but is accepted and clears the setting.
    if (name.empty() && value != "none") return -1;
    (key == "clothing-fault" ? settings.fault : settings.changedByte) = name;
  } else if (key == "clothing-files-frames") {
    if (!number(value, &n)) return -1;
    settings.filesFrames = n;
  } else if (key == "clothing-build-frames") {
    if (!number(value, &n)) return -1;
    settings.buildFrames = n;
  } else if (key == "clothing-refuse") {
    if (!number(value, &n)) return -1;
    settings.refuse = (int)n;
  } else if (key == "clothing-stuck" || key == "clothing-returns") {
    unsigned item = 0;
    if (sscanf(value.c_str(), "%x", &item) != 1) return -1;
    (key == "clothing-stuck" ? settings.stuck : settings.returning).insert(item);
  } else if (key == "clothing-keeps") {
    unsigned item = 0, category = 0;
    if (sscanf(value.c_str(), "%x:%x", &item, &category) != 2) return -1;
    // An item of 0 clears the list, so "0:0" ends what earlier calls asked to keep.
    if (item) settings.kept.push_back({item, category});
    else settings.kept.clear();
  } else if (key == "clothing-body-layers") {
    if (!flag(value, &b)) return -1;
    settings.bodyLayers = b;
  } else if (key == "clothing-headless-at") {
    if (!number(value, &n)) return -1;
    settings.headlessAt = n;
  } else if (key == "clothing-extra") {
    unsigned item = 0, pack = 0, shows = 0;
    char category[64] = {};
    // At most 63 characters are read, leaving room for the terminator in the 64-byte buffer.
    if (sscanf(value.c_str(), "%x:%x:%63[^:]:%u", &item, &pack, category, &shows) != 4) return -1;
    settings.extras.push_back({item, pack, category, shows != 0});
  } else if (key == "clothing-no-version") {
    unsigned item = 0, variant = 0;
    if (sscanf(value.c_str(), "%x:%u", &item, &variant) != 2 || variant > 1) return -1;
    settings.noVersion.insert({item, variant});
  } else if (key == "clothing-kit") {
    unsigned item = 0;
    unsigned long long model = 0;
    // The model must have an entry, since the kit becomes known through the files of that entry's
    // look 0.
    if (sscanf(value.c_str(), "%x:%llx", &item, &model) != 2 || modelIndexOf(model) < 0) return -1;
    settings.kits.push_back({item, model});
  } else if (key == "clothing-put-on-at-log") {
    unsigned item = 0;
    // Only the first colon divides the value; the text to wait for may contain more of them.
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon + 1 >= value.size() || sscanf(value.c_str(), "%x", &item) != 1 ||
        !itemDef(item))
      return -1;
    settings.putOnItem = item;
    settings.putOnLog = value.substr(colon + 1);
  } else if (key == "clothing-own-head-back") {
    if (!number(value, &n) || n < 0) return -1;
    settings.ownHeadBack = n;
  } else if (key == "clothing-redress-at") {
    long long at = 0, every = 0;
    // "120" alone redresses once, on frame 120. "120:60" does it on 120, 180, 240 and so on.
    const int got = sscanf(value.c_str(), "%lld:%lld", &at, &every);
    if (got < 1 || at <= 0 || every < 0) return -1;
    settings.redress.push_back({at, got == 2 ? every : 0});
  } else if (key == "clothing-redress-at-log") {
    if (value.empty()) return -1;
    settings.redressLog = value;
  } else if (key == "clothing-rebuild-drops") {
    unsigned item = 0;
    if (value == "head") settings.rebuildDropsHead = true;
    else if (sscanf(value.c_str(), "%x", &item) == 1 && item) settings.rebuildDrops = item;
    else return -1;
  } else if (key == "clothing-layers-back") {
    char* end = nullptr;
    const double s = strtod(value.c_str(), &end);
    if (value.empty() || *end || s < 0) return -1;
    settings.layersBack = s;
  } else {
    return 0;
  }
  // Some settings change the placed bytes, so the routines are written again to take them up.
  if (isPlaced) placeRoutines();
  return 1;
}

void place() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  HMODULE self = nullptr;
  // The module is found by the address of this very function, so the code works on the image it is
  // part of; the reference count is left alone, and there is nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)(void*)&place, &self);
  uint8_t* image = (uint8_t*)self;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(image + ((const IMAGE_DOS_HEADER*)image)->e_lfanew);
  isPlaced = false;
  const uint32_t highest = kPedPool + 16;
  // Placing needs an image that reaches past the ped pool words and a .game section covering the
  // range from 0x1000 to there. Without them base stays null and no routine is written.
  if (nt->OptionalHeader.SizeOfImage >= highest) {
    const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i)
      if (!memcmp(sec[i].Name, ".game", 5) && sec[i].VirtualAddress <= 0x1000 &&
          sec[i].VirtualAddress + sec[i].Misc.VirtualSize >= highest)
        isPlaced = true;
  }
  base = isPlaced ? image : nullptr;
  // Runs even when nothing can be placed, because native() and the functions tests call need the
  // arena and pool all the same.
  placeData();
  if (isPlaced) placeRoutines();
}

bool placed() { return isPlaced; }

namespace {
bool same(const Entity& x, const Entity& y) { return x.a == y.a && x.b == y.b; }
// Whether mods\Torvalen.log beside the program holds the text.
bool hookLogHas(const std::string& wanted) {
  wchar_t exe[MAX_PATH];
  // The log is sought beside the program's file, not in the current directory.
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, n);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"mods\\Torvalen.log";
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  std::string text;
  char chunk[4096];
  // All chunks are joined before the search, so a text that straddles two reads is still found.
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  fclose(file);
  return text.find(wanted) != std::string::npos;
}
}  // namespace

// Does whatever has fallen due, using world::frame() and not its argument. The steps build on each
// other: kept pieces and returning ones are added after builds and redresses, so a list replaced
// earlier in the same frame already has them again at its end.
void frame(int64_t) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const int64_t f = world::frame();
  if (settings.headlessAt > 0 && f == settings.headlessAt)
    if (Ped* p = live(world::player())) {
      const uint32_t heads = joaat("heads");
      std::vector<Piece> kept;
      for (const Piece& piece : p->pieces)
        if (piece.category != heads) kept.push_back(piece);
      p->pieces = kept;
      buildRecord(*p);
    }
  // Files come in before the builds are looked at; a key moves from pending to loaded and stays
  // loaded until reset.
  for (auto it = pendingFiles.begin(); it != pendingFiles.end();)
    if (f >= it->second) {
      loadedFiles.insert(it->first);
      it = pendingFiles.erase(it);
    } else {
      ++it;
    }
  // Erasing moves the next build to the same index, so i advances only past builds that aren't due
  // yet.
  for (size_t i = 0; i < builds.size();) {
    if (f < builds[i].at) {
      ++i;
      continue;
    }
    Ped& p = peds[(size_t)builds[i].ped];
    // While a story outfit is held for the character, the game dresses them in it.
    std::vector<uint32_t> items = builds[i].items;
    for (const uint32_t id : {0x072B3FF4u, 0xD058819Fu})
      if (const Entity c = custody::characterPed(id); c.a == p.e.a && c.b == p.e.b) tgoutfits::heldPieces(id, &items);
    // The build dresses the ped's own body: its own base, head and hair and
    // its layers stay unless the build brings a piece of their category (or a
    // rebuild drops the head).
    std::vector<Piece> built;
    // Items itemDef doesn't know are left out of the build, extras and costumes included.
    for (uint32_t item : items)
      if (const ItemDef* d = itemDef(item)) {
        const uint32_t category = joaat(d->category);
        if (item == settings.rebuildDrops || (settings.rebuildDropsHead && category == joaat("heads"))) continue;
        built.push_back({item, category});
      }
    const ModelDef& own = modelDef(p.model);
    std::vector<Piece> kept;
    // Keeps the ped's own base and layers that the build doesn't replace; other old clothes go. A
    // ped in its shared base, tg_shirts_a and tg_pants_a, given a build of tg_shirts_b alone, ends
    // with the four base pieces and tg_shirts_b. A build that brings tg_hair_b also drops
    // tg_hair_a.
    for (const Piece& x : p.pieces) {
      bool body = false, replaced = false;
      for (const char* c : {"brows", "lashes", "skintone"}) body = body || x.category == joaat(c);
      // Of the base, head and hair only the model's own: a look's head goes.
      for (const char* b : own.body.empty() ? std::vector<const char*>(std::begin(kBody), std::end(kBody)) : own.body)
        body = body || x.item == joaat(b);
      for (const Piece& b : built) replaced = replaced || b.category == x.category;
      if (settings.rebuildDropsHead && x.category == joaat("heads")) body = false;
      if (body && !replaced && x.item != settings.rebuildDrops) kept.push_back(x);
    }
    p.pieces = kept;
    p.pieces.insert(p.pieces.end(), built.begin(), built.end());
    buildRecord(p);
    builds.erase(builds.begin() + (long)i);
  }
  // The game dresses the newest ped other than the player once the hook's log holds the text.
  if (settings.putOnItem && f % 10 == 0 && hookLogHas(settings.putOnLog)) {
    Entity newest{};
    for (const Entity& e : entities::all()) {
      bool ped = false;
      entities::with(e, [&](entities::State& s) { ped = s.kind == entities::kPed; });
      // No break: a later ped in the list replaces an earlier one, so the last is taken.
      if (ped && !same(e, world::player())) newest = e;
    }
    if (Ped* p = live(newest)) {
      p->pieces.push_back({settings.putOnItem, joaat(itemDef(settings.putOnItem)->category)});
      buildRecord(*p);
    }
    // Cleared whether or not a ped was found, so this happens at most once per setting.
    settings.putOnItem = 0;
  }
  // The game puts the player's own head back over a look that landed.
  for (size_t i = 0; i < headBacks.size();) {
    if (f < headBacks[i].at) {
      ++i;
      continue;
    }
    Ped& p = peds[(size_t)headBacks[i].ped];
    // Replaces in place; a ped that has no piece of the head's category by now doesn't get one
    // added.
    for (Piece& x : p.pieces)
      if (x.category == headBacks[i].head.category) x = headBacks[i].head;
    buildRecord(p);
    headBacks.erase(headBacks.begin() + (long)i);
  }
  // The game dresses the player in their own outfit (a cutscene, a safe house, a respawn).
  for (const auto& r : settings.redress)
    if (f == r.first || (r.second > 0 && f > r.first && (f - r.first) % r.second == 0))
      if (Ped* p = live(world::player())) {
        p->pieces = defaultPieces(p->model);
        buildRecord(*p);
      }
  if (!settings.redressLog.empty() && f % 10 == 0 && hookLogHas(settings.redressLog))
    if (Ped* p = live(world::player())) {
      p->pieces = defaultPieces(p->model);
      buildRecord(*p);
      // Reached only when the player's ped was there. Otherwise the text is kept and tried again
      // ten frames later.
      settings.redressLog.clear();
      // Starts a new measurement; offFrame goes back to -1, which lets removeCode record the next
      // removal from the player.
      logRedress = LogRedress{};
      logRedress.frame = f;
      logRedress.at = std::chrono::steady_clock::now();
    }
  // Pieces the game puts back a frame after they came off, and pieces it keeps on the player.
  for (const auto& [index, piece] : putBack) {
    Ped& p = peds[(size_t)index];
    // Something may have put the item back on in the meantime; a second copy would show up as an
    // extra entry in the record.
    if (std::none_of(p.pieces.begin(), p.pieces.end(), [&](const Piece& y) { return y.item == piece.item; })) {
      p.pieces.push_back(piece);
      buildRecord(p);
    }
  }
  // Each removal queues its own return, so a piece comes back once for every time it is taken off.
  putBack.clear();
  if (!settings.kept.empty())
    if (Ped* p = live(world::player())) {
      bool added = false;
      for (const Piece& k : settings.kept)
        if (std::none_of(p->pieces.begin(), p->pieces.end(), [&](const Piece& y) { return y.item == k.item; }))
          p->pieces.push_back(k), added = true;
      // The record is rebuilt only when a piece was missing, so a ped already wearing them all
      // doesn't use up arena room every frame.
      if (added) buildRecord(*p);
    }
  // The game puts the body's own layers back on its own, every so often.
  const auto now = std::chrono::steady_clock::now();
  if (settings.layersBack > 0 && now - lastLayersBack >= std::chrono::duration<double>(settings.layersBack)) {
    lastLayersBack = now;
    for (Ped& p : peds) {
      if (p.layersOff.empty()) continue;
      for (const Piece& x : p.layersOff)
        if (std::none_of(p.pieces.begin(), p.pieces.end(), [&](const Piece& y) { return y.item == x.item; })) {
          p.pieces.push_back(x);
          ++layerReturns;
        }
      // Forgotten once handled, also for layers that were on again already; only another removal
      // notes them anew. layerReturns counts just those really added.
      p.layersOff.clear();
      buildRecord(p);
    }
  }
}

// Brings back the state of a fresh start while keeping the placement found by place(). The
// counters for inventories and look ids start over too, so ids repeat from one test to the next.
void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settings = Settings{};
  peds.clear();
  inventories.clear();
  pendingFiles.clear();
  loadedFiles.clear();
  builds.clear();
  comeBack.clear();
  logRedress = LogRedress{};
  putBack.clear();
  headBacks.clear();
  callCount.clear();
  removalCount = layerReturns = 0;
  lastLayersBack = {};
  nextInventory = 0x30001;
  nextLookId = 0x100;
  // Comes after the peds are cleared, since it hands their records' memory out again, and after
  // the settings, so that the routines below are placed without a detour or changed byte.
  if (arena || isPlaced) placeData();
  if (isPlaced) placeRoutines();
}

// Returns false only for a native it doesn't handle. A failure in one it does handle is true with
// 0 in the first result word.
bool native(uint64_t id, NativeContext* c) {
  using callargs::arg;
  using callargs::put;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  switch (id) {
    case kApply: {
      Ped* p = live({arg(c, 0), arg(c, 1)});
      const uint32_t item = (uint32_t)arg(c, 2);
      const ItemDef* d = itemDef(item);
      if (p && !d) {
        for (const BuiltinExtra& x : kCostumes) {
          // The third argument holds the item in its low half and the pack in its high half; both
          // must match.
          if (x.item != item || x.pack != (uint32_t)(arg(c, 2) >> 32)) continue;
          if (std::none_of(p->pieces.begin(), p->pieces.end(), [&](const Piece& q) { return q.item == item; })) {
            p->pieces.push_back({item, joaat(x.category)});
            buildRecord(*p);
          }
          return put(c, 0, 1), true;
        }
        for (const ExtraDef& x : settings.extras) {
          if (x.item != item || x.pack != (uint32_t)(arg(c, 2) >> 32)) continue;
          const bool worn = std::any_of(p->pieces.begin(), p->pieces.end(), [&](const Piece& q) { return q.item == item; });
          // An extra that doesn't show still reports success, so the caller learns of it only by
          // looking at the ped's pieces.
          if (x.shows && !worn) {
            p->pieces.push_back({item, joaat(x.category.c_str())});
            buildRecord(*p);
          }
          return put(c, 0, 1), true;
        }
      }
      // The high half must be the one itemKey gives, so a bare item hash with a zero high half is
      // refused.
      if (!p || !d || (arg(c, 2) >> 32) != (itemKey(item) >> 32)) return put(c, 0, 0), true;
      // Applying an item already worn succeeds without adding it a second time.
      for (const Piece& x : p->pieces)
        if (x.item == item) return put(c, 0, 1), true;
      p->pieces.push_back({item, joaat(d->category)});
      buildRecord(*p);
      put(c, 0, 1);
      return true;
    }
    case kLoaderNative:
      return true;
    case kNewCollection: {
      // Collections share the id counter and the map with the inventories of the create routine,
      // so their ids don't clash.
      const uint32_t n = nextInventory++;
      inventories[n] = Inventory{};
      inventories[n].collection = true;
      put(c, 0, n);
      return true;
    }
    case kCopyLook:
    case kFillSet: {
      Ped* p = live({arg(c, 0), arg(c, 1)});
      auto it = inventories.find((uint32_t)arg(c, 2));
      if (!p || it == inventories.end()) return put(c, 0, 0), true;
      // The collection is replaced, not added to: afterwards it holds exactly the items the ped
      // wears now, in their order.
      it->second.items.clear();
      for (const Piece& x : p->pieces) it->second.items.push_back(x.item);
      put(c, 0, 1);
      return true;
    }
    case kRelease:
      inventories.erase((uint32_t)arg(c, 0));
      return true;
    default:
      return false;
  }
}

// Returns a copy, so it doesn't follow later changes. Asking about a ped for the first time also
// creates its entry with default pieces.
std::vector<Piece> worn(const Entity& e) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = live(e);
  return p ? p->pieces : std::vector<Piece>{};
}
uint64_t object(const Entity& e) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = live(e);
  return p ? (uint64_t)(uintptr_t)objectOf(*p) : 0;
}
void setLookId(const Entity& e, uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (Ped* p = live(e)) {
    // An id of 0 makes the ped impossible to find for the routines that go by look id.
    p->lookId = id;
    writeObject(*p);
  }
}
void setComponentCount(const Entity& e, int n) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Ped* p = live(e);
  if (!p) return;
  p->pieces.clear();
  const size_t items = sizeof kItems / sizeof kItems[0];
  // Wraps round after the 19 items: with n = 20, piece 19 is the first item again. Zero or less
  // leaves the ped with nothing on.
  for (int i = 0; i < n; ++i) {
    const ItemDef& d = kItems[(size_t)i % items];
    p->pieces.push_back({joaat(d.name), joaat(d.category)});
  }
  buildRecord(*p);
}
// Takes the list as it stands, with any duplicates and unknown items; the latter get an entry
// without a key.
void setPieces(const Entity& e, const std::vector<Piece>& pieces) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (Ped* p = live(e)) {
    p->pieces = pieces;
    buildRecord(*p);
  }
}
bool collectionItems(uint32_t id, std::vector<uint32_t>* out) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const auto it = inventories.find(id);
  // Inventories of the create routine are refused as well as unknown ids, and out is then left
  // alone.
  if (it == inventories.end() || !it->second.collection) return false;
  *out = it->second.items;
  return true;
}
void setFar(const Entity& e, bool distant) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (Ped* p = live(e)) p->distant = distant;
}
// Replaces the whole list; an empty one stops pieces from coming back on metadata reads.
void setComeBack(const std::vector<std::pair<int, int>>& list) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  comeBack = list;
}
// The name is the routine's as in count(), with spaces; a routine not called since the reset gives
// 0.
int calls(const char* name) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = callCount.find(name);
  return it == callCount.end() ? 0 : it->second;
}
int removals() { return removalCount; }
int layersPutBack() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return layerReturns;
}
// In table order with repeats kept, so model 0x1113 gives three keys, the third equal to the
// first.
std::vector<uint32_t> lookKeys(uint64_t model) {
  std::vector<uint32_t> out;
  for (const LookDef& l : modelDef(model).looks) out.push_back(l.key);
  return out;
}
// What a ped would wear after being dressed in that look, base body included; an index outside the
// list gives nothing.
std::vector<Piece> lookPieces(uint64_t model, int look) {
  const ModelDef& m = modelDef(model);
  if (look < 0 || (size_t)look >= m.looks.size()) return {};
  return dressed(m, m.looks[(size_t)look].items);
}

// Lists the peds met since the last reset, whether or not they still exist. The redress line
// appears only after such a redress, with -1 for a removal that hasn't happened.
void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  fprintf(f, "clothing placed %d\n", isPlaced ? 1 : 0);
  for (const Ped& p : peds) {
    fprintf(f, "clothing ped %llX:%llX look 0x%X model 0x%llX pieces", (unsigned long long)p.e.a,
            (unsigned long long)p.e.b, p.lookId, (unsigned long long)p.model);
    for (const Piece& x : p.pieces) fprintf(f, " %08X:%08X", x.item, x.category);
    fprintf(f, "\n");
  }
  if (logRedress.frame >= 0)
    fprintf(f, "clothing redress at log: frame %lld, off again at frame %lld after %lld ms\n",
            (long long)logRedress.frame, (long long)logRedress.offFrame, logRedress.offMs);
  fprintf(f, "clothing calls");
  for (const auto& c : callCount) fprintf(f, " %s=%d", c.first.c_str(), c.second);
  fprintf(f, "\n");
}

}  // namespace tgclothing
