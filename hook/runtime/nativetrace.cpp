// Native tracing through the handler stubs (filled in by the trace service):
// until then nothing is traced, so the stubs never reach these.
#include "nativehooks.h"

namespace nativehooks {
bool findRunning() { return false; }
bool countRunning() { return false; }
void findCheck(NativeHook*, const uint64_t*, int32_t, const uint64_t*) {}
void logDistinctCall(NativeHook*, const uint64_t*, int32_t, const uint64_t*) {}
void traceTick() {}
}  // namespace nativehooks
