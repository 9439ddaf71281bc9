/*
 * Runs up to three OS threads in step with a frame number, each calling a few natives and checking
 * the answers. start looks up the native rows and launches the threads, runFrame publishes a frame
 * number under the mutex and waits until all have counted themselves in finished, and stop sets
 * quitting and then joins or detaches them. The thread list, the rows and the stop settings are
 * filled in before the first thread launches, so start has to come before runFrame.
 */
#include "testgame/scripts.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "testgame/natives.h"
#include "testgame/phone.h"
#include "testgame/scriptmachine_layout.h"
#include "testgame/story.h"
#include "testgame/traffic.h"
#include "testgame/world.h"

namespace scripts {

namespace {

constexpr auto kFrameTimeout = std::chrono::seconds(30);

struct Thread {
  int32_t id;
  bool everyOtherFrame;
  int playerCalls;  // PLAYER_PED_ID calls in a frame the thread runs
  std::thread os;
  std::atomic<uint32_t> osId{0};
  std::atomic<uint64_t> frames{0}, calls{0}, wrong{0};
};

std::vector<Thread*> threads;
std::mutex mutex;
std::condition_variable wake, done;
int64_t frameToRun = 0;   // 0: none yet
int finished = 0;
bool quitting = false;
int32_t stopId = 0;
int64_t stopFrame = 0;
int rowPlayer = -1, rowFrame = -1, rowThread = -1, rowNotice = -1;

// Clears all four result words first, so a native that writes fewer leaves zeros; the caller can
// read the others from results.
uint64_t call(Thread& t, int row, uint64_t* results) {
  results[0] = results[1] = results[2] = results[3] = 0;
  NativeContext ctx{nullptr, results, 0, 0};
  natives::handler(row)(&ctx);
  t.calls.fetch_add(1, std::memory_order_relaxed);
  return results[0];
}

// One frame of the thread's script, as a game script asks for its player and the time.
void frame(Thread& t, int64_t f) {
  if (t.everyOtherFrame && f % 2) return;
  // A thread past its stop frame skips its calls but still counts itself in finished, so runFrame
  // doesn't wait for it.
  if (stopId == t.id && f >= stopFrame) return;
  uint64_t r[4];
  world::Entity p = world::player();
  for (int i = 0; i < t.playerCalls; ++i) {
    call(t, rowPlayer, r);
    if (r[0] != p.a || r[1] != p.b) t.wrong.fetch_add(1, std::memory_order_relaxed);
    // Frame number and thread id are checked once a frame: playerCalls 3 makes 3 + 2 = 5 calls, 2
    // makes 4.
    if (i == 0) {
      if (static_cast<int32_t>(call(t, rowFrame, r)) != static_cast<int32_t>(f)) t.wrong.fetch_add(1);
      if (static_cast<int32_t>(call(t, rowThread, r)) != t.id) t.wrong.fetch_add(1);
    }
  }
  traffic::scriptFrame(t.id, f);
  phone::scriptFrame(t.id, f, rowNotice >= 0 ? natives::handler(rowNotice) : nullptr);
  t.frames.fetch_add(1, std::memory_order_relaxed);
}

void loop(Thread* t) {
  world::setScriptThreadId(t->id);
  story::attachThread(t->id);
  t->osId = GetCurrentThreadId();
  int64_t last = 0;
  for (;;) {
    int64_t f;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Comparing with last lets a thread run a frame number once and sleep through spurious
      // wakes. Passing the same number twice running, or 0 first, would leave it asleep until
      // runFrame times out.
      wake.wait(lock, [&] { return quitting || frameToRun != last; });
      if (quitting) return;
      f = last = frameToRun;
    }
    frame(*t, f);
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++finished;
    }
    done.notify_one();
  }
}

}  // namespace

bool start(int count, int32_t stopThreadId, int64_t stopAtFrame) {
  rowPlayer = natives::rowOf(natives::kPlayerPedId);
  rowFrame = natives::rowOf(natives::kGetFrameCount);
  rowThread = natives::rowOf(natives::kGetIdOfThisThread);
  rowNotice = natives::rowOf(smlayout::kUiNotice);
  if (rowPlayer < 0 || rowFrame < 0 || rowThread < 0) return false;
  stopId = stopThreadId;
  stopFrame = stopAtFrame;
  const struct { int32_t id; bool other; int calls; } plan[] = {
      {kEveryFrameA, false, 3}, {kEveryFrameB, false, 3}, {kEveryOtherFrame, true, 2}};
  for (int i = 0; i < count && i < 3; ++i) {
    Thread* t = new Thread;
    t->id = plan[i].id;
    t->everyOtherFrame = plan[i].other;
    t->playerCalls = plan[i].calls;
    threads.push_back(t);
  }
  // Launched in a second loop, once the list is complete.
  for (Thread* t : threads) t->os = std::thread(loop, t);
  return true;
}

bool runFrame(int64_t f) {
  std::unique_lock<std::mutex> lock(mutex);
  world::setFrame(f);
  frameToRun = f;
  finished = 0;
  wake.notify_all();
  return done.wait_for(lock, kFrameTimeout, [] { return finished == static_cast<int>(threads.size()); });
}

void stop(bool wait) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quitting = true;
  }
  wake.notify_all();
  for (Thread* t : threads) {
    if (!t->os.joinable()) continue;
    if (wait) {
      t->os.join();
    } else {
      // Thread objects are never freed, so a detached loop keeps a valid pointer.
      t->os.detach();
    }
  }
}

void dump(FILE* f) {
  for (Thread* t : threads) {
    fprintf(f, "thread %d os %u frames %llu calls %llu wrong %llu\n", t->id, t->osId.load(),
            static_cast<unsigned long long>(t->frames.load()),
            static_cast<unsigned long long>(t->calls.load()),
            static_cast<unsigned long long>(t->wrong.load()));
  }
}

}  // namespace scripts

