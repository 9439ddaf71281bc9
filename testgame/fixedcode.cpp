/*
 * Writes routines, jumps and data words at fixed offsets into the running executable's own image,
 * so that calls to those addresses reach the test game's functions. A row of the table is turned
 * into bytes in one of three ways: a jump to its target, a computed 8-byte value, or its hex text.
 * Rows from addRows() are handled after the built-in ones and have to be registered before place()
 * runs. When the image has the large game section, place() also gives the routines that make calls
 * their unwind data.
 */
#include "testgame/fixedcode.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "testgame/engine.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"

namespace fixedcode {
namespace {
// The table puts a lone return instruction at this offset, so a vtable row's first slot leads to
// code that returns at once.
uint64_t intoImage(uint8_t* base) { return (uint64_t)(uintptr_t)(base + 0x4380); }

// hold(buffer, task): the task's handle into the buffer's first u32 (0 for no task).
// release(buffer, 0): lets the task go.
// The wallet's, the carry reader's and the weapon pool's code and data: the
// bytes the menu checks begin routines that run (each tail ends them); the
// lookups reach the stand-in through jump entries.
const Entry kTable[] = {
    {0x381A110, "hold", (void*)&tgEnginePin},
    {0x205D410, "release", (void*)&tgEngineUnpin},
    // Wallet: the balance getters and the cash HUD message undo their frames and go on into the stand-in.
    {0x00B7CA60, "wallet: cash HUD message", nullptr, "48 83 EC 48 48 8D 44 24 40 4C 8D 5C 24 38 48 83 C4 48", 12, nullptr, true},
    {0x00B7CA72, "wallet: cash HUD message: to the stand-in", (void*)&tgwallet::cashMessage, nullptr, 0, nullptr, true},
    {0x00B7C910, "wallet: bank getter", nullptr, "48 83 EC 28 48 8B 05 1D A5 FD 09 48 83 C4 28", 12, nullptr, true},
    {0x00B7C91F, "wallet: bank getter: to the stand-in", (void*)&tgwallet::bankGetter, nullptr, 0, nullptr, true},
    {0x00B7C990, "wallet: stash getter", nullptr, "48 83 EC 28 48 8B 05 9D A4 FD 09 48 83 C4 28", 12, nullptr, true},
    {0x00B7C99F, "wallet: stash getter: to the stand-in", (void*)&tgwallet::stashGetter, nullptr, 0, nullptr, true},
    {0x00B7C9E0, "wallet: cash getter", nullptr, "48 83 EC 28 48 8B 05 4D A4 FD 09 48 83 C4 28", 12, nullptr, true},
    {0x00B7C9EF, "wallet: cash getter: to the stand-in", (void*)&tgwallet::cashGetter, nullptr, 0, nullptr, true},
    {0x00B7CA30, "wallet: total getter", nullptr, "48 83 EC 28 48 8B 05 FD A3 FD 09 48 83 C4 28", 12, nullptr, true},
    {0x00B7CA3F, "wallet: total getter: to the stand-in", (void*)&tgwallet::totalGetter, nullptr, 0, nullptr, true},
    // Ready check: rdx back from rax; both ways meet at +18.
    {0x00129270, "wallet: inventory ready check", nullptr, "48 89 D0 48 85 D2 74 0A 89 CA 48 89 C0 48 89 C2 66 90", 12, nullptr, true},
    {0x00129282, "wallet: inventory ready check: to the stand-in", (void*)&tgwallet::readyCheck, nullptr, 0, nullptr, true},
    {0x03338D40, "wallet: item definition lookup", nullptr, "56 48 8B 05 58 E8 87 07 48 85 C0 74 01 90 5E", 12, nullptr, true},
    {0x03338D4F, "wallet: item definition lookup: to the stand-in", (void*)&tgwallet::definition, nullptr, 0, nullptr, true},
    {0x02EB7360, "wallet: item walk", nullptr, "41 56 56 57 53 48 81 EC F8 00 00 00 48 81 C4 F8 00 00 00 5B 5F 5E 41 5E", 12, nullptr, true},
    {0x02EB7378, "wallet: item walk: to the stand-in", (void*)&tgwallet::itemWalk, nullptr, 0, nullptr, true},
    // Component lookup: edx shifted back; a zero value jumps to +0x74.
    {0x02EB6CA0, "wallet: item component lookup", nullptr, "56 57 66 85 D2 74 6D 0F B7 D2 C1 E2 04 C1 EA 04 5F 5E", 12, nullptr, true},
    {0x02EB6CB2, "wallet: item component lookup: to the stand-in", (void*)&tgwallet::componentLookup, nullptr, 0, nullptr, true},
    {0x02EB6D14, "wallet: item component lookup, zero", nullptr, "5F 5E", 0, nullptr, true},
    {0x02EB6D16, "wallet: item component lookup, zero: to the stand-in", (void*)&tgwallet::componentLookup, nullptr, 0, nullptr, true},
    {0x008D04C0, "wallet: 16-byte copy (AVX)", nullptr, "48 85 C9 74 08 C5 F8 10 02 C5 F8 11 01 C3", 12, nullptr, true},
    {0x00004380, "wallet: empty routine", nullptr, "C3 CC*11", 12, nullptr, true},
    {0x050AB0D0, "wallet: inventory by id", nullptr, "48 83 EC 28 E8 17 00 00 00 48 85 C0 48 83 C4 28 C3", 12, nullptr, true},
    {0x050AB0F0, "inventory by id: the stand-in's", (void*)&tgwallet::inventoryByIdCode, nullptr, 0, nullptr, true},
    // Paying a character.
    // The clothing layout runs these bytes on into its ped lookup (tgclothing's resolve).
    {0x0526E340, "wallet: ped object lookup", nullptr, "56 48 83 EC 20 E8 86 8F 1C FB 48 85", 12, nullptr, true},
    // Character cash: both ways jump on to +0xF0.
    {0x00B7CA10, "wallet: character cash getter", nullptr, "48 85 C9 74 10 BA 83 70 40 7C 41 B8 C6 8D 24 F8 E9 DB 00 00 00 E9 D6 00 00 00", 12, nullptr, true},
    {0x00B7CB00, "wallet: character cash getter: to the stand-in", (void*)&tgwallet::characterCash, nullptr, 0, nullptr, true},
    {0x011FC930, "wallet: payment", nullptr, "4D 85 C9 0F 8F A7 7E CC 01 8B 05 41 00 00 00 C3", 12, nullptr, true},
    {0x02EC47E0, "wallet: payment, positive", (void*)&tgwallet::payment, nullptr, 0, nullptr, true},
    // Transactions and slots (the BuckMe rows).
    {0x02EC2410, "wallet: begin a transaction", nullptr, "48 83 EC 28 89 D0 48 8D 54 24 27 44 89 C0 48 83 C4 28", 12, nullptr, true},
    {0x02EC2422, "wallet: begin a transaction: to the stand-in", (void*)&tgwallet::begin, nullptr, 0, nullptr, true},
    {0x008F8C70, "wallet: slot finder", nullptr, "41 57 41 56 41 54 56 57 55 53 48 81 EC 00 01 00 00 48 81 C4 00 01 00 00 5B 5D 5F 5E 41 5C 41 5E 41 5F", 12, nullptr, true},
    {0x008F8C92, "wallet: slot finder: to the stand-in", (void*)&tgwallet::slotFinder, nullptr, 0, nullptr, true},
    {0x02EBA520, "wallet: build an add", nullptr, "41 57 41 56 56 57 55 53 48 81 EC 48 01 00 00 48 81 C4 48 01 00 00 5B 5D 5F 5E 41 5E 41 5F", 12, nullptr, true},
    {0x02EBA53E, "wallet: build an add: to the stand-in", (void*)&tgwallet::buildAdd, nullptr, 0, nullptr, true},
    {0x015A4F20, "wallet: add to a transaction", nullptr, "41 56 56 57 53 48 81 EC 18 02 00 00 48 81 C4 18 02 00 00 5B 5F 5E 41 5E", 12, nullptr, true},
    {0x015A4F38, "wallet: add to a transaction: to the stand-in", (void*)&tgwallet::addToTransaction, nullptr, 0, nullptr, true},
    {0x00BFE920, "wallet: release a buffer", nullptr, "41 57 41 56 56 57 53 48 83 EC 20 48 89 C8 48 83 C4 20 5B 5F 5E 41 5E 41 5F", 12, nullptr, true},
    {0x00BFE939, "wallet: release a buffer: to the stand-in", (void*)&tgwallet::release, nullptr, 0, nullptr, true},
    {0x00DAABA0, "wallet: commit", nullptr, "56 57 53 48 83 EC 20 48 89 D6 49 8B C0 48 83 C4 20 5B 5F 5E", 12, nullptr, true},
    {0x00DAABB4, "wallet: commit: to the stand-in", (void*)&tgwallet::commit, nullptr, 0, nullptr, true},
    {0x04D9C130, "free a slot array (jumps on)", nullptr, "E9 1B 00 00 00 CC*7", 12, nullptr, true},
    {0x04D9C150, "free a slot array, its body", (void*)&tgwallet::freeSlots, nullptr, 0, nullptr, true},
    // The add-at message under the game's lock.
    {0x00004B40, "wallet: enter the game's lock", nullptr, "41 57 41 56 56 57 55 53 48 83 EC 28 48 83 C4 28 5B 5D 5F 5E 41 5E 41 5F", 12, nullptr, true},
    {0x00004B58, "wallet: enter the game's lock: to the stand-in", (void*)&tgwallet::lockEnter, nullptr, 0, nullptr, true},
    {0x04D9DAB0, "wallet: leave the game's lock", nullptr, "48 8B 01 FF 49 10 75 2A 49 B8 00 00 00 00 00 00 00 00", 12, nullptr, true},
    {0x04D9DAC2, "wallet: leave the game's lock: to the stand-in", (void*)&tgwallet::lockLeft, nullptr, 0, nullptr, true},
    {0x04D9DAE2, "wallet: leave the game's lock, still held", (void*)&tgwallet::lockLeft, nullptr, 0, nullptr, true},
    {0x05A76220, "wallet: start a message", nullptr, "41 57 41 56 41 54 56 57 53 48 81 EC 00 01 00 00 48 81 C4 00 01 00 00 5B 5F 5E 41 5C 41 5E 41 5F", 12, nullptr, true},
    {0x05A76240, "wallet: start a message: to the stand-in", (void*)&tgwallet::startMessage, nullptr, 0, nullptr, true},
    {0x03EA46A0, "wallet: write a message", nullptr, "56 57 53 48 83 EC 50 8B 01 48 8D 5C 24 20 48 83 C4 50 5B 5F 5E", 12, nullptr, true},
    {0x03EA46B5, "wallet: write a message: to the stand-in", (void*)&tgwallet::writeMessage, nullptr, 0, nullptr, true},
    // The gate calls its body at 0x3EB5F20 (cl 1, edx the type).
    {0x03EA4B70, "wallet: message gate", nullptr, "48 83 EC 28 89 CA B1 01 E8 A3 13 01 00 48 83 C4 28 C3", 12, nullptr, true},
    {0x03EB5F20, "wallet: message gate, its body", (void*)&tgwallet::messageGate, nullptr, 0, nullptr, true},
    {0x055DB994, "wallet: prepare sending", nullptr, "45 33 C0 33 C9 41 8D 50 02 E9 52 1B 00 00", 12, nullptr, true},
    {0x055DD4F4, "wallet: prepare sending, its body", nullptr, "C3", 0, nullptr, true},
    {0x0583D700, "wallet: send (jumps on)", nullptr, "E9 AB 3A 2D FC CC*7", 12, nullptr, true},
    {0x01B111B0, "wallet: send", nullptr, "41 56 56 57 53 48 81 EC 18 02 00 00 48 81 C4 18 02 00 00 5B 5F 5E 41 5E", 12, nullptr, true},
    {0x01B111C8, "wallet: send: to the stand-in", (void*)&tgwallet::send, nullptr, 0, nullptr, true},
    // Carry slots.
    {0x04AA1460, "carry: limits", nullptr,
     "56 57 48 83 EC 28 89 D6 89 CA 48 8B 0D 67 17 E8 05 E8 DA 38 0A FC 48 89 C7 90*5", 22, nullptr, true},
    {0x04AA147E, "carry: limits, its record", nullptr, "48 8D 8F 90 01 00 00 48 83 C4 28 5F 5E C3", 7, nullptr, true},
    // The record lookup is also the add-at's inventory by id (manager, id).
    {0x00B44D50, "carry: record lookup", nullptr, "56 57 53 48 83 EC 20 48 8D B1 00 78 00 00 48 83 C4 20 5B 5F 5E", 14,
     nullptr, true},
    {0x00B44D65, "inventory of the manager: the stand-in's", (void*)&tgwallet::inventoryOfManager, nullptr, 0, nullptr,
     true},
    {0x01AAC8E4, "carry: reads +24C", nullptr, "8B 81 4C 02 00 00 C3", 6, nullptr, true},
    {0x01AAC907, "carry: writes +234", nullptr, "89 8E 34 02 00 00 C3", 6, nullptr, true},
    {0x01AACA14, "carry: reads +250", nullptr, "8B 81 50 02 00 00 C3", 6, nullptr, true},
    {0x01AACA37, "carry: writes +238", nullptr, "89 8E 38 02 00 00 C3", 6, nullptr, true},
    {0x01614BF8, "carry: subtracts +234", nullptr, "2B BE 34 02 00 00 C3", 6, nullptr, true},
    {0x01614C39, "carry: subtracts +238", nullptr, "2B BE 38 02 00 00 C3", 6, nullptr, true},
    {0x01614CD4, "carry: subtracts +244", nullptr, "2B BE 44 02 00 00 C3", 6, nullptr, true},
    {0x00081790, "carry: weapon definition lookup", nullptr,
     "41 57 41 56 41 54 56 57 53 48 83 EC 28 85 C9 0F 84 13 00 00 00 E8 56 00 00 00 "
     "48 83 C4 28 5B 5F 5E 41 5C 41 5E 41 5F C3 31 C0 EB EE",
     16, nullptr, true},
    {0x00081800, "weapon definition: the stand-in's", (void*)&tgweapons::definition, nullptr, 0, nullptr, true},
    {0x01614B68, "carry: chain +28", nullptr, "4C 8B 72 28 C3", 4, nullptr, true},
    // Gunplay: the weapon holder and its weapon object.
    {0x04F3A1D0, "gunplay: weapon holder: the stand-in's", (void*)&tgweapons::weaponHolder, nullptr, 0, nullptr, true},
    {0x050975B0, "gunplay: weapon object: the stand-in's", (void*)&tgweapons::weaponObject, nullptr, 0, nullptr, true},
    {0x01614BC0, "carry: chain +10, +30", nullptr, "49 8B 46 10 BF FF FF FF FF 8B 40 30 C3", 12, nullptr, true},
    {0x0616ED20, "carry: six u32", nullptr, "00 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00 01 00 00 00", 24,
     nullptr, true},
    // Data: the player info, the weapon classes' vtables.
    {0x0AB56E38, "player info", nullptr, nullptr, 0, &tgweapons::playerInfo, true},
    {0x0A922BD8, "inventory manager", nullptr, nullptr, 0, &tgwallet::manager, true},
    {0x065FB960, "weapon vtable A", nullptr, nullptr, 0, &intoImage, true},
    {0x06650250, "weapon vtable B", nullptr, nullptr, 0, &intoImage, true},
    // Unwind data of the routines that call the stand-in (registered below).
    {0x0ABF0000, "unwind: weapon definition lookup", nullptr, "01 0D 07 00 0D 42 09 30 08 70 07 60 06 C0 04 E0 02 F0 00 00",
     0, nullptr, true},
    {0x0ABF0040, "unwind: inventory by id", nullptr, "01 04 01 00 04 42 00 00", 0, nullptr, true},
    {0x0ABF0080, "unwind: add a mod item", nullptr,
     "01 13 0A 00 13 01 8B 00 0C 30 0B 50 0A 70 09 60 08 C0 06 D0 04 E0 02 F0", 0, nullptr, true},
};
// Begin, end (exclusive) and unwind record, as offsets from the image base. The rows must stay in
// ascending order, because the lookup is a binary search. The lengths follow the hex text of the
// routines: 44 bytes for the weapon definition lookup and 17 for the inventory by id, so a change
// to that text needs a change here. The records themselves are rows of the table above.
RUNTIME_FUNCTION kUnwind[] = {
    {0x00081790, 0x00081790 + 44, 0x0ABF0000},
    {0x03D1E560, 0x03D1E560 + 49, 0x0ABF0080},  // the mod kits' add routine
    {0x050AB0D0, 0x050AB0D0 + 17, 0x0ABF0040},
};

// Borrowed from the caller of addRows(), not copied, so the array has to outlive every later
// find() and place().
const Entry* moreRows = nullptr;
int moreCount = 0;

// True only when all n bytes lie inside one section whose name begins with ".game"; a range that
// runs across two such sections does not count. The headers are taken as those of a loaded image
// and are not checked.
bool inGameSpace(const uint8_t* base, uint32_t rva, size_t n) {
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i)
    if (!memcmp(sec[i].Name, ".game", 5) && sec[i].VirtualAddress <= rva &&
        rva + n <= sec[i].VirtualAddress + sec[i].Misc.VirtualSize)
      return true;
  return false;
}

// Outside the addresses used by the table above, and inside the range gameLayout() asks for.
constexpr uint32_t kMergedPdata = 0x09000000;  // free fixed space

// The placed routines that call the stand-in get unwind data as the game's
// own functions have it: first in the image's exception directory (which a
// fault's unwinding reads for addresses inside the image), else as a
// dynamic table.
void addUnwind(uint8_t* base) {
  IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
  // A reference into the loaded header, so assigning to it further down redirects the image's own
  // exception directory.
  IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
  const size_t ours = sizeof kUnwind / sizeof kUnwind[0], theirs = d.Size / sizeof(RUNTIME_FUNCTION);
  const auto* old = (const RUNTIME_FUNCTION*)(base + d.VirtualAddress);
  // A second place() finds the directory already moved. Without this return the merged table would
  // be copied onto itself with our rows added again.
  if (d.VirtualAddress == kMergedPdata) return;
  const size_t bytes = (ours + theirs) * sizeof(RUNTIME_FUNCTION);
  DWORD was = 0;
  // Merging needs an existing directory, room in the game section, and our rows all below the
  // image's own. The last of ours ends at 0x050AB0E1, so an image whose first function starts
  // lower would give an unsorted table. The protection change comes last and is tried only when
  // the other conditions hold.
  if (!d.VirtualAddress || !inGameSpace(base, kMergedPdata, bytes) ||
      (theirs && old[0].BeginAddress < kUnwind[ours - 1].EndAddress) ||
      !VirtualProtect(base + kMergedPdata, bytes, PAGE_READWRITE, &was)) {
    // The system keeps the pointer rather than a copy, which is why the array has static storage.
    // The base turns the offsets into addresses.
    RtlAddFunctionTable(kUnwind, (DWORD)ours, (DWORD64)(uintptr_t)base);
    return;
  }
  auto* merged = (RUNTIME_FUNCTION*)(base + kMergedPdata);
  // Ours go first because they have the lower addresses, as tested above.
  memcpy(merged, kUnwind, sizeof kUnwind);
  // The entries are offsets from the same base, so they can be copied unchanged.
  memcpy(merged + ours, old, theirs * sizeof(RUNTIME_FUNCTION));
  // The directory is switched over only once the merged table is complete, so an unwind in between
  // still finds the old one. The header page gets its former protection back afterwards.
  if (VirtualProtect(&d, sizeof d, PAGE_READWRITE, &was)) {
    d.VirtualAddress = kMergedPdata;
    d.Size = (DWORD)bytes;
    VirtualProtect(&d, sizeof d, was, &was);
  }
}

// The pages stay writable and executable after the write, for code and data rows alike. The flush
// makes the processor drop instructions it may have fetched from there before.
void put(uint8_t* at, const void* bytes, size_t n) {
  DWORD old = 0;
  VirtualProtect(at, n, PAGE_EXECUTE_READWRITE, &old);
  memcpy(at, bytes, n);
  FlushInstructionCache(GetCurrentProcess(), at, n);
}
}  // namespace

// Gives the built-in rows only; those from addRows() can be reached through find().
const Entry* table(int* n) {
  *n = (int)(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

// The built-in rows win when an added row has the same offset. In the image it is the other way
// round, since place() writes the added rows later.
const Entry* find(uint32_t rva) {
  for (const Entry& e : kTable)
    if (e.rva == rva) return &e;
  for (int i = 0; i < moreCount; ++i)
    if (moreRows[i].rva == rva) return &moreRows[i];
  return nullptr;
}

// Replaces the earlier set instead of extending it, so one call has to pass all the extra rows.
// Rows registered after place() are found by find() but not written until it runs again.
void addRows(const Entry* rows, int n) {
  moreRows = rows;
  moreCount = n;
}

// Reads hex bytes separated by spaces, where "CC*7" stands for seven times CC. "E9 1B 00 00 00
// CC*7" gives 5 + 7 = 12 bytes. A row without text gives 0.
int bytesOf(const Entry& e, uint8_t* out, int max) {
  int n = 0;
  for (const char* p = e.code; p && *p;) {
    char* end = nullptr;
    const unsigned long b = strtoul(p, &end, 16);
    // No digits were read, so p would not move on; stopping here prevents an endless loop on other
    // characters.
    if (end == p) break;
    long times = 1;
    // The byte is hexadecimal but the count is decimal: "90*10" is ten bytes, not sixteen. strtol
    // also moves end past the count, ready for the next byte.
    if (*end == '*') times = strtol(end + 1, &end, 10);
    // Text longer than the buffer is cut off at max without a sign to the caller; the result is
    // the number of bytes stored.
    for (long i = 0; i < times && n < max; ++i) out[n++] = (uint8_t)b;
    p = end;
    while (*p == ' ') ++p;
  }
  return n;
}

// Asks for one section covering 0x1000 up to 0x0ABF1000, which takes in the highest built-in rows,
// the unwind records from 0x0ABF0000 on.
bool gameLayout() {
  const uint8_t* base = (const uint8_t*)GetModuleHandleW(nullptr);
  return inGameSpace(base, 0x1000, 0x0ABF1000 - 0x1000);
}

// Writes what it can and returns false when a row did not fit in the image. Rows left out because
// the image lacks the game layout do not make it false.
bool place() {
  uint8_t* base = (uint8_t*)GetModuleHandleW(nullptr);
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const bool game = gameLayout();
  bool all = true;
  const int mainCount = (int)(sizeof kTable / sizeof kTable[0]);
  // One index runs over both tables, the added rows following the built-in ones. Where two rows
  // overlap, the later one's bytes remain.
  for (int i = 0; i < mainCount + moreCount; ++i) {
    const Entry& e = i < mainCount ? kTable[i] : moreRows[i - mainCount];
    // Also the limit for one row's hex text.
    uint8_t code[256];
    size_t n = 0;
    // A target takes precedence over a value or text in the same row.
    if (e.target) {
      // movabs rax, target; jmp rax
      const uint8_t jump[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
      // The jump uses up rax but leaves the argument registers and the stack alone, so the target
      // sees the call as it was made and returns straight to the caller. That is why the routines
      // that run on into a jump undo their frames first.
      memcpy(code, jump, sizeof jump);
      // The full 64-bit address goes into bytes 2 to 9, so the distance between the row and its
      // target does not matter.
      const uint64_t to = (uint64_t)(uintptr_t)e.target;
      memcpy(code + 2, &to, 8);
      // Twelve bytes, which the next row must not overlap. A routine's text has to end exactly
      // where its jump begins: the bank getter at 0x00B7C910 is 15 bytes long and runs on into the
      // jump at 0x00B7C91F.
      n = sizeof jump;
    } else if (e.value) {
      // Checked before the call, so the value functions run only in the game layout.
      if (!game) continue;
      const uint64_t v = e.value(base);
      memcpy(code, &v, 8);
      n = 8;
    } else {
      n = (size_t)bytesOf(e, code, sizeof code);
    }
    // In any other layout these offsets may hold something else or lie past the end of the image,
    // so the rows are left out before the size check can report them.
    if (e.gameSpace && !game) continue;
    // Compares the end of the row, so one that ends exactly at the image size still fits. The
    // remaining rows are written even after one has failed.
    if (e.rva + n > nt->OptionalHeader.SizeOfImage) {
      all = false;
      continue;
    }
    put(base + e.rva, code, n);
  }
  // Comes after the loop because the unwind records are themselves rows that have to be in place
  // before anything refers to them.
  if (game) addUnwind(base);
  return all;
}
}  // namespace fixedcode
