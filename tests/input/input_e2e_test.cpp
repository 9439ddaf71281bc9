// The stand-in started as a player starts it: the proxy loader brings the
// hook in; keys sent into its window reach plugins' keyboard handlers; what a
// plugin blocks never reaches the stand-in's own reads.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
const wchar_t* kStart = L"--input-start-event TorvalenStandInInput ";

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

struct Result {
  e2e::Run run;
  std::vector<std::string> log, dump;
};

Result play(const e2e::Game& g, const std::wstring& args, const std::wstring& env = L"") {
  Result r;
  for (int attempt = 0; attempt < 2; ++attempt) {
    r.run = e2e::run(g, L"testgame.exe", kStart + args, 30000, env);
    r.log = e2e::hookLog(g);
    r.dump = e2e::dump(g);
    if (!r.run.timedOut) break;
    // Wine now and then hangs a fresh process before it starts, or after it wrote its dump.
    if (!r.dump.empty() && r.dump.back() == "end") {
      printf("note: the stand-in did not exit after its complete dump (Wine); its results are checked\n");
      r.run.timedOut = false;
      break;
    }
    if (!r.log.empty()) break;
    printf("note: the stand-in hung before the hook loaded (Wine); running it again\n");
  }
  return r;
}
}  // namespace

TEST(Start, PlainStartBringsTheHookInThroughTheLoader) {
  e2e::Game g = e2e::makeGame("input-start", {"inputs"}, false, true);
  Result r = play(g, L"--end-after 20 --frames 3000 --fps 100");
  ASSERT_FALSE(r.run.timedOut);
  EXPECT_GE(find(r.dump, "hook none"), 0);  // the stand-in did not load it itself
  EXPECT_GE(find(r.dump, "exit ok"), 0);
  auto loader = e2e::lines(g.mods() + L"\\TorvalenLoader.log", false);
  ASSERT_EQ(loader.size(), 1u);
  EXPECT_EQ(loader[0], "loaded " + narrow(g.mods()) + "\\Torvalen.dll into " + narrow(g.dir) + "\\xinput1_4.dll");
  EXPECT_GE(find(r.log, "ready: console key `, plugin reload key Insert"), 0);
  EXPECT_EQ(count(r.log, "input: "), 0) << "every input hook went in";
  EXPECT_GE(find(r.log, "inputs: start event set"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << e2e::joined(r.dump);
}

TEST(Keys, HandlersGetTheKeysSentAndABlockedKeyNeverReachesTheGame) {
  e2e::Game g = e2e::makeGame("input-keys", {"inputs"}, false, true);
  Result r = play(g,
                  L"--end-after 190 --frames 3000 --fps 100 "
                  // Keys are held a few frames: the stand-in's script threads miss a tick now and then.
                  // B blocked by the plugin, C not
                  L"--key-at 5 0x42 down --key-at 25 0x42 up --key-at 10 0x43 down --key-at 30 0x43 up "
                  // G: a second handler faults on it
                  L"--key-at 15 0x47 down --key-at 21 0x47 up "
                  L"--key-at 55 0x46 down --key-at 61 0x46 up "
                  // the reload key reloads the plugin; afterwards D reaches one handler once
                  L"--key-at 64 0x2D down --key-at 70 0x2D up --key-at 160 0x44 down --key-at 166 0x44 up",
                  L"TG_INPUTS=blockkey=0x42 faultkey=0x47");
  ASSERT_FALSE(r.run.timedOut);
  ASSERT_GE(find(r.dump, "input-start "), 0);
  EXPECT_EQ(find(r.dump, "input-start none"), -1);
  EXPECT_GE(find(r.dump, "foreground yes"), 0) << "the stand-in's window is not in front: keys are not read";

  // The plugin got B and C, pressed and released.
  for (const char* k : {"0x42", "0x43", "0x46", "0x47"}) {
    EXPECT_EQ(count(r.log, std::string("inputs: key ") + k + " rep 1 scan "), 2) << k;
    EXPECT_GE(find(r.log, std::string("inputs: key ") + k + " rep 1 scan "), 0) << k;
  }
  int bDown = find(r.log, "inputs: key 0x42 rep 1 scan 48 ext 0 alt 0 was 0 up 0");
  EXPECT_GT(find(r.log, "inputs: key 0x42 rep 1 scan 48 ext 0 alt 0 was 1 up 1"), bDown);
  EXPECT_GE(bDown, 0);
  // The game itself saw C but never B.
  EXPECT_GE(find(r.dump, "key-seen 0x43 frames "), 0);
  EXPECT_EQ(find(r.dump, "key-seen 0x42 "), -1);

  // The faulting handler: unregistered and charged; the plugin's own handler still got G.
  EXPECT_EQ(count(r.log, "faulted: unregistered"), 1);
  EXPECT_GT(find(r.log, "its keyboard handler faulted (1 of 3 before it is switched off)"),
            find(r.log, "faulted: unregistered"));

  // The reload key reaches no handler (the console key and the open console: keys_test).
  EXPECT_EQ(count(r.log, "inputs: key 0x2D "), 0);
  int reload = find(r.log, "plugins unloaded (1), loading them again");
  EXPECT_GE(reload, 0);
  EXPECT_EQ(count(r.log, "inputs: loaded"), 2);
  // After the reload only the new copy's handler is registered: one press, one release.
  EXPECT_EQ(count(r.log, "inputs: key 0x44 "), 2);
  EXPECT_GT(find(r.log, "inputs: key 0x44 "), reload);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << e2e::joined(r.dump);
}

TEST(Pads, ABlockedPadButtonNeverReachesTheGameWhilePluginsReadIt) {
  e2e::Game g = e2e::makeGame("input-pads", {"inputs"}, false, true);
  // Wine gives no pad: the loader's test build forwards to the scripted pad source.
  const std::wstring env = L"TG_INPUTS=block=2\nTORVALEN_LOADER_SYSTEM_XINPUT=" + g.dir + L"\\tgpads.dll";
  Result r = play(g,
                  L"--end-after 300 --frames 3000 --fps 100 "
                  // connected at once (the hook tries an absent pad again every 2 s), pressed later
                  L"--pad-at 0 0 0 0 0 0 0 0 0 --pad-at 260 0 0x5000 0 200 20000 -3000 0 0 --pad-at 290 0 off",
                  env);
  ASSERT_FALSE(r.run.timedOut);
  EXPECT_GE(find(r.dump, "input-sent 260 pad 0 0x5000 ok"), 0);
  // The game (by name and by ordinal 2) saw X, the trigger and the stick, never A.
  for (const char* route : {"by-name", "by-ordinal"}) {
    const std::string rt = route;
    int line = find(r.dump, "xinput " + rt + " user 0 ok ");
    ASSERT_GE(line, 0) << route;
    EXPECT_NE(r.dump[line].find("buttons 0x4000 lt 0 rt 200 lx 0..20000 ly -3000..0"), std::string::npos)
        << r.dump[line];
    EXPECT_GE(find(r.dump, "xinput-bit " + rt + " user 0 0x4000 frames "), 0) << route;
    EXPECT_EQ(find(r.dump, "xinput-bit " + rt + " user 0 0x1000 "), -1) << route;
  }
  // The plugin read all of it, and got the buttons and the trigger as key codes.
  EXPECT_GE(find(r.log, "pad 1 buttons 0x5000 lt 0 rt 200 lx 20000 ly -3000 rx 0 ry 0 kind 1"), 0);
  for (const char* code : {"0xC3", "0xC5", "0xCA"})
    EXPECT_EQ(count(r.log, std::string("inputs: key ") + code + " "), 2) << code;
  EXPECT_GE(find(r.log, "inputs: own thread pad 0 zeroed 1 kind 0"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << e2e::joined(r.dump);
}

TEST(Pads, SdlPadsOfTheLayerAreReadAndBlocked) {
  e2e::Game g = e2e::makeGame("input-sdl", {"inputs"}, false, true);
  Result r = play(g,
                  L"--load SDL3.dll --end-after 60 --frames 3000 --fps 100 "
                  // a PS4 pad (type 5): south and west, left stick fully up, left trigger fully in
                  L"--sdl-pad-at 5 0 5 0x5 0 -32768 0 0 32767 0 --sdl-pad-at 40 0 5 0 0 0 0 0 0 0",
                  L"TG_INPUTS=block=2");
  ASSERT_FALSE(r.run.timedOut);
  EXPECT_GE(find(r.log, "input: SDL 3 loaded by the layer: the pads it reads are read too, from its own reads"), 0);
  EXPECT_GE(find(r.log, "input: SDL pad 1: the layer reads it"), 0);
  EXPECT_GE(find(r.dump, "sdl-button pad 0 button 2 frames "), 0);
  EXPECT_EQ(find(r.dump, "sdl-button pad 0 button 0 "), -1);
  EXPECT_GE(find(r.dump, "sdl-axis pad 0 axis 1 -32768..0"), 0);  // axes pass
  EXPECT_GE(find(r.log, "pad 1 buttons 0x5000 lt 255 rt 0 lx 0 ly 32767 rx 0 ry 0 kind 2"), 0);
  EXPECT_EQ(count(r.log, "inputs: key 0xC3 "), 2);
  EXPECT_EQ(count(r.log, "inputs: key 0xC9 "), 2);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << e2e::joined(r.dump);
}

TEST(Mouse, ClicksAndTheWheelAreKeptFromTheGameWhileBlocked) {
  e2e::Game g = e2e::makeGame("input-mouse", {"inputs"}, false, true);
  Result r = play(g,
                  L"--end-after 90 --frames 3000 --fps 100 --mouse-at 2 640 360 move "
                  // pressed before the block: its release during the block still reaches the game
                  L"--mouse-at 10 640 360 ldown --mouse-at 30 640 360 lup "
                  // pressed and released during the block, and a wheel turn: swallowed
                  L"--mouse-at 35 640 360 ldown --mouse-at 40 640 360 lup --mouse-at 45 640 360 wheel "
                  // after it
                  L"--mouse-at 70 640 360 ldown --mouse-at 72 640 360 lup --mouse-at 75 640 360 wheel",
                  L"TG_INPUTS=blockkinds=4 blockfrom=20 blockto=60");
  ASSERT_FALSE(r.run.timedOut);
  EXPECT_EQ(find(r.log, "input: no mouse hook"), -1);
  // The game's view of the left button (GetAsyncKeyState): the clicks that passed the mouse hook,
  // frames 10 to 30 and 70 to 72, never the one swallowed at 35 to 40.
  int seen = find(r.dump, "key-seen 0x01 frames ");
  ASSERT_GE(seen, 0);
  long frames = 0, first = -1;
  sscanf(r.dump[seen].c_str(), "key-seen 0x01 frames %ld first %ld", &frames, &first);
  EXPECT_EQ(first, 10);
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 24);
  // The window's own mouse messages: under Wine they arrive only while no mouse hook and overlay
  // are in place (a run of the stand-in alone gets them); checked when they come.
  int messages = find(r.dump, "mouse ldown ");
  ASSERT_GE(messages, 0);
  if (r.dump[messages].rfind("mouse ldown 0 lup 0 rdown 0 rup 0 mdown 0 mup 0 wheel 0 ", 0) == 0) {
    printf("note: Wine delivered no mouse messages to the stand-in's window in this run; the game's button "
           "state and the plugins' view are checked\n");
  } else {
    EXPECT_EQ(r.dump[messages], "mouse ldown 2 lup 2 rdown 0 rup 0 mdown 0 mup 0 wheel 1 wheel-sum 120");
  }
  // Plugins saw every click and the wheel, blocked or not.
  EXPECT_GE(find(r.log, "inside 1 buttons 1 wheel 0"), 0);
  const int blockAt = find(r.log, "inputs: block 4 from 20");
  ASSERT_GE(blockAt, 0);
  EXPECT_GT(find(r.log, "inside 1 buttons 1 wheel 0", find(r.log, "inside 1 buttons 0 wheel 0", blockAt)), blockAt)
      << "the press swallowed during the block";
  EXPECT_GE(find(r.log, "inside 1 buttons 0 wheel 120"), 0);
  // The left button is key code 1 for keyboard handlers; as the system's own state, it too misses
  // the swallowed click.
  EXPECT_EQ(count(r.log, "inputs: key 0x01 "), 4);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << e2e::joined(r.dump);
}
