// The hook's version and build text.
#include <cstdio>

#include "core.h"
#include "torvalen.h"

TORVALEN_API int getHookVersion(void) { return core::kVersion; }

TORVALEN_API int getHookBuild(char* out, int outSize) {
  char text[64];
  snprintf(text, sizeof text, "%d.%d.%d %s %s", core::kVersionMajor, core::kVersionMinor, core::kVersionPatch,
           core::kChannel, core::kBuildTag);
  return core::utf8Out(core::toWide(text).c_str(), out, outSize);
}
