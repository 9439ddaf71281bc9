// Native table, binding and invocation.
#pragma once
#include <cstddef>
#include <cstdint>

struct NativeInfo {
  uint64_t id;
  const char* name;        // upper case; unnamed rows are "_0x" + 16 hex digits
  const char* params;      // one letter a parameter: i b f h a e v
  const char* returns;     // "", one letter, or "c" + a word count
  const char* confidence;  // how sure the name and types are
};

// What a game native handler receives.
struct NativeCallContext {
  uint64_t* args;
  uint64_t* results;
  uint32_t argCount;
  uint32_t four;
};
using NativeHandler = void (*)(NativeCallContext*);

namespace natives {
constexpr uint64_t kPlayerPedId = 0x6471F11FF69D8A77ull;
constexpr uint64_t kGetFrameCount = 0x030EFF3E882056A7ull;
constexpr uint64_t kGetIdOfThisThread = 0x9410969FAAADA3CBull;

// ---- table (native_table.cpp) ----
const NativeInfo* table(size_t* count);
void buildIndexes();
const NativeInfo* info(uint64_t id);
const NativeInfo* findByName(const char* text);
int resultWords(const char* returns);
bool isTickNative(uint64_t id);

// ---- handler map (bind.cpp) ----
// Reads len bytes at a game address into out; false when it could not.
using ReadFn = bool (*)(void* ctx, uint64_t addr, void* out, size_t len);
// Binds every handler found in the image at base; returns the map's size.
size_t bindImage(ReadFn read, void* ctx, uint64_t base);
size_t applyIdMap(const uint64_t (*rows)[2], size_t count);
void* handler(uint64_t id);
void setHandler(uint64_t id, void* fn);
void clearHandlers();
size_t boundCount();
// Makes the bound map visible to other threads (after the image is accepted).
void publish();
bool published();

// ---- Windows side (invoke.cpp) ----
size_t bindAll();
uint64_t* invoke(bool counted);
// Ends the verdicts nativeInit gave the tick's thread: called as the tick ends.
void closeFrames();
uint64_t* callUnbarred();
uint32_t lastFault();
// The last call was not made: the native faulted three calls in a row.
bool lastBarred();
struct RecentCall {
  uint64_t id;
  void* module;
};
// The ring of the last 16 calls; newest is (counter - 1) mod 16.
const RecentCall* recentCalls(uint32_t* counter);
}  // namespace natives
