// Runs patternFind on the engine patterns (and on texts it must refuse),
// reads the pattern report, the feature answers and a few memory copies.
#include "plugin.h"

namespace {
struct Row {
  const char* name;
  const char* text;
};
// The engine patterns as a plugin would write them, one with "??" wildcards.
const Row kRows[] = {
    {"pin", "41 57 41 56 41 54 56 57 53 48 83 EC 38 48 89 D7 8B 05 ?? ?? ?? ??"},
    {"unpin", "41 57 41 56 41 54 56 57 53 48 83 EC 28 83 39 00 48 89 CE"},
    {"script_call",
     "41 57 41 56 41 54 56 57 55 53 48 83 EC 30 48 8B 41 08 48 89 CE ? ? ? ? ? ? ? ? ? 4C 89 CB 44 89 C5 49 89 D6 44 "
     "8B B8 48 03 00 00"},
    {"newobj", "5657534883EC30488D5C2428 4889CE 4889D7 4889D1 4C8D442420"},
    {"young_space",
     "48 8B 05 ? ? ? ? 48 89 1E 48 8D 88 FF FF 1F 00 48 39 D8 0F 96 C0 48 39 D9 0F 93 C1 20 C1 80 F9 01 75 ? 48 2B 35 "
     "? ? ? ?"},
    {"autosave_job", "80 3D ? ? ? ? 00 74 03 31 C0 C3 48 8B 0D ? ? ? ? B0 01 83 79 08 01 74 EE C3"},
};
uint8_t cell[16];

void script() {
  char report[160];
  // The returned length is that of the full report: 31 characters when all seven resolve, 47 when
  // "; not found: pin" is added.
  const int len = getPatterns(report, sizeof report);
  say("scanner: patterns (%d) %s", len, report);
  // Addresses are logged relative to the base, so they can be compared with the hook's own
  // "game+0x" lines.
  const uintptr_t base = (uintptr_t)getGameBase();
  for (const Row& r : kRows) {
    // Starting at -1 shows in the log whether patternFind wrote a count at all.
    int count = -1;
    void* at = patternFind(r.text, &count);
    say("scanner: find %s count %d at %s0x%llX", r.name, count, at ? "game+" : "",
        (unsigned long long)(at ? (uintptr_t)at - base : 0));
  }
  struct Bad {
    const char* what;
    const char* text;
  } bad[] = {{"three fixed bytes", "41 57 ? 41"}, {"single digit", "41 57 41 56 4"}, {"other text", "41 57 41 56 xx"}};
  // Each text breaks one rule: three fixed bytes where four are needed, a lone digit, and
  // characters that are not hex.
  for (const Bad& b : bad) {
    int count = -1;
    void* at = patternFind(b.text, &count);
    say("scanner: refuse %s gives %p count %d", b.what, at, count);
  }
  say("scanner: feature logLine %d memRead %d hookInstall %d noSuchExport %d", getHookFeature("logLine"),
      getHookFeature("memRead"), getHookFeature("hookInstall"), getHookFeature("noSuchExport"));

  // A PE image starts with the letters MZ, so the log line proves that bytes were really copied.
  char mz[2] = {};
  const int headerRead = memRead((void*)base, mz, 2);
  const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The fixed-address space of the image is executable: never written.
  const int codeWrite = memWrite((void*)(base + 0x1000), junk, sizeof junk);
  // Windows keeps the lowest 64 KB of a process unmapped, so this read has to be refused.
  const int lowRead = memRead((void*)0x1000, cell, 8);
  // The last byte of junk is 8, so cell[7] prints 8 only if the copy went through.
  const int ownWrite = memWrite(cell, junk, sizeof junk);
  say("scanner: memory header %d %c%c code write %d low read %d own write %d cell %d", headerRead, mz[0], mz[1],
      codeWrite, lowRead, ownWrite, cell[7]);
  for (;;) scriptWait(0);
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
