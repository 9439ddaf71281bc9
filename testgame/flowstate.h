// The flow world's state, shared by its builder (flowworld.cpp) and its
// script functions and natives (flowcalls.cpp). Under world().mutex.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testgame/flowworld.h"
#include "testgame/words.h"

namespace flowworld {
// What a node of the plan is.
enum class Kind { kContent, kNoResult, kPlain };
struct NodePlan {
  uint32_t id = 0;
  Kind kind = Kind::kPlain;
  uint32_t dataToken = 0;  // content nodes: one of the five result data tokens
  bool idle = false, zeroGuid = false, noSubscriber = false, noDeferred = false, done = false, listeners = false;
  bool unbound = false;      // not in the node dictionary
  bool badDescriptor = false;  // its descriptor names another node
  bool inactive = false;     // bound, never active
  int64_t activeAt = 0;      // active from this frame on (0: from the start)
  int64_t waitingAt = 0;     // listening from this frame on (0: from the start)
};

enum class Mode { kOk, kFault, kHang };

struct Settings {
  bool on = false;
  uint32_t nodeCount = 25;      // nodes of the built-in plan
  std::vector<NodePlan> nodeSettings;  // flow-node settings: replace a planned node of that id or add one
  uint32_t finished = 3;        // finished nodes at start
  uint32_t runners = 1, runner2Nodes = 2, services = 1;
  bool ticking = true, busy = false, storeLoaded = true, stopKeepsRunning = false, fallback = false;
  bool substitute = false, badComparer = false;
  Mode handler = Mode::kOk;
  bool faultF704 = false, faultB348 = false, faultD247 = false;
  uint32_t gcDuringAdd = 0;  // the Nth Add of a set collects (0: never)
  int64_t jumpFrames = 3;    // frames a jump keeps busy (0: done inside the call)
  bool jumpNever = false, jumpLeavesStopped = false, jumpNewState = false;
  bool stopPauses = false;  // StopFlow stops the runner's tick; StartFlow gives it back
};

struct Node {
  NodePlan plan;
  uint64_t descriptor = 0, behaviour = 0, deferred = 0, data = 0;
  bool active = false, arrived = false, passed = false;
};

struct Controller {
  uint64_t object = 0;
  bool running = true;
  bool paused = false;  // its StopFlow stopped the runner's tick (flow-stop-pauses)
};

struct Jump {
  JumpCall call;
  int64_t left = 0;  // frames until busy clears
  bool pending = false;
};

struct World {
  std::recursive_mutex mutex;
  Settings settings;
  bool started = false;
  int64_t frame = 0;
  uint64_t flow = 0, content = 0, story = 0, set = 0;
  Objects objects{};
  std::vector<Node> nodes;                       // plan order
  std::vector<uint32_t> active, finished;        // ids, dictionary order
  std::vector<uint32_t> active2;
  Controller ctl, ctl2;
  std::vector<uint64_t> made;                    // every object the build made (killed on reset)
  std::map<uint64_t, std::vector<uint32_t>> sets;  // set object -> ids added
  std::map<uint64_t, uint32_t> adds;             // set object -> Add calls
  Jump jump;
  std::vector<NativeCall> natives;
  std::vector<ResultCall> results;
  std::vector<std::vector<uint64_t>> posts;
  std::vector<JumpCall> jumps;
  Calls calls{};
};
World& world();

using words::get;
using words::put;

// A young-space object of that module's token (kept for the next reset).
uint64_t make(uint64_t module, uint32_t token, uint64_t size);
bool isType(uint64_t object, uint64_t record);
Node* nodeByBehaviour(uint64_t behaviour);
// Rewrites a dictionary from the ids (the active and finished dictionaries).
void writeActive(uint64_t dict, const std::vector<uint32_t>& ids);
// The value an active-node entry holds for a node.
uint64_t activeValue(uint32_t id);
// The jump's end: its ids become the active nodes, busy clears.
void finishJump();
// Registers the script functions and natives (flowcalls.cpp).
void registerCalls();
}  // namespace flowworld
