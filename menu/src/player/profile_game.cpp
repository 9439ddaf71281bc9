/*
 * Gives the profile features their image base and build, either the hook's or a test's, and copies
 * memory of the own process through the system calls, which report a bad address as a failure.
 */
#include "player/profile_game.h"

#include <windows.h>

#include <cstring>

#include "core/hookapi.h"

namespace profilegame {

namespace {
uintptr_t g_base = 0;
uint32_t g_build = 0;
}  // namespace

uintptr_t base() { return g_base ? g_base : (uintptr_t)hookapi::getGameBase(); }
uint32_t build() { return g_build ? g_build : hookapi::getGameVersion(); }
void useBase(uintptr_t b) { g_base = b; }
void useBuild(uint32_t b) { g_build = b; }

bool readExact(uintptr_t address, void* out, size_t n) {
  SIZE_T got = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), (LPCVOID)address, out, n, &got)) return false;
  return got == n;
}

bool compareThenWrite(uintptr_t address, const void* expected, const void* desired, size_t n) {
  if (n == 0 || n > 12) return false;
  // As large as the limit above; raising one means raising both.
  unsigned char now[12];
  if (!readExact(address, now, n) || memcmp(now, expected, n) != 0) return false;
  // The comparison and the write are two separate steps, not one atomic exchange.
  SIZE_T put = 0;
  if (!WriteProcessMemory(GetCurrentProcess(), (LPVOID)address, desired, n, &put)) return false;
  return put == n;
}

}  // namespace profilegame
