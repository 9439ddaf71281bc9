// Every export that takes a pointer, handed an unreadable one from a script:
// the script is charged one fault, the frames go on, and a second script of
// the same plugin still gets through every lock of the hook.
#include <gtest/gtest.h>

#include <MinHook.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "harness.h"
#include "notices.h"
#include "pluginlist.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
void* const kBad = (void*)0x10;
const char* const kBadText = (const char*)0x10;

struct Row {
  const char* name;
  std::function<int64_t()> call;
  bool faults;  // false: the export refuses (its copy fault is its own result)
};

const Row* current = nullptr;
bool reached = false;
int64_t result = -7;

volatile int sink = 0;
__attribute__((noinline)) int hookTarget(int v) {
  sink = v;
  sink = sink * 3;
  sink = sink + 1;
  return sink;
}
__attribute__((noinline)) int hookDetour(int v) { return v; }
__attribute__((noinline)) void keyHandler(uint32_t, uint16_t, uint8_t, int32_t, int32_t, int32_t, int32_t) {}
void eventHandler(const char*, const char*, void*) {}

void faultingScript() {
  reached = false;
  result = current->call();
  reached = true;
}

// Touches every lock a stuck export could leave held, then logs.
void probingScript() {
  for (;;) {
    char name[64];
    int status = 0;
    float peak = 0;
    getPluginInfo(0, name, sizeof name, &status);
    getPluginTime(0, &peak);
    menuRegistryVersion();
    eventUnsubscribe(0);
    hookRemove(0);
    MH_DisableHook((void*)&hookDetour);
    releaseTexture(-1);
    drawRect(0.1f, 0.1f, 0.1f, 0.1f, 0xFFFFFFFF);
    overlay::notices();
    rpfModJobState(0);
    phoneAppShown(0);
    keyboardHandlerUnregister(keyHandler);
    scriptUnregister((HMODULE)1);
    logLine((std::string("probe alive: ") + current->name).c_str());
    scriptWait(0);
  }
}

// Ends the run when a row does not finish: a held lock hangs the frames.
std::atomic<int> progress{0};
std::atomic<const char*> running{""};
void watchdog() {
  int seen = -1, still = 0;
  for (;;) {
    Sleep(1000);
    const int now = progress.load();
    still = now == seen ? still + 1 : 0;
    seen = now;
    if (still >= 60) {
      fprintf(stderr, "row \"%s\" hangs: a lock stayed held\n", running.load());
      fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    }
  }
}

struct BadPointers : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    MH_Initialize();  // the hook engine as the init thread starts it
    std::thread(watchdog).detach();
  }
  void TearDown() override { harness::clearPlugins(); }
};

int faultsOf(HMODULE m) {
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  for (const plugins::PluginRecord* r : plugins::records)
    if (r->module == m) return r->faults;
  return -1;
}
}  // namespace

TEST_F(BadPointers, EachExportChargesTheScriptOneFaultAndTheHookGoesOn) {
  const HMODULE owner = harness::addPlugin(L"owner.asi");
  const int page = menuPageAdd(owner, "page");
  ASSERT_GT(page, 0);
  MenuItemDesc item{};
  item.size = sizeof item;
  item.kind = 2;
  item.label = "choice";
  item.text = "a\nb";
  ASSERT_EQ(menuItemAdd(page, &item), 0);
  MenuItemDesc badLabel = item, badText = item;
  badLabel.label = kBadText;
  badText.text = kBadText;
  const unsigned int pixel = 0xFF102030;
  const int texture = createTextureFromPixels(&pixel, 1, 1);
  ASSERT_GE(texture, 0);
  uint64_t word = 0x1122334455667788ull;
  MenuItemDesc info{};
  info.size = sizeof info;
  void* trampoline = nullptr;

  const Row rows[] = {
      {"logLine", [] { logLine(kBadText); return 0; }, true},
      {"getLogPath", [] { return getLogPath((char*)kBad, 16); }, true},
      {"getGameImage", [] { return (int64_t)(uintptr_t)getGameImage((uint64_t*)kBad); }, true},
      {"getGameBuildName", [] { return getGameBuildName((char*)kBad, 16); }, true},
      {"getLayerName", [] { return getLayerName((char*)kBad, 16); }, true},
      {"getPluginInfo name", [] { return getPluginInfo(0, (char*)kBad, 16, nullptr); }, true},
      {"getPluginInfo status", [] { return getPluginInfo(0, nullptr, 0, (int*)kBad); }, true},
      {"getPluginInfo no such index", [] { return getPluginInfo(-1, (char*)kBad, 16, nullptr); }, true},
      {"getPluginTime", [] { return (int64_t)getPluginTime(0, (float*)kBad); }, true},
      {"getHookBuild", [] { return getHookBuild((char*)kBad, 16); }, true},
      {"getHookFeature", [] { return getHookFeature(kBadText); }, true},
      {"memRead out", [&] { return memRead(&word, kBad, 8); }, false},
      {"memWrite in", [&] { return memWrite(&word, kBad, 8); }, false},
      {"hookInstall trampoline",
       [&] { return hookInstall(owner, (void*)&hookTarget, (void*)&hookDetour, (void**)kBad, nullptr, 0); }, true},
      {"hookInstall after a refused trampoline",  // the failed one left no hook behind
       [&] {
         const int id = hookInstall(owner, (void*)&hookTarget, (void*)&hookDetour, &trampoline, nullptr, 0);
         const int same = hookTarget(5) == 5 && trampoline && ((int (*)(int))trampoline)(5) == 16;
         return hookRemove(id) && same ? 0 : 1;
       },
       false},
      {"hookInstall expected",
       [&] { return hookInstall(owner, (void*)&hookTarget, (void*)&hookDetour, &trampoline, kBad, 8); }, true},
      {"patternFind pattern", [] { return (int64_t)(uintptr_t)patternFind(kBadText, nullptr); }, true},
      {"patternFind count", [] { return (int64_t)(uintptr_t)patternFind("48 8B 05 ??", (int*)kBad); }, true},
      {"getPatterns", [] { return getPatterns((char*)kBad, 16); }, true},
      {"eventEmit name", [] { return eventEmit(kBadText, "{}"); }, true},
      {"eventEmit payload", [] { return eventEmit("bad.payload", kBadText); }, true},
      {"eventSubscribe", [&] { return eventSubscribe(owner, kBadText, eventHandler, nullptr); }, true},
      {"menuPageAdd", [&] { return menuPageAdd(owner, kBadText); }, true},
      {"menuItemAdd desc", [&] { return menuItemAdd(page, (const MenuItemDesc*)kBad); }, true},
      {"menuItemAdd label", [&] { return menuItemAdd(page, &badLabel); }, true},
      {"menuItemAdd list text", [&] { return menuItemAdd(page, &badText); }, true},
      {"menuItemInfo desc", [&] { return menuItemInfo(page, 0, (MenuItemDesc*)kBad, nullptr, 0, nullptr, 0); }, true},
      {"menuItemInfo label", [&] { return menuItemInfo(page, 0, &info, (char*)kBad, 16, nullptr, 0); }, true},
      {"menuItemInfo text", [&] { return menuItemInfo(page, 0, &info, nullptr, 0, (char*)kBad, 16); }, true},
      {"menuPageInfo", [&] { return menuPageInfo(page, (char*)kBad, 16); }, true},
      {"menuPageList", [] { return menuPageList((int*)kBad, 4); }, true},
      {"getPadState", [] { return getPadState((GamepadState*)kBad); }, true},
      {"getMouseState", [] { return getMouseState((MouseState*)kBad); }, true},
      {"drawText", [] { drawText(kBadText, 0.1f, 0.1f, 0.02f, 0xFFFFFFFF, 0); return 0; }, true},
      {"drawTextFont", [] { drawTextFont(kBadText, 0.1f, 0.1f, 0.02f, 0xFFFFFFFF, 0, 1); return 0; }, true},
      {"getTextWidth", [] { return (int64_t)getTextWidth(kBadText, 0.02f); }, true},
      {"drawPoly", [] { drawPoly((const float*)kBad, 3, 0xFFFFFFFF); return 0; }, true},
      {"beginMask", [] { beginMask((const unsigned char*)kBad, 2, 2); return 0; }, true},
      {"createTexture", [] { return createTexture(kBadText); }, true},
      {"createTextureFromPixels", [] { return createTextureFromPixels((const unsigned*)kBad, 2, 2); }, true},
      {"setTexturePixels", [&] { return setTexturePixels(texture, (const unsigned*)kBad, 2, 2); }, true},
      {"preloadTextures", [] { preloadTextures((const int*)kBad, 3); return 0; }, true},
      {"showNotification", [] { showNotification(kBadText); return 0; }, true},
      {"keyToText", [] { return keyToText(0x41, (char*)kBad, 16); }, true},
      {"rpfModInfo", [] { return rpfModInfo((char*)kBad, 16); }, true},
      {"rpfModInstall", [] { return rpfModInstall(kBadText); }, true},
      {"rpfModUninstall", [] { return rpfModUninstall(kBadText); }, true},
      {"rpfModJobOutput", [] { return rpfModJobOutput(-5, (char*)kBad, 16); }, true},
      {"spawnPed", [] { Entity e; return spawnPed(1, (const float*)kBad, 0, &e); }, true},
      {"spawnVehicle", [] { Entity e; return spawnVehicle(1, (const float*)kBad, 0, &e); }, true},
      {"spawnObject", [] { Entity e; return spawnObject(1, (const float*)kBad, &e); }, true},
      {"giveWeapon", [] { return giveWeapon((const Entity*)kBad, 0x1234); }, true},
      {"mapMarkerAdd", [] { return mapMarkerAdd((const float*)kBad, 0); }, true},
      {"mapMarkerAddForEntity", [] { return mapMarkerAddForEntity((const Entity*)kBad, 0); }, true},
      {"addVehiclePart", [] { return addVehiclePart((const Entity*)kBad, 7); }, true},
      {"removeVehiclePart", [] { return removeVehiclePart((const Entity*)kBad, 7); }, true},
      {"getVehicleParts", [&] { uint32_t ids[4]; return getVehicleParts((const Entity*)kBad, ids, 4); }, true},
      {"flowRun command", [] { return flowRun(kBadText, nullptr, 0); }, true},
      {"flowRun out", [] { return flowRun("", (char*)kBad, 16); }, true},
      {"getFlowState", [] { return getFlowState((FlowState*)kBad); }, true},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    running = row.name;
    ++progress;
    current = &row;
    reached = false;
    result = -7;
    const HMODULE m = harness::addPlugin(L"bad.asi");
    const uint64_t mark = harness::mark();
    scriptRegister(m, faultingScript);
    scriptRegister(m, probingScript);
    const std::string alive = std::string("probe alive: ") + row.name;
    // The probe logs in the frame of the fault and again in the next one.
    for (int f = 0; f < 50 && harness::countLines(mark, alive) < 2; ++f) harness::runFrame();
    EXPECT_GE(harness::countLines(mark, alive), 2);
    if (row.faults) {
      EXPECT_FALSE(reached) << "returned " << result;
      EXPECT_EQ(faultsOf(m), 1);
      EXPECT_EQ(harness::countLines(mark, "faulted (0xC0000005) and was stopped"), 1);
    } else {
      EXPECT_TRUE(reached);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(faultsOf(m), 0);
    }
    scriptUnregister(m);
    harness::runFrame();
  }
}
