/*
 * Plays the save script's part and answers the two save natives it calls, logging both sides.
 * scriptFrame makes the calls due at a frame, native answers them and may start an autosave job,
 * and frame ends the job when its time is up. asked holds what the script got back and ran what
 * reached native, so in dump a call that did not get as far as native has an ask line but no run
 * line.
 */
#include "testgame/saves.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "testgame/engine.h"
#include "testgame/natives.h"
#include "testgame/world.h"

namespace saves {
namespace {
constexpr int32_t kAskThread = 7;  // the script thread of the game's save script

struct Call {
  int64_t frame;
  int32_t op;  // -1: the autosave
  uint64_t result;
  int32_t thread;
};

std::mutex mutex;
std::vector<Ask> due;
std::vector<Call> asked, ran;
std::vector<std::pair<int64_t, int64_t>> jobs;  // frames an autosave job ran: from, to
int64_t jobFrames = 20;
int64_t refuseTo = 0;
// The running job's first frame, or -1 while none runs.
int64_t jobStart = -1;
int64_t badFrom = 0;

uint64_t callNative(uint64_t id, uint64_t* args, uint32_t count) {
  uint64_t results[4] = {};
  NativeContext ctx{args, results, count, 0};
  natives::handler(natives::rowOf(id))(&ctx);
  return results[0];
}

void print(FILE* f, const char* what, const Call& c) {
  if (c.op < 0)
    fprintf(f, "autosave %s %lld result %llu thread %d\n", what, (long long)c.frame, (unsigned long long)c.result,
            c.thread);
  else
    fprintf(f, "save %s %lld op %d result %llu thread %d\n", what, (long long)c.frame, c.op,
            (unsigned long long)c.result, c.thread);
}
}  // namespace

void ask(const Ask& a) { due.push_back(a); }
void setJobFrames(int64_t n) { jobFrames = n; }
void refuseUntil(int64_t frame) { refuseTo = frame; }
void badJobFrom(int64_t frame) { badFrom = frame; }

void frame(int64_t f) {
  std::lock_guard<std::mutex> lock(mutex);
  if (badFrom && f == badFrom) {
    // Reserved, never committed: any read there faults.
    void* gone = VirtualAlloc(nullptr, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
    tgEngineAutosaveJob = (uint64_t)(uintptr_t)gone;
  }
  // A job begun at frame 100 with 20 job frames ends at the first call from frame 120 on, which
  // also clears the record's state.
  if (jobStart >= 0 && f >= jobStart + jobFrames) {
    tgEngineAutosaveRecord.state = 0;
    jobs.emplace_back(jobStart, f);
    jobStart = -1;
  }
}

void scriptFrame(int32_t id, int64_t f) {
  if (id != kAskThread) return;
  for (const Ask& a : due) {
    // Frames are matched exactly, so an ask whose frame this thread skips is not made later.
    if (a.frame != f) continue;
    uint64_t op = (uint64_t)a.op;
    const uint64_t r = a.op < 0 ? callNative(kAutosave, nullptr, 0) : callNative(kQueueSave, &op, 1);
    // Taken after the native call, because native locks the same mutex.
    std::lock_guard<std::mutex> lock(mutex);
    asked.push_back({f, a.op, r, id});
  }
}

bool native(uint64_t id, NativeContext* ctx) {
  if (id != kQueueSave && id != kAutosave) return false;
  const int64_t f = world::frame();
  std::lock_guard<std::mutex> lock(mutex);
  uint64_t result = 1;
  int32_t op = -1;
  if (id == kQueueSave) {
    op = ctx->args && ctx->argCount >= 1 ? (int32_t)ctx->args[0] : 0;
    // refuseUntil(50) refuses queued saves up to frame 49; autosaves are not refused.
    if (f < refuseTo) result = 0;
  } else if (jobStart < 0) {
    // An autosave asked for while a job runs also gets 1, but the job's start stays as it was.
    jobStart = f;
    tgEngineAutosaveRecord.state = 1;
  }
  if (ctx->results) ctx->results[0] = result;
  ran.push_back({f, op, result, world::scriptThreadId()});
  return true;
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Call& c : asked) print(f, "ask", c);
  for (const Call& c : ran) print(f, "run", c);
  for (const auto& [from, to] : jobs) fprintf(f, "autosave job %lld %lld\n", (long long)from, (long long)to);
  if (jobStart >= 0) fprintf(f, "autosave job %lld running\n", (long long)jobStart);
}
}  // namespace saves
