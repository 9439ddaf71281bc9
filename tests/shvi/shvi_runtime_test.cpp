// The ScriptHook VI host in-process: the table, name keys, argument checks,
// ticks and their module slots, script threads, key handlers, guarded calls,
// and hook removal by the owning module only.
#include <windows.h>
#include <gtest/gtest.h>

#include <MinHook.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codewrite.h"
#include "harness.h"
#include "hooks.h"
#include "natives.h"
#include "pluginlist.h"
#include "plugins.h"
#include "scripts.h"
#include "shvi.h"
#include "torvalen.h"

namespace {
// Turns a byte offset in the table into an entry: the 8-byte header is taken off first, so 8 gives
// index 0, 152 gives 18 and 328 gives 40. Nothing checks F against the entry's real signature, so
// each caller must spell it correctly.
template <class F>
F entry(int offset) {
  return (F)shvi::host()->entries[(offset - 8) / 8];
}
// The test program itself plays the plugin: its functions lie in this module, so the host counts
// them as its own.
HMODULE self() { return GetModuleHandleW(nullptr); }
constexpr uint64_t kNameKey = 0x5649ull << 48;

void playerPed(NativeCallContext* c) { c->results[0] = 0x1234; }

// The host's tables outlive a single test, so each test that registers something also drops it
// before it ends; a leftover tick or handler would change the counts of the next one.
struct Shvi : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    natives::setHandler(natives::kPlayerPedId, (void*)&playerPed);
    natives::publish();
  }
};

int tickCalls = 0;
// Adds the caller's own number, so the total tells which registrations ran and not just how many.
void countTick(void* user) { tickCalls += *(int*)user; }
void faultTick(void*) { *(volatile int*)nullptr = 1; }
int threadRuns = 0;
void threadOnce(void* user) {
  ++threadRuns;
  *(int*)user = 5;
}
std::vector<std::string> keys;
void keyHandler(uint32_t vk, uint32_t down, void* user) {
  keys.push_back(std::to_string(vk) + (down ? " down " : " up ") + (const char*)user);
}
void faultKey(uint32_t, uint32_t, void*) { *(volatile int*)nullptr = 1; }
// b and l carry weights, so swapped leading arguments or a lost twelfth one change the sum.
uint64_t sum12(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f, uint64_t g, uint64_t h,
               uint64_t i, uint64_t j, uint64_t k, uint64_t l) {
  return a + b * 2 + c + d + e + f + g + h + i + j + k + l * 100;
}
uint64_t faults(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                uint64_t, uint64_t) {
  return *(volatile uint64_t*)nullptr;
}
}  // namespace

TEST_F(Shvi, TableHeaderTextsAndConstantEntries) {
  const shvi::Host* h = shvi::host();
  EXPECT_EQ(h, shvi::host());
  EXPECT_EQ(h->size, 336u);
  EXPECT_EQ(h->abi, 0x000E0001u);
  EXPECT_STREQ(entry<const char* (*)()>(16)(), "Grand Theft Auto VI");
  const uint64_t mark = harness::mark();
  entry<void (*)(const char*)>(8)("hello there");
  // A null text must still give one line with the prefix instead of a fault.
  entry<void (*)(const char*)>(8)(nullptr);
  auto lines = harness::linesSince(mark);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[ScriptHook VI] hello there");
  EXPECT_EQ(lines[1].rfind("[ScriptHook VI]", 0), 0u);
  EXPECT_EQ(entry<int64_t (*)()>(88)(), 0);
  EXPECT_EQ(entry<int64_t (*)()>(120)(), 0);
  EXPECT_EQ(entry<int64_t (*)()>(128)(), 0);
  // Offsets 112 to 151 and 160 to 255 are what the plugin's table declares as reserved. Most of
  // them answer -4, the status callFunction also gives for flags; 120 and 128 return 0.
  for (int off : {112, 136, 144}) EXPECT_EQ(entry<int32_t (*)()>(off)(), -4) << off;
  for (int off = 160; off <= 248; off += 8) EXPECT_EQ(entry<int32_t (*)()>(off)(), -4) << off;
}

TEST_F(Shvi, NameKeysTranslateToNativeIds) {
  EXPECT_EQ(shvi::joaat("player_ped_id"), 0xFA92E226u);
  EXPECT_EQ(shvi::joaat("PLAYER_PED_ID"), 0xFA92E226u);
  // With a leading quote, only the text up to the closing quote is hashed.
  EXPECT_EQ(shvi::joaat("\"player_ped_id\" and more"), 0xFA92E226u);
  EXPECT_EQ(shvi::joaat("A\\B"), 0x88D8A887u);
  EXPECT_EQ(shvi::nativeId(kNameKey | 0xFA92E226u), natives::kPlayerPedId);
  // Bits 32 to 47 of a name key are ignored, so the 0xBEEF there changes nothing.
  EXPECT_EQ(shvi::nativeId(kNameKey | (0xBEEFull << 32) | 0xFA92E226u), natives::kPlayerPedId);
  // An unknown hash comes back as the whole key, and an id without the name mark passes through
  // unchanged.
  EXPECT_EQ(shvi::nativeId(kNameKey | 0x11111111u), kNameKey | 0x11111111u);
  EXPECT_EQ(shvi::nativeId(0x1234), 0x1234u);
  auto exists = entry<int32_t (*)(uint64_t)>(152);
  EXPECT_EQ(exists(kNameKey | shvi::joaat("player_ped_id")), 1);
  EXPECT_EQ(exists(kNameKey | shvi::joaat("no_such_native_here")), 0);
}

TEST_F(Shvi, ArgumentChecksOfTheForwardingEntries) {
  auto block = entry<int32_t (*)(uint32_t)>(256);
  // Kinds 1 and 2 may be combined as 3; the bit of value 4 is refused.
  EXPECT_EQ(block(4), -1);
  EXPECT_EQ(block(3), 0);
  EXPECT_EQ(entry<int32_t (*)(const char*)>(264)(nullptr), -1);
  auto texture = entry<int32_t (*)(uint64_t, const char*, int32_t*)>(272);
  int32_t id = 77;
  EXPECT_EQ(texture(0, nullptr, &id), -1);
  EXPECT_EQ(texture(0, "x.png", nullptr), -1);
  // A failed load leaves the caller's id as it was.
  EXPECT_EQ(texture(0, "no-such-picture.png", &id), -6);
  EXPECT_EQ(id, 77);
  auto spawn = entry<int32_t (*)(uint64_t, float, float, float, float, uint64_t, Entity*)>(288);
  Entity e{};
  EXPECT_EQ(spawn(1, 0, 0, 0, 0, 0, nullptr), -1);
  // The null output above is refused with -1 even outside a script fiber, so that check comes
  // ahead of this one.
  EXPECT_EQ(spawn(1, 0, 0, 0, 0, 0, &e), -2);  // not in a script fiber
}

TEST_F(Shvi, CallFunctionPassesTwelveWordsInsideAGuard) {
  const uint64_t args[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint64_t result = 0;
  EXPECT_EQ(shvi::callFunction((const void*)&sum12, 0, args, 12, &result), 0);
  EXPECT_EQ(result, 1u + 4 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 1200);
  EXPECT_EQ(shvi::callFunction((const void*)&sum12, 0, args, 2, &result), 0);
  // 1 + 2 * 2 = 5, with the ten words not given read as zero.
  EXPECT_EQ(result, 5u) << "missing words are zero";
  result = 99;
  EXPECT_EQ(shvi::callFunction((const void*)&sum12, 1, args, 2, &result), -4);
  EXPECT_EQ(result, 99u);
  EXPECT_EQ(shvi::callFunction((const void*)&sum12, 0, args, 13, &result), -1);
  EXPECT_EQ(shvi::callFunction((const void*)&sum12, 0, nullptr, 1, &result), -1);
  EXPECT_EQ(shvi::callFunction(nullptr, 0, args, 0, &result), -1);
  EXPECT_EQ(shvi::callFunction((const void*)&faults, 0, args, 0, &result), -6);
  // No arguments and no place for the result are both allowed, as long as the count is 0.
  EXPECT_EQ(shvi::callFunction((const void*)&sum12, 0, nullptr, 0, nullptr), 0);
}

TEST_F(Shvi, TicksRunEveryFrameAndSixteenModulesFit) {
  // The host keeps pointers to these locals, so every tick that uses them must be gone before the
  // test returns.
  int one = 1, ten = 10;
  tickCalls = 0;
  EXPECT_EQ(shvi::addTick(nullptr, countTick, &one), -1);
  EXPECT_EQ(shvi::addTick(self(), nullptr, &one), -1);
  EXPECT_EQ(shvi::addTick(self(), countTick, &one), 0);
  // Any address inside a module names it: countTick lies in this program, so this tick joins the
  // slot that self() took.
  EXPECT_EQ(shvi::addTick((const void*)&countTick, countTick, &ten), 0);  // same module, same slot
  EXPECT_EQ(shvi::addTick(self(), faultTick, nullptr), 0);
  const uint64_t mark = harness::mark();
  for (int i = 0; i < 3; ++i) harness::runFrame();
  // Each frame adds 1 + 10, which makes 33 after three. The faulting tick is dropped at its first
  // fault, so it logs once and two ticks remain.
  EXPECT_EQ(tickCalls, 3 * 11);
  EXPECT_EQ(harness::countLines(mark, "faulted: it is dropped"), 1);
  EXPECT_EQ(shvi::tickCount(), 2u);

  // 15 more modules fit; a 17th module's first tick does not.
  const char* dlls[] = {"ntdll", "kernel32", "user32", "gdi32", "advapi32", "ole32", "oleaut32", "shell32",
                        "shlwapi", "version", "winmm", "ws2_32", "comctl32", "rpcrt4", "imm32", "psapi"};
  std::vector<HMODULE> mods;
  for (const char* d : dlls) {
    HMODULE m = LoadLibraryA(d);
    if (m && m != self()) mods.push_back(m);
  }
  ASSERT_EQ(mods.size(), 16u);
  // This program holds one slot and these fifteen fill the rest of the sixteen, so mods[15] finds
  // none. A module that has its slot can still add ticks.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(shvi::addTick(mods[i], countTick, &one), 0) << i;
  EXPECT_EQ(shvi::addTick(mods[15], countTick, &one), -6);
  EXPECT_EQ(shvi::addTick(mods[3], countTick, &one), 0) << "a module with its slot";
  for (HMODULE m : mods) {
    // dropModule clears the host's own entries but leaves the thunks registered as scripts, so
    // scriptUnregister has to follow.
    shvi::dropModule(m);
    scriptUnregister(m);
  }
  EXPECT_EQ(shvi::addTick(mods[15], countTick, &one), 0) << "slots are free again";
  shvi::dropModule(mods[15]);
  scriptUnregister(mods[15]);
  shvi::unregisterModule((const void*)&countTick);
  EXPECT_EQ(shvi::tickCount(), 0u);
  harness::runFrame();
}

TEST_F(Shvi, ScriptThreadsRunOnceAndSixtyFourFit) {
  int value = 0;
  threadRuns = 0;
  EXPECT_EQ(shvi::startScript(nullptr, threadOnce, &value), -1);
  EXPECT_EQ(shvi::startScript(self(), threadOnce, &value), 0);
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(threadRuns, 1);
  EXPECT_EQ(value, 5);
  // All 64 fit only because the thread that finished above gave its entry back; the 65th gets -6.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(shvi::startScript(self(), threadOnce, &value), 0) << i;
  EXPECT_EQ(shvi::startScript(self(), threadOnce, &value), -6);
  // No frame has run since the 64 were queued, so none of them may start and threadRuns stays at
  // 1.
  shvi::unregisterModule(self());
  for (int i = 0; i < 2; ++i) harness::runFrame();
  EXPECT_EQ(threadRuns, 1) << "dropped before they ran";
  EXPECT_EQ(shvi::startScript(self(), threadOnce, &value), 0);
  shvi::unregisterModule(self());
  harness::runFrame();
}

namespace {
// This program as a ScriptHook VI plugin: its load adds a tick and starts a
// script thread, then returns loadResult.
int32_t loadResult = 0;
int loadTicks = 0, loadThreadRuns = 0;
void loadTick(void*) { ++loadTicks; }
void loadThread(void*) { ++loadThreadRuns; }
}  // namespace

// The tick and the thread are registered before the result is returned, so a refusing load has
// already left both with the host, which must take them back.
extern "C" __declspec(dllexport) int32_t shvi_plugin_load(const shvi::Host*) {
  shvi::addTick(self(), loadTick, nullptr);
  shvi::startScript(self(), loadThread, nullptr);
  return loadResult;
}

TEST_F(Shvi, AFailedLoadLeavesNoScriptsBehind) {
  loadTicks = loadThreadRuns = 0;
  loadResult = 3;
  // No frame runs between the two loads, so anything the refused one left behind would show in the
  // counts below: three frames must give exactly 3 ticks and one thread run.
  EXPECT_FALSE(shvi::load(self(), "probe.asi"));
  loadResult = 0;
  ASSERT_TRUE(shvi::load(self(), "probe.asi"));
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(loadTicks, 3) << "one tick thunk a frame, not the failed load's as well";
  EXPECT_EQ(loadThreadRuns, 1);
  shvi::unload(self());
  scriptUnregister(self());
  harness::runFrame();
}

TEST_F(Shvi, AStaleThreadThunkLeavesAnotherModulesEntryAlone) {
  // A module's thread entry dropped while its thunk is still registered; the
  // next module's script takes the same entry.
  int value = 0;
  threadRuns = 0;
  ASSERT_EQ(shvi::startScript(self(), threadOnce, &value), 0);
  // Frees the thread entry but not its thunk, so two thunks are registered when the next script
  // starts. Only the one belonging to the entry's new owner may run it, and the stale one must not
  // use it up.
  shvi::dropModule(self());
  const HMODULE other = GetModuleHandleA("kernel32");
  ASSERT_EQ(shvi::startScript(other, threadOnce, &value), 0);
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(threadRuns, 1) << "the other module's thread ran";
  scriptUnregister(self());
  scriptUnregister(other);
  shvi::dropModule(other);
  harness::runFrame();
}

TEST_F(Shvi, KeyHandlersGetDownAndUp) {
  keys.clear();
  EXPECT_EQ(shvi::addKeyHandler(nullptr, nullptr), -1);
  EXPECT_EQ(shvi::addKeyHandler(keyHandler, (void*)"a"), 0);
  EXPECT_EQ(shvi::addKeyHandler(faultKey, nullptr), 0);
  const uint64_t mark = harness::mark();
  shvi::onKey(0x41, 1, 30, 0, 0, 0, 0);
  // The last two arguments tell a release from a press: 0, 0 arrives as down and 1, 1 as up. The
  // faulting handler is dropped at the first key, so two keys give one log line and one handler is
  // left.
  shvi::onKey(0x41, 1, 30, 0, 0, 1, 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"65 down a", "65 up a"}));
  EXPECT_EQ(harness::countLines(mark, "ScriptHook VI key handler of module "), 1);
  EXPECT_EQ(shvi::keyHandlerCount(), 1u);
  shvi::dropModule(self());
  EXPECT_EQ(shvi::keyHandlerCount(), 0u);
}

TEST_F(Shvi, ASwitchedOffPluginGetsNoKeys) {
  keys.clear();
  ASSERT_EQ(shvi::addKeyHandler(keyHandler, (void*)"a"), 0);
  // The list holds a pointer to this local record, so it must be erased before the test returns.
  plugins::PluginRecord off{self(), 0, 0, 0, 0, 1, {}};
  {
    // The lock covers only the change to the list and is released before isSwitchedOff and onKey
    // run.
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    plugins::records.push_back(&off);
  }
  ASSERT_TRUE(plugins::isSwitchedOff(self()));
  shvi::onKey(0x42, 1, 30, 0, 0, 0, 0);
  {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    std::erase(plugins::records, &off);
  }
  EXPECT_TRUE(keys.empty());
  // onKey removes the handler of a switched-off module, not just skips it: nothing else here drops
  // it.
  EXPECT_EQ(shvi::keyHandlerCount(), 0u);
}

namespace {
// Kept out of line so that a call really goes through the patched entry, with volatile input so
// that the result cannot be worked out beforehand. For {3, 2} it gives 0 + 2 + 4 + 7 = 13.
__attribute__((noinline)) int victim(volatile int* p) {
  int s = 0;
  for (int i = 0; i < *p; ++i) s += i * p[1];
  return s + 7;
}
int (*victimOrig)(volatile int*) = nullptr;
int detour(volatile int*) { return -100; }
}  // namespace

TEST_F(Shvi, HooksAreRemovedOnlyByTheirOwnModule) {
  const MH_STATUS st = MH_Initialize();
  ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  volatile int args[2] = {3, 2};
  // Only a handle to stand for another owner; the hooked function and its detour both lie in this
  // program.
  const HMODULE other = GetModuleHandleA("kernel32");
  EXPECT_EQ(shvi::installHook(nullptr, (void*)&victim, (void*)&detour, (void**)&victimOrig), -1);
  EXPECT_EQ(shvi::installHook(other, nullptr, (void*)&detour, (void**)&victimOrig), -1);
  ASSERT_EQ(shvi::installHook(other, (void*)&victim, (void*)&detour, (void**)&victimOrig), 0);
  EXPECT_EQ(victim(args), -100);
  // The table's entry, called from this program: not the owner.
  auto remove = entry<int32_t (*)(void*)>(328);
  // The entry takes the calling module as the one asking, so this program is refused and the
  // detour stays on. The direct call below names the owner itself.
  EXPECT_EQ(remove((void*)&victim), -1);
  EXPECT_EQ(victim(args), -100);
  EXPECT_EQ(shvi::removeHook((void*)&victim, other), 0);
  EXPECT_EQ(victim(args), 13);
  EXPECT_EQ(shvi::removeHook((void*)&victim, other), -1);
}

TEST_F(Shvi, ARefusedHookRemovalKeepsItsRecordUntilTheHookIsOff) {
  const MH_STATUS st = MH_Initialize();
  ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  volatile int args[2] = {3, 2};
  const HMODULE other = GetModuleHandleA("kernel32");
  struct Case {
    const char* what;
    std::function<void()> between;
  } const cases[] = {
      {"asked again", [] {}},
      {"its hooks removed in between (the plugin switched off)", [other] { hooks::removeModule(other); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(shvi::installHook(other, (void*)&victim, (void*)&detour, (void**)&victimOrig), 0);
    // -1 refuses every code write until 0 lifts it, so the removal cannot restore the function and
    // has to report -6.
    codewrite::refuseForTests(-1);
    EXPECT_EQ(shvi::removeHook((void*)&victim, other), -6);
    codewrite::refuseForTests(0);
    EXPECT_EQ(victim(args), -100) << "the refused removal left it on";
    c.between();
    // The record outlives the refusal, so the owner can ask again and gets 0, even where
    // hooks::removeModule has already been called for it. Once the hook is off the record goes
    // too, and a further removal gives -1.
    EXPECT_EQ(shvi::removeHook((void*)&victim, other), 0) << "its record went with the detour still on";
    EXPECT_EQ(victim(args), 13);
    EXPECT_EQ(shvi::removeHook((void*)&victim, other), -1);
  }
}
