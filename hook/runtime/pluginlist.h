// The loaded plugins and the status rows of the last loading pass.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "plugtime.h"

namespace plugins {
struct PluginRecord {
  HMODULE module;
  uintptr_t imageStart, imageEnd;
  size_t row;
  int32_t faults;
  uint8_t switchedOff;
  Times times;
};
struct PluginRow {
  std::wstring file;
  uint32_t status;
  float average, peak;
};

// Guards the rows, and the record list while the init thread may still load.
extern std::mutex listMutex;
extern std::vector<PluginRecord*> records;
extern std::vector<PluginRow> rows;
}  // namespace plugins
