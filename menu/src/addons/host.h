// The addon host inside: records, their states and pages, the settings, the
// guarded calls into addon code and the table handed to each addon.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "addons/addons.h"
#include "core/ini.h"
#include "core/native.h"
#include "menu/include/lumicade_addon.h"

namespace ui {
struct Menu;
}

namespace addons {

enum State : int { kActive = 0, kGone = 1, kFailed = 2, kOff = 3, kReplaced = 4, kFaulted = 5 };
enum StartReason : uint32_t { kFirstStart = 0, kRestart = 3 };
enum Result : int {
  kOk = 0,
  kNotDone = 1,
  kBadArgument = 2,
  kUnknownHandle = 3,
  kQueueFull = 4,
  kLimitReached = 7,
  kNotRunning = 8,
  kNotInJob = 9
};
enum ItemKind : int {
  kAction = 0,
  kToggle = 1,
  kInt = 2,
  kFloat = 3,
  kList = 4,
  kSubmenu = 5,
  kInfo = 6,
  kText = 7,
  kInput = 8
};

using InfoFn = int (*)(AddonInfo*);
using InitFn = int (*)(const AddonApi*);
using ShutdownFn = void (*)(void*);

struct ModuleEntryPoints {
  InfoFn info = nullptr;
  InitFn init = nullptr;
  ShutdownFn shutdown = nullptr;
  void* module = nullptr;
  std::string fileName;
};

struct Item {
  int kind = kAction;
  uint32_t handle = 0;
  std::string label, help, format;
  std::vector<std::string> options;
  bool on = false;
  int32_t value = 0, min = 0, max = 0, step = 1;
  float floatValue = 0.0f, floatMin = 0.0f, floatMax = 0.0f, floatStep = 0.1f;
  int availability = 0;
  bool removed = false, hidden = false;
  uint32_t target = 0;
  LumicadeActionFn action = nullptr;
  LumicadeToggleFn toggle = nullptr;
  LumicadeIntFn intFn = nullptr;  // int and list
  LumicadeFloatFn floatFn = nullptr;
  LumicadeInfoFn info = nullptr;
  LumicadeInputFn input = nullptr;
  std::string text, prompt;
  bool kept = false;
  std::string key;
  void* user = nullptr;
};

// Items are shared with the rows made of them (and the copies favorites and
// search make of those rows), so a row outliving its item stays harmless.
using ItemPtr = std::shared_ptr<Item>;

// An item handle is handlePage << 25 | generation << 17 | number. Numbers
// count from 1 in each generation; once the generations went round, they
// count on above every number the page handed out before, and once those are
// spent the page takes a handle page no page of the addon had; with none left
// the page is spent and refuses adds for good. So one record hands out no
// handle twice, and a kept one never reaches a newer item of it; the record
// made when the addon is switched on again counts from 1 again.
struct Page {
  int32_t menuPage = -1;
  std::string title;
  std::deque<ItemPtr> items;                       // the live items, in order
  std::unordered_map<uint32_t, ItemPtr> byHandle;  // the same, by handle
  std::deque<ItemPtr> removed;  // removed or cleared, freed at the end of the frame step
  uint32_t handlePage = 0;
  std::vector<uint32_t> earlierHandlePages;  // of live items made before the page took its current one
  uint8_t generation = 0;
  uint32_t base = 0;     // numbers of this round of generations count from base + 1
  uint32_t next = 1;     // the next number of this generation
  uint32_t highest = 0;  // the highest number handed out under this handle page
  bool spent = false;    // no handles left: adds are refused
  bool visible = true;
};

enum EventType : int {
  kMenuOpened = 1,
  kMenuClosed = 2,
  kEntitySpawned = 3,
  kModelChanged = 4,
  kEffectsOff = 5,
  kDataReloaded = 6,
  kTeleported = 7,
  kCleanRecording = 8
};

struct Subscription {
  int id = 0;
  int type = 0;
  LumicadeEventFn handler = nullptr;
  void* user = nullptr;
};

struct Addon;
struct QueuedEvent {
  int type = 0;
  double time = 0.0;
  std::vector<uint8_t> payload;
  const Addon* source = nullptr;  // the spawning addon, which does not hear it
};

struct Addon {
  ModuleEntryPoints entry;
  AddonInfo info{};
  AddonApi api{};
  int state = kActive;
  bool enabled = true;
  std::deque<std::unique_ptr<Page>> pages;
  uint32_t nextHandlePage = 65;  // handle pages past the most pages an addon may make
  std::vector<int32_t> spareMenuPages;  // the menu pages of the record this one replaced
  LumicadeTickFn tick = nullptr;
  void* tickUser = nullptr;
  int pendingJobs = 0;
  std::vector<uint32_t> dirtyPages;
  std::vector<double> faultTimes;
  std::string lastError;
  double lastSlowWarning = -1e9;
  double lastNotice = -1e9;
  double logWindowStart = -1e9;
  int logLines = 0, logDropped = 0;
  std::vector<std::string> limitsReported;
  bool callRefused = false;  // a call from outside the host's calls was logged
  std::vector<Subscription> subscriptions;
  int subscriptionCounter = 0;
  std::vector<std::string> dataLines[4];  // added through the API
  bool hasData = false;
  int nextLocation = 1;
  util::Ini values;
  bool valuesLoaded = false, valuesDirty = false;
  double lastValuesWrite = -1e9;
  std::vector<uint32_t> restoredItems;
  std::vector<game::Entity> spawned;

  std::string id() const { return info.id; }
  std::string name() const { return info.name; }
  std::string version() const { return info.version; }
};

// The host's settings (settings.ini), read at use.
struct Options {
  bool enabled = true;  // addons_enabled
  int jobCap = 8;
  int faultLimit = 3;
  int faultWindow = 30;
  int slowMs = 5;
  int maxItems = 128;
  int maxPages = 32;
  int maxSubscriptions = 32;
  int maxEvents = 64;
  int notifyMs = 400;
  int logLines = 40;
  int maxData = 2000;
  int maxSpawns = 64;
  bool saveValues = true;
  std::vector<std::string> disabled;  // addon_disabled
};
Options& options();

// The list, in admission order (restarts append).
std::deque<std::unique_ptr<Addon>>& records();
// The record at ctx when it is in the list (any state) / when it is active.
Addon* findRecord(const void* ctx);
Addon* findRunning(const void* ctx);
// Records not replaced, active first, then by display name.
std::vector<Addon*> knownList();
bool listOrder(const Addon* a, const Addon* b);
// Raised here, consumed by the frame step.
extern bool listChanged;
// An addon with data started or stopped: every catalogue reloads at the next
// step.
extern bool dataChanged;
// Lists (bit 1 << list) an addon added lines to through the table: they
// reload at once, then at most once a second while lines keep coming.
extern int linesChanged;

// Lifecycle.
bool validId(const std::string& id);
bool admit(const ModuleEntryPoints& entry);
bool start(Addon& a, uint32_t reason);
void restart(Addon& a);
void switchOff(Addon& a);
void setState(Addon& a, int state);
void setEnabled(Addon& a, bool on);
void applyMasterSwitch();
// The module holding a's init is still a's module.
bool moduleLoaded(const Addon& a);
// Goes gone with "its module was unloaded".
void moduleUnloaded(Addon& a);
// Ids are one id when they differ only in ASCII case (their folders are on a
// case-blind file system).
bool sameId(const std::string& a, const std::string& b);
bool isDisabled(const std::string& id);

// The table.
void fillApiTable(Addon& a);

// Events: posting, delivery and the interface events of the frame step.
void postEvent(int type, const void* payload, size_t size);
std::deque<QueuedEvent>& eventQueue();
void postInterfaceEvents();
void deliverEvents();
int subscribeEvent(void* ctx, uint32_t type, LumicadeEventFn fn, void* user);
int unsubscribeEvent(void* ctx, int id);
uint32_t getUiState(void* ctx);

// Data lists: the addon's folder (data folder\addons\id\) and its files.
std::wstring folderOf(const Addon& a);
bool hasDataFiles(const Addon& a);
int getDataFolder(void* ctx, char* out, uint32_t size);
int addDataEntry(void* ctx, int list, const char* category, const char* name, uint64_t key);
int addLocation(void* ctx, const char* name, float x, float y, float z, const char* region, const char* district,
                const char* category);

// Kept values (values.ini in the addon's folder).
std::string valueText(const Item& item);
bool applySavedValue(Item& item, const std::string& text);
void noteValueChanged(Addon& a, const Item& item);
void writeValues(Addon& a);
void giveBackRestored(Addon& a);
int keepValue(void* ctx, uint32_t item, int keep);
std::string keptKey(const std::string& title, const std::string& label);
void resetEvents();

// Jobs and spawns.
int queueJob(void* ctx, const char* name, LumicadeJobFn fn, void* user);
int spawnVehicle(void* ctx, uint64_t model, float x, float y, float z, float heading, Entity* out);
int spawnPed(void* ctx, uint64_t model, float x, float y, float z, float heading, Entity* out);
int spawnObject(void* ctx, uint64_t model, float x, float y, float z, float heading, Entity* out);
int spawnEntity(Addon& a, int kind, uint64_t model, float x, float y, float z, float heading, Entity* out);
int deleteEntity(void* ctx, const Entity* entity);
uint64_t modelHash(void* ctx, const char* name);
int modelKindSlot(void* ctx, uint64_t key);
int modelKind(uint64_t key);
int gameModelKind(uint64_t key);
int playerPosition(void* ctx, float* out);
// The running job's record and fiber (empty outside jobs); saved, cleared
// and restored around every other call into an addon.
struct JobMarker {
  const Addon* addon = nullptr;
  void* fiber = nullptr;
};
JobMarker& jobMarker();

// Limits and faults.
uint32_t guardedCall(void (*fn)(void*), void* arg);
// How many calls into addon code the calling fiber is inside, whatever
// thread runs it now. enterCall counts one more and gives the count before,
// for leaveCall (callAddonRaw does this around every call, and the host's
// thread is the last that did).
struct CallSite {
  int depth = 0;
};
CallSite enterCall();
void leaveCall(const CallSite& before);
// The fiber-local slot of the counts, given back at an unload (the module's
// teardown does it); kept at process end.
void endCallSlot(bool processEnding);
// The record at ctx for a slot of the table: active, and called from a fiber
// inside a call into addon code. A call from anywhere else is refused (null)
// and logged once per record; one from another thread than the host's
// touches no record (it is noted, and logged by the next frame step).
Addon* caller(const void* ctx);
void logRefusedCalls();
// A call into addon code: guarded, timed, a fault counted against a's phase.
// False when it faulted.
template <typename F>
bool callAddon(Addon& a, const char* phase, F&& f);
bool callAddonRaw(Addon& a, const char* phase, void (*fn)(void*), void* arg);
std::string faultText(uint32_t code);
void countFault(Addon& a, const char* phase, uint32_t code);
void checkSlow(Addon& a, const char* phase, double seconds);
void limitReached(Addon& a, const char* limit);
std::string cleanText(const char* text, size_t n);
std::string checkFormat(const char* format, const char* allowed, const char* fallback);
void notifyUser(void* ctx, const char* text);
void writeLog(void* ctx, int level, const char* text);

// Pages and items.
Item* findItem(Addon& a, uint32_t handle, uint32_t* pageIndex = nullptr);
void markPageDirty(Addon& a, uint32_t pageIndex);
void buildAddonPage(const void* ctx, uint32_t pageIndex, ui::Menu& m);
// The item slots of the table.
uint32_t addPage(void* ctx, const char* title);
int setPageVisible(void* ctx, uint32_t page, int visible);
int clearPage(void* ctx, uint32_t page);
uint32_t addAction(void* ctx, uint32_t page, const char* label, const char* help, LumicadeActionFn fn, void* user);
uint32_t addToggle(void* ctx, uint32_t page, const char* label, const char* help, int on, LumicadeToggleFn fn,
                   void* user);
uint32_t addInt(void* ctx, uint32_t page, const char* label, const char* help, int value, int min, int max, int step,
                const char* format, LumicadeIntFn fn, void* user);
uint32_t addFloat(void* ctx, uint32_t page, const char* label, const char* help, float value, float min, float max,
                  float step, const char* format, LumicadeFloatFn fn, void* user);
uint32_t addList(void* ctx, uint32_t page, const char* label, const char* help, const char* const* options,
                 uint32_t count, int index, LumicadeIntFn fn, void* user);
uint32_t addSubmenu(void* ctx, uint32_t page, const char* label, const char* help, uint32_t target);
uint32_t addInfo(void* ctx, uint32_t page, const char* label, const char* help, LumicadeInfoFn fn, void* user);
uint32_t addText(void* ctx, uint32_t page, const char* text);
uint32_t addInput(void* ctx, uint32_t page, const char* label, const char* help, const char* prompt, const char* text,
                  LumicadeInputFn fn, void* user);
int setLabel(void* ctx, uint32_t item, const char* text);
int setHelp(void* ctx, uint32_t item, const char* text);
int setAvailability(void* ctx, uint32_t item, uint32_t level);
int setItemVisible(void* ctx, uint32_t item, int visible);
int removeItem(void* ctx, uint32_t item);
int setToggle(void* ctx, uint32_t item, int on);
int setInt(void* ctx, uint32_t item, int value);
int setFloat(void* ctx, uint32_t item, float value);
int setListIndex(void* ctx, uint32_t item, int index);
int setInputText(void* ctx, uint32_t item, const char* text);
// Frees the removed items of every page (end of the frame step).
void freeRemovedItems();

// Host pages.
std::string statusText(const Addon& a);
std::string statusWord(const Addon& a);
void buildAddonsPage(ui::Menu& m);
void buildSettingsPage(ui::Menu& m);
void buildLimitsPage(ui::Menu& m);
int32_t addonsPageId();
// The shown Addons or Addon Settings page built again after the list changed,
// the cursor on the same addon's row wherever the list now sorts it.
void refreshKeepingAddon();

// The clock (util::now unless a test sets its own).
double now();
void useClock(double (*clock)());
// Every record, setting and flag back to the start (tests).
void resetHost();
void resetStep();

template <typename F>
bool callAddon(Addon& a, const char* phase, F&& f) {
  using Fn = std::remove_reference_t<F>;
  return callAddonRaw(a, phase, [](void* p) { (*static_cast<Fn*>(p))(); }, &f);
}

}  // namespace addons
