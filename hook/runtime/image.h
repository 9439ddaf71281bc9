// The game image: which module it is, how it was found, its build.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

struct BuildInfo {
  uint32_t id;
  const char* name;
  const uint64_t (*idMap)[2];  // {id plugins call, id bound in this build}
  size_t idMapRows;
};

namespace image {
// The best candidate module of 64 MiB or more, or null; records its name and
// how it was found.
void* findGame();
bool hasGamePdb(HMODULE module);
// Reads game memory behind a fault guard; false when the copy faulted.
bool guardedRead(void* ctx, uint64_t addr, void* out, size_t len);
void* base();
const std::wstring& name();
const char* foundBy();
bool foundAsMainModule();
// The main module is no candidate any more; the found image is forgotten.
void rejectMainModule();
// Takes the build id from the accepted image's PE time stamp.
uint32_t identifyBuild();
uint32_t buildId();
uint32_t sizeOfImage(const void* module);
}  // namespace image

namespace core {
const BuildInfo* knownBuild();
}
