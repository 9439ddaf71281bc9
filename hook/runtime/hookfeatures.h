// Which exports need which engine patterns (getHookFeature; free of Windows).
#pragma once

namespace features {
// The engine pattern rows an export needs: a list ended by -1, or null when
// the export needs none.
const int* patternsNeeded(const char* exportName);

// getHookFeature's answer: -1 when the export does not exist, 0 when the
// hook is off or the export cannot work in this build, else 1. resolved[i]
// tells whether engine pattern row i resolved.
int state(const char* exportName, bool exists, bool hookOff, bool knownBuild, const bool* resolved);

// The vehicle-part exports, which work only while the part code they follow
// checks out (state's 1 then holds only when it does).
bool needsVehicleParts(const char* exportName);
}  // namespace features
