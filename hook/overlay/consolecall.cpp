// Native calls from the console: results, out-buffers, special tokens.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "console.h"
#include "core.h"
#include "natives.h"
#include "torvalen.h"

namespace console {
namespace {
std::vector<ConsoleResult> resultList;
// The out-buffers, a page each, each followed by a no-access page: a native
// that writes more than a page faults (and is caught) instead of writing
// into the next buffer.
uint8_t* bufferBlock() {
  // Built on the first call and kept from then on; a failed allocation stays null and is not tried
  // again.
  static uint8_t* const block = [] {
    auto* b = (uint8_t*)VirtualAlloc(nullptr, 16 * kOutBufferSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old = 0;
    // Buffer i is page 2 * i and its no-access page is 2 * i + 1, so buffer 3 starts at 6 * 4096 =
    // 24576. If one page can't be protected, the whole block is released and no buffer is handed
    // out.
    for (int i = 0; b && i < 8; ++i)
      if (!VirtualProtect(b + (2 * i + 1) * kOutBufferSize, kOutBufferSize, PAGE_NOACCESS, &old)) {
        VirtualFree(b, 0, MEM_RELEASE);
        b = nullptr;
      }
    return b;
  }();
  return block;
}

// This checks just the page that holds address. A text that runs on into the next page still
// depends on the guarded copy in readCString.
bool pageReadable(uint64_t address) {
  if (address < 0x10000 || address > 0x7FFFFFFEFFFFull) return false;
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery((const void*)(uintptr_t)address, &mbi, sizeof mbi)) return false;
  return mbi.State == MEM_COMMIT && !(mbi.Protect & 0x101) && (mbi.Protect & 0xEE);
}

struct CopyText {
  const uint8_t* from;
  char* to;
  uint64_t size;
  uint64_t copied;
  bool printable;
  bool ended;
};
// Runs under core::callGuarded. Progress is kept in the struct, so after a fault the caller still
// knows how many characters arrived. One byte of size is left for the terminator: a size of 96
// copies at most 95 characters.
void copyText(void* p) {
  CopyText* c = (CopyText*)p;
  while (c->copied + 1 < c->size) {
    const uint8_t b = c->from[c->copied];
    if (!b) {
      c->ended = true;
      break;
    }
    if (b < 32 || b > 126) {
      c->printable = false;
      return;
    }
    c->to[c->copied++] = (char)b;
  }
  // The byte after the copied ones must end the text.
  if (!c->ended) c->ended = c->from[c->copied] == 0;
}

// Calls a native by id with the given words; the result words, or null when it faulted.
uint64_t* call(uint64_t id, std::initializer_list<uint64_t> words) {
  nativeInit(id);
  for (uint64_t w : words) nativePush64(w);
  uint64_t* r = nativeCall();
  return natives::lastFault() ? nullptr : r;
}
}  // namespace

const std::vector<ConsoleResult>& results() { return resultList; }
uint8_t* outBuffer(int n) {
  uint8_t* block = bufferBlock();
  return block && n >= 0 && n < 8 ? block + 2 * (size_t)n * kOutBufferSize : nullptr;
}

bool readCString(uint64_t address, char* buffer, uint64_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  if (!pageReadable(address)) return false;
  CopyText c{(const uint8_t*)(uintptr_t)address, buffer, size, 0, true, false};
  const uint32_t code = core::callGuarded(copyText, &c);
  // The buffer is terminated on failure too, after whatever was copied.
  buffer[c.copied < size ? c.copied : size - 1] = 0;
  // Texts shorter than two characters are refused, as are ones with unprintable bytes or without
  // an end within the buffer.
  return !code && c.printable && c.copied >= 2 && c.ended;
}

std::string formatAny(uint64_t value) { return formatAnyWith(value, readCString); }
std::string formatValues(const char* letters, const uint64_t* words, int count) {
  return formatValuesWith(letters, words, count, readCString);
}

uint64_t nativeIdByName(const char* name) {
  const NativeInfo* row = natives::findByName(name);
  return row ? row->id : 0;
}

bool specialArg(const std::string& token, char letter, uint64_t out[2]) {
  const std::string t = upper(token);
  uint64_t n = 0;
  if (t.size() >= 2 && t[0] == '$') {
    // Results count from 1, matching the "$n = " that callNative prints: $2 reads resultList[1].
    // Two words are handed out, enough for an entity or a vector.
    if (!parseInt(t.substr(1), n) || n < 1 || n > resultList.size()) return false;
    out[0] = resultList[n - 1].words[0];
    out[1] = resultList[n - 1].words[1];
    return true;
  }
  if (letter == 'a' && !t.empty() && t[0] == '&') {
    // A bare & means buffer 0, because n is still zero; &8 and above are refused.
    if (t.size() > 1 && (!parseInt(t.substr(1), n) || n >= 8)) return false;
    uint8_t* buffer = outBuffer((int)n);
    if (!buffer) return false;
    // Cleared before the call, so what callNative prints afterwards doesn't show values left by an
    // earlier native.
    memset(buffer, 0, kOutBufferSize);
    out[0] = (uint64_t)(uintptr_t)buffer;
    out[1] = 0;
    return true;
  }
  const uint64_t* r = call(natives::kPlayerPedId, {});
  if (!r) return false;
  // Copied out because r is reused for the next native call, which takes these words as arguments.
  const uint64_t ped[2] = {r[0], r[1]};
  if ((t == "ME" || t == "PLAYER") && letter == 'e') {
    out[0] = ped[0];
    out[1] = ped[1];
    return true;
  }
  if ((t == "VEH" || t == "VEHICLE") && letter == 'e') {
    r = call(nativeIdByName("GET_VEHICLE_PED_IS_USING"), {ped[0], ped[1], 0});
    if (!r) return false;
    out[0] = r[0];
    out[1] = r[1];
    return true;
  }
  if ((t == "HERE" || t == "POS") && letter == 'v') {
    r = call(nativeIdByName("GET_ENTITY_COORDS"), {ped[0], ped[1], 0});
    if (!r) return false;
    out[0] = r[0];
    out[1] = r[1];
    return true;
  }
  return false;
}

void rememberResult(const char* returns, const uint64_t* words, int count) {
  ConsoleResult r{returns ? returns : "", {}};
  // Ten words are kept and the rest stay zero, so a longer result is printed in full by callNative
  // but stored cut short.
  for (int i = 0; i < count && i < 10; ++i) r.words[i] = words[i];
  resultList.push_back(r);
}

void callNative(uint64_t id, const char* name, const char* params, const char* returns, const Tokens& tokens,
                size_t first) {
  if (!nativeExists(id)) {
    printColored(std::string(name) + " is not in this game build", kError);
    return;
  }
  std::vector<uint64_t> words;
  std::string error;
  // Arguments are parsed before nativeInit because specialArg may itself run natives, such as the
  // coordinates lookup for "here"; doing that between nativeInit and the pushes would disturb the
  // call being built.
  if (!parseArgs(params, tokens, first, specialArg, words, error)) {
    printColored(error, kError);
    return;
  }
  nativeInit(id);
  for (uint64_t w : words) nativePush64(w);
  uint64_t result[16];
  memcpy(result, natives::callUnbarred(), sizeof result);
  // A faulted call returns before rememberResult, so it uses up no $ number.
  if (const uint32_t code = natives::lastFault()) {
    char line[256];
    snprintf(line, sizeof line, "%s faulted (0x%08X): wrong arguments?", name, code);
    printColored(line, kError);
    return;
  }
  if (returns && *returns) {
    int count = natives::resultWords(returns);
    // result holds 16 words; the cap keeps the formatting and storing loops inside it.
    if (count > 16) count = 16;
    rememberResult(returns, result, count);
    printColored("$" + std::to_string(resultList.size()) + " = " + formatValues(returns, result, count), kDefault);
  } else {
    printColored("done", kDefault);
  }
  // Shows the first 32 bytes of each out-buffer named on the line, as four untyped words.
  // parseArgs has already accepted these tokens, so the number is read by the same rule as in
  // specialArg.
  for (size_t i = first; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t.empty() || t[0] != '&') continue;
    uint64_t n = 0;
    if (t.size() > 1 && (!parseInt(t.substr(1), n) || n > 7)) continue;
    const uint8_t* buffer = outBuffer((int)n);
    if (!buffer) continue;
    uint64_t four[4];
    memcpy(four, buffer, sizeof four);
    printColored(t + " = " + formatValues("aaaa", four, 4), kDefault);
  }
}
}  // namespace console
