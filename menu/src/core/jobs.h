// The worker script and its queue of named jobs: long actions that wait for
// the game across frames, one at a time, in the order queued.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace jobs {

constexpr size_t kMaxWaiting = 32;

struct Job {
  std::string name;
  std::function<void()> run;
};

// Queues run under name ("job" for none); false, with the "Busy" notice,
// when 32 jobs already wait; false, silently, after Unload.
bool enqueue(const char* name, std::function<void()> run);
// A job runs (its name is not empty) or one waits.
bool busy();
// The running job's name; empty when idle.
const std::string& currentName();
// Waiting jobs, the running one not counted.
size_t queued();
// The waiting jobs' names, oldest first.
std::vector<std::string> waitingNames();

// The script handed to the hook.
void workerScript();
// One round of the worker: starts the first waiting job, if any, and runs it
// to its end (it may wait frames). False when nothing waited. After Unload
// it drops the waiting jobs unrun.
bool runNext();

}  // namespace jobs
