// The command runner and the native-call language against the real tick,
// fibers and native invocation, with small handlers.
#include <gtest/gtest.h>

#include <MinHook.h>
#include "core.h"
#include "fixture.h"
#include "natives.h"
#include "overlay.h"
#include "torvalen.h"

using fixture::texts;

namespace {
struct Runner : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
};
// Takes a copy without the echo, so that two spellings of one command can be compared although
// their echoes differ.
std::vector<std::string> tail(std::vector<std::string> v) {
  if (!v.empty()) v.erase(v.begin());  // the echo
  return v;
}
}  // namespace

TEST_F(Runner, HelpInEveryFormPrintsItsLines) {
  const auto help = texts("help");
  // The echo and 29 help lines; the captured run, which has no echo, must give 29.
  ASSERT_EQ(help.size(), 30u);
  EXPECT_EQ(help[0], "> help");
  EXPECT_EQ(help[1].rfind("NAME args...", 0), 0u);
  // The key's name is asked from core, so the line holds for whatever key is set.
  EXPECT_EQ(help[27], "reload                reload the plugins (reload key: " + core::hookKeyName(1) + ")");
  EXPECT_EQ(help[29], "# text                a note in TorvConsole.log      clear: empty this screen");
  EXPECT_EQ(tail(texts("HELP")), tail(help));
  EXPECT_EQ(tail(texts("?")), tail(help));
  for (const auto& l : fixture::run("help")) EXPECT_EQ(l.colour, console::kQuiet);
}

TEST_F(Runner, BlanksNotesAndUnknownWords) {
  // The echo keeps the typed blanks after its own "> ", and a blank line gets no answer at all.
  EXPECT_EQ(texts("   \t "), std::vector<std::string>{">    \t "});
  EXPECT_EQ(texts("# checkpoint"), (std::vector<std::string>{"> # checkpoint", "noted in TorvConsole.log"}));
  const auto unknown = fixture::run("FrobNicate 1");
  ASSERT_EQ(unknown.size(), 2u);
  EXPECT_EQ(unknown[1].text, "no native or command FrobNicate (help lists the commands)");
  EXPECT_EQ(unknown[1].colour, console::kError);
  // TRACE and UNTRACE reach the trace service, in the default colour.
  const auto trace = fixture::run("Trace 0");
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[1].text, "no native matches 0");
  EXPECT_EQ(trace[1].colour, console::kDefault);
  EXPECT_EQ(texts("trace")[1], "nothing is traced");
  EXPECT_EQ(texts("UNTRACE 0")[1], "nothing is traced");
  // Each further token is a target of its own; COUNT and FIND in any case.
  EXPECT_EQ(texts("trace nope1 Nope2"),
            (std::vector<std::string>{"> trace nope1 Nope2", "no native matches nope1", "no native matches Nope2"}));
  EXPECT_EQ(texts("trace Find")[1], "trace find VALUE...   (u32 ids to watch for)");
  MH_Initialize();  // the count hooks through MinHook, as the running hook does
  // The number of hooked natives isn't fixed, so only the start and the end of the line are
  // compared. The size check comes before the subtraction, which would wrap around on a text
  // shorter than the tail.
  const auto counts = [](const std::string& text, const std::string& seconds) {
    const std::string tail = " natives for " + seconds + " s";
    return text.rfind("counting calls to ", 0) == 0 && text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  // With no number, or with a word that isn't one, the count runs for 10 seconds. The untrace in
  // each round ends it, so the next round starts a new count.
  for (const char* line : {"trace count", "trace COUNT x"}) {
    const auto c = texts(line);
    ASSERT_EQ(c.size(), 2u) << line;
    EXPECT_TRUE(counts(c[1], "10")) << c[1];
    EXPECT_EQ(texts("untrace")[1].rfind("count over ", 0), 0u);
  }
  // A length of 0 is raised to 1 second.
  const std::string one = texts("trace count 0")[1];
  EXPECT_TRUE(counts(one, "1")) << one;
  EXPECT_EQ(texts("untrace")[1].rfind("count over ", 0), 0u);
  // FLOW runs the story flow command: without a known game its status line,
  // then the refusal in the error colour.
  const auto flow = fixture::run("Flow active");
  ASSERT_EQ(flow.size(), 3u);
  EXPECT_EQ(flow[1].text, "program 0x0  runner type rec 0x0 (hash 0x0)  state rec 0x0  provider rec 0x0");
  EXPECT_EQ(flow[1].colour, console::kDefault);
  EXPECT_EQ(flow[2].text, "flow does not know this game build's programs");
  EXPECT_EQ(flow[2].colour, console::kError);
}

TEST_F(Runner, CapturedRunDropsTheEchoAndMarksErrors) {
  // The results are kept outside the lambda and checked after it: a failed ASSERT inside would
  // leave only the lambda and let the test go on.
  std::vector<console::CapturedLine> help, bad, coords;
  fixture::inScript([&] {
    help = console::runCaptured("help");
    bad = console::runCaptured("nosuchword");
    coords = console::runCaptured("GET_ENTITY_COORDS me false");
  });
  ASSERT_EQ(help.size(), 29u);
  EXPECT_EQ(help[0].text.rfind("NAME args...", 0), 0u);
  for (const auto& l : help) EXPECT_FALSE(l.error);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_TRUE(bad[0].error);
  ASSERT_EQ(coords.size(), 1u);
  EXPECT_NE(coords[0].text.find(" = (1.50, -2.25, 30.50)"), std::string::npos);
  // The captured lines were printed as usual too.
  EXPECT_EQ(console::outputLines().back().text, coords[0].text);
}

TEST_F(Runner, FindListsAtMostFortyThenTheCount) {
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  size_t coords = 0, all = 0;
  // The expected counts come from the same table that find searches, so they hold for whatever
  // natives it contains.
  for (size_t i = 0; i < count; ++i) {
    coords += strstr(rows[i].name, "COORDS") != nullptr;
    all += strstr(rows[i].name, "_") != nullptr;
  }
  ASSERT_GT(coords, 0u);
  // The first search must fit within the 40 shown lines and the second must exceed them, or the
  // test would not reach both forms of the count line.
  ASSERT_LE(coords, 40u);
  auto found = texts("find coords");
  // The echo and the count line frame the matches.
  ASSERT_EQ(found.size(), coords + 2);
  EXPECT_EQ(found.back(), std::to_string(coords) + " found");
  EXPECT_EQ(found[1].find("COORDS") != std::string::npos, true);
  ASSERT_GT(all, 40u);
  found = texts("find _ extra words");
  // The echo, 40 matches and the count line. The total equals the count for "_" alone, so the
  // further words are ignored.
  ASSERT_EQ(found.size(), 42u);
  EXPECT_EQ(found.back(), std::to_string(all) + " found (40 shown)");
  EXPECT_EQ(texts("find")[1], "find what?");
}

TEST_F(Runner, InfoByNameAndById) {
  auto byId = texts("info 0x6471F11FF69D8A77");
  ASSERT_EQ(byId.size(), 3u);
  EXPECT_EQ(byId[1].rfind("PLAYER_PED_ID()", 0), 0u) << byId[1];
  EXPECT_EQ(byId[2], "id 0x6471F11FF69D8A77, Torvalen's tick hook is on it");
  EXPECT_EQ(tail(texts("info player_ped_id")), tail(byId));
  // Decimal digits are taken as an id too: 12345 comes back as 0x3039, padded to sixteen digits.
  EXPECT_EQ(tail(texts("info 12345")),
            (std::vector<std::string>{"not in the NativeDB", "id 0x0000000000003039, not in this game build"}));
  auto bound = texts("info GET_ENTITY_COORDS");
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_EQ(bound[1], "GET_ENTITY_COORDS(entity, bool) -> vector3  [inferred-high]");
  // The handler's offset in the game image is left open.
  EXPECT_EQ(bound[2].rfind("id 0x6C660BB25792A0F9, handler at game+0x", 0), 0u) << bound[2];
  EXPECT_EQ(texts("info nosuch")[1], "no native nosuch");
  EXPECT_EQ(texts("info")[1], "info on which native?");
}

TEST_F(Runner, NativeCallsStoreNumberedResults) {
  const size_t before = console::results().size();
  fixture::coordsCalls.clear();
  auto first = fixture::run("GET_ENTITY_COORDS me false");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].text, "$" + std::to_string(before + 1) + " = (1.50, -2.25, 30.50)");
  EXPECT_EQ(first[1].colour, console::kDefault);
  ASSERT_EQ(fixture::coordsCalls.size(), 1u);
  // An entity takes two argument words and the bool a third, so two typed arguments arrive as
  // three words.
  EXPECT_EQ(fixture::coordsCalls[0], (std::vector<uint64_t>{0x100000001ull, 2, 0}));

  EXPECT_EQ(texts("player_ped_id")[1], "$" + std::to_string(before + 2) + " = entity 100000001:2");
  const std::string ped = "$" + std::to_string(before + 2);
  // Brackets and commas work like spaces, and a stored entity passes on both its words as one
  // argument.
  texts("GET_ENTITY_COORDS(" + ped + ", true)");
  ASSERT_EQ(fixture::coordsCalls.size(), 2u);
  EXPECT_EQ(fixture::coordsCalls[1], (std::vector<uint64_t>{0x100000001ull, 2, 1}));
  // here is the player's position: the vector3 comes back from GET_ENTITY_COORDS.
  EXPECT_EQ(texts("SET_CLOCK_TIME 12 0 0 false")[1], "done");
  // Three calls returned values; SET_CLOCK_TIME returns none, so it answers "done" and takes no
  // number.
  EXPECT_EQ(console::results().size(), before + 3);

  // Numbering starts at 1, so $0 never exists, and $999 has not been reached.
  EXPECT_EQ(texts("GET_ENTITY_COORDS $0 false")[1], "argument 1 (entity): can't read $0");
  EXPECT_EQ(texts("GET_ENTITY_COORDS $999 false")[1], "argument 1 (entity): can't read $999");
  EXPECT_EQ(texts("SET_CLOCK_TIME 12 0 0")[1], "missing argument 4 (bool); expected 4 arguments");
  EXPECT_EQ(texts("DOES_ENTITY_EXIST me")[1], "DOES_ENTITY_EXIST is not in this game build");
  EXPECT_EQ(console::results().size(), before + 3);  // refusals store nothing
}

TEST_F(Runner, FaultsStoreNothingAndNumberingGoesOn) {
  const size_t before = console::results().size();
  auto fault = fixture::run("call 0xFA11 1");
  ASSERT_EQ(fault.size(), 2u);
  // 0xC0000005 is the Windows access violation: the fault inside the handler is caught and printed
  // as an error line.
  EXPECT_EQ(fault[1].text, "0x000000000000FA11 faulted (0xC0000005): wrong arguments?");
  EXPECT_EQ(fault[1].colour, console::kError);
  // The console's calls are never barred: a fourth fault still runs the handler.
  for (int i = 0; i < 3; ++i) texts("call 0xFA11");
  EXPECT_EQ(texts("call 0xFA11")[1], "0x000000000000FA11 faulted (0xC0000005): wrong arguments?");
  EXPECT_EQ(console::results().size(), before);
  // The five faults used up no number, so the next value gets the one right after the last stored.
  EXPECT_EQ(texts("player_ped_id")[1], "$" + std::to_string(before + 1) + " = entity 100000001:2");
}

TEST_F(Runner, RawCallsBuffersAndWordLimits) {
  fixture::echoCounts.clear();
  // One argument of each form: a whole number, a float passed as its 32-bit pattern (1.5 is
  // 0x3FC00000), a quoted text that arrives as a number, and the address of out-buffer 0.
  auto echo = texts("call 0xEC40 5 1.5 \"adder\" &0");
  ASSERT_EQ(echo.size(), 3u);
  const size_t n = console::results().size();
  const uint64_t buffer0 = (uint64_t)(uintptr_t)console::outBuffer(0);
  char expect[160];
  snprintf(expect, sizeof expect, "$%zu = 5, 0x3FC00000 (1.5f?), 0xB779A091, 0x%llX", n,
           (unsigned long long)buffer0);
  EXPECT_EQ(echo[1], expect);
  // A buffer named in the call gets a line of its own after the result, showing its first four
  // words.
  EXPECT_EQ(echo[2], "&0 = 0, 0, 0, 0");
  EXPECT_EQ(console::results().back().letters, "c4");

  const uint64_t heading = fixture::nativeId("GET_ENTITY_HEADING");
  char line[64];
  snprintf(line, sizeof line, "call 0x%llX &1", (unsigned long long)heading);
  // The filler would show up in the last two words if the buffer were not cleared.
  memset(console::outBuffer(1), 0xEE, 64);
  auto wrote = texts(line);
  EXPECT_EQ(wrote.back(), "&1 = 7, 8, 0, 0");  // zeroed before the call, then written by the native

  // 40 arguments are typed, but the handler sees 32: the surplus is dropped and the call still
  // runs.
  std::string many = "call 0xEC40";
  for (int i = 0; i < 40; ++i) many += " " + std::to_string(i);
  texts(many);
  ASSERT_FALSE(fixture::echoCounts.empty());
  EXPECT_EQ(fixture::echoCounts.back(), 32u);

  EXPECT_EQ(texts("call")[1], "call 0x<id> cells...");
  // An id that can't be read gives the usage line, while a readable id without a handler is named
  // in the answer.
  EXPECT_EQ(texts("call zz")[1], "call 0x<id> cells...");
  EXPECT_EQ(texts("call 0xDEAD")[1], "0x000000000000DEAD is not in this game build");
  EXPECT_EQ(texts("call 0xEC40 &8")[1], "argument 1 (any): can't read &8");
}

TEST_F(Runner, OutBuffersHoldLargeStructuresAndEndInAGuard) {
  // A structure far larger than a vector leaves the next buffer alone.
  memset(console::outBuffer(1), 0x5A, 64);
  auto big = texts("call 0xF111 &0 1024");
  EXPECT_EQ(big.back(), "&0 = 0xABABABABABABABAB, 0xABABABABABABABAB, 0xABABABABABABABAB, 0xABABABABABABABAB");
  EXPECT_EQ(console::outBuffer(1)[0], 0x5A);
  // Byte 1023 is the last one the native filled and byte 1024 the first it left alone; the printed
  // line covers only the first 32 bytes.
  EXPECT_EQ(console::outBuffer(0)[1023], 0xAB);
  EXPECT_EQ(console::outBuffer(0)[1024], 0) << "zeroed before the call";
  // Writing past a buffer's end faults in the guard page and is reported.
  auto past = texts("call 0xF111 &0 8192");
  ASSERT_GE(past.size(), 2u);
  EXPECT_EQ(past[1], "0x000000000000F111 faulted (0xC0000005): wrong arguments?");
  EXPECT_EQ(console::outBuffer(1)[0], 0x5A);
}

TEST_F(Runner, VehicleAndPositionTokensCallNativesByName) {
  fixture::coordsCalls.clear();
  std::vector<std::string> got = texts("GET_VEHICLE_PED_IS_USING me false");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[1].find(" = entity aaa:bbb"), std::string::npos) << got[1];
  // The word veh stands for the vehicle that GET_VEHICLE_PED_IS_USING returns, so both its words,
  // 0xAAA and 0xBBB, must reach the coords handler.
  texts("GET_ENTITY_COORDS veh false");
  ASSERT_EQ(fixture::coordsCalls.size(), 1u);
  EXPECT_EQ(fixture::coordsCalls[0], (std::vector<uint64_t>{0xAAA, 0xBBB, 0}));
  // here: the player's position from GET_ENTITY_COORDS, passed as a vector3 (two words).
  fixture::echoCounts.clear();
  uint64_t x = 0, z = 0;
  fixture::inScript([&] {
    uint64_t out[2] = {};
    // A word is accepted only for a fitting argument letter: here works for 'v' but not for 'e',
    // me doesn't work for 'v', and a bare & names no buffer. If this first check fails, the lambda
    // ends and x and z stay 0, so the comparisons below fail as well.
    ASSERT_TRUE(console::specialArg("HERE", 'v', out));
    x = out[0];
    z = out[1];
    EXPECT_FALSE(console::specialArg("here", 'e', out));
    EXPECT_FALSE(console::specialArg("me", 'v', out));
    EXPECT_FALSE(console::specialArg("&", 'i', out));
    EXPECT_TRUE(console::specialArg("&7", 'a', out));
    EXPECT_EQ(out[0], (uint64_t)(uintptr_t)console::outBuffer(7));
    EXPECT_FALSE(console::specialArg("&8", 'a', out));
  });
  // x fills the low half of the first word and y the high half; z sits in the low half of the
  // second.
  EXPECT_EQ(x, 0xC01000003FC00000ull);  // 1.5 and -2.25
  EXPECT_EQ(z, 0x41F40000ull);          // 30.5
}

TEST_F(Runner, ClearEmptiesTheScreenButNotTheResults) {
  texts("help");
  const size_t results = console::results().size();
  // Even the command's own echo is gone, so the list is empty, while older $n stay usable.
  EXPECT_TRUE(texts("clear").empty());
  EXPECT_EQ(console::results().size(), results);
}

TEST_F(Runner, CashSaysWhyTheGameRefused) {
  const auto cash = fixture::run("Cash");
  ASSERT_EQ(cash.size(), 2u);
  EXPECT_EQ(cash[1].text, "cash does not know this game build's programs");  // no game image here
  EXPECT_EQ(cash[1].colour, console::kError);
}

TEST_F(Runner, PerfReloadAndOverlayShot) {
  const auto perf = fixture::run("perf");
  ASSERT_GE(perf.size(), 2u);
  // The figures change from run to run, so only the colour is checked.
  for (size_t i = 1; i < perf.size(); ++i) EXPECT_EQ(perf[i].colour, console::kDefault) << perf[i].text;
  EXPECT_EQ(texts("reload")[1], "reloading the plugins");
  EXPECT_EQ(pluginsReload(), 1);  // the console asked already
  EXPECT_EQ(texts("OverlayShot")[1], "the next overlay frame goes to TorvOverlay.png");
  EXPECT_TRUE(overlay::requestShot());  // a shot is pending
}

TEST_F(Runner, RpfmodWithoutAToolAnswersWithJobs) {
  // job without a number gets the same usage line as an unknown word.
  EXPECT_EQ(texts("rpfmod job")[1], "rpfmod info | list | install PATH | uninstall NAME | job N");
  EXPECT_EQ(texts("rpfmod frob")[1], "rpfmod info | list | install PATH | uninstall NAME | job N");
  EXPECT_EQ(texts("rpfmod install")[1], "install what? (a mod folder or zip)");
  EXPECT_EQ(texts("rpfmod uninstall")[1], "uninstall which mod? (its name)");
  EXPECT_EQ(texts("rpfmod job 99999")[1], "job 99999: unknown");
  const auto info = texts("rpfmod");
  // The bare command means info; the echoes differ, so only the answers are compared.
  EXPECT_EQ(tail(texts("RPFMOD info")), tail(info));
  EXPECT_GE(info.size(), 2u);
  // Install only reports that a job was started, so even a path that doesn't exist gets a job line
  // here.
  const auto started = texts("rpfmod install C:\\no such\\mod");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].rfind("torvrpf job ", 0), 0u) << started[1];
}
