// The pin, task-type and spawn commands over the stand-in's script machine,
// engine functions and creation tasks (this program is the game image).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "harness.h"
#include "natives.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/scriptmachine.h"
#include "torvalen.h"

namespace {
// Types the pin, unpin, tasktypes and spawn commands into the console from a script fiber and
// compares the printed lines and colours with the pin count, the raw program tables and the
// spawned entities. The suite setup puts three native handlers in place, so the player is a fixed
// entity at (10, 20, 5) whose heading comes from a shared variable that the spawn test sets before
// each command. Pins and numbered results outlive a command, so the tests compare against counts
// taken beforehand, and the pin test releases what it pinned.
float heading = 0;
using harness::floats;
void playerPed(NativeCallContext* c) {
  c->results[0] = 0x51;
  c->results[1] = 0;
}
// A vector3 takes two result words: x and y share the first, z sits in the second, which gives
// (10, 20, 5).
void coords(NativeCallContext* c) {
  c->results[0] = floats(10.0f, 20.0f);
  c->results[1] = floats(5.0f, 0);
}
void headingOf(NativeCallContext* c) { c->results[0] = floats(heading, 0); }

struct StoryCommands : ::testing::Test {
  static void SetUpTestSuite() {
    fixture::setUp();
    natives::buildIndexes();
    natives::setHandler(natives::kPlayerPedId, (void*)&playerPed);
    natives::setHandler(console::nativeIdByName("GET_ENTITY_COORDS"), (void*)&coords);
    natives::setHandler(console::nativeIdByName("GET_ENTITY_HEADING"), (void*)&headingOf);
  }
};
struct Line {
  std::string text;
  uint32_t colour;
};
// Runs the line in a script fiber; the lines after its echo.
std::vector<Line> run(const std::string& line) {
  std::vector<Line> out;
  fixture::runJob([&] {
    console::clearOutput();
    console::run(line);
    const auto& lines = console::outputLines();
    // Text and colour are copied because the next run clears the output that these lines refer to.
    for (size_t i = 1; i < lines.size(); ++i) out.push_back({lines[i].text, lines[i].colour});
  });
  return out;
}
std::string hex(uint64_t v) {
  char b[32];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)v);
  return b;
}
}  // namespace

TEST_F(StoryCommands, PinsHoldUntilUnpinned) {
  std::vector<uint64_t> objects;
  // Nine objects for eight slots: the last one must find the table full.
  for (int i = 0; i < 9; ++i) objects.push_back(machine::newObject(machine::taskRecord(0), 64));
  const size_t held = machine::pinned();
  for (int i = 0; i < 8; ++i) {
    const auto out = run("pin " + hex(objects[i]));
    ASSERT_EQ(out.size(), 1u);
    // rfind with position 0 tests for a prefix; the handle's digits after it are left open.
    EXPECT_EQ(out[0].text.rfind("pin " + std::to_string(i) + " holds " + hex(objects[i]) + ", handle 0x", 0), 0u)
        << out[0].text;
    EXPECT_EQ(out[0].colour, console::kDefault);
  }
  EXPECT_EQ(machine::pinned() - held, 8u);
  auto out = run("pin " + hex(objects[8]));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "all 8 pins are in use: unpin one");
  EXPECT_EQ(out[0].colour, console::kError);
  EXPECT_EQ(run("pin 0")[0].text, "pin 0x<object>|$n  (a task object a native returned)");

  out = run("unpin");
  // Eight pins and the closing hint, so pin i stands at out[i] and the hint at out[8].
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[3].text.rfind("pin 3: " + hex(objects[3]) + ", handle 0x", 0), 0u) << out[3].text;
  EXPECT_EQ(out[3].colour, console::kData);
  EXPECT_EQ(out[8].text, "unpin N releases one");
  out = run("unpin 3");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "released pin 3");
  EXPECT_EQ(machine::pinned() - held, 7u);
  EXPECT_EQ(run("unpin 3")[0].text, "no pin 3");
  // The freed slot is the lowest one taken next.
  EXPECT_EQ(run("pin " + hex(objects[8]))[0].text.rfind("pin 3 holds " + hex(objects[8]), 0), 0u);
  // Slot 3 was filled again, so all eight release; a pin left here would stay for the tests after
  // this one.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(run("unpin " + std::to_string(i))[0].text, "released pin " + std::to_string(i));
  EXPECT_EQ(machine::pinned(), held);
  EXPECT_EQ(run("unpin")[0].text, "nothing pinned");
}

TEST_F(StoryCommands, TaskTypesListRangesAndDumpARecord) {
  const uint64_t program = machine::program(12);
  uint32_t count = 0;
  // The program keeps its range count at +0x144 and the pointer to the range table at +0x148.
  memcpy(&count, (const void*)(uintptr_t)(program + 0x144), 4);
  ASSERT_GT(count, 0u);
  auto out = run("tasktypes");
  // One header line, then one row for each range.
  ASSERT_EQ(out.size(), 1u + count);
  EXPECT_EQ(out[0].text.rfind("program " + hex(program) + ": " + std::to_string(count) + " type ranges at 0x", 0), 0u)
      << out[0].text;
  EXPECT_EQ(out[1].text.rfind("[0] tokens ", 0), 0u) << out[1].text;
  EXPECT_EQ(out[1].colour, console::kData);

  // The first token of range 0 selects its first record.
  const uint64_t table = *(const uint64_t*)(uintptr_t)(program + 0x148);
  const uint32_t first = *(const uint32_t*)(uintptr_t)(table + 16);
  const uint64_t record = machine::recordOf(program, first);
  ASSERT_NE(record, 0u);
  out = run("tasktypes " + std::to_string(first));
  // The header and the matching range, the token's record line, then nine dump rows: out[3] is
  // +000 and out[11] is +080, as each row covers 16 bytes.
  ASSERT_EQ(out.size(), 2u + 1u + 9u);
  EXPECT_EQ(out[1].text.rfind("[0] tokens " + std::to_string(first) + "..", 0), 0u) << out[1].text;
  int32_t state;
  memcpy(&state, (const void*)(uintptr_t)(record + 0x6C), 4);
  // The sign of the 32-bit value at +0x6C picks the word: -1 reads as refused, 0 as accepted.
  EXPECT_EQ(out[2].text.rfind("token " + std::to_string(first) + " record " + hex(record) + ": +0x6C = " +
                                  std::to_string(state) + (state < 0 ? " (refused)" : " (accepted)"),
                              0),
            0u)
      << out[2].text;
  EXPECT_EQ(out[11].text.rfind("+080  ", 0), 0u) << out[11].text;
  EXPECT_NE(out[11].text.find(" 0000000000000000  "), std::string::npos) << "past the record";

  // 4000000000 fits an unsigned 32-bit token but not a signed one, so it must come back unchanged
  // in the message.
  out = run("tasktypes 4000000000");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].text,
            "no range holds token 4000000000 in this program: the builder would take its error path");
  EXPECT_EQ(out[1].colour, console::kError);
}

TEST_F(StoryCommands, SpawnPlacesThreeMetresAhead) {
  struct Case {
    const char* kind;
    // Ahead is (-sin h, cos h) times 3 from (10, 20): heading 0 gives (10, 23), 90 gives (7, 20)
    // and 180 gives (10, 17).
    float heading;
    float x, y;
  } cases[] = {{"vehicle", 0, 10.0f, 23.0f}, {"ped", 90, 7.0f, 20.0f}, {"object", 180, 10.0f, 17.0f}};
  for (const Case& c : cases) {
    heading = c.heading;
    const size_t before = console::results().size();
    const auto out = run(std::string("spawn ") + c.kind + " 0x1234");
    ASSERT_EQ(out.size(), 1u) << c.kind;
    // A refused spawn also prints one line; only the grown result list shows that an entity came
    // back, so the message carries the printed text.
    ASSERT_EQ(console::results().size(), before + 1) << c.kind << ": " << out[0].text;
    const console::ConsoleResult& r = console::results().back();
    EXPECT_EQ(r.letters, "e");
    char want[80];
    snprintf(want, sizeof want, "$%zu = entity %llx:%llx", before + 1, (unsigned long long)r.words[0],
             (unsigned long long)r.words[1]);
    EXPECT_EQ(out[0].text, want);
    EXPECT_EQ(out[0].colour, console::kDefault);
    float p[4];
    ASSERT_TRUE(entities::position({r.words[0], r.words[1]}, p)) << c.kind;
    // x and y pass through sine and cosine and need a tolerance; the height is taken over
    // unchanged and compares exactly.
    EXPECT_NEAR(p[0], c.x, 1e-4) << c.kind;
    EXPECT_NEAR(p[1], c.y, 1e-4) << c.kind;
    EXPECT_EQ(p[2], 5.0f) << c.kind;
  }
}
