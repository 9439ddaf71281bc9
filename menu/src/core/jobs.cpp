// Worker script and job queue.
#include "core/jobs.h"

#include <deque>

#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/process.h"

namespace jobs {

namespace {
std::deque<Job> g_queue;
std::string g_current;
// Set while a job runs, whatever its name: an empty-named job still runs.
bool g_running = false;
bool g_started = false;
}  // namespace

bool enqueue(const char* name, std::function<void()> run) {
  // After Unload the worker runs nothing more.
  if (app::unloaded) return false;
  if (g_queue.size() >= kMaxWaiting) {
    // "a job" also while a job without a name runs.
    const std::string who = g_current.empty() ? i18n::tr("a job") : i18n::tr(g_current);
    util::notify("Busy: %s is still running", who.c_str());
    return false;
  }
  g_queue.push_back(Job{name ? std::string(name) : std::string("job"), std::move(run)});
  return true;
}

bool busy() { return g_running || !g_queue.empty(); }
const std::string& currentName() { return g_current; }
size_t queued() { return g_queue.size(); }
std::vector<std::string> waitingNames() {
  std::vector<std::string> out;
  for (const Job& j : g_queue) out.push_back(j.name);
  return out;
}

bool runNext() {
  // Unload drops what waits: nothing queued before it runs.
  if (app::unloaded) g_queue.clear();
  if (g_queue.empty()) return false;
  Job job = std::move(g_queue.front());
  g_queue.pop_front();
  g_current = job.name;
  g_running = true;
  if (job.run) job.run();
  g_running = false;
  g_current.clear();
  return true;
}

void workerScript() {
  if (g_started) {
    util::log("worker script started a second time in this copy: the second one stops");
    return;
  }
  g_started = true;
  for (;;) {
    runNext();
    hookapi::scriptWait(0);
  }
}

}  // namespace jobs
