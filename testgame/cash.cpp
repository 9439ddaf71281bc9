/*
 * Keeps the test game's story cash and answers the one script function that adds to it. configure
 * sets the amount, cap, menu frame and mode; start then adds the two programs and registers the
 * handler, and frame may make the menu object later. The handler pays out only for that menu
 * object.
 */
#include "testgame/cash.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "testgame/scriptcall.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"
#include "settingvalue.h"

using namespace smlayout;

namespace cash {
namespace {
using settingvalue::number;
constexpr int64_t kCheatGives = 250000;
int64_t cash = 0, cap = 999999999;
int64_t menuAt = 0;  // frame the cheat menu object appears; 0 at start, -1 never
enum Mode { kOk, kFault, kHang } mode = kOk;
uint64_t cheat = 0, flowProgram = 0, menu = 0;
std::atomic<uint64_t> cashCalls{0};


uint64_t record(uint64_t module, uint32_t token) {
  uint64_t types;
  memcpy(&types, (const void*)(uintptr_t)(module + kProgramTypes), 8);
  return types + token * kRecordSize;
}

// The object the menu refers to is made first, so that its address can be stored in the menu; when
// no menu could be made (0), nothing is written.
void makeMenu() {
  const uint64_t target = machine::newObject(record(flowProgram, kCheatFlowTokens[1]), 0x40);
  menu = machine::newObject(record(cheat, kCheatMenuToken), kCheatMenuSize);
  if (menu) memcpy((void*)(uintptr_t)(menu + kCheatMenuRef), &target, 8);
}

// The cheat program's cash function: (cheat menu object, 1) gives the cheat's cash.
int cashFunction(uint64_t, uint32_t function, uint64_t program, uint32_t count, const uint64_t* args,
                 uint64_t* results, uint32_t resultCount) {
  if (program != cheat || function != kCashFunction) return 0;
  cashCalls.fetch_add(1);
  // Volatile keeps the compiler from folding the address or dropping the write that has to fault.
  static volatile uintptr_t unmapped = 0x10;
  if (mode == kFault) *(volatile uint64_t*)unmapped = 0;
  if (mode == kHang) return 2;
  // A payout stops at the cap but doesn't lower cash already above it: with the cap at 999999999,
  // 999900000 becomes 999999999, while 250000 becomes 500000.
  if (count >= 2 && args[0] == menu && menu && args[1] == 1)
    cash = cash + kCheatGives > cap ? (cash > cap ? cash : cap) : cash + kCheatGives;
  if (results && resultCount >= 1) results[0] = 0;
  return 1;
}
}  // namespace

int configure(const std::wstring& key, const std::wstring& value) {
  int64_t n = 0;
  if (key == L"cash") return number(value, &n) && n >= 0 ? (cash = n, 1) : -1;
  if (key == L"cash-cap") return number(value, &n) && n >= 0 ? (cap = n, 1) : -1;
  if (key == L"cheat-menu-at") return number(value, &n) && n >= -1 ? (menuAt = n, 1) : -1;
  if (key == L"cash-mode") {
    if (value == L"ok") return mode = kOk, 1;
    if (value == L"fault") return mode = kFault, 1;
    if (value == L"hang") return mode = kHang, 1;
    return -1;
  }
  return 0;
}

void start() {
  // makeMenu reads the type tables of both programs, so they are added before it can run.
  cheat = machine::addImport(kCheatHash, kCheatRecords, kCheatFirst);
  flowProgram = machine::addImport(kFlowHash, kFlowRecords, kFlowFirst);
  if (menuAt == 0) makeMenu();
  scriptcall::add(&cashFunction);
  scriptcall::install();
}

void frame(int64_t f) {
  if (menuAt > 0 && f == menuAt) makeMenu();
}

int64_t carried() { return cash; }
uint64_t cheatObject() { return menu; }

void dump(FILE* f) {
  fprintf(f, "story cash %lld cash-calls %llu other-calls %llu\n", (long long)cash,
          (unsigned long long)cashCalls.load(), (unsigned long long)scriptcall::unknownCalls());
}
}  // namespace cash
