#include "testgame/natives.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "testgame/callargs.h"
#include "testgame/handlers_manifest.h"
#include "testgame/profile.h"
#include "testgame/story.h"
#include "testgame/traffic.h"
#include "testgame/world.h"

namespace natives {

namespace {

constexpr uint32_t kMaxWords = 32;       // argument words kept per call
constexpr size_t kMaxDistinct = 256;     // distinct argument lists kept per native

struct Record {
  std::atomic<uint64_t> calls{0};
  std::atomic<uint64_t> plain{0};        // calls without arguments
  std::map<std::vector<uint64_t>, uint64_t> withArgs;  // under the mutex
  uint64_t dropped = 0;                  // argument lists past kMaxDistinct
  std::map<int32_t, uint64_t> bad;       // negative counts, under the mutex
};

Record records[tgmanifest::kRowCount];
std::mutex recordMutex;

const std::unordered_map<uint64_t, int>& rowIndex() {
  static const std::unordered_map<uint64_t, int> index = [] {
    std::unordered_map<uint64_t, int> m;
    for (int i = 0; i < tgmanifest::kRowCount; ++i) m.emplace(tgmanifest::kRows[i].id, i);
    return m;
  }();
  return index;
}

void note(int row, const NativeContext* ctx) {
  Record& r = records[row];
  r.calls.fetch_add(1, std::memory_order_relaxed);
  uint32_t n = ctx->argCount;
  if (n == 0 || !ctx->args) {
    r.plain.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::vector<uint64_t> key(1, n);
  for (uint32_t i = 0; i < n && i < kMaxWords; ++i) key.push_back(ctx->args[i]);
  std::lock_guard<std::mutex> lock(recordMutex);
  auto it = r.withArgs.find(key);
  if (it != r.withArgs.end()) {
    ++it->second;
  } else if (r.withArgs.size() < kMaxDistinct) {
    r.withArgs.emplace(std::move(key), 1);
  } else {
    ++r.dropped;
  }
}

using callargs::arg;
using callargs::put;

}  // namespace

int rowOf(uint64_t id) {
  auto it = rowIndex().find(id);
  return it == rowIndex().end() ? -1 : it->second;
}

NativeHandler handler(int row) {
  void* volatile* slot = &tgHandlerAddrs[row];
  return reinterpret_cast<NativeHandler>(*slot);
}

bool drop(const char* name) {
  int row = -1;
  for (int i = 0; i < tgmanifest::kRowCount; ++i)
    if (!strcmp(tgmanifest::kRows[i].name, name)) row = i;
  if (row < 0) return false;
  uint8_t* fn = reinterpret_cast<uint8_t*>(tgHandlerAddrs[row]);
  if (!fn) return false;
  // The count test (83 79 10 00), the jump if negative, then the id's move on that path.
  for (int i = 0; i < 80; ++i) {
    if (memcmp(fn + i, "\x83\x79\x10\x00", 4) != 0) continue;
    for (int j = i + 4; j < i + 16; ++j) {
      uint8_t* path = nullptr;
      if (fn[j] == 0x78) path = fn + j + 2 + (int8_t)fn[j + 1];
      if (fn[j] == 0x0F && fn[j + 1] == 0x88) {
        int32_t rel;
        memcpy(&rel, fn + j + 2, 4);
        path = fn + j + 6 + rel;
      }
      if (!path) continue;
      for (int k = 0; k < 14; ++k) {
        if ((path[k] != 0x48 && path[k] != 0x49) || path[k + 1] < 0xB8 || path[k + 1] > 0xBF) continue;
        uint64_t id;
        memcpy(&id, path + k + 2, 8);
        if (id != tgmanifest::kRows[row].id) continue;
        DWORD old;
        if (!VirtualProtect(path + k + 2, 8, PAGE_EXECUTE_READWRITE, &old)) return false;
        id = ~id;
        memcpy(path + k + 2, &id, 8);
        VirtualProtect(path + k + 2, 8, old, &old);
        FlushInstructionCache(GetCurrentProcess(), path + k + 2, 8);
        return true;
      }
    }
  }
  return false;
}

void dump(FILE* f) {
  fprintf(f, "natives %d handlers %d\n", tgmanifest::kBoundCount, tgmanifest::kHandlerCount);
  std::lock_guard<std::mutex> lock(recordMutex);
  for (int i = 0; i < tgmanifest::kRowCount; ++i) {
    const Record& r = records[i];
    const auto& row = tgmanifest::kRows[i];
    uint64_t calls = r.calls.load();
    if (calls == 0 && r.bad.empty()) continue;
    fprintf(f, "native 0x%016llX %s calls %llu\n", static_cast<unsigned long long>(row.id), row.name,
            static_cast<unsigned long long>(calls));
    if (r.plain) {
      fprintf(f, "call 0x%016llX %s count 0 times %llu words\n",
              static_cast<unsigned long long>(row.id), row.name,
              static_cast<unsigned long long>(r.plain.load()));
    }
    for (const auto& [key, times] : r.withArgs) {
      fprintf(f, "call 0x%016llX %s count %llu times %llu words", static_cast<unsigned long long>(row.id),
              row.name, static_cast<unsigned long long>(key[0]), static_cast<unsigned long long>(times));
      for (size_t w = 1; w < key.size(); ++w) fprintf(f, " %llX", static_cast<unsigned long long>(key[w]));
      fputc('\n', f);
    }
    if (r.dropped) {
      fprintf(f, "call-dropped 0x%016llX %s times %llu\n", static_cast<unsigned long long>(row.id),
              row.name, static_cast<unsigned long long>(r.dropped));
    }
    for (const auto& [count, times] : r.bad) {
      fprintf(f, "badcall 0x%016llX %s count %d times %llu\n", static_cast<unsigned long long>(row.id),
              row.name, count, static_cast<unsigned long long>(times));
    }
  }
}

}  // namespace natives

using natives::arg;
using natives::put;

extern "C" int tgNativeCall(NativeContext* ctx, uint32_t row) {
  if (row >= static_cast<uint32_t>(tgmanifest::kRowCount)) return 0;
  const auto& info = tgmanifest::kRows[row];
  natives::note(static_cast<int>(row), ctx);
  if (ctx->results) memset(ctx->results, 0, sizeof(uint64_t) * info.resultWords);
  tgprofile::observe(info.id, ctx);  // the held crime sees the wanted natives first

  switch (info.id) {
    case natives::kGetFrameCount:
      put(ctx, 0, static_cast<uint32_t>(world::frame()));
      return 0;
    case natives::kGetIdOfThisThread:
      put(ctx, 0, static_cast<uint32_t>(world::scriptThreadId()));
      return 0;
    case natives::kCrashNow:
      return 1;
    case natives::kIsPedDeadOrDying: {
      world::Entity p = world::player();
      put(ctx, 0, arg(ctx, 0) == p.a && arg(ctx, 1) == p.b && world::playerDead() ? 1 : 0);
      return 0;
    }
    case natives::kGetPlayerWantedLevel: {
      world::Entity p = world::player();
      put(ctx, 0, arg(ctx, 0) == p.a && arg(ctx, 1) == p.b ? static_cast<uint32_t>(world::wantedLevel()) : 0);
      return 0;
    }
    default:
      break;
  }

  if (story::native(info.id, ctx)) return 0;
  if (traffic::native(info.id, ctx)) return 0;
  const char* kind = info.kind;
  if (!strcmp(kind, "echo")) {
    for (uint32_t i = 0; i < ctx->argCount && i < static_cast<uint32_t>(info.resultWords); ++i)
      put(ctx, i, arg(ctx, i));
  } else if (!strcmp(kind, "context")) {
    put(ctx, 0, ctx->argCount);
    put(ctx, 1, ctx->extra);
  } else if (!strcmp(kind, "sleep")) {
    uint32_t ms = static_cast<uint32_t>(arg(ctx, 0));
    Sleep(ms > 10000 ? 10000 : ms);
  } else if (!strcmp(kind, "fault")) {
    return 1;
  } else if (!strcmp(kind, "fault_if")) {
    if (arg(ctx, 0) != 0) return 1;
    put(ctx, 0, 1);
  }
  return 0;
}

extern "C" void tgNativeBadCall(NativeContext* ctx, uint64_t id) {
  int row = natives::rowOf(id);
  if (row < 0) return;
  std::lock_guard<std::mutex> lock(natives::recordMutex);
  ++natives::records[row].bad[static_cast<int32_t>(ctx->argCount)];
}
