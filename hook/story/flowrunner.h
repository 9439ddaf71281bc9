// The story flow runner: finding it in the script heaps, its nodes, the
// node pass and armed nodes, the flow jump and its watch, the "flow"
// command. Game script thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scriptcall.h"

namespace events {
struct FlowFacts;
}

namespace flow {
// Tokens of the flow program 0x08D17348.
constexpr uint32_t kRunnerToken = 15749, kStateToken = 19552, kMemberToken = 14843, kControllerToken = 17881,
                   kBinderToken = 20563, kContentServiceToken = 7817, kApplierToken = 3813, kExecutorToken = 12027,
                   kDescriptorToken = 15850, kDeferredToken = 22700, kStoreToken = 11823, kApiToken = 3830;
// The story's content module and the second module of the story thread.
constexpr uint32_t kContentModuleHash = 0x17CA1D94u, kStoryModuleHash = 0x0E8E47D1u;
constexpr uint32_t kBehaviourToken = 4883, kControllerMemberToken = 3869;
constexpr uint64_t kBehaviourKey = 0xC9B96DA99E566EC4ull;
// Script functions.
constexpr uint32_t kIsRunning = 0x38B3ED, kStartFlow = 0x38B381, kStopFlow = 0x38B3B8, kPostNodeEvent = 0x6E49F6,
                   kJump = 0x7BC90E, kResultHandler = 0x14823C;
// Natives a node pass sends.
constexpr uint64_t kDiscoveryNative = 0xF7049FB4CE6EA969ull, kStatsNative = 0xB3482A05B38622A2ull,
                   kStatsDoneNative = 0xD247C0815238CA93ull;

// What a pass, a post and a jump answer while a mission holds the runner
// (its ticking byte 0).
constexpr const char* kRunnerPaused =
    "the runner is paused (a mission is probably in progress): refused, nothing done";

// One output line of the flow operations; ok lines print in the console's
// default colour, the others in its error colour.
struct FlowLine {
  std::string text;
  bool ok;
};
using FlowLines = std::vector<FlowLine>;

struct RunnerCandidate {
  uint64_t runner, state;
};

// What a runner search found; a plain value.
struct FlowRunner {
  uint64_t thread = 0, tls = 0, program = 0;
  uint64_t runner = 0, state = 0;  // chosen by the caller
  uint64_t runnerType = 0, stateType = 0, memberType = 0;
  std::vector<RunnerCandidate> candidates;
  std::vector<uint64_t> controllers, binders, contentServices, appliers;
  std::string error;  // empty when at least one candidate was found
};

struct DictEntry {
  uint32_t key;
  uint64_t value;
};

struct ResultDataType {
  uint32_t token;
  uint32_t hash;
  uint32_t highestCode;
};

struct NodeInfo {
  uint64_t behaviour = 0, module = 0;
  const ResultDataType* dataType = nullptr;  // null: the node takes no result
  std::string error;
};

struct ArmedNode {
  uint32_t node;
  uint64_t code;
};

struct JumpWatch {
  uint8_t active = 0;
  uint64_t flowProgram = 0, controller = 0, runner = 0, stateBefore = 0;
  uint64_t activeBefore = 0, timeoutFrames = 0, framesWatched = 0;
  uint64_t applier = 0, contentService = 0, restart = 0;
};

// ---- discovery (flowfind.cpp) ----
FlowRunner findRunner();
void scanHeaps(FlowRunner& out);
void noteObject(uint64_t word, uint64_t header);
bool isRunnerController(uint64_t program, uint64_t controller, uint64_t runner);
std::string checkStoryThread(const FlowRunner& r);
std::string serviceText(uint64_t program, uint64_t applier, uint64_t contentService);
// Picks the candidate with the most active nodes (first on a tie) into
// runner and state; the runners text " 0x..:n 0x..:m" to text when given.
bool chooseRunner(FlowRunner& r, std::string* text = nullptr);
// An object of that type record; a record of 0 never matches.
bool ofType(uint64_t object, uint64_t record);

// ---- nodes, pass and armed nodes (flownodes.cpp) ----
std::string callNative(uint64_t id, std::vector<uint64_t> args);
int32_t isRunning(const FlowRunner& r, uint64_t controller);
std::vector<DictEntry> activeNodes(const FlowRunner& r);
std::vector<DictEntry> readDictionary(uint64_t dictionary);
bool isDictionary(uint64_t object);
uint64_t contentNameHash(uint32_t node);
NodeInfo inspectNode(const FlowRunner& r, uint32_t node);
std::string describeNode(const NodeInfo& info, uint32_t node);
void passNode(const FlowRunner& r, uint32_t node, uint64_t code, FlowLines& out);
std::string revalidate();
void tickArmed();
void armLine(const std::string& text);
void passLine(const std::string& text, bool ok, FlowLines& out);
// The armed state ("flow arm" writes it, the tick reads it).
FlowRunner& armedRunner();
std::vector<ArmedNode>& armedList();
// Content name hashes whose D247 the next frames send; tickStats serves them.
void queueStats(uint32_t hash);
void tickStats();
size_t pendingStats();

// ---- jump and its watch (flowjump.cpp) ----
std::string isRunningText(uint64_t thread, uint64_t program, uint64_t controller);
void jump(FlowRunner& r, uint64_t controller, const std::vector<uint64_t>& nodes, uint64_t flags, uint64_t restart,
          uint64_t timeout, FlowLines& out);
JumpWatch& jumpWatch();
bool jumpWatched();
void tickJumpWatch();
// The "ctl", "stop", "start" and "jump" subcommands, after the status lines,
// with the runner chosen.
void controllerCommand(const std::string& sub, const std::vector<std::string>& words, FlowRunner& r,
                       FlowLines& out);

// ---- the flow exports (flowexports.cpp) ----
// Finds and chooses the runner into r and, when controller is given, the
// first controller of it that checks out; empty when the caller may go on.
std::string controllerFor(FlowRunner& r, uint64_t* controller);
// The hook-stopped flag, which lets setFlowRunning start a flow the hook
// stopped although its runner then reads as not ticking: every stop the hook
// makes notes whether it stopped a ticking runner (or a flow it had stopped
// already); the flow seen running (IsRunning true) clears it.
void noteHookStop(bool runnerTicked, bool stopped);
void noteRunning();
// Whether the flow's last stop was the hook's (then its runner reads as not
// ticking because of that stop, not a mission).
bool stoppedByHook();
// getFlowState for the events watcher (FlowFacts has FlowState's layout).
int flowFacts(events::FlowFacts* state);
// Heap searches the flow-state export has made (it keeps the runner it found).
uint64_t flowStateSearches();
// Tests: the next getFlowState searches at once.
void endSearchBackoff();

// ---- the "flow" command (flowcommand.cpp) ----
FlowLines command(const std::vector<std::string>& words);
}  // namespace flow
