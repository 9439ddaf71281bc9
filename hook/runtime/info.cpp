// The hook's version, build text and feature answers.
#include <cstdio>

#include "core.h"
#include "hookfeatures.h"
#include "image.h"
#include "patterns.h"
#include "plugmem.h"
#include "torvalen.h"
#include "vparts.h"

TORVALEN_API int getHookVersion(void) { return core::kVersion; }

TORVALEN_API int getHookBuild(char* out, int outSize) {
  // Longer text is cut to 63 characters and still ends in a null.
  char text[64];
  snprintf(text, sizeof text, "%d.%d.%d %s %s", core::kVersionMajor, core::kVersionMinor, core::kVersionPatch,
           core::kChannel, core::kBuildTag);
  return core::utf8Out(core::toWide(text).c_str(), out, outSize);
}

TORVALEN_API int getHookFeature(const char* exportName) {
  if (!exportName) return -1;
  const std::string name = plugmem::textIn(exportName);
  if (name.empty()) return -1;
  // Existence comes from this module's own export table, so exports that need no patterns get an
  // answer too, and a misspelt name gives -1.
  const bool exists = GetProcAddress(core::self(), name.c_str()) != nullptr;
  bool resolved[patterns::kCount];
  for (int i = 0; i < patterns::kCount; ++i) resolved[i] = patterns::entry(i).address != nullptr;
  const int answer = features::state(name.c_str(), exists, core::staysOff() || core::standingDown(),
                                     core::knownBuild() != nullptr, resolved);
  // state knows nothing of the part code and gives 1 for these exports when the hook is on; only
  // that 1 is refined, while 0 and -1 stand.
  if (answer == 1 && features::needsVehicleParts(name.c_str())) return vparts::usable() ? 1 : 0;
  return answer;
}
