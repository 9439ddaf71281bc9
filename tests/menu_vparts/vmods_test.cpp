// The parts reader over the stand-in's kits: the build check, a vehicle's
// records, slots, part lists and fitted items, the add routine, the mod item
// and paint catalogues, and the switches that turn parts of it off.
#include <gtest/gtest.h>

#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "builds/vparts_1021.h"
#include "core/format.h"
#include "harness.h"
#include "testgame/vkits.h"
#include "testgame/vparts.h"
#include "vehicles/vmods.h"
#include "vparts_fixture.h"

namespace {
using vpfx::joaat;
using vehfx::onGame;

struct Vmods : vpfx::Fixture {};

// The names' order is kept, which matters because the results are compared with vector equality.
std::vector<uint32_t> hashes(std::initializer_list<const char*> names) {
  std::vector<uint32_t> out;
  for (const char* n : names) out.push_back(joaat(n));
  return out;
}

// The car is made while the known build is still set, so a real kit vehicle exists and the
// refusals below come from the build check alone.
TEST_F(Vmods, AnotherBuildAnswersFalseAndEmptyEverywhere) {
  const game::Entity car = vpfx::kitCar();
  vpfx::knownBuild(false);
  onGame([&] {
    EXPECT_FALSE(vmods::imageKnown());
    vmods::VehicleMods m;
    EXPECT_FALSE(vmods::readVehicle(car, m));
    EXPECT_EQ(m.kit, 0u);
    EXPECT_EQ(m.recordB, nullptr);
    m.kit = 1;  // even with a kit id from elsewhere
    // A leftover value goes in so that an empty list afterwards shows slots clears its output even
    // when it refuses. The part set to 9 below does the same for partInSlot.
    std::vector<uint32_t> list{7};
    EXPECT_FALSE(vmods::slots(m, list));
    EXPECT_TRUE(list.empty());
    std::vector<vmods::ModItem> items;
    EXPECT_FALSE(vmods::modItems(items));
    EXPECT_TRUE(vmods::paintCatalog().empty());
    EXPECT_EQ(vmods::kitHash(m), 0u);
    uint32_t part = 9;
    EXPECT_FALSE(vmods::partInSlot(m, joaat("tg_slot_spoiler"), &part));
    EXPECT_EQ(part, 0u);
  });
  // The refusal has to come before any call into the game's slot routine, since on another build
  // that address could hold anything.
  EXPECT_EQ(vkits::stats().slotCalls, 0);
}

// readVehicle fills m once, and every later read takes its pointers and kit id from there, so it
// has to succeed first.
TEST_F(Vmods, ReadsTheKitCarsRecordsSlotsPartsAndFittedItems) {
  const game::Entity car = vpfx::kitCar();
  onGame([&] {
    ASSERT_TRUE(vmods::imageKnown());
    vmods::VehicleMods m;
    ASSERT_TRUE(vmods::readVehicle(car, m));
    EXPECT_NE(m.object, nullptr);
    EXPECT_NE(m.component, nullptr);
    EXPECT_NE(m.kit, 0u);
    EXPECT_NE(m.recordA, nullptr);
    EXPECT_NE(m.recordB, nullptr);
    EXPECT_EQ(vmods::kitHash(m), joaat("tg_kit_standin"));
    std::vector<vmods::FittedItem> fitted;
    ASSERT_TRUE(vmods::fittedItems(m, fitted));
    std::vector<uint32_t> got;
    for (const vmods::FittedItem& f : fitted) got.push_back(f.item);
    // The comparison depends on order: the fitted items come back as the record's array holds
    // them. The last one, tg_spoiler_low, is the part that partInSlot reports for the spoiler slot
    // further down.
    EXPECT_EQ(got, (std::vector<uint32_t>{0xD4F4F125, 0x88201601, joaat("tg_spoiler_low")}));
    std::vector<uint32_t> slots;
    ASSERT_TRUE(vmods::slots(m, slots));
    EXPECT_EQ(slots, (std::vector<uint32_t>{joaat("tg_slot_spoiler"), joaat("tg_slot_bumper_front"),
                                            joaat("tg_slot_engine"), joaat("tg_slot_wheels"), 0xFDB508CB,
                                            0x96853611}));
    std::vector<uint32_t> parts;
    ASSERT_TRUE(vmods::partsOfSlot(m, joaat("tg_slot_spoiler"), parts));
    EXPECT_EQ(parts, hashes({"tg_spoiler_low", "tg_spoiler_carbon_wing", "tg_spoiler_race_wing"}));
    // A slot the kit doesn't have: the game gives an empty list.
    ASSERT_TRUE(vmods::partsOfSlot(m, joaat("tg_slot_siren"), parts));
    EXPECT_TRUE(parts.empty());
    uint32_t part = 0;
    ASSERT_TRUE(vmods::partInSlot(m, joaat("tg_slot_spoiler"), &part));
    EXPECT_EQ(part, joaat("tg_spoiler_low"));
    // An empty slot answers true with part 0. A false answer also leaves 0, so a caller must look
    // at the return value to tell an empty slot from a failed read.
    ASSERT_TRUE(vmods::partInSlot(m, joaat("tg_slot_engine"), &part));
    EXPECT_EQ(part, 0u);
  });
  // Every array the game's list routines made was handed back.
  EXPECT_EQ(vkits::stats().outstanding, 0);
  // Three list calls succeeded but only two arrays were freed: the slot list and the spoiler
  // parts. The empty siren list left nothing to hand back.
  EXPECT_EQ(vkits::stats().frees, 2);
}

TEST_F(Vmods, AVehicleWithoutAKitHasNoListsAndNoRecords) {
  vpfx::kitCar();
  const game::Entity bike = vpfx::spawn("tg_bike_a");
  onGame([&] {
    vmods::VehicleMods m;
    // A missing kit is not a failure of readVehicle: it answers true with kit 0 and null records.
    // The list, part and fitted-item reads then refuse by themselves, so callers can pass such an
    // m on.
    ASSERT_TRUE(vmods::readVehicle(bike, m));
    EXPECT_EQ(m.kit, 0u);
    EXPECT_EQ(m.recordA, nullptr);
    EXPECT_EQ(m.recordB, nullptr);
    std::vector<uint32_t> list;
    EXPECT_FALSE(vmods::slots(m, list));
    EXPECT_FALSE(vmods::partsOfSlot(m, joaat("tg_slot_spoiler"), list));
    uint32_t part = 5;
    EXPECT_FALSE(vmods::partInSlot(m, joaat("tg_slot_spoiler"), &part));
    EXPECT_EQ(part, 0u);
    std::vector<vmods::FittedItem> fitted;
    EXPECT_FALSE(vmods::fittedItems(m, fitted));
    EXPECT_EQ(vmods::kitHash(m), 0u);
  });
}

// The game frees a vehicle's fitted-items block while the menu reads it: a
// game thread decommits and commits the block again in a loop while the
// reads run. Each answers false or the whole list; nothing faults.
TEST_F(Vmods, ABlockTheGameFreesMeanwhileIsReadBehindTheGuard) {
  const game::Entity car = vpfx::kitCar();
  vmods::VehicleMods m;
  std::vector<vmods::FittedItem> want;
  onGame([&] {
    ASSERT_TRUE(vmods::readVehicle(car, m));
    ASSERT_TRUE(vmods::fittedItems(m, want));
  });
  ASSERT_FALSE(want.empty());
  uint8_t* const recordB = (uint8_t*)m.recordB;
  uint64_t oldArray = 0;
  memcpy(&oldArray, recordB + builds::kFittedArray, 8);
  // Shared with the thread below. The entries are kept in a separate vector because decommitting
  // the page throws its contents away, and each new commit needs them copied in again.
  struct Block {
    uint8_t* page = nullptr;
    std::vector<uint64_t> entries;
    volatile LONG stop = 0;
    int decommits = 0;
  } block;
  for (const vmods::FittedItem& f : want) block.entries.push_back((uint64_t)(uintptr_t)f.entry);
  block.page = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(block.page, nullptr);
  memcpy(block.page, block.entries.data(), block.entries.size() * 8);
  const uint64_t moved = (uint64_t)(uintptr_t)block.page;
  memcpy(recordB + builds::kFittedArray, &moved, 8);
  HANDLE game = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        Block* b = static_cast<Block*>(p);
        while (!b->stop) {
          // MEM_DECOMMIT without a release keeps the address range reserved, so no other
          // allocation can land there and the commit below gets the same page back.
          VirtualFree(b->page, 4096, MEM_DECOMMIT);
          ++b->decommits;
          // The short spin keeps the page closed for a while, so that some reads meet it in that
          // state.
          for (int spin = 0; spin < 200; ++spin) YieldProcessor();
          // A fresh commit is all zeros until the copy is done, so a read can also meet null
          // entries on a readable page. Such a read must answer false, because a true answer with
          // fewer items counts as wrong.
          if (VirtualAlloc(b->page, 4096, MEM_COMMIT, PAGE_READWRITE))
            memcpy(b->page, b->entries.data(), b->entries.size() * 8);
        }
        return 0;
      },
      &block, 0, nullptr);
  int answeredFalse = 0, wrong = 0;
  onGame([&] {
    for (int i = 0; i < 10000; ++i) {
      vmods::VehicleMods r;
      std::vector<vmods::FittedItem> got;
      // The vehicle's records don't lie in the moving page, so this read has to succeed on every
      // pass and give the same recordB. Only fittedItems may answer false.
      if (!vmods::readVehicle(car, r) || r.recordB != m.recordB) ++wrong;
      if (!vmods::fittedItems(m, got)) {
        ++answeredFalse;
        continue;
      }
      if (got.size() != want.size()) ++wrong;
      // The index is bounded by both sizes, so a list of the wrong length is counted above and not
      // read past its end.
      for (size_t k = 0; k < got.size() && k < want.size(); ++k) wrong += got[k].item != want[k].item;
    }
  });
  // The order matters: stop the thread, wait for it, restore the record's pointer, and only then
  // release the page. Released earlier, the page could still be written by the thread or be
  // reached through the record.
  InterlockedExchange(&block.stop, 1);
  WaitForSingleObject(game, INFINITE);
  CloseHandle(game);
  memcpy(recordB + builds::kFittedArray, &oldArray, 8);
  VirtualFree(block.page, 0, MEM_RELEASE);
  EXPECT_EQ(wrong, 0);
  // At least one read must have met the closed page. With no false answers the race never took
  // place, and the zero above would prove nothing.
  EXPECT_GT(answeredFalse, 0) << block.decommits << " decommits";
}

// Bytes in use on the C heap.
size_t heapInUse() {
  // The zeroed struct has a null entry pointer, which tells _heapwalk to start at the first block.
  // Each call then moves info on to the next one.
  _HEAPINFO info{};
  size_t used = 0;
  // The walk ends on any answer but _HEAPOK, which covers the normal end and also a damaged heap;
  // in the second case the sum is only partial.
  while (_heapwalk(&info) == _HEAPOK)
    if (info._useflag == _USEDENTRY) used += info._size;
  return used;
}

// A catalogue walk that faults (an entry the game has freed) frees what it
// allocated: a thousand of them leave the heap as it was.
TEST_F(Vmods, AWalkThatFaultsFreesWhatItTook) {
  vpfx::kitCar();
  uint8_t* base = (uint8_t*)GetModuleHandleW(nullptr);
  onGame([] { ASSERT_TRUE(vmods::imageKnown()); });
  uint64_t header = 0;
  memcpy(&header, base + builds::kCatalogueHeader, 8);
  ASSERT_NE(header, 0u);
  uint32_t count = 0;
  uint64_t offsets = 0;
  memcpy(&count, (const uint8_t*)(uintptr_t)header + builds::kHeaderCount, 4);
  memcpy(&offsets, (const uint8_t*)(uintptr_t)header + builds::kHeaderOffsets, 8);
  ASSERT_GT(count, 1u);
  // A reserved page, never committed, as the last entry.
  uint64_t entries = 0;
  memcpy(&entries, base + builds::kCatalogueEntries, 8);
  uint8_t* gone = nullptr;
  // The catalogue stores 32-bit offsets from entries, so the page must lie less than 4 GB above
  // it. The search starts 1 MB up, rounded down to the 64 KB allocation granularity, and goes on
  // in 16 MB steps until a reservation succeeds.
  for (uint64_t at = (entries + 0x100000) & ~0xFFFFull; at < entries + 0xF0000000ull && !gone; at += 0x1000000)
    gone = (uint8_t*)VirtualAlloc((void*)(uintptr_t)at, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(gone, nullptr);
  // Only the last offset is replaced, so a walk gets through count - 1 good entries before it
  // faults and has had the chance to allocate. The old offset is put back after the runs, before
  // the page is released.
  uint32_t* last = (uint32_t*)(uintptr_t)offsets + (count - 1);
  const uint32_t kept = *last;
  *last = (uint32_t)((uint64_t)(uintptr_t)gone - entries);
  const uint32_t h = joaat("tg_bumper_carbon");
  int faulted = 0;
  size_t before = 0, after = 0;
  onGame([&] {
    void* entry = nullptr;
    // The heap's first use of any size; and under Wine's heap checking a
    // freed block is held back (the last 1024 of them) and still counts as
    // in use, so the held list is filled first.
    for (int i = 0; i < 2000; ++i) vmods::findItems(&h, 1, &entry);
    before = heapInUse();
    for (int i = 0; i < 1000; ++i) faulted += !vmods::findItems(&h, 1, &entry);
    after = heapInUse();
  });
  *last = kept;
  VirtualFree(gone, 0, MEM_RELEASE);
  EXPECT_EQ(faulted, 1000);
  // The allowance of 4096 bytes covers small noise but not a leak: even 5 bytes lost per walk
  // would come to 5000 over the thousand walks.
  EXPECT_LT(after, before + 4096) << count << " entries: " << after - before << " bytes more";
}

// The two limits act differently. Too many fitted items make the whole read fail with an empty
// list, while a part list that is too long still succeeds with its first entries.
TEST_F(Vmods, TooManyFittedItemsFailAndALongPartListIsCutAndFreed) {
  const game::Entity car = vpfx::kitCar();
  vmods::VehicleMods m;
  onGame([&] { ASSERT_TRUE(vmods::readVehicle(car, m)); });
  vehfx::set("vparts-fitted", "1025");
  vehfx::set("vparts-slot-600", "1");
  onGame([&] {
    std::vector<vmods::FittedItem> fitted{{nullptr, 1}};
    EXPECT_FALSE(vmods::fittedItems(m, fitted));
    EXPECT_TRUE(fitted.empty());
    std::vector<uint32_t> parts;
    ASSERT_TRUE(vmods::partsOfSlot(m, joaat("tg_slot_engine"), parts));
    // Of the 600 parts the first 512 are kept in order, from 0x60000000 to 0x600001FF. The game's
    // array is still freed as a whole, which is the single free counted below.
    ASSERT_EQ(parts.size(), 512u);
    EXPECT_EQ(parts.front(), 0x60000000u);
    EXPECT_EQ(parts.back(), 0x60000000u + 511);
  });
  EXPECT_EQ(vkits::stats().frees, 1);
  EXPECT_EQ(vkits::stats().outstanding, 0);
}

TEST_F(Vmods, ChangedAddRoutineBytesSwitchTheRoutineOffWithOneLine) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-add-bytes", "changed");
  onGame([&] {
    vmods::VehicleMods m;
    ASSERT_TRUE(vmods::readVehicle(car, m));
    void* entry = nullptr;
    const uint32_t h = joaat("tg_bumper_carbon");
    ASSERT_TRUE(vmods::findItems(&h, 1, &entry));
    // Asked twice so that the count of one log line shows the message isn't repeated. Reading the
    // vehicle and finding items still work: only adding is switched off.
    EXPECT_FALSE(vmods::addPart(m, entry));
    EXPECT_FALSE(vmods::addPart(m, entry));
  });
  EXPECT_EQ(vehfx::logLines("vmods: the game's add-part routine isn't where 1.0.2.1 has it: parts can't be put back"),
            1);
  EXPECT_EQ(vkits::stats().addCalls, 0);
}

TEST_F(Vmods, TheAddRoutinePutsAPartOnThatBothListsThenShow) {
  const game::Entity car = vpfx::kitCar();
  const uint32_t h = joaat("tg_bumper_carbon");
  onGame([&] {
    vmods::VehicleMods m;
    ASSERT_TRUE(vmods::readVehicle(car, m));
    void* entry = nullptr;
    ASSERT_TRUE(vmods::findItems(&h, 1, &entry));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(vmods::addPart(m, entry));
    uint32_t part = 0;
    ASSERT_TRUE(vmods::partInSlot(m, joaat("tg_slot_bumper_front"), &part));
    EXPECT_EQ(part, h);
  });
  EXPECT_EQ(vkits::stats().addCalls, 1);
  // fittedText writes each item as a space and eight hex digits, so the search text is built the
  // same way. This checks the record's fitted array, while partInSlot above asked by slot.
  EXPECT_NE(vpfx::fittedText(car).find(" " + std::string(util::format("%08X", h))), std::string::npos);
}

TEST_F(Vmods, AFaultingPartListSwitchesTheListsOffForTheSession) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-list-fault", "1");
  onGame([&] {
    vmods::VehicleMods m;
    ASSERT_TRUE(vmods::readVehicle(car, m));
    std::vector<uint32_t> list;
    EXPECT_FALSE(vmods::slots(m, list));
    EXPECT_FALSE(vmods::partsOfSlot(m, joaat("tg_slot_spoiler"), list));
  });
  EXPECT_EQ(vehfx::logLines("vmods: the game's part list faulted: switched off for this session"), 1);
  // One call in total: the fault in slots also switches off partsOfSlot, which then refuses
  // without reaching the game's list routine.
  EXPECT_EQ(vkits::stats().slotCalls, 1);
  EXPECT_EQ(vkits::stats().listCalls, 0);
}

// A guard page passes "a protection above 0x0F"; the lists stay off without a call.
TEST_F(Vmods, AGuardPageAtTheSlotRoutineKeepsTheListsOffWithoutACall) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-guard", "1");
  onGame([&] {
    vmods::VehicleMods m;
    ASSERT_TRUE(vmods::readVehicle(car, m));
    std::vector<uint32_t> list;
    EXPECT_FALSE(vmods::slots(m, list));
    EXPECT_FALSE(vmods::partsOfSlot(m, joaat("tg_slot_spoiler"), list));
  });
  vehfx::set("vparts-guard", "0");
  EXPECT_EQ(vkits::stats().slotCalls, 0);
  EXPECT_EQ(vkits::stats().listCalls, 0);
  EXPECT_EQ(vehfx::logLines("faulted"), 0);
}

TEST_F(Vmods, CodeIsACommittedExecutablePageNeitherGuardedNorClosed) {
  uint8_t* base = (uint8_t*)GetModuleHandleW(nullptr);
  onGame([] { vmods::imageKnown(); });
  // The execute protections start at 0x10 and PAGE_GUARD is the separate bit 0x100. PAGE_READWRITE
  // with a guard is therefore 0x104, which passes a plain "above 0x0F" test though it isn't code.
  struct Case {
    DWORD protect;
    bool code;
  } cases[] = {{PAGE_EXECUTE_READWRITE, true}, {PAGE_EXECUTE_READ, true},      {PAGE_EXECUTE, true},
               {PAGE_READWRITE, false},        {PAGE_NOACCESS, false},          {PAGE_READONLY | PAGE_GUARD, false},
               {PAGE_EXECUTE_READ | PAGE_GUARD, false}, {PAGE_READWRITE | PAGE_GUARD, false}};
  uint8_t* page = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  for (const Case& c : cases) {
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(page, 4096, c.protect, &old));
    // isCode takes an offset from the image base. The page may lie below the base; the unsigned
    // difference then wraps, and adding the base brings back the right address.
    EXPECT_EQ(vmods::isCode((uint64_t)(page - base)), c.code) << std::hex << c.protect;
  }
  DWORD old = 0;
  VirtualProtect(page, 4096, PAGE_READWRITE, &old);
  VirtualFree(page, 0, MEM_RELEASE);
  // Reserved but never committed, so there is an address range here without any memory behind it.
  uint8_t* reserved = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
  EXPECT_FALSE(vmods::isCode((uint64_t)(reserved - base)));
  VirtualFree(reserved, 0, MEM_RELEASE);
}

TEST_F(Vmods, ReadingGameMemoryTestsEveryPage) {
  uint8_t* two = (uint8_t*)VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  memset(two, 0x5A, 8192);
  uint8_t out[16] = {};
  const uint64_t at = (uint64_t)(uintptr_t)two;
  // The read crosses the page border: 4090 + 12 is 4102, so six bytes come from each page. Testing
  // only the first page would miss the closed second one below.
  EXPECT_TRUE(vmods::readGame(at + 4090, out, 12));
  EXPECT_EQ(out[11], 0x5A);
  DWORD old = 0;
  VirtualProtect(two + 4096, 4096, PAGE_NOACCESS, &old);
  EXPECT_FALSE(vmods::readGame(at + 4090, out, 12));
  // 4000 + 16 is 4016, still inside the first page, so the closed neighbour must not make this
  // read fail.
  EXPECT_TRUE(vmods::readGame(at + 4000, out, 16));
  VirtualProtect(two + 4096, 4096, PAGE_READONLY | PAGE_GUARD, &old);
  EXPECT_FALSE(vmods::readGame(at + 4090, out, 12));
  VirtualProtect(two + 4096, 4096, PAGE_READWRITE, &old);
  EXPECT_FALSE(vmods::readGame(0xFFF0, out, 4));
  // The start is 0xFFFFFFFFFFFFFFFB, and adding 8 wraps round to 3. A check of the end address
  // alone would take that for a low, short range.
  EXPECT_FALSE(vmods::readGame(~0ull - 4, out, 8));
  VirtualFree(two, 0, MEM_RELEASE);
}

TEST_F(Vmods, TheModItemCatalogListsKindOneItemsWithTheirSlots) {
  std::vector<vmods::ModItem> items;
  onGame([&] { ASSERT_TRUE(vmods::modItems(items)); });
  int n = 0;
  const vkits::Item* all = vkits::items(&n);
  // The hook's seven records: only the one marked 1 counts as a mod item.
  ASSERT_EQ(items.size(), (size_t)n + 1);
  EXPECT_EQ(items[0].item, 0x1201u);
  EXPECT_EQ(items[0].slot, 0u);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(items[i + 1].item, vkits::hashOf(all[i]));
    // A tagged item is still listed but with slot 0, so a slot of 0 doesn't mean that the item is
    // missing from the catalogue.
    EXPECT_EQ(items[i + 1].slot, all[i].tagged ? 0u : vkits::slotOf(all[i])) << all[i].name;
  }
  EXPECT_GE(vehfx::logLines("vmods: mod item catalog: "), 1);
  EXPECT_EQ(vehfx::logLines("(the list was full"), 0);
  // Without definitions the slots read 0.
  vehfx::set("vparts-meta", "0");
  // The same vector is filled again, so modItems has to replace its contents and read the
  // definitions afresh; old entries would still carry their slots.
  onGame([&] { ASSERT_TRUE(vmods::modItems(items)); });
  for (const vmods::ModItem& i : items) EXPECT_EQ(i.slot, 0u);
}

TEST_F(Vmods, FindingItemsGivesTheFirstEntryOfEachHash) {
  const uint32_t want[] = {joaat("tg_engine_2"), 0x12345678, joaat("tg_engine_2"), 0x1101};
  // Filled with a non-null marker, so that a null afterwards shows findItems wrote the place
  // itself. An unknown hash gives null while the call as a whole still answers true.
  void* got[4] = {(void*)1, (void*)1, (void*)1, (void*)1};
  onGame([&] { ASSERT_TRUE(vmods::findItems(want, 4, got)); });
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(*(uint32_t*)((uint8_t*)got[0] + 0x20), want[0]);
  EXPECT_EQ(got[1], nullptr);
  EXPECT_EQ(got[2], got[0]);
  EXPECT_EQ(got[3], nullptr);  // the hook's record isn't a mod item
}

TEST_F(Vmods, ThePaintCatalogKeepsPaintsOfTheFourSlotsAndNearestTiesGoFirst) {
  onGame([] {
    const std::vector<vmods::PaintItem>& paints = vmods::paintCatalog();
    ASSERT_EQ(paints.size(), 6u);
    const vmods::PaintItem* red = vmods::nearestPaint(0xFDB508CB, 190, 20, 20);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->item, joaat("tg_paint_red"));
    const vmods::PaintItem* black = vmods::nearestPaint(0xFDB508CB, 10, 10, 10);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->item, joaat("tg_paint_black"));
    // This slot has a single paint, so black is answered with one whose red is 240: the nearest
    // paint is given however far off it is.
    const vmods::PaintItem* pearl = vmods::nearestPaint(0x5A3D8325, 0, 0, 0);
    ASSERT_NE(pearl, nullptr);
    EXPECT_EQ(pearl->item, joaat("tg_paint_pearl"));
    EXPECT_EQ(pearl->red, 240);
    const vmods::PaintItem* sand = vmods::nearestPaint(0x32A87BF6, 0, 0, 0);
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->item, joaat("tg_paint_sand"));
    // A slot without paints gives null and doesn't borrow the nearest paint of another slot.
    EXPECT_EQ(vmods::nearestPaint(0xCF237743, 0, 0, 0), nullptr);
    unsigned char r = 0, g = 0, b = 0;
    EXPECT_TRUE(vmods::paintColour(joaat("tg_paint_silver"), &r, &g, &b));
    EXPECT_EQ(r, 192);
    EXPECT_FALSE(vmods::paintColour(joaat("tg_engine_1"), &r, &g, &b));
    EXPECT_FALSE(vmods::paintColour(0, &r, &g, &b));
  });
  int n = 0;
  vkits::items(&n);
  const std::string line = vehfx::logLine("vmods: paint catalog: ");
  EXPECT_NE(line.find(util::format("vmods: paint catalog: %d mod catalog entries, 6 paint items, 6 with a colour "
                                   "(primary 3, secondary 1, third 1, 0x32A87BF6 1)",
                                   15 + n)),
            std::string::npos)
      << line;
  // Read once.
  onGame([] { vmods::paintCatalog(); });
  EXPECT_EQ(vehfx::logLines("vmods: paint catalog: "), 1);
}
}  // namespace
