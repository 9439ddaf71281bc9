// A clean data folder, settings record, page store, binding list and
// Remember Options state for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys_fixture.h"

namespace svcfx {

// settings.ini as raw bytes, and read back after the queued writes.
void writeSettings(const std::string& text);
std::string readSettings();
bool settingsExists();
// The newest notice texts, oldest first.
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
// Log lines of the menu without the "[Lumicade] " prefix.
std::vector<std::string> logs();
bool hasLog(const std::string& text);

// The player the native double answers with.
extern bool pedExists;
extern bool inVehicle;

struct Services : keysfx::Keys {
  void SetUp() override;
  void TearDown() override;
};

}  // namespace svcfx
