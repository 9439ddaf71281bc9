// Finding the game image among the process's modules; the build table.
#include "image.h"

#include <windows.h>
#include <psapi.h>

#include <cstring>

#include "core.h"
#include "imagetext.h"
#include "mem.h"
#include "pe.h"
#include "torvalen.h"

namespace image {
namespace {
// knownBuild compares the id with the PE time stamp that identifyBuild read.
constexpr BuildInfo kBuilds[] = {
    {0x6AF783D4u, "Xbox Series 1.0.2.1", nullptr, 0},
};
void* gameBase = nullptr;
std::wstring gameName;
const char* how = "";
bool mainRejected = false;
uint32_t build = 0;

// foundAsMainModule compares how with kByMain by address, so findGame has to store these very
// pointers, not copies of the text.
constexpr const char* kByPdb = "its PDB name";
constexpr const char* kByLayer = "a layer's image name";
constexpr const char* kByMain = "the main module";
}  // namespace

// Has the shape of a pe::ReadFn; the context is unused. Windows keeps the lowest 64 KiB unmapped,
// so such addresses are refused without trying the copy.
bool guardedRead(void*, uint64_t addr, void* out, size_t len) {
  if (addr < 0x10000) return false;
  return mem::copyGuarded(out, (const void*)(uintptr_t)addr, len) == 1;
}

// Gives 0 when the header can't be read. findGame takes only sizes above bestSize, which starts at
// 0, so such a module never wins.
uint32_t sizeOfImage(const void* module) {
  pe::Image img;
  if (!module || !pe::read(guardedRead, nullptr, (uint64_t)(uintptr_t)module, &img)) return 0;
  return img.sizeOfImage;
}

bool hasGamePdb(HMODULE module) { return pdbIsGame(guardedRead, nullptr, (uint64_t)(uintptr_t)module); }

void* findGame() {
  HMODULE mods[1024];
  DWORD needed = 0;
  HANDLE proc = GetCurrentProcess();
  if (!EnumProcessModules(proc, mods, sizeof mods, &needed)) return nullptr;
  size_t count = needed / sizeof(HMODULE);
  // needed covers every module, also those that did not fit into mods, so the count is cut to the
  // entries really written.
  if (count > 1024) count = 1024;
  HMODULE mainModule = GetModuleHandleW(nullptr);
  HMODULE best = nullptr;
  uint32_t bestSize = 0;
  for (size_t i = 0; i < count; ++i) {
    // The base name from the module's own path: GetModuleBaseNameW walks the
    // loader list through process-memory reads, slow under Wine on every poll.
    wchar_t path[1024];
    DWORD n = GetModuleFileNameW(mods[i], path, 1024);
    // A result of 1024 means the path was cut, and with it the base name.
    if (n == 0 || n >= 1024) continue;
    std::wstring modName(path, n);
    size_t cut = modName.find_last_of(L"\\/");
    if (cut != std::wstring::npos) modName.erase(0, cut + 1);
    if (modName.size() > 259) modName.resize(259);
    const char* by = nullptr;
    if (hasGamePdb(mods[i]))
      by = kByPdb;
    else if (hasLayerPrefix(modName))
      by = kByLayer;
    else if (mods[i] == mainModule && !mainRejected)
      by = kByMain;
    if (!by) continue;
    uint32_t size = sizeOfImage(mods[i]);
    // Strictly larger: of two candidates of equal size the earlier one stays.
    if (size > bestSize) {
      best = mods[i];
      bestSize = size;
      gameName = modName;
      how = by;
    }
  }
  // gameName and how may still describe a candidate below 64 MiB here; foundAsMainModule and
  // getLayerName test the base first for that reason.
  if (!best || bestSize < 0x4000000u) {
    gameBase = nullptr;
    return nullptr;
  }
  gameBase = best;
  return best;
}

void* base() { return gameBase; }
const std::wstring& name() { return gameName; }
const char* foundBy() { return how; }
bool foundAsMainModule() { return gameBase && how == kByMain; }

// Lasting: mainRejected is not cleared again, so later findGame calls take the main module only by
// its PDB name or a layer prefix.
void rejectMainModule() {
  mainRejected = true;
  gameBase = nullptr;
  gameName.clear();
  how = "";
}

// Without an image or a readable header the earlier id stays and is returned; it is 0 until a
// first read succeeds.
uint32_t identifyBuild() {
  pe::Image img;
  if (gameBase && pe::read(guardedRead, nullptr, (uint64_t)(uintptr_t)gameBase, &img)) build = img.timeDateStamp;
  return build;
}

uint32_t buildId() { return build; }
}  // namespace image

namespace core {
// An id of 0 means no build was identified, so it matches no row.
const BuildInfo* knownBuild() {
  for (const BuildInfo& b : image::kBuilds)
    if (b.id == image::build && image::build != 0) return &b;
  return nullptr;
}
}  // namespace core

TORVALEN_API void* getGameBase(void) { return image::base(); }

TORVALEN_API void* getGameImage(uint64_t* sizeOut) {
  void* b = image::base();
  if (sizeOut) *sizeOut = b ? image::sizeOfImage(b) : 0;
  return b;
}

TORVALEN_API uint32_t getGameVersion(void) { return image::buildId(); }

TORVALEN_API int gameStoryKnown(void) { return core::knownBuild() ? 1 : 0; }

TORVALEN_API int getGameBuildName(char* out, int outSize) {
  const BuildInfo* b = core::knownBuild();
  return core::utf8Out(core::toWide(b ? b->name : "").c_str(), out, outSize);
}

TORVALEN_API int getLayerName(char* out, int outSize) {
  wchar_t exe[1024];
  DWORD n = GetModuleFileNameW(nullptr, exe, 1024);
  // A cut path leaves the file name empty; the text is still built.
  std::wstring path(exe, n < 1024 ? n : 0);
  size_t cut = path.find_last_of(L'\\');
  std::wstring file = cut == std::wstring::npos ? path : path.substr(cut + 1);
  std::string text = image::layerText(core::toUtf8(file), image::base() ? core::toUtf8(image::name()) : "");
  return core::utf8Out(core::toWide(text).c_str(), out, outSize);
}
