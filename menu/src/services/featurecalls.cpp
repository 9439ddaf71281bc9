// The feature table and its calls with the answers of an unset entry.
#include "services/featurecalls.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/log.h"

namespace settings {

namespace {
// Keeps one table of function pointers and wraps each in a function of the call namespace that
// either runs it or gives a fixed answer. RUN and WIRED hand wired() the pointer with its offset
// in the table, and the offset finds the slot's name for the log. Callers fill the table through
// featureCalls(), and featureSlots() reports from the same name list.
FeatureCalls g_calls;

struct SlotName {
  const char* name;
  size_t offset;
};
// Name and offset come from one token, so they can't disagree.
#define SLOT(n) {#n, offsetof(FeatureCalls, n)}
const SlotName kSlots[] = {
    SLOT(allOff),         SLOT(putOwnBodyBack), SLOT(resetCharacters), SLOT(giveBackAtUnload), SLOT(shutdownAll),   SLOT(postBareEvent),
    SLOT(settingsPageId), SLOT(loadModels),     SLOT(allChecked),      SLOT(acceptedCount), SLOT(checkedCount),
    SLOT(listedCount),    SLOT(pedModels),      SLOT(modelName),       SLOT(nextOutfit),    SLOT(loadBookmarks),
    SLOT(loadLocations),  SLOT(restoreBoth),    SLOT(hasPoint),        SLOT(stopStayUndressed), SLOT(clearLocks),
    SLOT(carryAvailable),
};
#undef SLOT
// Every entry is a function pointer: a slot added to the table and not to
// the list above stops the build here.
static_assert(sizeof(FeatureCalls) == std::size(kSlots) * sizeof(void (*)()), "a slot of FeatureCalls is not listed");

// Runs parallel to kSlots: the same index means the same slot.
bool g_told[std::size(kSlots)];

// An empty slot is a wiring fault: logged once per slot.
bool wired(const void* fn, size_t offset) {
  // Unset slots are all null, so the pointer can't tell which one is missing; the offset does.
  if (fn) return true;
  for (size_t i = 0; i < std::size(kSlots); ++i)
    if (kSlots[i].offset == offset && !g_told[i]) {
      g_told[i] = true;
      util::log("settings: %s is not wired", kSlots[i].name);
    }
  return false;
}
#define WIRED(n) wired((const void*)g_calls.n, offsetof(FeatureCalls, n))

// For slots without a needed answer: an unset one is skipped after the log.
template <typename Fn, typename... Args>
void run(Fn fn, size_t offset, Args... args) {
  if (wired((const void*)fn, offset)) fn(args...);
}
// The ## drops the comma when there are no arguments, as in RUN(allOff).
#define RUN(n, ...) run(g_calls.n, offsetof(FeatureCalls, n), ##__VA_ARGS__)
}  // namespace

std::vector<game::SlotFill> featureSlots() {
  std::vector<game::SlotFill> out;
  for (const SlotName& s : kSlots) {
    void (*fn)() = nullptr;
    // The slots have different function types, so the pointer's bytes are copied out and only
    // compared with null, never called.
    memcpy(&fn, reinterpret_cast<const char*>(&g_calls) + s.offset, sizeof fn);
    out.push_back({s.name, fn != nullptr});
  }
  return out;
}

FeatureCalls& featureCalls() { return g_calls; }
// Forgets the logged misses too, so each unset slot is reported once more.
void resetFeatureCalls() {
  g_calls = FeatureCalls{};
  for (bool& t : g_told) t = false;
}

namespace call {
void allOff() { RUN(allOff); }
void putOwnBodyBack() { RUN(putOwnBodyBack); }
void resetCharacters() { RUN(resetCharacters); }
void giveBackAtUnload() { RUN(giveBackAtUnload); }
// Some wrappers differ in name from their slot; the log shows the slot's, here shutdownAll.
void shutdownAddons() { RUN(shutdownAll); }
void postBareEvent(int type) { RUN(postBareEvent, type); }
int32_t addonSettingsPage() { return WIRED(settingsPageId) ? g_calls.settingsPageId() : -1; }
void loadModels() { RUN(loadModels); }
bool modelsAllChecked() { return WIRED(allChecked) ? g_calls.allChecked() : true; }
uint32_t acceptedCount(int kind) { return WIRED(acceptedCount) ? g_calls.acceptedCount(kind) : 0; }
uint32_t checkedCount(int kind) { return WIRED(checkedCount) ? g_calls.checkedCount(kind) : 0; }
size_t listedCount(int kind) { return WIRED(listedCount) ? g_calls.listedCount(kind) : 0; }
std::vector<PedModel> pedModels() { return WIRED(pedModels) ? g_calls.pedModels() : std::vector<PedModel>{}; }
std::string modelName(uint64_t key) {
  if (WIRED(modelName)) return g_calls.modelName(key);
  char text[24];
  // Key 255 gives 0x00000000000000FF: 18 characters and the terminator, within the 24.
  snprintf(text, sizeof text, "0x%016llX", (unsigned long long)key);
  return text;
}
bool nextOutfit(uint64_t key, int step, uint64_t* outKey, std::string* outName) {
  // When unset, outKey and outName are left as they were.
  return WIRED(nextOutfit) && g_calls.nextOutfit(key, step, outKey, outName);
}
void loadBookmarks() { RUN(loadBookmarks); }
void loadLocations() { RUN(loadLocations); }
int restoreBoth(bool firstGood) { return WIRED(restoreBoth) ? g_calls.restoreBoth(firstGood) : 0; }
bool hasPoint(int character) { return WIRED(hasPoint) && g_calls.hasPoint(character); }
void stopStayUndressed(const char* reason) { RUN(stopStayUndressed, reason); }
void clearLocks() { RUN(clearLocks); }
bool carryAvailable(std::string* reason) {
  if (WIRED(carryAvailable)) return g_calls.carryAvailable(reason);
  // Emptied so the caller doesn't show an old reason; null is accepted on this path.
  if (reason) reason->clear();
  return false;
}
}  // namespace call

}  // namespace settings
