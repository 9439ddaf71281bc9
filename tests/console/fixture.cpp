/*
 * Runs single console lines against a handful of native handlers that return fixed words, record
 * their arguments or fault on purpose. setUp installs the handlers once per process and publishes
 * them last; after that, run clears the output, executes the line inside a script and hands back
 * what was printed. frame instead advances the game by one tick with the console's own script
 * present. coordsCalls and echoCounts grow with each handled call and are not emptied here, so a
 * test that counts calls has to clear them or compare with an earlier size.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "harness.h"
#include "natives.h"
#include "torvalen.h"

namespace fixture {
std::vector<std::vector<uint64_t>> coordsCalls;
std::vector<uint64_t> echoCounts;

namespace {
const HMODULE kModule = (HMODULE)0x6000000;
bool consoleRegistered = false;

using harness::floats;

void playerPed(NativeCallContext* c) {
  c->results[0] = 0x100000001ull;
  c->results[1] = 2;
}
// A vector3 fills two result words: x and y share the first, z sits in the second beside a 0.
void coords(NativeCallContext* c) {
  coordsCalls.push_back(std::vector<uint64_t>(c->args, c->args + c->argCount));
  c->results[0] = floats(1.5f, -2.25f);
  c->results[1] = floats(30.5f, 0);
}
void vehicle(NativeCallContext* c) {
  c->results[0] = 0xAAA;
  c->results[1] = 0xBBB;
}
// Records the full count but copies back at most 16 words: 20 arguments are logged as 20 and
// return the first 16.
void echo(NativeCallContext* c) {
  echoCounts.push_back(c->argCount);
  for (uint32_t i = 0; i < c->argCount && i < 16; ++i) c->results[i] = c->args[i];
}
// Writes 7 and 8 through its first argument (a pointer).
void writes(NativeCallContext* c) {
  uint64_t* p = (uint64_t*)c->args[0];
  p[0] = 7;
  p[1] = 8;
}
void fill(NativeCallContext* c) { memset((void*)c->args[0], 0xAB, (size_t)c->args[1]); }
// volatile keeps the compiler from dropping the write, so the fault happens at run time.
void faulting(NativeCallContext*) { *(volatile int*)nullptr = 1; }
void nothing(NativeCallContext*) {}
}  // namespace

uint64_t nativeId(const char* name) {
  const NativeInfo* row = natives::findByName(name);
  return row ? row->id : 0;
}

void setUp() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  harness::setUp();
  // The folder is named after the process id, which Wine hands out again: no files of an earlier run.
  DeleteFileW((harness::folder() + L"\\TorvConsole.log").c_str());
  DeleteFileW((harness::folder() + L"\\TorvConsole.run").c_str());
  natives::buildIndexes();
  natives::setHandler(natives::kPlayerPedId, (void*)&playerPed);
  natives::setHandler(nativeId("GET_ENTITY_COORDS"), (void*)&coords);
  natives::setHandler(nativeId("GET_VEHICLE_PED_IS_USING"), (void*)&vehicle);
  natives::setHandler(nativeId("SET_CLOCK_TIME"), (void*)&nothing);
  natives::setHandler(nativeId("GET_ENTITY_HEADING"), (void*)&writes);
  natives::setHandler(kEcho, (void*)&echo);
  natives::setHandler(kFault, (void*)&faulting);
  natives::setHandler(kFill, (void*)&fill);
  natives::publish();
}

void inScript(std::function<void()> fn) {
  // A script that did not run is a recorded failure, not an exception, so run still returns, with
  // whatever output there is.
  EXPECT_TRUE(harness::inScript(kModule, std::move(fn))) << "the script did not run";
}

std::vector<console::ConsoleLine> run(const std::string& line) {
  console::clearOutput();
  inScript([line] { console::run(line); });
  return console::outputLines();
}

std::vector<std::string> texts(const std::string& line) {
  std::vector<std::string> out;
  for (const auto& l : run(line)) out.push_back(l.text);
  return out;
}

void frame() {
  // Registration waits for the first call, so until a test uses frame, lines go through run
  // without the console's script.
  if (!consoleRegistered) {
    consoleRegistered = true;
    console::registerScript();
  }
  harness::runFrame();
}
}  // namespace fixture
