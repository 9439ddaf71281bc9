// Native handler stubs (filled in by the native watcher service).
#include "nativehooks.h"

namespace nativehooks {
void tick() {}
void dropWatchers() {}
}  // namespace nativehooks
