// Police Siren over the stand-in's parts: the build and busy checks, the
// definitions through the item catalogue or a memory search, fitting, and
// the candidate checks on memory of the test's own.
#include "vehicles/siren.h"

#include <windows.h>

#include <cstring>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "testgame/vkits.h"
#include "testgame/vparts.h"
#include "vehicles/vmods.h"
#include "vparts_fixture.h"

using namespace vehfx;

namespace {
// The native that fits one item to a vehicle. fitByNative calls it directly to prepare a car.
constexpr uint64_t kAdd = 0xF8D9720AB9633C40ull;

// Every siren test starts and ends with the siren code's own state reset, since found definitions
// and the busy flag outlive a single press. Pressing and running the jobs are separate steps, so a
// test can look at the state in between.
struct Siren : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    // Runs after the base SetUp, and TearDown undoes the two in the opposite order.
    siren::resetForTests();
  }
  void TearDown() override {
    siren::resetForTests();
    vpfx::Fixture::TearDown();
  }
  // The siren parts the vehicle holds, in fitting order.
  int sirenParts(const game::Entity& v) {
    int n = 0;
    const std::string fitted = vpfx::fittedText(v);
    // Each hash is looked up in the fitted-parts text as eight upper-case hex digits, 4FD248B1 for
    // the first part. The result is how many different siren parts are on, from 0 to 4.
    for (uint32_t h : siren::kParts) n += fitted.find(util::format("%08X", h)) != std::string::npos;
    return n;
  }
  void fitByNative(const game::Entity& v, uint32_t item) {
    // Goes past siren::add, so it leaves no siren notice or log line and doesn't set the busy
    // flag. The later checks then count the press alone.
    onGame([&] {
      game::begin(kAdd);
      game::pushAll(v, item, (int32_t)0);
      game::call();
    });
  }
  void press(const game::Entity& v) {
    // At most this queues the work: parts go on when runJobs is called.
    onGame([&] { siren::add(v); });
  }
};

TEST_F(Siren, OnAnotherBuildOnlyTheNotice) {
  const game::Entity v = vpfx::kitCar();
  siren::setBuildForTests(0x5E0A1B2C);
  // Other jobs may already be waiting, so the length is compared with what it was and not with
  // zero.
  const size_t waiting = jobs::queued();
  press(v);
  EXPECT_EQ(notices().back(), "Police Siren: needs game build 1.0.2.1");
  EXPECT_EQ(jobs::queued(), waiting);
  EXPECT_FALSE(siren::busy());
  // Running the jobs anyway shows that the press left nothing behind that would fit parts later.
  runJobs();
  EXPECT_EQ(sirenParts(v), 0);
  EXPECT_EQ(logLines("siren: "), 0);
}

TEST_F(Siren, ASecondPressWhileAddingWaits) {
  const game::Entity v = vpfx::kitCar();
  press(v);
  // No jobs ran since the first press, so it is still busy and this one is turned away with a
  // notice. The four parts counted below come from the first press.
  press(v);
  EXPECT_EQ(notices().back(), "Police Siren: a moment, still adding");
  runJobs();
  EXPECT_FALSE(siren::busy());
  EXPECT_EQ(sirenParts(v), 4);
  // Having a siren doesn't stop a press at the button. The job is queued, reads the parts and only
  // then reports that they are on, so busy is true here.
  press(v);
  EXPECT_TRUE(siren::busy());
  runJobs();
  EXPECT_EQ(notices().back(), "This vehicle already has a siren: use the horn");
}

TEST_F(Siren, FittingCountsThePartsAlreadyOn) {
  struct Case {
    const char* what;
    std::vector<int> before;  // siren parts fitted beforehand
    int refuse;               // the add routine faults on this part added (0 never)
    const char* log;
    const char* notice;
    int after;
  };
  // The refusal number counts parts being added. In the last case part 3 is on beforehand, part 0
  // goes on as the first added and part 1 (E98F6CA0) is refused as the second: 1 added, 2 of 4 on.
  const Case cases[] = {
      {"none on", {}, 0, "siren: 4 part(s) added, 0 already on", "Police siren added: the horn turns it on and off", 4},
      {"two of four",
       {0, 2},
       0,
       "siren: 2 part(s) added, 2 already on",
       "Police siren added: the horn turns it on and off",
       4},
      {"all four",
       {0, 1, 2, 3},
       0,
       "siren: 0 part(s) added, 4 already on",
       "This vehicle already has a siren: use the horn",
       4},
      {"the third refused",
       {},
       3,
       "siren: the game refused ECEABCD5 after 2 added",
       "Police Siren: the game refused a part (2 of 4 on)",
       2},
      {"the second refused, one on",
       {3},
       2,
       "siren: the game refused E98F6CA0 after 1 added",
       "Police Siren: the game refused a part (2 of 4 on)",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tgvparts::reset();
    vpfx::knownBuild(true);
    siren::resetForTests();
    const game::Entity v = vpfx::kitCar();
    for (int i : c.before) fitByNative(v, siren::kParts[i]);
    // If the parts fitted beforehand didn't go on, the "already on" numbers below would mean
    // nothing, so the test stops here.
    ASSERT_EQ(sirenParts(v), (int)c.before.size());
    if (c.refuse) set("vparts-siren-refuse", std::to_string(c.refuse).c_str());
    press(v);
    runJobs();
    // The log text differs from case to case, so a line left by an earlier case can't be taken for
    // this one's.
    EXPECT_EQ(logLines(c.log), 1);
    EXPECT_EQ(notices().back(), c.notice);
    EXPECT_EQ(sirenParts(v), c.after);
    // A refused part has to release the busy flag too, or no later press would get through.
    EXPECT_FALSE(siren::busy());
  }
}

// The add routine answers without saying whether the part went on: the parts
// are read back, and a vehicle that took none, or not all, is told so.
TEST_F(Siren, AVehicleThatDoesntTakeThePartsIsNeverToldTheyWereAdded) {
  struct Case {
    const char* what;
    std::vector<int> before;
    int untakenFrom;  // the siren part added (1-based) from which the routine fits nothing
    const char* log;
    int after;
  };
  // Adding stops at the first part that doesn't read back. With untakenFrom 3 the first two go on,
  // ECEABCD5 is the one named and 2 of 4 stay. In the last case the part fitted beforehand is the
  // 1 in "1 of 4".
  const Case cases[] = {
      {"none taken", {}, 1, "siren: 4FD248B1 isn't on after adding (0 of 4 on): the vehicle didn't take it", 0},
      {"the last two not taken", {}, 3, "siren: ECEABCD5 isn't on after adding (2 of 4 on): the vehicle didn't take it",
       2},
      {"one on before, none taken", {1}, 1,
       "siren: 4FD248B1 isn't on after adding (1 of 4 on): the vehicle didn't take it", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tgvparts::reset();
    vpfx::knownBuild(true);
    siren::resetForTests();
    const game::Entity v = vpfx::kitCar();
    for (int i : c.before) fitByNative(v, siren::kParts[i]);
    set("vparts-siren-untaken", std::to_string(c.untakenFrom).c_str());
    press(v);
    runJobs();
    EXPECT_EQ(sirenParts(v), c.after);
    EXPECT_EQ(logLines(c.log), 1);
    // The success line mustn't be written on the strength of the calls alone.
    EXPECT_EQ(logLines("siren: 4 part(s) added"), 0);
    // A part not taken gives the same notice as one refused; the log line tells the two apart.
    EXPECT_EQ(notices().back(), util::format("Police Siren: the game refused a part (%d of 4 on)", c.after));
    EXPECT_FALSE(hasNotice("Police siren added: the horn turns it on and off"));
    EXPECT_FALSE(siren::busy());
  }
}

TEST_F(Siren, TheCatalogueGivesTheDefinitionsAndASecondCarNeedsNoSearch) {
  const game::Entity a = vpfx::kitCar();
  press(a);
  runJobs();
  EXPECT_EQ(logLines("siren: definitions found in "), 1);
  EXPECT_EQ(logLines("(the item catalog)"), 1);
  // A memory search logs its blocks, so no such line means the catalogue was enough.
  EXPECT_EQ(logLines("block(s)"), 0);
  void* entries[4] = {};
  onGame([&] { vmods::findItems(siren::kParts, 4, entries); });
  // Compared as pointers: the definitions kept are the catalogue's own records, not copies with
  // the same content.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(siren::definitions()[i], entries[i]);
  const game::Entity b = makeVehicle(0x2222, where(a).x + 8, where(a).y);
  press(b);
  runJobs();
  EXPECT_EQ(sirenParts(b), 4);
  // Still the one line from the first car, so the second car used the stored definitions.
  EXPECT_EQ(logLines("siren: definitions "), 1);
  EXPECT_EQ(logLines("siren: 4 part(s) added, 0 already on"), 2);
}

TEST_F(Siren, WhenTheCatalogueHandsOutOtherRecordsTheSearchFindsThemNearTheCar) {
  set("vparts-siren", "search");
  const game::Entity a = vpfx::kitCar();
  // Taken before the press, so the page is known to exist while the search runs.
  const void* guardPage = vkits::sirenGuardPage();
  ASSERT_NE(guardPage, nullptr);
  press(a);
  runJobs();
  EXPECT_EQ(logLines("not the definitions, searching"), 1);
  EXPECT_EQ(logLines("siren: definitions found in "), 1);
  EXPECT_EQ(logLines("(a memory search)"), 1);
  EXPECT_EQ(logLines("MB near the car's parts)"), 1);
  EXPECT_EQ(sirenParts(a), 4);
  // The twins, not the decoys before them nor the catalogue's records.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(siren::definitions()[i], vkits::sirenTwin(siren::kParts[i])) << i;
  // Over 16 MiB read: frames went by; the guard page was never touched.
  EXPECT_GE(siren::lastSearch().read, 16ull << 20);
  // Reading that much in one go would hold up the frame, so the search has to give way at least
  // once.
  EXPECT_GE(siren::lastSearch().yields, 1);
  // Everything read counted as near the car's parts, so the search never had to widen.
  EXPECT_EQ(siren::lastSearch().read, siren::lastSearch().nearby);
  MEMORY_BASIC_INFORMATION mi{};
  ASSERT_TRUE(VirtualQuery(guardPage, &mi, sizeof mi));
  // Windows clears PAGE_GUARD on the first access to such a page. Finding it still set proves
  // nothing read the page, and VirtualQuery itself doesn't touch it.
  EXPECT_TRUE(mi.Protect & PAGE_GUARD);
  // A second car: the stored definitions hold, no search.
  const game::Entity b = makeVehicle(0x2222, where(a).x + 8, where(a).y);
  press(b);
  runJobs();
  EXPECT_EQ(sirenParts(b), 4);
  // One search in total, the first car's.
  EXPECT_EQ(logLines("block(s)"), 1);
}

TEST_F(Siren, WithoutDefinitionsAnywhereTheSearchEndsNotFound) {
  set("vparts-siren", "none");
  const game::Entity v = vpfx::kitCar();
  press(v);
  runJobs();
  EXPECT_EQ(logLines("isn't in the catalog as a definition"), 1);
  EXPECT_EQ(logLines("siren: definitions NOT found in "), 1);
  EXPECT_EQ(notices().back(), "Police Siren: the game's siren parts weren't found");
  EXPECT_EQ(sirenParts(v), 0);
  // An unsuccessful search also has to end the job, or the button would stay busy.
  EXPECT_FALSE(siren::busy());
}

TEST_F(Siren, AVehicleWithoutPartsCantBeRead) {
  set("vparts-fitted", "0");
  const game::Entity v = vpfx::kitCar();
  press(v);
  runJobs();
  EXPECT_EQ(notices().back(), "Police Siren: can't read this vehicle's parts");
  // The vehicle's parts are read before any definitions are looked for, so a car that can't be
  // read costs no search.
  EXPECT_EQ(logLines("siren: definitions"), 0);
  // A car of no kit: its parts can't be read at all.
  const game::Entity plain = makeVehicle(vehfx::nameKey("adder"), where(v).x + 8, where(v).y);
  press(plain);
  runJobs();
  EXPECT_EQ(notices().back(), "Police Siren: can't read this vehicle's parts");
}

// Candidates on pages of the test's own: [0] readable, [1] a guard page, [2]
// readable, [3] no access.
struct Pages {
  uint8_t* base = nullptr;
  Pages() {
    // One allocation of four pages keeps them side by side, so a single scan meets all the kinds
    // of page in order.
    base = (uint8_t*)VirtualAlloc(nullptr, 4 * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    // VirtualProtect fails without somewhere to write the old protection, though the value isn't
    // used.
    DWORD old = 0;
    VirtualProtect(base + 4096, 4096, PAGE_READWRITE | PAGE_GUARD, &old);
    VirtualProtect(base + 3 * 4096, 4096, PAGE_NOACCESS, &old);
  }
  // MEM_RELEASE takes the allocation's base and a size of 0, and frees all four pages whatever
  // their protection.
  ~Pages() { VirtualFree(base, 0, MEM_RELEASE); }
  // Writes the three fields a definition is known by: a pointer at 0, a 2-byte mark at 8 and the
  // hash at 32, 36 bytes from first to last. The page has to be 0 or 2, since the others can't be
  // written freely.
  uint8_t* record(int page, size_t at, uint64_t image, uint16_t mark, uint32_t hash) {
    uint8_t* r = base + page * 4096 + at;
    memcpy(r, &image, 8);
    memcpy(r + 8, &mark, 2);
    memcpy(r + 32, &hash, 4);
    return r;
  }
};

TEST_F(Siren, OnlyAlignedRecordsWithTheMarkAndAnImagePointerAreTaken) {
  const uint64_t image = (uint64_t)(uintptr_t)hookapi::getGameBase() + 0x1000;
  // Without a game base the sum would be exactly 0x1000, and no pointer could count as inside the
  // image.
  ASSERT_GT(image, 0x1000u);
  Pages pages;
  const uint32_t h0 = siren::kParts[0], h1 = siren::kParts[1], h2 = siren::kParts[2], h3 = siren::kParts[3];
  // Decoys first, then the real ones; one more real one past the guard page.
  uint8_t* noMark = pages.record(0, 0x000, image, 0x0000, h0);
  uint8_t* outside = pages.record(0, 0x040, 0x1000, 0xFFFF, h1);
  // Complete except for its place: 0x088 is a multiple of 8 but not of 16. The first scan passes
  // over it and still has no third definition.
  uint8_t* unaligned = pages.record(0, 0x088, image, 0xFFFF, h2);
  uint8_t* otherHash = pages.record(0, 0x100, image, 0xFFFF, 0x12345678);
  uint8_t* real0 = pages.record(0, 0x200, image, 0xFFFF, h0);
  uint8_t* real1 = pages.record(0, 0x240, image, 0xFFFF, h1);
  uint8_t* real2 = pages.record(2, 0x000, image, 0xFFFF, h2);
  uint8_t* real3 = pages.record(2, 0x100, image, 0xFFFF, h3);
  struct Case {
    const char* what;
    const void* p;
    int index;
    bool want;
  };
  const Case cases[] = {
      {"a definition", real0, 0, true},
      {"no 0xFFFF", noMark, 0, false},
      {"its pointer outside the image", outside, 1, false},
      {"another hash", otherHash, 0, false},
      {"another part's hash", real1, 0, false},
      {"null", nullptr, 0, false},
      {"no access", pages.base + 3 * 4096, 0, false},
      {"past the last part", real3, 4, false},
      {"the fourth", real3, 3, true},
  };
  for (const Case& c : cases) {
    // Starts as the wrong answer, so the check has to run to pass.
    bool got = !c.want;
    onGame([&] { got = siren::isDefinition(c.p, c.index); });
    EXPECT_EQ(got, c.want) << c.what;
  }
  (void)unaligned;
  std::vector<uint8_t> buffer(0x10000);
  uint64_t yieldCount = 0, total = 0;
  // The decoys alone: none is taken.
  onGame([&] {
    // The end is exclusive. It is real0's own address, so the scan reads 0x200 bytes of decoys and
    // stops just before the first real record.
    siren::scanRange((uint64_t)(uintptr_t)pages.base, (uint64_t)(uintptr_t)real0, buffer.data(), yieldCount, total);
  });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(siren::definitions()[i], nullptr) << i;
  EXPECT_EQ(total, 0x200u);
  // The scan over the pages: the real ones only; the guard page skipped (still a guard page).
  total = 0;
  onGame([&] {
    siren::scanRange((uint64_t)(uintptr_t)pages.base, (uint64_t)(uintptr_t)pages.base + 4 * 4096, buffer.data(),
                     yieldCount, total);
  });
  EXPECT_EQ(siren::definitions()[0], real0);
  EXPECT_EQ(siren::definitions()[1], real1);
  EXPECT_EQ(siren::definitions()[2], real2);
  EXPECT_EQ(siren::definitions()[3], real3);
  // Pages 0 and 2 were read whole; the guard page and the no-access page add nothing to the total.
  EXPECT_EQ(total, 2u * 4096);
  MEMORY_BASIC_INFORMATION mi{};
  ASSERT_TRUE(VirtualQuery(pages.base + 4096, &mi, sizeof mi));
  EXPECT_TRUE(mi.Protect & PAGE_GUARD);
  // Found: a second scan reads nothing.
  total = 0;
  onGame([&] {
    siren::scanRange((uint64_t)(uintptr_t)pages.base, (uint64_t)(uintptr_t)pages.base + 4 * 4096, buffer.data(),
                     yieldCount, total);
  });
  // With all four definitions known there is nothing to look for, so the scan returns before its
  // first read.
  EXPECT_EQ(total, 0u);
}

TEST_F(Siren, ADefinitionAtTheEndOfAChunkIsFound) {
  const uint64_t image = (uint64_t)(uintptr_t)hookapi::getGameBase() + 0x1000;
  // Three chunks of one region; a definition in the last 36 bytes of each of
  // the first two chunks, and one across the second chunk's end.
  const size_t size = 3 * 0x10000;
  uint8_t* base = (uint8_t*)VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(base, nullptr);
  // Memory fresh from VirtualAlloc is zero, so writing these three fields is enough to make a
  // record.
  auto place = [&](size_t at, uint32_t hash) {
    uint16_t mark = 0xFFFF;
    memcpy(base + at, &image, 8);
    memcpy(base + at + 8, &mark, 2);
    memcpy(base + at + 32, &hash, 4);
    return base + at;
  };
  // The pointer and mark lie in the first chunk, but the hash is at 0xFFE0 + 32 = 0x10000, the
  // first byte of the second. A scan that looked at each 64 KiB by itself would miss it.
  uint8_t* d0 = place(0xFFE0, siren::kParts[0]);
  // Lies 16 bytes after d0 and inside its 36-byte span, yet overwrites none of d0's three fields.
  // Both have to be found.
  uint8_t* d1 = place(0xFFF0, siren::kParts[1]);
  uint8_t* d2 = place(0x10000 + 0xFFE0, siren::kParts[2]);
  uint8_t* d3 = place(0x20000 - 0x10, siren::kParts[3]);
  bool whole = false;  // (also reads the image's range the scan checks pointers against)
  onGame([&] { whole = siren::isDefinition(d0, 0) && siren::isDefinition(d3, 3); });
  EXPECT_TRUE(whole);
  std::vector<uint8_t> buffer(0x10000);
  uint64_t yieldCount = 0, total = 0;
  onGame([&] {
    siren::scanRange((uint64_t)(uintptr_t)base, (uint64_t)(uintptr_t)base + size, buffer.data(), yieldCount, total);
  });
  EXPECT_EQ(siren::definitions()[0], d0);
  EXPECT_EQ(siren::definitions()[1], d1);
  EXPECT_EQ(siren::definitions()[2], d2);
  EXPECT_EQ(siren::definitions()[3], d3);
  VirtualFree(base, 0, MEM_RELEASE);
}

TEST_F(Siren, TheGuardedCopyReportsAFault) {
  Pages pages;
  uint8_t out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  pages.base[10] = 0x5A;
  EXPECT_TRUE(siren::guardedCopy(out, pages.base + 10, 1));
  EXPECT_EQ(out[0], 0x5A);
  // A read that faults comes back as false and doesn't bring the test down.
  EXPECT_FALSE(siren::guardedCopy(out, pages.base + 3 * 4096, 4));
  // Two bytes are readable and two aren't. A partly readable source counts as a failure as well.
  EXPECT_FALSE(siren::guardedCopy(out, pages.base + 3 * 4096 - 2, 4));  // runs into the no-access page
}
}  // namespace
