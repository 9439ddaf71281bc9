// Phone app tiles: a watcher on the UI notice native finds the phone's app
// list near the notice's argument and, once per build of the list, appends
// one tile object per registered tile after the game's last standard tile.
#include "phone.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core.h"
#include "flowmem.h"
#include "image.h"
#include "natives.h"
#include "patterns.h"
#include "plugins.h"
#include "scriptcall.h"
#include "spawn.h"
#include "torvalen.h"

namespace flow {
namespace {
// shown counts how often the tile was appended to a list, and value is written as is into the
// game's record.
struct PhoneAppTile {
  int32_t appId;
  uint64_t value;
  int32_t shown;
};

// Guards the tiles and the watcher's plain variables such as slot and rebuilt; the atomics can
// also be read without it.
std::mutex phoneMutex;
PhoneAppTile tiles[kMaxTiles];
std::atomic<int32_t> tileCount{0};
// Address of the slot whose list gained tiles, until handPhoneList takes it; 0 for none.
std::atomic<uint64_t> pendingList{0};
// A tile was added while the plugins loaded at the start, off the game
// thread: the next tick takes the watcher.
std::atomic<bool> watchAtTick{false};
// Address of the word that points to the list, not of the list itself, so the list can be read
// anew after an allocation.
uint64_t slot = 0;
// Set when the list is seen ending in something other than the last standard tile. Tiles are added
// only after that, which limits it to one attempt per build of the list.
bool rebuilt = false;
std::atomic<uint32_t> notices{0};
// Shared by all messages of the watcher, so the first one logged silences the others.
bool loggedOnce = false;
double timeAll = 0, longest = 0, firstSample = 0;
long calls = 0;

constexpr uint64_t kYoungWindow = 0x200000;
constexpr int kNoticeLimit = 20000;

// Above the first 64 KB, aligned to 8 and within the 47-bit user address range.
bool plausible(uint64_t p) { return p > 0x10000 && (p & 7) == 0 && p <= 0x7FFFFFFFFFFFull; }

int findTile(int32_t appId) {
  for (int i = 0; i < tileCount.load(); ++i)
    if (tiles[i].appId == appId) return i;
  return -1;
}

void problem(const char* text) {
  if (!loggedOnce) core::log("phone apps: %s (logged once)", text);
  loggedOnce = true;
}

uint64_t youngSpace() { return readU64((uint64_t)(uintptr_t)patterns::entry(patterns::kYoungSpace).address); }

bool inWindow(uint64_t a, uint64_t young) { return a >= young && a < young + kYoungWindow; }

// Appends the registered tiles to the list held at the slot (mutex held).
void appendTiles(const AppListInfo& first) {
  // The list's last record serves as the model: its type and its word at 0x18 go into each new
  // record.
  uint8_t lastRecord[32];
  if (latched() || !spawn::readGuarded(first.lastRecord, lastRecord, sizeof lastRecord)) return;
  uint64_t recordType = 0, shared = 0;
  memcpy(&recordType, lastRecord, 8);
  memcpy(&shared, lastRecord + 0x18, 8);
  recordType &= spawn::kLow56;
  const uint64_t tls = spawn::tlsBlock();
  // With a null pool pointer the sum is just 0x3978, which readable refuses as below 0x10000.
  const uint64_t gcAddress = tls ? readU64(tls + spawn::kTlsPool) + 0x3978 : 0;
  if (!gcAddress || !spawn::readable(gcAddress, 4)) {
    problem("the VM heap's collection count is not readable, nothing added");
    return;
  }
  int appended = 0;
  const int n = tileCount.load();
  for (int j = 0; j < n; ++j) {
    // The count is taken before both allocations. If it has changed afterwards a collection ran in
    // between, and the raw addresses held here can no longer be relied on.
    const uint32_t gc = readU32(gcAddress);
    const uint64_t record = newObject(recordType);
    const uint64_t element = record ? newObject(first.elementType) : 0;
    const uint64_t young = youngSpace();
    if (record && element && readU32(gcAddress) != gc) {
      problem("a garbage collection ran while a tile was made, nothing added this time");
      break;
    }
    AppListInfo now{};
    // The list is read again through the slot and must have grown only by our own tiles: with 12
    // entries at first, the third tile (j = 2) must find 14. There must also be room for one more,
    // and the new record (0x20 bytes) and element (0x10 bytes) must not overlap, whichever comes
    // first.
    const bool ok = record && element && readAppList(slot ? readU64(slot) : 0, now) &&
                    now.count == first.count + (uint32_t)j && now.count < now.capacity &&
                    (element > record ? element - record >= 0x20 : record - element >= 0x10) &&
                    inWindow(record, young) && inWindow(element, young) && inWindow(now.list, young) &&
                    inWindow(now.items, young) && (readU64(record) & spawn::kLow56) == recordType &&
                    (readU64(element) & spawn::kLow56) == first.elementType;
    if (!ok) {
      problem("the app list was not as expected after allocating, nothing added");
      break;
    }
    const uint64_t appId = (uint64_t)(uint32_t)tiles[j].appId;
    const uint64_t count = now.count + 1;
    const uint32_t changes = readU32(now.list + 0x14) + 1;
    // The order matters: the record is filled, then the element that points to it, then the array
    // entry, and only then is the count raised, so the count never covers an unfilled entry. The
    // first failed write stops the rest.
    const bool written = writeGuarded(record + 0x08, &appId, 8) && writeGuarded(record + 0x10, &tiles[j].value, 8) &&
                         writeGuarded(record + 0x18, &shared, 8) && writeGuarded(element + 0x08, &record, 8) &&
                         writeGuarded(now.items + 0x28 + 8ull * now.count, &element, 8) &&
                         writeGuarded(now.list + 0x10, &count, 4) && writeGuarded(now.list + 0x14, &changes, 4);
    if (!written) {
      problem("writing a tile failed");
      break;
    }
    ++tiles[j].shown;
    ++appended;
  }
  // Tiles added before a break still count, so a partly extended list is handed over too.
  if (appended) pendingList.exchange(slot);
}

// Adds one timing and reports at the first notice that comes at least 10 seconds after the sample
// window began, then starts a new window.
void noteTime(double start) {
  const double now = core::nowMs();
  const double t = now - start;
  timeAll += t;
  if (t > longest) longest = t;
  ++calls;
  if (firstSample == 0) firstSample = now;
  if (now - firstSample >= 10000) {
    core::log("perf: phone apps watcher, %.0f s: %ld notices looked at, %.2f ms in all, avg %.4f ms, max %.3f",
              (now - firstSample) / 1000.0, calls, timeAll, calls ? timeAll / calls : 0.0, longest);
    timeAll = longest = 0;
    calls = 0;
    firstSample = now;
  }
}

// Looks for the app list near the notice's argument, remembers where its pointer lies, and decides
// from the list's last tile whether to append now.
void watch(const uint64_t* args) {
  const uint64_t young = youngSpace();
  uint64_t words[65];
  // The 65 words run from 0x100 bytes before the argument to 0x100 after it, with the argument's
  // own address at index 32.
  const uint64_t from = args[0] - 0x100;
  AppListInfo info{};
  uint64_t found = 0;
  if (young && spawn::readGuarded(from, words, sizeof words)) {
    for (int i = 0; i < 65 && !found; ++i)
      if (inWindow(words[i], young) && readAppList(words[i], info)) found = from + 8ull * i;
  }
  if (!found) {
    // Counts only until a list has been found once; the equality makes the message come up at a
    // single notice.
    if (!slot && notices.fetch_add(1) + 1 == kNoticeLimit) {
      if (!loggedOnce)
        core::log("phone apps: %s (logged once)",
                  "no app list seen yet in 20000 UI notices: the phone was not opened, or its list is not as expected");
      loggedOnce = true;
    }
    return;
  }
  // Several words may point to the same list; the known slot is kept while it still holds this
  // one.
  if (!(slot && slot != found && readU64(slot) == info.list)) slot = found;
  // The list is still being built, or already ends in one of our tiles; either way the next list
  // that ends in the last standard tile is due for an append.
  if (info.lastAppId != kLastStandardTile) {
    rebuilt = true;
    return;
  }
  if (!rebuilt || info.hasRegistered) return;
  // Cleared before the append, so a failed attempt is not repeated at every notice but waits for
  // the next build.
  rebuilt = false;
  appendTiles(info);
}
}  // namespace

uint32_t noticeCount() { return notices.load(); }
uint64_t listSlot() { return slot; }

// Forgets the tiles and any pending work but leaves the watcher in place; with a count of 0
// onUiNotice returns at once.
void clearPhoneApps() {
  std::lock_guard<std::mutex> lock(phoneMutex);
  tileCount.exchange(0);
  pendingList.exchange(0);
  watchAtTick = false;
  notices = 0;
}

// The exchange uses up the request, so a watcher that could not be taken is not tried again on the
// next tick.
void watchForTiles() {
  if (!watchAtTick.exchange(false) || tileCount.load() == 0) return;
  if (!nativeWatch(kUiNotice, onUiNotice)) {
    std::lock_guard<std::mutex> lock(phoneMutex);
    problem("the UI notice native could not be watched: the tiles added at the start do not show");
  }
}

// Accepts the address only if it has the full shape of an app list; out is written only on
// success.
bool readAppList(uint64_t list, AppListInfo& out) {
  uint8_t head[24], arr[16];
  if (!plausible(list) || !spawn::readGuarded(list, head, sizeof head)) return false;
  uint64_t items;
  uint32_t count, capacity;
  memcpy(&items, head + 8, 8);
  memcpy(&count, head + 0x10, 4);
  if (!plausible(items) || !spawn::readGuarded(items, arr, sizeof arr)) return false;
  memcpy(&capacity, arr + 8, 4);
  // With the capacity at most 64 and the count within it, the loop below is bounded even if the
  // memory is not a list.
  if (count < 1 || capacity > 64 || capacity < count) return false;
  uint64_t elementType = 0, recordType = 0, record = 0;
  bool registered = false;
  uint32_t appId = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t element, e[2], r[2];
    if (!spawn::readGuarded(items + 0x28 + 8ull * i, &element, 8) || !plausible(element)) return false;
    if (!spawn::readGuarded(element, e, sizeof e) || !plausible(e[1])) return false;
    if (!spawn::readGuarded(e[1], r, sizeof r)) return false;
    if (i == 0) {
      elementType = e[0] & spawn::kLow56;
      // The first entry sets the element and record types, and a later entry of another type
      // rejects the whole list.
      recordType = r[0] & spawn::kLow56;
    } else if ((e[0] & spawn::kLow56) != elementType || (r[0] & spawn::kLow56) != recordType) {
      return false;
    }
    // Overwritten on each round, so after the loop these describe the last tile.
    record = e[1];
    appId = (uint32_t)r[1];
    for (int t = 0; t < tileCount.load(); ++t)
      if ((uint32_t)tiles[t].appId == appId) registered = true;
  }
  out = {list, items, record, elementType, count, capacity, appId, registered};
  return true;
}

void onUiNotice(uint64_t, const uint64_t* args, int32_t argCount, uint64_t*) {
  if (tileCount.load() == 0 || argCount < 1 || !args || !plausible(args[0])) return;
  // A notice that finds the mutex taken is skipped rather than made to wait, as the lock may be
  // held further up the same thread.
  std::unique_lock<std::mutex> lock(phoneMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  // 0 means that timing is off for this notice.
  const double start = core::perfOn() ? core::nowMs() : 0;
  watch(args);
  if (start != 0) noteTime(start);
}

namespace {
struct NoticeCall {
  void* handler;
  NativeCallContext* ctx;
};
void noticeThunk(void* p) {
  auto* c = (NoticeCall*)p;
  ((void (*)(NativeCallContext*))c->handler)(c->ctx);
}
}  // namespace

// The list is taken out before the call, so each one is handed over at most once, even when the
// handler is missing or faults.
void handPhoneList() {
  const uint64_t list = pendingList.exchange(0);
  if (!list) return;
  void* handler = natives::handler(kUiNotice);
  if (!handler) return;
  uint64_t args[1] = {list};
  uint64_t results[4] = {};
  NativeCallContext ctx{args, results, 1, 4};
  NoticeCall c{handler, &ctx};
  core::callGuarded(noticeThunk, &c);
}
}  // namespace flow

// Returns 1 when the tile is registered. An appId already present only gets the new value and
// keeps its shown count; a new one needs a free place among the kMaxTiles.
TORVALEN_API int phoneAppAdd(int32_t appId, uint64_t value) {
  if (appId == 0 || !gameStoryKnown() || !patterns::missingText({patterns::kNewobj, patterns::kYoungSpace}).empty())
    return 0;
  std::lock_guard<std::mutex> lock(flow::phoneMutex);
  const int at = flow::findTile(appId);
  if (at >= 0) {
    flow::tiles[at].value = value;
    return 1;
  }
  if (flow::tileCount.load() >= flow::kMaxTiles) return 0;
  // At the start the plugins load on the init thread, where no watcher can
  // be taken: the first tick takes it, as a reload's load takes it at once.
  // The tick is asked only once the tile is counted, so it never finds none.
  const bool atTick = !core::onGameThread() && plugins::inFirstPass();
  // The watcher is taken before the tile is stored, so a failure leaves nothing registered.
  if (!atTick && !nativeWatch(flow::kUiNotice, flow::onUiNotice)) return 0;
  // Filled before the count is raised, so every index below tileCount is a complete tile.
  flow::tiles[flow::tileCount.load()] = {appId, value, 0};
  flow::tileCount.fetch_add(1);
  if (atTick) flow::watchAtTick = true;
  return 1;
}

TORVALEN_API int phoneAppRemove(int32_t appId) {
  std::lock_guard<std::mutex> lock(flow::phoneMutex);
  const int at = flow::findTile(appId);
  if (at < 0) return 0;
  const int last = flow::tileCount.load() - 1;
  // The last tile fills the gap: removing index 0 of 3 moves tile 2 there and leaves 2, so the
  // order can change. Lists already extended keep their tile.
  flow::tiles[at] = flow::tiles[last];
  flow::tileCount.fetch_sub(1);
  return 1;
}

TORVALEN_API int phoneAppShown(int32_t appId) {
  std::lock_guard<std::mutex> lock(flow::phoneMutex);
  const int at = flow::findTile(appId);
  // -1 means not registered, while 0 means registered but not yet appended to a list.
  return at < 0 ? -1 : flow::tiles[at].shown;
}
