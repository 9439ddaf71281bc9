// The flow world's script functions (through script_call) and the pass
// natives.
#include <algorithm>

#include "testgame/context.h"
#include "testgame/flowstate.h"
#include "testgame/scriptcall.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"
#include "testgame/story.h"

using namespace smlayout;

namespace flowworld {
namespace {
// The port portFor gives for data of the first kDataTokens type, where code 0 is the one code
// accepted.
constexpr uint32_t kCompleted = 0x362E5B2Fu;
constexpr uint32_t kOptions[5] = {0xBC3BAA01u, 0xCE764E76u, 0x35749C75u, 0x46DD3F46u, 0xF9C1A50Cu};
// The highest code each data type accepts. The type at index 3 takes codes 0 to 3, so
// kOptions[code] stays inside its five entries.
constexpr uint32_t kHighest[5] = {0, 1, 2, 3, 4};  // by kDataTokens

using Lock = std::lock_guard<std::recursive_mutex>;

// Raises an access violation on purpose. The address is volatile so the compiler can't drop the
// write, and 0x10 lies in the first page, which Windows leaves unmapped.
[[noreturn]] void faultNow() {
  static volatile uintptr_t unmapped = 0x10;
  *(volatile uint64_t*)unmapped = 0;
  __builtin_unreachable();
}

// A missing argument reads as 0, which controllerOf and isType both refuse, so most handlers need
// no count check of their own.
uint64_t arg(const uint64_t* args, uint32_t count, uint32_t i) { return args && i < count ? args[i] : 0; }
void result(uint64_t* results, uint32_t count, uint64_t v) {
  if (results && count >= 1) results[0] = v;
}
uint64_t rec(uint64_t module, uint32_t token) { return get<uint64_t>(module + kProgramTypes) + token * kRecordSize; }

// The zero test matters: ctl2.object is 0 with one runner, and a missing argument would otherwise
// match it.
Controller* controllerOf(uint64_t object) {
  World& w = world();
  if (object && object == w.ctl.object) return &w.ctl;
  if (object && object == w.ctl2.object) return &w.ctl2;
  return nullptr;
}

// The port the result handler posts for a data object and code (0: none).
uint32_t portFor(uint64_t data, uint64_t code) {
  // The first matching data type decides. Code 2 gives kOptions[2] for the type at index 3, but 0
  // for the type at index 1, whose highest code is 1.
  const World& w = world();
  for (int i = 0; i < 5; ++i) {
    if (!isType(data, rec(w.content, kDataTokens[i]))) continue;
    if (code > kHighest[i]) return 0;
    return i == 0 ? kCompleted : kOptions[code];
  }
  return 0;
}

int flowFunction(uint32_t function, uint32_t count, const uint64_t* args, uint64_t* results, uint32_t resultCount) {
  World& w = world();
  Lock lock(w.mutex);
  switch (function) {
    case kIsRunning: {
      ++w.calls.isRunning;
      const Controller* c = controllerOf(arg(args, count, 0));
      result(results, resultCount, c && c->running ? 1 : 0);
      return 1;
    }
    case kStartFlow:
      ++w.calls.startFlow;
      if (Controller* c = controllerOf(arg(args, count, 0))) {
        c->running = true;
        // Ticking comes back only if StopFlow took it away; paused remembers that.
        if (c->paused) put<uint8_t>(w.objects.runner + kRunnerTicking, 1);
        c->paused = false;
      } else {
        ++w.calls.bad;
      }
      return 1;
    case kStopFlow:
      ++w.calls.stopFlow;
      if (Controller* c = controllerOf(arg(args, count, 0))) {
        if (!w.settings.stopKeepsRunning) c->running = false;
        // The stopped flow's runner no longer ticks (a mission's hold is not undone by StartFlow).
        if (w.settings.stopPauses && c == &w.ctl && !w.settings.stopKeepsRunning &&
            get<uint8_t>(w.objects.runner + kRunnerTicking)) {
          put<uint8_t>(w.objects.runner + kRunnerTicking, 0);
          c->paused = true;
        }
      } else {
        ++w.calls.bad;
      }
      return 1;
    case kPostNodeEvent:
      ++w.calls.post;
      // Each post holds exactly three words, zeros for missing ones, because dump() reads p[0] to
      // p[2].
      w.posts.push_back({arg(args, count, 0), arg(args, count, 1), arg(args, count, 2)});
      return 1;
    case kJump: {
      ++w.calls.jump;
      const uint64_t ctl = arg(args, count, 0), set = arg(args, count, 1);
      // Only the main controller can jump; the second runner's controller counts as a bad call.
      if (count < 5 || ctl != w.ctl.object || !isType(set, rec(w.set, kSetToken))) {
        ++w.calls.bad;
        result(results, resultCount, 0);
        return 1;
      }
      JumpCall j{ctl, set, arg(args, count, 2), arg(args, count, 3), arg(args, count, 4), 0, {}, w.frame, -1};
      j.task = make(w.flow, kTaskToken, kTaskSize);
      auto it = w.sets.find(set);
      // The ids are copied at the call, so a later Add to the set doesn't change this jump. A set
      // without any Add jumps to no nodes.
      if (it != w.sets.end()) j.ids = it->second;
      w.jumps.push_back(j);
      w.jump = Jump{j, w.settings.jumpFrames, true};
      put<uint8_t>(ctl + kCtlBusy, 1);
      // With zero frames the jump ends inside the call. It must already be in w.jumps with busy
      // set, since finishJump looks it up by task to store the end frame and clears busy.
      if (w.settings.jumpFrames == 0 && !w.settings.jumpNever) finishJump();
      result(results, resultCount, j.task);
      return 1;
    }
    default:
      return 0;
  }
}

int setFunction(uint32_t function, uint32_t count, const uint64_t* args, uint64_t* results, uint32_t resultCount) {
  World& w = world();
  Lock lock(w.mutex);
  switch (function) {
    case kComparerMaker: {
      ++w.calls.comparer;
      const uint64_t comparer = make(w.set, kComparerToken, 0x20);
      // A comparer of no valid type: its header names no type record.
      if (w.settings.badComparer && comparer) put<uint64_t>(comparer, kHeaderTag | 0x10);
      result(results, resultCount, comparer);
      return 1;
    }
    case kAdd: {
      ++w.calls.add;
      const uint64_t set = arg(args, count, 0);
      if (count < 2 || !isType(set, rec(w.set, kSetToken)) || !get<uint64_t>(set + kSetComparer)) {
        ++w.calls.bad;
        return 1;
      }
      // Adds are counted per set: with gcDuringAdd 3, the third Add of a set collects before its
      // id is stored.
      const uint32_t n = ++w.adds[set];
      if (w.settings.gcDuringAdd && n == w.settings.gcDuringAdd) machine::collect();
      w.sets[set].push_back((uint32_t)arg(args, count, 1));
      result(results, resultCount, 1);
      return 1;
    }
    default:
      return 0;
  }
}

int contentFunction(uint32_t function, uint32_t count, const uint64_t* args) {
  if (function != kResultHandler) return 0;
  World& w = world();
  Mode mode;
  {
    // The lock covers only the count and the mode. It is released before a fault or hang, so
    // neither leaves the mutex held and frame() blocked.
    Lock lock(w.mutex);
    ++w.calls.result;
    mode = w.settings.handler;
  }
  if (mode == Mode::kFault) faultNow();
  if (mode == Mode::kHang) return 2;
  Lock lock(w.mutex);
  const uint64_t behaviour = arg(args, count, 0), code = arg(args, count, 1);
  Node* n = nodeByBehaviour(behaviour);
  if (!n || !isType(behaviour, rec(w.content, kBehaviourToken))) {
    ++w.calls.bad;
    return 1;
  }
  const uint32_t port = portFor(get<uint64_t>(behaviour + kBehData), code);
  // The result is stored as code + 1, so 0 still means no result: code 0 stores 1. The node leaves
  // the active list later, when frame() sees passed on a ticking runner.
  put<uint32_t>(behaviour + kBehResult, (uint32_t)(code + 1));
  put<uint8_t>(behaviour + kBehListening, 0);
  n->passed = true;
  w.results.push_back({behaviour, n->plan.id, code, arg(args, count, 2), port});
  return 1;
}

int functions(uint64_t thread, uint32_t function, uint64_t program, uint32_t count, const uint64_t* args,
              uint64_t* results, uint32_t resultCount) {
  (void)thread;
  World& w = world();
  // A zero program is refused here, before it could match a module field that is still 0.
  if (!w.started || !w.settings.on || !program) return 0;
  if (program == w.flow || program == kFallbackProgram) return flowFunction(function, count, args, results, resultCount);
  if (program == w.set) return setFunction(function, count, args, results, resultCount);
  if (program == w.content) return contentFunction(function, count, args);
  return 0;
}
}  // namespace

bool native(uint64_t id, NativeContext* ctx) {
  if (id != kF704 && id != kB348 && id != kD247) return false;
  World& w = world();
  bool fault;
  {
    Lock lock(w.mutex);
    if (!w.started || !w.settings.on) return false;
    std::vector<uint64_t> args;
    // At most 16 argument words are kept, copied now because the log outlives the call.
    for (uint32_t i = 0; ctx->args && i < ctx->argCount && i < 16; ++i) args.push_back(ctx->args[i]);
    w.natives.push_back({id, args});
    fault = (id == kF704 && w.settings.faultF704) || (id == kB348 && w.settings.faultB348) ||
            (id == kD247 && w.settings.faultD247);
  }
  if (fault) faultNow();
  return true;
}

// start() calls this once, on the first successful start; later rebuilds keep the same
// registrations.
void registerCalls() {
  scriptcall::add(&functions);
  scriptcall::install();
  story::addNatives(&native);
}
}  // namespace flowworld
