// Archive-mod jobs: the outside tool torvrpf.exe run in the background, one
// job at a time, on the archive-mod worker thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rpfmodtext.h"

namespace rpfmod {
enum JobState : int32_t { Unknown = -2, Failed = -1, Queued = 0, Running = 1, Done = 2 };

constexpr size_t kOutputLimit = 262144;
constexpr size_t kMaxJobs = 256;
// A tool run is stopped after this long.
constexpr uint32_t kRunLimitMs = 10 * 60 * 1000;

struct Job {
  int32_t id = 0;
  std::vector<std::wstring> args;
  bool needsLoader = false;
  std::atomic<int32_t> state{Queued};
  std::mutex outputLock;
  std::string output;

  void run();
  // The tool's exit code (-1 when it did not start); *stopped when it ran
  // past the run limit and was ended.
  int runTool(const std::wstring& tool, bool* stopped);
  void appendOutput(const std::string& text);
  void fail(const std::string& text);
  std::string outputCopy();
};

// Jobs (rpfmodjobs.cpp).
int32_t queueJob(std::vector<std::wstring> args, bool needsLoader, const std::string& refusal);
std::shared_ptr<Job> findJob(int32_t id);
// Tests only: a shorter run limit (0 restores the default).
void setRunLimitMs(uint32_t ms);
uint32_t runLimitMs();

// Places (rpfmodfind.cpp).
std::wstring findTool();
std::wstring findGameFolder();
std::wstring iniValue(const std::wstring& key);
std::wstring resolvePath(const std::wstring& path);
bool isGameFolder(const std::wstring& folder);
std::wstring installerGameDir();
bool isFile(const std::wstring& path);
// UTF-8 to UTF-16; empty for null, empty or invalid UTF-8.
std::wstring fromUtf8(const char* text);
}  // namespace rpfmod
