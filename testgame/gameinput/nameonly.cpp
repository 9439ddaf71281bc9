// The image variant with no GameInput import: only the library's name and an
// import descriptor for it in read-only data (nameonly.S), its address entry
// filled when the image loads.
#include <windows.h>

#include "testgame/gameinput/reads.h"

extern "C" void* tgGameInputNameOnlyIat[2];

namespace {
gireads::CreateFn resolve() { return reinterpret_cast<gireads::CreateFn>(tgGameInputNameOnlyIat[0]); }
struct Bind {
  Bind() {
    HMODULE m = LoadLibraryW(L"GameInput.dll");
    tgGameInputNameOnlyIat[0] = m ? reinterpret_cast<void*>(GetProcAddress(m, "GameInputCreate")) : nullptr;
    gireads::bind(resolve);
  }
} bindNow;
}  // namespace
