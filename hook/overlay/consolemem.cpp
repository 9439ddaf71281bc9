// The console's memory, pin, task-type and spawn commands, and the guarded
// reads behind them.
#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "console_enginefn.h"
#include "core.h"
#include "mem.h"
#include "natives.h"
#include "patterns.h"
#include "hook/story/spawn.h"
#include "torvalen.h"

namespace console {
namespace {
constexpr int kPins = 8;
// A slot is free while the first four bytes of record, its handle, are zero; object is kept only
// for the listing. pin and unpin hand the engine the address of the same record.
struct Pin {
  alignas(16) uint8_t record[32];
  uint64_t object;
};
Pin pins[kPins];

uint32_t handleOf(const Pin& p) {
  uint32_t h;
  memcpy(&h, p.record, 4);
  return h;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char b[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(b, sizeof b, fmt, ap);
  va_end(ap);
  return b;
}

// A number, else "$n" (the first word of result n).
bool numberOrResult(const std::string& token, uint64_t& out) {
  if (parseInt(token, out)) return true;
  if (token.empty() || token[0] != '$') return false;
  uint64_t w[2] = {0, 0};
  if (!specialArg(token, 'a', w)) return false;
  out = w[0];
  return true;
}

// Words are pushed in the order given, each as one 64-bit cell. The result pointer is withheld
// when the call faulted, so callers test for null before reading from it.
uint64_t* callByName(const char* name, std::initializer_list<uint64_t> words) {
  nativeInit(nativeIdByName(name));
  for (uint64_t w : words) nativePush64(w);
  uint64_t* r = nativeCall();
  return natives::lastFault() ? nullptr : r;
}

}  // namespace

void peek(const Tokens& t) {
  uint64_t address = 0;
  bool ok = false;
  if (t.size() > 1) {
    const std::string& a = t[1];
    uint64_t n = 0;
    // A bare & leaves n at 0 and so means &0; only &0 to &7 name a buffer.
    if (!a.empty() && a[0] == '&' && (a.size() == 1 || (parseInt(a.substr(1), n) && n < 8))) {
      address = (uint64_t)(uintptr_t)outBuffer((int)n);
      ok = true;
    } else {
      ok = numberOrResult(a, address);
    }
  }
  if (!ok) {
    printColored("peek 0x<address>|$n|&n [bytes]", kError);
    return;
  }
  uint64_t length = 64;
  if (t.size() > 2 && !parseInt(t[2], length)) length = 64;
  // The length is held to 8..512 and rounded down to whole words, so it fits the 64 words below: 5
  // becomes 8, 20 becomes 16 and 1000 becomes 512.
  if (length < 8) length = 8;
  if (length > 512) length = 512;
  length &= ~7ull;
  uint64_t words[64] = {};
  if (!readMemory(address, words, length)) {
    printColored("not readable", kError);
    return;
  }
  for (uint64_t off = 0; off < length; off += 16) {
    const uint64_t second = off + 8 < length ? words[off / 8 + 1] : 0;
    printColored(format("+%03llX  %016llX %016llX", (unsigned long long)off, (unsigned long long)words[off / 8],
                        (unsigned long long)second),
                 kData);
  }
}


// Asks about the one page that holds address, and the answer is good for that moment only. 0x101
// rejects no-access and guard pages; 0xEE accepts the protections that allow reading, which leaves
// out execute-only.
bool readable(uint64_t address) {
  if (address < 0x10000 || address > 0x7FFFFFFEFFFFull) return false;
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery((const void*)(uintptr_t)address, &mbi, sizeof mbi)) return false;
  return mbi.State == MEM_COMMIT && !(mbi.Protect & 0x101) && (mbi.Protect & 0xEE);
}

// Only the pages of the first and last byte are asked about; a hole between them, or a page freed
// in the meantime, is left to the guarded copy. The end is inclusive, so a range that runs past
// the top of the 64-bit space wraps and shows as last < address.
bool readMemory(uint64_t address, void* out, uint64_t length) {
  if (length == 0 || !out) return false;
  const uint64_t last = address + length - 1;
  if (last < address) return false;
  if (!readable(address) || !readable(last)) return false;
  return mem::copyGuarded(out, (const void*)(uintptr_t)address, (size_t)length) == 1;
}

void pin(const Tokens& t) {
  // Unpin is checked here too: a pin taken without it could not be released.
  const std::string missing = patterns::missingText({patterns::kPin, patterns::kUnpin});
  if (!missing.empty()) {
    printColored("pin is " + missing, kError);
    return;
  }
  uint64_t object = 0;
  if (t.size() < 2 || !numberOrResult(t[1], object) || !readable(object)) {
    printColored("pin 0x<object>|$n  (a task object a native returned)", kError);
    return;
  }
  int slot = -1;
  for (int i = 0; i < kPins && slot < 0; ++i)
    if (!handleOf(pins[i])) slot = i;
  if (slot < 0) {
    printColored("all 8 pins are in use: unpin one", kError);
    return;
  }
  Pin& p = pins[slot];
  memset(p.record, 0, sizeof p.record);
  if (const uint32_t code = callEngineFn(patterns::kPin, (uint64_t)(uintptr_t)p.record, object)) {
    printColored(format("pin faulted (0x%08X)", code), kError);
    // A half-filled record must not hold the slot.
    memset(p.record, 0, 8);
    return;
  }
  p.object = object;
  // A call without a fault can still leave handle 0; the line is then printed as an error and the
  // slot counts as free.
  const uint32_t handle = handleOf(p);
  printColored(format("pin %d holds 0x%llX, handle 0x%08X", slot, (unsigned long long)object, handle),
               handle ? kDefault : kError);
}

void unpin(const Tokens& t) {
  if (t.size() < 2) {
    bool any = false;
    for (int i = 0; i < kPins; ++i) {
      if (!handleOf(pins[i])) continue;
      any = true;
      printColored(format("pin %d: 0x%llX, handle 0x%08X", i, (unsigned long long)pins[i].object, handleOf(pins[i])),
                   kData);
    }
    printColored(any ? "unpin N releases one" : "nothing pinned", kQuiet);
    return;
  }
  uint64_t n = 0;
  if (!parseInt(t[1], n) || n > 7 || !handleOf(pins[n])) {
    printColored("no pin " + t[1], kError);
    return;
  }
  Pin& p = pins[n];
  // This code leaves the record alone after a fault, so while its handle is non-zero the pin stays
  // listed and unpin can be tried again.
  if (const uint32_t code = callEngineFn(patterns::kUnpin, (uint64_t)(uintptr_t)p.record, 0)) {
    printColored(format("unpin faulted (0x%08X)", code), kError);
    return;
  }
  memset(p.record, 0, 8);
  printColored("released pin " + std::to_string(n), kDefault);
}

// Without a number, lists the running program's ranges; with one, prints just the range that holds
// the token and the record it selects, then stops. Addresses found in game memory are followed
// through readMemory and readCString, so one that can't be read ends in a message or an empty
// field.
void taskTypes(const Tokens& t) {
  if (!gameStoryKnown()) {
    printColored("tasktypes does not know this game build's programs", kError);
    return;
  }
  const uint64_t program = spawn::currentScriptThread();
  uint64_t table = 0;
  uint32_t count = 0;
  if (!program || !readMemory(program + spawn::kProgramRanges, &table, 8) ||
      !readMemory(program + spawn::kProgramRangeCount, &count, 4)) {
    printColored("no script program on this thread", kError);
    return;
  }
  printColored(format("program 0x%llX: %u type ranges at 0x%llX", (unsigned long long)program, count,
                      (unsigned long long)table),
               kDefault);
  uint64_t token = 0;
  const bool looking = t.size() > 1 && parseInt(t[1], token);
  // The count comes from game memory, so the cap of 4096 bounds the loop should it be wrong.
  for (uint32_t i = 0; i < count && i < 4096; ++i) {
    spawn::TypeRange range{};
    if (!readMemory(table + spawn::kRangeSize * i, &range, sizeof range)) {
      printColored("table not readable", kError);
      return;
    }
    // The end is exclusive: a range of 100 to 120 holds token 119 but not 120, and prints as
    // 100..119.
    if (looking && !(range.first <= token && token < range.end)) continue;
    uint64_t records = 0;
    if (!readMemory(range.module + 0x30, &records, 8)) records = 0;
    char name[64] = "";
    // Tries the module's first six words as pointers and takes the first that reads as text; the
    // name is only a hint, and stays empty when none does.
    for (uint64_t k = 0; k < 6; ++k) {
      uint64_t p = 0;
      if (readMemory(range.module + 8 * k, &p, 8) && readCString(p, name, sizeof name)) break;
      name[0] = 0;
    }
    printColored(format("[%u] tokens %u..%u  module 0x%llX  records 0x%llX  %s", i, range.first, range.end - 1,
                        (unsigned long long)range.module, (unsigned long long)records, name),
                 kData);
    if (!looking) continue;
    // The token's distance from the start of its range is the record's index: token 105 in a range
    // from 100 selects record 5.
    const uint64_t record = records + (token - range.first) * spawn::kRecordSize;
    uint64_t words[18] = {};
    if (!readMemory(record, words, spawn::kRecordSize)) {
      printColored("record not readable", kError);
      return;
    }
    const uint8_t* bytes = (const uint8_t*)words;
    int32_t state;
    uint32_t flags;
    // The sign of state decides between accepted and refused. The byte at 0x72 is also the third
    // byte of flags, so flags of 0x00120000 print +0x72 = 18.
    memcpy(&state, bytes + 0x6C, 4);
    memcpy(&flags, bytes + 0x70, 4);
    printColored(format("token %llu record 0x%llX: +0x6C = %d (%s), +0x70 = 0x%08X, +0x72 = %u",
                        (unsigned long long)token, (unsigned long long)record, state,
                        state < 0 ? "refused" : "accepted", flags, (unsigned)bytes[0x72]),
                 state < 0 ? kError : kDefault);
    for (int off = 0; off <= 0x80; off += 16) {
      const uint64_t a = words[off / 8], b = off + 8 < (int)spawn::kRecordSize ? words[off / 8 + 1] : 0;
      char text[64] = "";
      if (!readCString(a, text, sizeof text) && !readCString(b, text, sizeof text)) text[0] = 0;
      printColored(format("+%03X  %016llX %016llX  %s", off, (unsigned long long)a, (unsigned long long)b, text),
                   kData);
    }
    return;
  }
  if (looking) printColored("no range holds token " + t[1] + " in this program: the builder would take its error path",
                            kError);
}

void spawnCommand(const Tokens& t) {
  const std::string kind = t.size() > 1 ? upper(t[1]) : "";
  uint64_t key = 0;
  if ((kind != "VEHICLE" && kind != "PED" && kind != "OBJECT") || t.size() < 3 || !numberOrResult(t[2], key)) {
    printColored("spawn object|vehicle|ped 0x<model key>|$n   (GET_ENTITY_MODEL veh gives a key)", kError);
    return;
  }
  uint64_t ped[2] = {0, 0};
  uint64_t at[2] = {0, 0};
  float heading = 0;
  bool ok = specialArg("me", 'e', ped);
  if (ok) {
    if (const uint64_t* r = callByName("GET_ENTITY_COORDS", {ped[0], ped[1], 0})) {
      at[0] = r[0];
      at[1] = r[1];
    } else {
      ok = false;
    }
  }
  if (ok) {
    if (const uint64_t* r = callByName("GET_ENTITY_HEADING", {ped[0], ped[1]}))
      memcpy(&heading, r, 4);
    else
      ok = false;
  }
  int done = 0;
  Entity entity{0, 0};
  if (ok) {
    float position[4];
    // The result words hold packed floats: position[0] and position[1] come from the first word,
    // position[2] from the low half of the second.
    memcpy(position, at, sizeof position);
    const float h = heading * 3.1415927f / 180.0f;
    // Heading 0 faces +y and grows anticlockwise: 0 adds 3 to y, 90 takes 3 from x.
    position[0] = position[0] - 3.0f * sinf(h);
    position[1] = position[1] + 3.0f * cosf(h);
    const float degrees = h * 180.0f / 3.1415927f;
    if (kind == "VEHICLE")
      done = spawnVehicle(key, position, degrees, &entity);
    else if (kind == "PED")
      done = spawnPed(key, position, degrees, &entity);
    else
      done = spawnObject(key, position, &entity);
  }
  if (done != 1) {
    printColored("the game refused it (Torvalen.log says why)", kError);
    return;
  }
  // The entity's two words are stored as one result before the message is built, so the number
  // printed is the one later commands use as $n.
  const uint64_t words[2] = {entity.a, entity.b};
  rememberResult("e", words, 2);
  printColored("$" + std::to_string(results().size()) +
                   format(" = entity %llx:%llx", (unsigned long long)entity.a, (unsigned long long)entity.b),
               kDefault);
}
}  // namespace console
