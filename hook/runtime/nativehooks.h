// Native handler stubs and watchers, tracing, held saves.
#pragma once

namespace nativehooks {
// Per frame: held saves and native tracing.
void tick();
void dropWatchers();
}  // namespace nativehooks
