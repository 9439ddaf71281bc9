// The addon host in-process: fixture addons loaded from ADDON_DIR, the host's
// clock set by the test, settings.ini in a clean data folder.
#pragma once

#include <windows.h>

#include <string>

#include "addons/host.h"
#include "services_fixture.h"

namespace addonfx {

// Seconds the host's clock shows; with realTime the real seconds since the
// test set it are added (for calls that must take time).
extern double clockNow;
void realTime(bool on);

// The fixture's module, loaded once (kept loaded).
HMODULE load(const char* name);
std::wstring pathOf(const char* name);
// Sets (or with null clears) an environment variable the fixtures read.
void setEnv(const char* name, const char* value);

// The test's own calls of the table stand in the addon's: SetUp marks the
// test's thread as inside a call into addon code, TearDown puts that back.
struct Addons : svcfx::Services {
  double uiNow = 100.0;
  addons::CallSite outside;
  void SetUp() override;
  void TearDown() override;
  // Probes the fixture; the record it made, or null.
  addons::Addon* probe(const char* name);
  // The host's frame step at the clock's time.
  void step(float dt = 1.0f / 60);
  // A key pressed and released through the UI tick.
  void tap(int vk);
  // The menu page of the addon's page (0-based), built now.
  ui::Menu& built(addons::Addon& a, size_t page = 0);
  ui::Row* row(ui::Menu& m, const std::string& label);
  // Log lines with the text in them.
  int count(const std::string& text);
};

}  // namespace addonfx
