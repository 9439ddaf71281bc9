// Plugin events: the queue, the subscriptions, the per-frame dispatch and
// the game-state watcher.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "eventtext.h"
#include "eventwatch.h"

namespace events {
struct EventRecord {
  std::string name;
  std::string payload;
  HMODULE emitter;  // only the VISE host posts with one
};

// eventEmit with an emitter module, whose own subscriptions then skip it.
bool post(const char* name, const char* json, HMODULE emitter);
// Removes every subscription of the module (queued events stay).
void removeModule(HMODULE module);
// Game thread, once a frame inside the tick (the tick passes watch = true).
void dispatch(bool watch = true);
// The game-state watcher, run by the dispatch in the hook's own context.
void watchGame();

// Layout of the flow services' FlowState record.
struct FlowFacts {
  int32_t isRunning;
  int32_t runnerTicking;
  int32_t controllerBusy;
  int32_t activeNodes;
};
// Sources the watcher reads when the services behind them exist: the held
// saves service gives autosaveRunning (1, 0, or -1 unknown), the story flow
// service gives getFlowState (non-zero when filled). Until set, the save
// state reads -1 and the mission state stays unknown.
void setAutosaveSource(int32_t (*fn)());
void setFlowStateSource(int (*fn)(FlowFacts* state));

// Counts for tests: subscriptions and queued events.
size_t subscriptionCount();
size_t queuedCount();
}  // namespace events
