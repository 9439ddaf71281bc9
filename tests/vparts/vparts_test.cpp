// Vehicle parts over the stand-in's part code (testgame/vparts*): following
// the handlers, the byte checks that switch the feature off, adding with the
// installed parts kept, removing, listing with the pending lists, refusals
// and faults under the game's lock.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "harness.h"
#include "natives.h"
#include "testgame/vparts.h"
#include "torvalen.h"
#include "vparts.h"

extern "C" {
void tgVpAddWrapper();
void tgVpAddWorker();
void tgVpAddFunction();
void tgVpRemoveWrapper();
void tgVpRemoveFunction();
void tgVpLock(void*);
void tgVpUnlock(void*);
void* tgVpEntityLookup(const uint64_t*);
void* tgVpComponentLookup(uint32_t);
}

namespace {
using tgvparts::kVehicleA;
const Entity kCar{kVehicleA, 0x9}, kOther{kVehicleA, 0xA};

uint64_t addr(const void* p) { return (uint64_t)(uintptr_t)p; }

std::vector<uint32_t> installed(uint64_t b) {
  uint32_t ids[64];
  // The vector is built from n elements of ids, so n has to stay within 0 to 64.
  const int n = tgvparts::installed(b, ids, 64);
  return std::vector<uint32_t>(ids, ids + n);
}

// The exports run only on the game thread inside the tick: a script runs the job.
void onGame(std::function<void()> job) {
  harness::postJob(std::move(job));
  // Five frames are the limit. The ASSERT below leaves only onGame, not the test, so a caller
  // whose job never ran goes on with its starting value.
  for (int n = 0; n < 5 && !harness::jobDone(); ++n) harness::runFrame();
  ASSERT_TRUE(harness::jobDone());
}
int add(const Entity* e, uint32_t id) {
  // -9 is none of the answers the exports give here (0, 1, -1 or a count), so a job that never ran
  // can't pass for a refusal.
  int r = -9;
  onGame([&] { r = addVehiclePart(e, id); });
  return r;
}
int remove(const Entity* e, uint32_t id) {
  int r = -9;
  onGame([&] { r = removeVehiclePart(e, id); });
  return r;
}
int list(const Entity* e, uint32_t* out, int max) {
  int r = -9;
  onGame([&] { r = getVehicleParts(e, out, max); });
  return r;
}

struct Vparts : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    harness::startJobs((HMODULE)0x6300000);
    harness::runFrame();
  }
  // The handlers are set again because some tests replace one, and forget makes the next call
  // resolve them anew. Without it, the test that leaves the feature off would make later ones
  // fail.
  void SetUp() override {
    tgvparts::reset();
    natives::setHandler(vparts::kAddNative, (void*)&tgVpAddHandler);
    natives::setHandler(vparts::kRemoveNative, (void*)&tgVpRemoveHandler);
    vparts::forget();
  }
};

TEST_F(Vparts, ResolvesTheStandInsCode) {
  vparts::VehiclePartGame g;
  // Only the two handler addresses go in, so every address and offset checked below has to be
  // derived from the code they lead to.
  ASSERT_EQ(vparts::resolve(addr((void*)&tgVpAddHandler), addr((void*)&tgVpRemoveHandler), g), "");
  EXPECT_EQ(g.lockObject, addr(tgVpLockObject));
  EXPECT_EQ(g.lockFn, addr((void*)&tgVpLock));
  EXPECT_EQ(g.unlockFn, addr((void*)&tgVpUnlock));
  EXPECT_EQ(g.entityLookup, addr((void*)&tgVpEntityLookup));
  EXPECT_EQ(g.componentLookup, addr((void*)&tgVpComponentLookup));
  EXPECT_EQ(g.componentIndexOffset, tgvparts::kComponentIndex);
  EXPECT_EQ(g.catalogueHolder, addr(&tgVpCatalogueHolder));
  EXPECT_EQ(g.catalogueBaseHolder, addr(&tgVpBaseHolder));
  EXPECT_EQ(g.addFn, addr((void*)&tgVpAddFunction));
  EXPECT_EQ(g.removeFn, addr((void*)&tgVpRemoveFunction));
  EXPECT_EQ(g.countOffset, tgvparts::kCount);
  EXPECT_EQ(g.listOffset, tgvparts::kList);
  EXPECT_EQ(g.additionOffset, tgvparts::kAddition);
  EXPECT_EQ(g.removalOffset, tgvparts::kRemoval);
}

// A copy of the stand-in's code keeps its inner jumps; one byte changed per case.
TEST_F(Vparts, ChangedCodeSwitchesOffWithItsReason) {
  const uint64_t begin = addr((void*)&tgVpAddHandler);
  const uint64_t end = addr((void*)&tgVpRemoveFunction) + 64;
  // The copied block runs from the add handler to 64 bytes into the remove function, so the
  // functions named in the cases must lie between the two. With the order reversed, the unsigned
  // size would wrap.
  ASSERT_LT(begin, end);
  const size_t size = end - begin;
  // The 256 extra bytes keep searches inside the buffer: the remove function has 64 copied bytes,
  // so a 208-byte window from its start ends 144 bytes into the padding.
  std::vector<uint8_t> code(size + 256, 0xCC);
  struct Case {
    const void* fn;
    std::vector<uint8_t> pattern;
    int at;  // byte of the match to change
    const char* reason;
  };
  const char* kHandler = "the add-a-part native's handler has changed";
  const char* kWrapper = "the add-a-part function has changed";
  const char* kCatalogue = "the catalogue lookup has changed";
  const char* kLayout = "the part component's layout has changed";
  const char* kRemove = "the remove-a-part native has changed";
  // The first case changes nothing and shows that a plain copy resolves. In the others one byte
  // grows by 1: {0x48, 0x8D, 0x3D} with 2 turns 0x3D into 0x3E. An index equal to the pattern's
  // length hits the byte right after it, as in the two offset cases.
  const std::vector<Case> cases = {
      {(void*)&tgVpAddHandler, {}, -1, ""},
      {(void*)&tgVpAddHandler, {0x48, 0x8D, 0x3D}, 2, kHandler},
      {(void*)&tgVpAddHandler, {0xC5, 0xF8, 0x29, 0x01, 0xE8}, 3, kHandler},
      {(void*)&tgVpAddHandler, {0x5F, 0x5E, 0xE9}, 0, kHandler},
      {(void*)&tgVpAddWrapper, {0x89, 0xD6, 0xE8}, 1, kWrapper},
      {(void*)&tgVpAddWrapper, {0x8B, 0x88}, 1, kWrapper},
      {(void*)&tgVpAddWrapper, {0x89, 0xF2, 0x48, 0x83, 0xC4}, 1, kWrapper},
      {(void*)&tgVpAddWorker, {0x48, 0x8B, 0x05}, 2, kCatalogue},
      {(void*)&tgVpAddWorker, {0x4C, 0x8B, 0x15}, 2, kCatalogue},
      {(void*)&tgVpAddWorker, {0x39, 0x56, 0x20}, 2, kCatalogue},
      {(void*)&tgVpAddWorker, {0x80, 0x78, 0x19, 0x01}, 2, kCatalogue},
      {(void*)&tgVpAddWorker, {0x41, 0xB1, 0x01, 0x5F, 0x5E, 0xE9}, 2, kCatalogue},
      {(void*)&tgVpAddFunction, {0x8B, 0x89}, 1, kLayout},
      {(void*)&tgVpAddFunction, {0x48, 0x8B, 0x96}, 3, kLayout},  // list offset + 1
      {(void*)&tgVpAddFunction, {0x48, 0x8B, 0x86}, 3, kLayout},  // removal offset + 1
      {(void*)&tgVpRemoveHandler, {0xC5, 0xF8, 0x29, 0x01, 0xE8}, 4, kRemove},
      {(void*)&tgVpRemoveWrapper, {0x45, 0x31, 0xC0}, 2, kRemove},
      {(void*)&tgVpRemoveFunction, {0x41, 0x57}, 1, kRemove},
  };
  for (const Case& c : cases) {
    // Copied afresh for each case, so the byte changed by the previous one is gone.
    memcpy(code.data(), (const void*)(uintptr_t)begin, size);
    const uint64_t copy = addr(code.data());
    if (c.at >= 0) {
      // The function's distance from begin is the same in the copy. The match m is an absolute
      // address too, so m - copy gives the index into code.
      const uint64_t fn = copy + (addr(c.fn) - begin);
      const uint64_t m = vparts::find(fn, 208, c.pattern.data(), c.pattern.size());
      // Stops the test if the pattern isn't found; with m at 0 the index below would be far
      // outside the buffer.
      ASSERT_NE(m, 0u) << c.reason;
      code[m - copy + c.at] += 1;
    }
    vparts::VehiclePartGame g;
    // The remove handler is passed at its place in the copy as well, so a changed byte is seen
    // whichever native it belongs to.
    const std::string got = vparts::resolve(copy, copy + (addr((void*)&tgVpRemoveHandler) - begin), g);
    EXPECT_EQ(got, c.reason) << "pattern byte " << (c.pattern.empty() ? 0 : (int)c.pattern[0]);
  }
  // The handler's first byte and the handlers themselves.
  vparts::VehiclePartGame g;
  const uint64_t remove = addr((void*)&tgVpRemoveHandler);
  for (uint8_t first : {0xE9, 0xFF}) {
    memcpy(code.data(), (const void*)(uintptr_t)begin, size);
    code[0] = first;
    EXPECT_EQ(vparts::resolve(addr(code.data()), remove, g), "the add-a-part native is hooked (a trace on it?)");
  }
  EXPECT_EQ(vparts::resolve(0, remove, g), "the add-a-part native is not there");
  EXPECT_EQ(vparts::resolve(addr((void*)&tgVpAddHandler), 0, g), kRemove);
  // 0x10 is not null but can't be read, so the fault has to come back as a reason of its own,
  // apart from the one for a null handler.
  EXPECT_EQ(vparts::resolve(0x10, remove, g), "reading the add-a-part native faulted");
}

TEST_F(Vparts, FindNeedsTheWholePatternInTheWindow) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  const uint8_t p[] = {4, 5};
  // The pattern sits at indexes 3 and 4. A window of 5 just holds it, a window of 4 cuts off its
  // last byte, and a pattern of length 0 finds nothing.
  EXPECT_EQ(vparts::find(addr(bytes), 5, p, 2), addr(bytes) + 3);
  EXPECT_EQ(vparts::find(addr(bytes), 4, p, 2), 0u);
  EXPECT_EQ(vparts::find(addr(bytes), 6, p, 0), 0u);
}

TEST_F(Vparts, AddKeepsInstalledPartsAndTheirFlags) {
  const uint64_t mark = harness::mark();
  // 0x1102 shares slot 1 with the installed 0x1101, which is not required.
  EXPECT_EQ(add(&kCar, 0x1102), 1);
  EXPECT_EQ(installed(0x9), (std::vector<uint32_t>{0x1101, 0x1301, 0x1102}));
  EXPECT_EQ(tgvparts::record(0x1101)->required, 0);
  EXPECT_EQ(tgvparts::record(0x1301)->required, 0);
  EXPECT_EQ(tgvparts::record(0x1201)->required, 1);
  EXPECT_EQ(tgvparts::stats().lastAddRequired, 0u);
  EXPECT_EQ(tgvparts::stats().addCalls, 1);
  // No call into the game's code may happen without the lock, and the depth of 0 shows that the
  // lock was given back.
  EXPECT_EQ(tgvparts::stats().unlockedCalls, 0);
  EXPECT_EQ(tgvparts::stats().lockDepth, 0);
  EXPECT_EQ(harness::countLines(mark, "vehicle parts: list at +0x234 of the part component"), 1);

  // A required part is added as required.
  EXPECT_EQ(add(&kCar, 0x1201), 1);
  EXPECT_EQ(tgvparts::stats().lastAddRequired, 1u);

  // The game's own native drops the slot's other part: what the hook avoids.
  uint64_t args[3] = {kCar.a, kCar.b, 0x1302};
  uint64_t results[4] = {};
  NativeCallContext ctx{args, results, 3, 4};
  tgVpAddHandler(&ctx);
  const std::vector<uint32_t> after = installed(0x9);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0x1301u), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0x1302u), 1);
}

TEST_F(Vparts, AddRefusesWithoutCallingTheGame) {
  const Entity none{0, 0}, unknown{kVehicleA, 0x77};
  EXPECT_EQ(add(&kCar, 0x9999), 0);  // not in the catalogue
  EXPECT_EQ(add(&kCar, 0), 0);
  EXPECT_EQ(add(&unknown, 0x1101), 0);
  EXPECT_EQ(add(&none, 0x1101), 0);
  EXPECT_EQ(add(nullptr, 0x1101), 0);
  EXPECT_EQ(remove(&kCar, 0x9999), 0);
  EXPECT_EQ(remove(&none, 0x1101), 0);
  // Each refusal above is decided before the game's add or remove function is reached.
  EXPECT_EQ(tgvparts::stats().addCalls, 0);
  EXPECT_EQ(tgvparts::stats().removeCalls, 0);
  EXPECT_EQ(tgvparts::stats().lockDepth, 0);
  // Off the game thread nothing is done.
  const int locks = tgvparts::stats().lockCalls;
  // Each starting value differs from the refusal expected for it, so a call that never ran would
  // show.
  int a = -1, r = -1, l = 0;
  std::thread([&] {
    a = addVehiclePart(&kCar, 0x1102);
    r = removeVehiclePart(&kCar, 0x1101);
    l = getVehicleParts(&kCar, nullptr, 0);
  }).join();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(l, -1);
  EXPECT_EQ(tgvparts::stats().lockCalls, locks);
}

TEST_F(Vparts, RemoveMarksThePartForTheGameAndPutsItsFlagBack) {
  EXPECT_EQ(remove(&kCar, 0x1301), 1);
  EXPECT_EQ(installed(0x9), (std::vector<uint32_t>{0x1101}));
  // A flag changed for the removal has to read 0 again once the call returns.
  EXPECT_EQ(tgvparts::record(0x1301)->required, 0);
  EXPECT_EQ(tgvparts::stats().removeCalls, 1);
  EXPECT_EQ(tgvparts::stats().unlockedCalls, 0);
  EXPECT_EQ(tgvparts::stats().lockDepth, 0);
  // A part in the catalogue but not on the vehicle still goes to the game.
  EXPECT_EQ(remove(&kCar, 0x1401), 1);
  EXPECT_EQ(tgvparts::stats().removeCalls, 2);
}

TEST_F(Vparts, AddedListedRemoved) {
  uint32_t ids[8] = {};
  // 0 stands for a vehicle that was found but has no parts; an entity that can't be listed gives
  // -1.
  EXPECT_EQ(list(&kOther, ids, 8), 0);
  EXPECT_EQ(add(&kOther, 0x1401), 1);
  ASSERT_EQ(list(&kOther, ids, 8), 1);
  EXPECT_EQ(ids[0], 0x1401u);
  EXPECT_EQ(remove(&kOther, 0x1401), 1);
  EXPECT_EQ(list(&kOther, ids, 8), 0);
}

TEST_F(Vparts, ListingCountsPastMaxAndReadsThePendingLists) {
  for (uint32_t id : {0x1101u, 0x1201u, 0x1301u, 0x1302u, 0x1401u}) tgvparts::install(0xA, id);
  uint32_t ids[8] = {};
  EXPECT_EQ(list(&kOther, nullptr, 0), 5);
  // The return value is the total of 5 although only two ids are written, so a caller can tell
  // that its buffer was too small.
  EXPECT_EQ(list(&kOther, ids, 2), 5);
  EXPECT_EQ(ids[0], 0x1101u);
  EXPECT_EQ(ids[1], 0x1201u);
  EXPECT_EQ(list(&kOther, ids, -1), -1);
  // A null buffer is accepted for counting with max 0, but refused once max asks for ids.
  EXPECT_EQ(list(&kOther, nullptr, 2), -1);
  const Entity none{0, 0};
  EXPECT_EQ(list(&none, ids, 8), -1);
  EXPECT_EQ(list(nullptr, ids, 8), -1);
  const Entity unknown{kVehicleA, 0x77};
  EXPECT_EQ(list(&unknown, ids, 8), -1);

  // Vehicle 9 has 0x1101 and 0x1301; 0x1301 is being removed; 0x1102 and
  // 0x1101 are being added.
  tgvparts::PartList& rem = tgvparts::removals(0x9);
  rem.parts[rem.count++] = tgvparts::record(0x1301);
  tgvparts::PartList& add = tgvparts::additions(0x9);
  add.parts[add.count++] = tgvparts::record(0x1102);
  add.parts[add.count++] = tgvparts::record(0x1101);
  uint32_t out[8] = {};
  // Installed 0x1101 and 0x1301, less the pending removal of 0x1301, leaves 0x1101. The pending
  // 0x1102 is added, and the pending 0x1101 is already there, which makes 2.
  ASSERT_EQ(list(&kCar, out, 8), 2);
  EXPECT_EQ(out[0], 0x1101u);
  EXPECT_EQ(out[1], 0x1102u);
  // Counting first gives the same total as fetching: a part both installed
  // and being added counts once, also past max.
  EXPECT_EQ(list(&kCar, nullptr, 0), 2);
  // With room for one id or none, the output can't show which parts were already counted, so
  // finding duplicates must not depend on it.
  EXPECT_EQ(list(&kCar, out, 1), 2);
  // A count past 4096 is not read.
  rem.count = 5000;
  add.count = 5000;
  EXPECT_EQ(list(&kCar, out, 8), 2);
  // With both pending lists ignored the total is 2 again, so the second id tells the cases apart:
  // the installed 0x1301 is back and 0x1102 is gone.
  EXPECT_EQ(out[1], 0x1301u);
  EXPECT_EQ(tgvparts::stats().lockDepth, 0);
}

TEST_F(Vparts, FaultInTheGameIsLoggedAndTheLockReleased) {
  const Entity faulting{kVehicleA, tgvparts::kFaultB};
  const uint64_t mark = harness::mark();
  uint32_t ids[4];
  EXPECT_EQ(add(&faulting, 0x1101), 0);
  EXPECT_EQ(list(&faulting, ids, 4), -1);
  EXPECT_EQ(remove(&faulting, 0x1101), 0);
  // One line per faulting call. Unlike a failed code check, a fault doesn't switch the feature
  // off, as the last add shows.
  EXPECT_EQ(harness::countLines(mark, "vehicle parts: faulted (0xC0000005)"), 3);
  // Three locks and a final depth of 0 mean that each call faulted after taking the lock and still
  // released it.
  EXPECT_EQ(tgvparts::stats().lockCalls, 3);
  EXPECT_EQ(tgvparts::stats().lockDepth, 0);
  // It still works afterwards.
  EXPECT_EQ(add(&kCar, 0x1401), 1);
}

// getHookFeature answers what the three exports will do: 0 once the feature
// is off, without a search of its own beyond the first one.
TEST_F(Vparts, TheFeatureAnswerFollowsTheParts) {
  natives::publish();
  const char* names[] = {"addVehiclePart", "removeVehiclePart", "getVehicleParts"};
  for (const char* n : names) EXPECT_EQ(getHookFeature(n), 1) << n << ": the stand-in's code checks out";
  // Drops the good result from the first round, so the next question looks at the handler again.
  vparts::forget();
  std::vector<uint8_t> hooked(64, 0x90);
  hooked[0] = 0xE9;
  natives::setHandler(vparts::kAddNative, hooked.data());
  const uint64_t mark = harness::mark();
  for (const char* n : names) EXPECT_EQ(getHookFeature(n), 0) << n << ": the parts are off";
  uint32_t ids[4];
  EXPECT_EQ(add(&kCar, 0x1102), 0);
  EXPECT_EQ(list(&kCar, ids, 4), -1);
  // Three feature questions and two export calls share this one line: the first finds the reason
  // and the rest reuse the verdict.
  EXPECT_EQ(harness::countLines(mark, "vehicle parts: off: the add-a-part native is hooked (a trace on it?)"), 1);
  EXPECT_EQ(getHookFeature("logLine"), 1);
}

TEST_F(Vparts, AHookedNativeKeepsTheFeatureOffForGood) {
  std::vector<uint8_t> hooked(64, 0x90);
  hooked[0] = 0xE9;
  natives::setHandler(vparts::kAddNative, hooked.data());
  const uint64_t mark = harness::mark();
  uint32_t ids[4];
  EXPECT_EQ(add(&kCar, 0x1102), 0);
  EXPECT_EQ(list(&kCar, ids, 4), -1);
  // Putting the good handler back changes nothing, since the verdict is kept until forget is
  // called; the remove below is still refused.
  natives::setHandler(vparts::kAddNative, (void*)&tgVpAddHandler);
  EXPECT_EQ(remove(&kCar, 0x1101), 0);
  EXPECT_EQ(harness::countLines(mark, "vehicle parts: off: the add-a-part native is hooked (a trace on it?)"), 1);
  // The bare prefix matches any line of this feature, so the later calls logged nothing more.
  EXPECT_EQ(harness::countLines(mark, "vehicle parts: "), 1);
  // With the feature off, the exports answer before they touch the game's lock.
  EXPECT_EQ(tgvparts::stats().lockCalls, 0);
}
}  // namespace
