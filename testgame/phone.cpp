/*
 * Builds the phone's app list as objects in the script machine and remembers which ids the UI
 * notice native was last told about. open hangs a new, empty list on the UI object's slot; each
 * uiFrame adds at most one tile and then sends a notice, and native copies the list's ids when the
 * notice names the slot itself. start has to run before all this, because it makes the object that
 * holds the slot.
 */
#include "testgame/phone.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "testgame/callargs.h"
#include "testgame/context.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"
#include "testgame/words.h"
#include "testgame/world.h"
#include "settingvalue.h"

using namespace smlayout;

namespace phone {
namespace {
using settingvalue::number;
constexpr uint64_t kSharedWord = 0x5EA7ED0000000001ull;
constexpr uint64_t kPhoneTask = 0x7D0DA88AD501AD08ull;  // IS_PED_RUNNING_MOBILE_PHONE_TASK

std::mutex mutex;
uint64_t lib = 0, ui = 0;
int32_t thread = 7;
uint32_t capacity = 16, standard = 5;
std::vector<int64_t> openAt, awayAt;
bool up = false;  // the player holds the phone up (from open to put away)
bool building = false;
uint32_t built = 0;
uint64_t opened = 0, notices = 0, shownCalls = 0;
std::vector<uint32_t> shown;

using words::get;
using words::put;

uint64_t record(uint32_t index) { return get<uint64_t>(lib + kProgramTypes) + index * kRecordSize; }


// Ids count up from 0x1A900000, except that the last of the standard tiles has its own: with 5
// tiles, indexes 0 to 3 give 0x1A900000 to 0x1A900003 and index 4 gives kLastStandardTile.
uint32_t standardId(uint32_t i) { return i + 1 == standard ? kLastStandardTile : 0x1A900000u + i; }

// Follows list, array, element and tile down to each id (mutex held). The length is cut to the
// array's own size, so a length that is too large does not read past the entries; an empty entry
// gives 0 and so keeps the others' positions.
std::vector<uint32_t> idsOf(uint64_t list) {
  std::vector<uint32_t> ids;
  if (!list) return ids;
  const uint64_t items = get<uint64_t>(list + 0x08);
  const uint32_t count = std::min(get<uint32_t>(list + 0x10), get<uint32_t>(items + 0x08));
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t element = get<uint64_t>(items + 0x28 + 8ull * i);
    ids.push_back(element ? get<uint32_t>(get<uint64_t>(element + 0x08) + 0x08) : 0);
  }
  return ids;
}

void notice(Notice handler, uint64_t at) {
  if (!handler) return;
  uint64_t args[1] = {at};
  uint64_t results[4] = {};
  NativeContext ctx{args, results, 1, 0};
  handler(&ctx);
}

// One standard tile more at the end of the list (mutex held).
void addTile() {
  const uint64_t list = get<uint64_t>(ui + kPhoneSlot);
  const uint64_t items = get<uint64_t>(list + 0x08);
  const uint32_t count = get<uint32_t>(list + 0x10);
  if (count >= get<uint32_t>(items + 0x08)) return;
  const uint64_t tile = machine::newObject(record(kPhoneTileRecord), 0x20);
  const uint64_t element = machine::newObject(record(kPhoneElementRecord), 0x10);
  // Nothing is linked until both objects exist, so a failed allocation leaves the list unchanged
  // and the next frame tries again.
  if (!tile || !element) return;
  put<uint64_t>(tile + 0x08, standardId(built));
  put<uint64_t>(tile + 0x18, kSharedWord);
  put<uint64_t>(element + 0x08, tile);
  // The entry is filled before the length counts it, so a length read from the list covers filled
  // entries.
  put<uint64_t>(items + 0x28 + 8ull * count, element);
  put<uint32_t>(list + 0x10, count + 1);
  put<uint32_t>(list + 0x14, get<uint32_t>(list + 0x14) + 1);
  ++built;
}
}  // namespace

// Open and away frames add up over repeated settings; the other settings keep the last value.
int configure(const std::wstring& key, const std::wstring& value) {
  int64_t n = 0;
  if (key == L"phone-open") return number(value, &n) && n >= 1 ? (openAt.push_back(n), 1) : -1;
  if (key == L"phone-away") return number(value, &n) && n >= 1 ? (awayAt.push_back(n), 1) : -1;
  if (key == L"phone-capacity") return number(value, &n) && n >= 1 && n <= 64 ? (capacity = (uint32_t)n, 1) : -1;
  if (key == L"phone-tiles") return number(value, &n) && n >= 1 && n <= 64 ? (standard = (uint32_t)n, 1) : -1;
  if (key == L"phone-thread") return number(value, &n) ? (thread = (int32_t)n, 1) : -1;
  return 0;
}

void start() {
  // record finds the records' address through lib, so the import comes first.
  lib = machine::addImport(kPhoneHash, kPhoneRecords, kPhoneFirst);
  ui = machine::newObject(record(kPhoneUiRecord), 0x200);
}

void open() {
  std::lock_guard<std::mutex> lock(mutex);
  up = true;
  const uint64_t items = machine::newObject(record(kPhoneItemsRecord), 0x28 + 8ull * capacity);
  const uint64_t list = machine::newObject(record(kPhoneListRecord), 0x20);
  if (!items || !list) return;
  put<uint32_t>(items + 0x08, capacity);
  put<uint64_t>(list + 0x08, items);
  put<uint64_t>(ui + kPhoneSlot, list);
  building = true;
  built = 0;
  ++opened;
}

void putAway() {
  std::lock_guard<std::mutex> lock(mutex);
  // The list stays in its slot, and one still being built goes on growing.
  up = false;
}

bool isUp() {
  std::lock_guard<std::mutex> lock(mutex);
  return up;
}

void uiFrame(Notice handler) {
  {
    // The lock ends with this block: the handler can lead back to native, which takes the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex);
    if (building) addTile();
    if (built >= standard) building = false;
  }
  if (get<uint64_t>(ui + kPhoneSlot)) notice(handler, ui + kPhoneSlot + kPhoneNear);
}

void scriptFrame(int32_t id, int64_t f, Notice handler) {
  if (id != thread) return;
  if (std::find(openAt.begin(), openAt.end(), f) != openAt.end()) open();
  if (std::find(awayAt.begin(), awayAt.end(), f) != awayAt.end()) putAway();
  uiFrame(handler);
}

bool native(uint64_t id, NativeContext* ctx) {
  if (id == kPhoneTask) {
    // The player's ped runs the phone task while the phone is up.
    std::lock_guard<std::mutex> lock(mutex);
    const world::Entity me = world::player();
    const bool mine = callargs::arg(ctx, 0) == me.a && callargs::arg(ctx, 1) == me.b;
    callargs::put(ctx, 0, up && mine ? 1 : 0);
    return true;
  }
  if (id != kUiNotice) return false;
  std::lock_guard<std::mutex> lock(mutex);
  ++notices;
  const uint64_t at = ctx->args && ctx->argCount >= 1 ? ctx->args[0] : 0;
  if (at && at == ui + kPhoneSlot) {
    ++shownCalls;
    // A copy of the ids as they are now; tiles added later show up here with the next such notice.
    shown = idsOf(get<uint64_t>(at));
  }
  return true;
}

std::vector<uint32_t> listIds() {
  std::lock_guard<std::mutex> lock(mutex);
  return idsOf(get<uint64_t>(ui + kPhoneSlot));
}

std::vector<uint32_t> shownIds() {
  std::lock_guard<std::mutex> lock(mutex);
  return shown;
}

uint64_t slotAddress() { return ui + kPhoneSlot; }

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  fprintf(f, "phone opened %llu notices %llu shown-calls %llu up %d\n", (unsigned long long)opened,
          (unsigned long long)notices, (unsigned long long)shownCalls, up ? 1 : 0);
  fprintf(f, "phone list");
  for (uint32_t id : idsOf(get<uint64_t>(ui + kPhoneSlot))) fprintf(f, " %08X", id);
  fprintf(f, "\nphone shown");
  for (uint32_t id : shown) fprintf(f, " %08X", id);
  fprintf(f, "\n");
}
}  // namespace phone
