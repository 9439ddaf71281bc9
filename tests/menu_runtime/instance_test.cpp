// The one-copy record with the test playing the other copy.
#include <gtest/gtest.h>

#include <cwchar>

#include "core/instance.h"
#include "core/listeners.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"

namespace {
// Drives the instance functions against the live shared record, writing owner, heartbeat and
// handOvers by hand and reading back what claim, heartbeat and release leave there. A claim runs
// through menufx::onGame and may span many frames, so claimFrames hooks fixture::onFrame to change
// the record in the middle of a wait and to time the takeover. Because the record outlives each
// test, SetUp gives up this copy's hold and TearDown clears a foreign one. The later tests use no
// fixture: they check the path and byte search helpers, and markerKind on a hand-built module
// image.
struct Instance : ::testing::Test {
  static void SetUpTestSuite() { menufx::setUp(); }
  instance::SharedBlock* other = nullptr;
  void SetUp() override {
    // Drops ownership left by an earlier test, which would otherwise still be in the record when
    // this one starts.
    instance::release();
    other = menufx::record();
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    fixture::onFrame = nullptr;
    // release() leaves a foreign token alone, so one left here would make the next test's claim
    // wait for a made-up owner.
    if (other->owner != 0 && instance::anotherCopyOwns()) other->owner = 0;
  }
  // The token only has to be nonzero and differ from this copy's own. handOvers starts at 1, so a
  // takeover afterwards reports 2.
  void otherCopyOwns(int64_t token, int64_t beat, const wchar_t* path) {
    other->owner = token;
    other->heartbeat = beat;
    other->handOvers = 1;
    wcscpy(other->ownerPath, path);
  }
  // Runs a claim; frames of the claim until this copy owned the game,
  // counted from its first check (the "already runs" line).
  int claimFrames(uint64_t m, std::function<void(int)> eachFrame) {
    const int64_t theirs = other->owner;
    // The hook in frame N sees what the claim did after frame N-1, hence the frame - 1 below. Seen
    // first in frame 4 and owned in frame 49, the values are 3 and 48, and the result is 45.
    int frame = 0, firstCheck = -1, owned = -1;
    fixture::onFrame = [&] {
      ++frame;
      if (firstCheck < 0 && harness::countLines(m, "already runs this game") > 0) firstCheck = frame - 1;
      // Zero means released and not yet taken, so it does not count as owned.
      if (owned < 0 && other->owner != 0 && other->owner != theirs) owned = frame - 1;
      if (eachFrame) eachFrame(frame);
    };
    EXPECT_GE(menufx::onGame([] { instance::claim(); }, 800), 0);
    // The hook refers to this function's locals and must be gone before they are.
    fixture::onFrame = nullptr;
    fixture::frame();
    // The claim can return right after taking the game, with no further hook call to notice it.
    // Ownership then came after the last counted frame, which is frame itself.
    if (owned < 0) owned = frame;
    if (firstCheck < 0)
      for (const std::string& l : harness::linesSince(m)) ADD_FAILURE() << l;
    // -1 says the claim never reported a running owner; the log lines added above show what it did
    // instead.
    return firstCheck < 0 ? -1 : owned - firstCheck;
  }
};

TEST_F(Instance, AFreshRecordsFirstClaimCountsAsAHandOver) {
  other->owner = 0;
  other->heartbeat = 0;
  other->handOvers = 0;
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  EXPECT_FALSE(instance::anotherCopyOwns());
  EXPECT_EQ(instance::statusText(), "this copy runs the game (game changed hands 1 time)");
  EXPECT_EQ(other->handOvers, 1);
}

// The first check only notes the heartbeat, 7001; the count starts with the next one, so the
// takeover comes 45 frames after it.
TEST_F(Instance, AStalledOwnerIsTakenOverAfter45UnchangedChecks) {
  otherCopyOwns(0x51510000, 7001, L"C:\\game\\mods\\Older.asi");
  const uint64_t m = harness::mark();
  EXPECT_EQ(claimFrames(m, nullptr), 45);
  EXPECT_EQ(instance::statusText(), "this copy runs the game (game changed hands 2 times)");
  EXPECT_EQ(menufx::countMenuLines(m, "instance: another Lumicade (Older.asi) already runs this game; this copy ("
                                      "lumicade_runtime_test.exe) waits and does nothing"),
            1);
  EXPECT_EQ(menufx::countMenuLines(
                m, "instance: the Lumicade that ran this game stopped; this copy (lumicade_runtime_test.exe) takes over"),
            1);
  EXPECT_EQ(std::wstring(other->ownerPath).find(L"lumicade_runtime_test.exe") != std::wstring::npos, true);
}

TEST_F(Instance, AHeartbeatThatMovesAfter44UnchangedChecksKeepsItWaiting) {
  otherCopyOwns(0x52520000, 8001, L"C:\\game\\mods\\Older.asi");
  const uint64_t m = harness::mark();
  int firstCheck = -1;
  // The owner's heartbeat moves once, just before the 45th unchanged check.
  const int wait = claimFrames(m, [&](int frame) {
    if (firstCheck < 0 && harness::countLines(m, "already runs this game") > 0) firstCheck = frame - 1;
    // Without the firstCheck > 0 test, the initial -1 would match at frame 44. The beat moves
    // before that frame's check, so the count restarts there and 45 more unchanged checks are
    // needed: 45 + 45 = 90.
    if (firstCheck > 0 && frame == firstCheck + 45) other->heartbeat = other->heartbeat + 1;
  });
  EXPECT_EQ(wait, 90);
}

TEST_F(Instance, AReleasedOwnerIsReplacedAtTheNextCheck) {
  otherCopyOwns(0x53530000, 9001, L"C:\\game\\mods\\Other.asi");
  const uint64_t m = harness::mark();
  int firstCheck = -1;
  const int wait = claimFrames(m, [&](int frame) {
    if (firstCheck < 0 && harness::countLines(m, "already runs this game") > 0) firstCheck = frame - 1;
    if (other->owner == 0x53530000) other->heartbeat = other->heartbeat + 1;  // alive
    // Has to come before the next line, which takes the owner away.
    if (frame == firstCheck + 10) EXPECT_TRUE(instance::anotherCopyOwns());
    if (firstCheck > 0 && frame == firstCheck + 10) other->owner = 0;
  });
  EXPECT_EQ(wait, 10);
  // That line is for an owner that stalled; a released game is taken without it.
  EXPECT_EQ(menufx::countMenuLines(m, "takes over"), 0);
}

TEST_F(Instance, HeartbeatAnswersFalseOnceAnotherCopyTookOver) {
  other->owner = 0;
  other->handOvers = 0;
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  const uint64_t m = harness::mark();
  const int64_t beat = other->heartbeat;
  EXPECT_TRUE(instance::heartbeat(1.0));
  EXPECT_EQ(other->heartbeat, beat + 1);
  other->owner = 0x54540000;
  EXPECT_TRUE(instance::anotherCopyOwns());
  EXPECT_FALSE(instance::heartbeat(2.0));
  // A second refused heartbeat shows that the stop message is logged once, not on each call.
  EXPECT_FALSE(instance::heartbeat(3.0));
  EXPECT_EQ(menufx::countMenuLines(m, "instance: another copy took over this game; this copy (lumicade_runtime_test.exe) stops"), 1);
  EXPECT_EQ(instance::statusText(), "waiting (game changed hands 1 time)");
  other->owner = 0;
}

TEST_F(Instance, ReleaseGivesTheGameUpOnlyWhenThisCopyHoldsIt) {
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  instance::release();
  EXPECT_EQ(other->owner, 0);
  EXPECT_EQ(instance::statusText(), "no check");
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  other->owner = 0x55550000;  // taken over meanwhile
  EXPECT_FALSE(instance::heartbeat(4.0));
  instance::release();
  EXPECT_EQ(other->owner, 0x55550000);
  other->owner = 0;
}

int g_scans = 0;
void countScan(const std::vector<void*>&) { ++g_scans; }

// Without shared memory (the record's name taken by another kind of object)
// there is no one-copy check, but the owner's module scan keeps its times:
// at once, about 5 s and 30 s later, then every 120 s.
TEST_F(Instance, WithoutSharedMemoryTheModuleScanKeepsItsSchedule) {
  const std::wstring name = L"Local\\Lumicade.Instance.taken." + std::to_wstring(GetCurrentProcessId());
  // Windows keeps mutexes and file mappings in one namespace, so a mapping cannot be created under
  // this name while the handle is open. The process id in the name keeps parallel runs apart.
  HANDLE taken = CreateMutexW(nullptr, FALSE, name.c_str());
  ASSERT_NE(taken, nullptr);
  instance::useRecordNameForTests(name);
  game::listeners().modulesScanned.add(countScan);
  const uint64_t m = harness::mark();
  EXPECT_TRUE(instance::claim());
  EXPECT_EQ(menufx::countMenuLines(m, "instance: no shared memory (Windows error 6): running without the one-copy "
                                      "check"),
            1);
  EXPECT_EQ(instance::statusText(), "no check");
  EXPECT_FALSE(instance::anotherCopyOwns());
  // Heartbeats (seconds) and the scans made by each: at 100, 105, 130, 250, 370.
  const double beats[] = {100, 101, 104.9, 105, 106, 129.9, 130, 200, 249.9, 250, 369.9, 370};
  // 105 and 130 are counted from the first beat at 100, later scans from the one before: 130 + 120
  // = 250, then 370. Beats such as 104.9 and 249.9 fall just short and must give 0.
  const std::vector<int> want = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1};
  std::vector<int> scans;
  for (double at : beats) {
    g_scans = 0;
    EXPECT_TRUE(instance::heartbeat(at)) << at;
    scans.push_back(g_scans);
  }
  EXPECT_EQ(scans, want);
  instance::useRecordNameForTests(L"");
  CloseHandle(taken);
  other->owner = 0;
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  // Only the start is compared, because the number of hand-overs depends on the tests run before.
  EXPECT_EQ(instance::statusText().rfind("this copy runs the game (", 0), 0u) << instance::statusText();
}

TEST(InstanceText, FileAndFolderNames) {
  EXPECT_EQ(instance::fileNameOf(L"C:\\game\\mods\\Lumicade.asi"), "Lumicade.asi");
  EXPECT_EQ(instance::fileNameOf(L"C:/game/mods/Lumicade2.asi"), "Lumicade2.asi");
  EXPECT_EQ(instance::fileNameOf(L"plain.asi"), "plain.asi");
  EXPECT_EQ(instance::folderOf(L"C:\\game\\mods\\Lumicade.asi"), L"C:\\game\\mods\\");
  EXPECT_EQ(instance::folderOf(L"plain.asi"), L"");
  const unsigned char hay[] = "xx[Lumicade] yy";
  // sizeof counts the terminator, hence the - 1. The 11-byte text starts at offset 2 and ends at
  // 13, so the limit of 10 below cuts it off.
  EXPECT_TRUE(instance::findBytes(hay, sizeof hay - 1, "[Lumicade] "));
  EXPECT_FALSE(instance::findBytes(hay, 10, "[Lumicade] "));
}

// A module image whose data section runs into reserved pages: the search
// stops at the first page it cannot read instead of faulting.
TEST(InstanceMarkers, TheSearchEndsAtAnUnreadablePage) {
  const size_t page = 0x1000;
  unsigned char* image = (unsigned char*)VirtualAlloc(nullptr, 16 * page, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(VirtualAlloc(image, 3 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  auto* dos = (IMAGE_DOS_HEADER*)image;
  dos->e_magic = IMAGE_DOS_SIGNATURE;
  dos->e_lfanew = 0x80;
  auto* nt = (IMAGE_NT_HEADERS64*)(image + 0x80);
  nt->Signature = IMAGE_NT_SIGNATURE;
  nt->FileHeader.NumberOfSections = 1;
  // IMAGE_FIRST_SECTION uses this size to find the section table, so it must be set before the
  // next line.
  nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
  IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
  sec->VirtualAddress = page;
  sec->Misc.VirtualSize = 12 * page;  // pages 3 to 12 are reserved only
  sec->Characteristics = 0x40000040;
  memcpy(image + page + 16, "[Lumicade] ", 11);
  // The two texts sit on different pages, 1 and 2, so the search has to cross a page boundary to
  // find both.
  memcpy(image + 2 * page + 40, "Despawn Previous", 16);
  EXPECT_EQ(instance::markerKind(image), 1);
  memcpy(image + 2 * page + 100, instance::kMarker, strlen(instance::kMarker));
  EXPECT_EQ(instance::markerKind(image), 2);
  // A guard page in the middle ends the search there.
  DWORD old;
  ASSERT_TRUE(VirtualProtect(image + 2 * page, page, PAGE_READWRITE | PAGE_GUARD, &old));
  // Page 1 is still readable and holds the first text, but that alone does not count as a match.
  EXPECT_EQ(instance::markerKind(image), 0);
  VirtualFree(image, 0, MEM_RELEASE);
  EXPECT_EQ(instance::markerKind(GetModuleHandleW(L"kernel32.dll")), 0);
  // This program carries the menu's core, texts and marker included.
  EXPECT_EQ(instance::markerKind(GetModuleHandleW(nullptr)), 2);
}
}  // namespace
