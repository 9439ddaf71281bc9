// The stand-in's story flow world: the flow runner, its state and node
// dictionaries, controller, binder and executor, content nodes, content
// services and applier in the script heaps, and the flow's script functions
// (run through script_call) and pass natives.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>


struct NativeContext;  // testgame/context.h (not included: the hook names its own handler type alike)

namespace flowworld {
using Setting = std::pair<std::wstring, std::wstring>;
// Takes the "flow-..." settings of list (in order); the others go to rest.
// False with a message on a bad one.
bool configure(const std::vector<Setting>& list, std::vector<Setting>* rest, std::wstring* error);
// One setting: 1 taken, 0 not a flow setting, -1 bad value.
int setting(const std::wstring& key, const std::wstring& value);
// After story::start (the script machine and the flow program's import):
// the modules, the script functions, the natives and the world's objects.
// Nothing while the world is off.
void start();
// Tests: every setting back to its default, then these, the world on; the
// old objects are killed (their headers cleared) and the world built anew.
void reset(const std::vector<std::pair<std::string, std::string>>& settings = {});
// At the start of frame f (before the script threads run it).
void frame(int64_t f);
// The pass natives (F704, B348, D247); true when taken.
bool native(uint64_t id, NativeContext* ctx);
// "flow ..." lines of the state dump.
void dump(FILE* f);

// ---- what tests look at ----
struct Objects {
  uint64_t runner, state, member, controller, api, apiContext, ctlMember, binder, executor;
  uint64_t activeDict, finishedDict, nodeDict;
  uint64_t services[2], applier;
  uint64_t runner2, state2, controller2;  // the second runner (flow-runners 2), else 0
};
Objects objects();
uint64_t flowProgram();  // as imported (also while the roots' import is dropped)
uint64_t contentModule();
uint64_t storyModule();
uint64_t setProgram();
uint64_t typeRecord(uint64_t module, uint32_t token);
// The behaviour and descriptor of a node in the node dictionary (0: none).
uint64_t behaviourOf(uint32_t node);
uint64_t descriptorOf(uint32_t node);
// Node ids in dictionary order (free entries left out).
std::vector<uint32_t> activeIds();
std::vector<uint32_t> finishedIds();
bool running();
bool busy();

struct NativeCall {
  uint64_t id;
  std::vector<uint64_t> args;
};
struct ResultCall {
  uint64_t behaviour;
  uint32_t node;
  uint64_t code, third;
  uint32_t port;  // 0: none posted
};
struct JumpCall {
  uint64_t controller, set, flags, zero, restart, task;
  std::vector<uint32_t> ids;  // what Add put in the set
  int64_t calledFrame, doneFrame;  // doneFrame -1 while busy
};
struct Calls {
  uint64_t isRunning, startFlow, stopFlow, post, jump, comparer, add, result, bad;
};
std::vector<NativeCall> nativeCalls();
std::vector<ResultCall> resultCalls();
std::vector<std::vector<uint64_t>> postCalls();  // PostNodeEvent's three arguments
std::vector<JumpCall> jumpCalls();
Calls calls();
}  // namespace flowworld
