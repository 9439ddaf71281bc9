// The feature table and its calls with the answers of an unset entry.
#include "services/featurecalls.h"

#include <cstdio>

namespace settings {

namespace {
FeatureCalls g_calls;

template <typename Fn, typename... Args>
void run(Fn fn, Args... args) {
  if (fn) fn(args...);
}
}  // namespace

FeatureCalls& featureCalls() { return g_calls; }
void resetFeatureCalls() { g_calls = FeatureCalls{}; }

namespace call {
void allOff() { run(g_calls.allOff); }
void putOwnBodyBack() { run(g_calls.putOwnBodyBack); }
void resetCharacters() { run(g_calls.resetCharacters); }
void giveBackAtUnload() { run(g_calls.giveBackAtUnload); }
void shutdownAddons() { run(g_calls.shutdownAll); }
void postBareEvent(int type) { run(g_calls.postBareEvent, type); }
int32_t addonSettingsPage() { return g_calls.settingsPageId ? g_calls.settingsPageId() : -1; }
void loadModels() { run(g_calls.loadModels); }
bool modelsAllChecked() { return g_calls.allChecked ? g_calls.allChecked() : true; }
uint32_t acceptedCount(int kind) { return g_calls.acceptedCount ? g_calls.acceptedCount(kind) : 0; }
uint32_t checkedCount(int kind) { return g_calls.checkedCount ? g_calls.checkedCount(kind) : 0; }
size_t listedCount(int kind) { return g_calls.listedCount ? g_calls.listedCount(kind) : 0; }
std::vector<PedModel> pedModels() { return g_calls.pedModels ? g_calls.pedModels() : std::vector<PedModel>{}; }
std::string modelName(uint64_t key) {
  if (g_calls.modelName) return g_calls.modelName(key);
  char text[24];
  snprintf(text, sizeof text, "0x%016llX", (unsigned long long)key);
  return text;
}
bool nextOutfit(uint64_t key, int step, uint64_t* outKey, std::string* outName) {
  return g_calls.nextOutfit && g_calls.nextOutfit(key, step, outKey, outName);
}
void loadBookmarks() { run(g_calls.loadBookmarks); }
void loadLocations() { run(g_calls.loadLocations); }
int restoreBoth(bool firstGood) { return g_calls.restoreBoth ? g_calls.restoreBoth(firstGood) : 0; }
bool hasPoint(int character) { return g_calls.hasPoint && g_calls.hasPoint(character); }
void stopStayUndressed(const char* reason) { run(g_calls.stopStayUndressed, reason); }
void clearLocks() { run(g_calls.clearLocks); }
bool carryAvailable(std::string* reason) {
  if (g_calls.carryAvailable) return g_calls.carryAvailable(reason);
  if (reason) *reason = "not in this build yet";
  return false;
}
}  // namespace call

}  // namespace settings
