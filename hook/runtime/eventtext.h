// Event names and payloads: the rules both eventEmit and eventSubscribe
// check, and the payload texts of the hook's own events (free of Windows).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace events {
constexpr size_t kMaxName = 128;
constexpr size_t kMaxPayload = 32768;
constexpr size_t kMaxQueued = 1024;
constexpr size_t kMaxSubscriptions = 4096;

// 1 to 128 bytes of a-z, A-Z, 0-9, '-', '.', ':' and '_'.
bool validName(const char* name);
// A valid name, or exactly "*".
bool validSubscription(const char* name);
// At most 32768 bytes before its zero, UTF-8 by structure (lead and
// continuation bytes only; overlongs and surrogates pass). Null is refused
// here: the caller turns it into "null" first.
bool validPayload(const char* json);
// {"level":N,"was":M}
std::string wantedPayload(int32_t level, int32_t was);
}  // namespace events
