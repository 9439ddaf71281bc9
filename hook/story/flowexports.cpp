// The story flow exports getFlowActiveNodes, getFlowState and setFlowRunning,
// and the flow state source of the events watcher. getFlowState keeps the
// runner it found and checks it again on the next call before it walks the
// heaps anew: the watcher polls it twice a second.
#include "core.h"
#include "events.h"
#include "flowmem.h"
#include "flowrunner.h"
#include "torvalen.h"

namespace flow {
namespace {
constexpr uint64_t kBusy = 0x38, kRunnerState = 0x08, kStateMember = 0x10, kTicking = 0x20;
constexpr const char* kNoController = "no flow controller (08d17348:T17881) of this runner checks out";
constexpr const char* kNotStory = "the current script thread doesn't run the story program; try again";
constexpr double kSearchBackoffMs = 10000;
constexpr const char* kLatched = "refused: an earlier script call faulted, the script thread is suspect";

// What getFlowState found last: the chosen runner (and its thread and
// program) and its controller. valid once a search got that far.
struct Kept {
  bool valid = false;
  FlowRunner r;
  uint64_t controller = 0;
};
Kept kept;
uint64_t searches = 0;
double searchAgainAt = 0;   // while nothing checked out
std::string lastRefusal;    // of that search
// The flow's last stop was one the hook made while the runner ticked.
bool hookStopped = false;

// Logs a refusal text once per change; an empty text (got through) resets.
void refusal(const char* name, std::string& remembered, const std::string& text) {
  if (!text.empty() && text != remembered) core::log("%s: %s", name, text.c_str());
  remembered = text;
}

uint64_t firstController(const FlowRunner& r) {
  for (uint64_t c : r.controllers)
    if (isRunnerController(r.program, c, r.runner)) return c;
  return 0;
}

// Steps 6 and 7 of the controller check; they do not depend on the runner.
std::string threadChecks(const FlowRunner& r) {
  if (!findFlowProgram(r.thread, true)) return kNotStory;
  if (latched()) return kLatched;
  return {};
}

// The kept runner, checked again from the calling thread: the flow program
// as the thread finds it, the runner and its state of their types, the
// controller still checking out. Follows a replaced state object.
bool stillKept() {
  if (!kept.valid) return false;
  FlowRunner& r = kept.r;
  uint64_t tls = 0;
  const uint64_t thread = threadContext(&tls);
  if (!thread || findFlowProgram(thread, false) != r.program) return false;
  if (typeRecord(r.program, kRunnerToken) != r.runnerType || typeRecord(r.program, kStateToken) != r.stateType)
    return false;
  if (!ofType(r.runner, r.runnerType)) return false;
  const uint64_t state = readU64(r.runner + kRunnerState);
  if (!ofType(state, r.stateType) || !ofType(readU64(state + kStateMember), r.memberType)) return false;
  if (!isRunnerController(r.program, kept.controller, r.runner)) return false;
  r.thread = thread;
  r.tls = tls;
  r.state = state;
  return true;
}

// controllerFor with the kept runner when it still checks out.
std::string keptController(FlowRunner& r, uint64_t* controller) {
  if (stillKept()) {
    r = kept.r;
    *controller = kept.controller;
    return threadChecks(r);
  }
  kept.valid = false;
  *controller = 0;
  if (core::nowMs() < searchAgainAt) return lastRefusal;
  const std::string text = controllerFor(r, controller);
  if (*controller) {
    kept = Kept{true, r, *controller};
  } else {
    searchAgainAt = core::nowMs() + kSearchBackoffMs;
    lastRefusal = text;
  }
  return text;
}
}  // namespace

std::string controllerFor(FlowRunner& r, uint64_t* controller) {
  if (controller) *controller = 0;
  r = findRunner();
  ++searches;
  if (!chooseRunner(r)) return r.error.empty() ? "no runner object in the script heaps" : r.error;
  if (!controller) return {};
  *controller = firstController(r);
  if (!*controller) return kNoController;
  return threadChecks(r);
}

// A stop of a flow the hook had stopped already keeps it the hook's.
void noteHookStop(bool runnerTicked, bool stopped) { hookStopped = stopped && (runnerTicked || hookStopped); }
void noteRunning() { hookStopped = false; }
bool stoppedByHook() { return hookStopped; }

uint64_t flowStateSearches() { return searches; }
void endSearchBackoff() { searchAgainAt = 0; }

int flowFacts(events::FlowFacts* facts) {
  FlowState s{};
  *facts = {};
  const int filled = getFlowState(&s);
  *facts = {s.isRunning, s.runnerTicking, s.controllerBusy, s.activeNodes};
  return filled;
}
}  // namespace flow

TORVALEN_API int getFlowActiveNodes(int* ids, int capacity) {
  static std::string remembered;
  if (!core::onGameThread()) return -1;
  flow::FlowRunner r;
  const std::string text = flow::controllerFor(r, nullptr);
  flow::refusal("getFlowActiveNodes", remembered, text);
  if (!text.empty()) return -1;
  const std::vector<flow::DictEntry> nodes = flow::activeNodes(r);
  const int n = (int)nodes.size();
  for (int i = 0; ids && i < capacity && i < n; ++i) ids[i] = (int)nodes[(size_t)i].key;
  return n;
}

TORVALEN_API int getFlowState(FlowState* state) {
  static std::string remembered;
  if (!state) return 0;
  *state = FlowState{};
  if (!core::onGameThread()) return 0;
  flow::FlowRunner r;
  uint64_t controller = 0;
  std::string text = flow::keptController(r, &controller);
  int32_t running = 0;
  if (text.empty()) {
    running = flow::isRunning(r, controller);
    if (running < 0) text = "IsRunning could not be called";
  }
  flow::refusal("getFlowState", remembered, text);
  if (!text.empty()) return 0;
  state->isRunning = running;
  state->runnerTicking = flow::readU8(r.runner + flow::kTicking) ? 1 : 0;
  state->controllerBusy = flow::readU8(controller + flow::kBusy) ? 1 : 0;
  state->activeNodes = (int32_t)flow::activeNodes(r).size();
  return 1;
}

TORVALEN_API int setFlowRunning(int running) {
  static std::string remembered;
  if (!core::onGameThread()) return 0;
  flow::FlowRunner r;
  uint64_t controller = 0;
  std::string text = flow::controllerFor(r, &controller);
  int32_t current = -1;
  bool ticking = false;
  if (text.empty()) {
    uint64_t result = 0;
    if (flow::scriptCall(r.thread, {flow::kIsRunning, 0, r.program}, 1, &controller, &result, 1) == 0)
      current = (result & 0xFF) ? 1 : 0;
    if (current == 1) flow::noteRunning();
    ticking = flow::readU8(r.runner + flow::kTicking) != 0;
    const int32_t wanted = running ? 1 : 0;
    if (current < 0) {
      text = "IsRunning could not be called";
    } else if (current == wanted) {
      remembered.clear();
      return 1;
    } else if (flow::jumpWatched() || flow::readU8(controller + flow::kBusy)) {
      text = "a flow jump is running: refused";
    } else if (running && !ticking && !flow::hookStopped) {
      text = "the runner is paused (a mission is probably in progress): StartFlow refused";
    }
  }
  flow::refusal("setFlowRunning", remembered, text);
  if (!text.empty()) return 0;

  const uint32_t fn = running ? flow::kStartFlow : flow::kStopFlow;
  const std::string e = flow::callFunction(r.thread, r.program, fn, {controller}, nullptr, 0);
  const int32_t now = e.empty() ? flow::isRunning(r, controller) : -1;
  core::log("setFlowRunning: %s %s, IsRunning %d", running ? "StartFlow" : "StopFlow", e.empty() ? "done" : e.c_str(),
            (int)now);
  if (e.empty()) {
    if (running)
      flow::noteRunning();
    else
      flow::noteHookStop(ticking, now == 0);
  }
  return now == (running ? 1 : 0) ? 1 : 0;
}
