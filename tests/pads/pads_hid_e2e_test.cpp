// The pad reader in the menu driver build over the stand-in's scripted HID
// pads: each pad read once per path, the one that can't be opened named
// once, a press naming the family, an unplugged pad's line.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"

namespace {
using e2e::winPath;

// Recorded reports: a DualSense on USB at rest and with Cross held, a Switch
// Pro controller's full report at rest.
const char kDualSense[] = "01808080800000000800000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
const char kDualSenseCross[] = "01808080800000002800000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
const char kSwitchPro[] = "30009000000000088000088000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";

// The stand-in's HID script for one pad: at rest, pressed for 300 ms at 1,
// 1.6 and 2.2 s (presses that never reach the game), pressed and held from
// 2.8 s on.
std::wstring pressedHid(int pad, const std::string& rest, const std::string& press) {
  const std::string p = std::to_string(pad);
  std::string script = p + "@0=" + rest;
  for (int at : {1000, 1600, 2200})
    script += ";" + p + "@" + std::to_string(at) + "=" + press + ";" + p + "@" + std::to_string(at + 300) + "=" + rest;
  script += ";" + p + "@2800=" + press;
  return L"TG_HID=" + std::wstring(script.begin(), script.end());
}
const char kEmulated[] = "shown to the layer as an Xbox pad (XInput slot 1)";
// The pad reader's lines holding text (the driver's echo of a wait-log left out).
int padsLines(const std::vector<std::string>& log, const char* text) {
  int n = 0;
  for (const std::string& l : log) n += l.rfind("[Lumicade] pads: ", 0) == 0 && l.find(text) != std::string::npos;
  return n;
}

// A game folder for the layer host: the driver build of the menu, the given
// image as the game's, no larp.log of an earlier run; with loader the
// loader's test build, whose XInput can be the stand-in's scripted Xbox pads.
e2e::Game layerGame(const std::string& name, const char* image = "larp-image-gameinput.exe", bool loader = false) {
  e2e::Game g = e2e::makeGame(name, {}, false, loader);
  e2e::installMenu(g, winPath(DRIVER_ASI), winPath(MENU_DATA));
  e2e::copyFile(e2e::testgameFile(image), g.dir + L"\\larp-image-game.exe");
  DeleteFileW((g.dir + L"\\larp.log").c_str());
  return g;
}

TEST(PadsHidE2e, ScriptedPadsReachTheReaderOfTheDriverBuild) {
  e2e::Game g = e2e::makeGame("pads-hid", {});
  e2e::installMenu(g, winPath(DRIVER_ASI), winPath(MENU_DATA));
  std::string script = std::string("0@0=") + kDualSense + ";4@0=" + kSwitchPro + ";5@0=" + kDualSense + ";0@1500=" +
                       kDualSenseCross + ";0@2500=" + kDualSense + ";0@4000=unplug";
  const std::wstring env = L"TG_HID=" + std::wstring(script.begin(), script.end());
  const char kGone[] = "[Lumicade] pads: DualSense disconnected";
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 1000000 --fps 60", 120000, env, kGone);
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: DualSense (USB) read for the menu by Lumicade itself (HID, read only)"), 1)
      << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: Switch Pro controller (USB) read for the menu by Lumicade itself (HID, "
                            "read only)"),
            1);
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: a DualSense is connected but can't be opened for reading (hidden by "
                            "HidHide, or held by another program)"),
            1);
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: menu buttons come from Lumicade's own HID reader (PlayStation pad)"), 1);
  EXPECT_EQ(e2e::count(log, kGone), 1);
}

// A DualSense the layer host doesn't read (it reads XInput only, and its
// program names no pad reader of its own): none of its presses reach the
// game, so it is shown to the host as an Xbox pad in XInput slot 1.
TEST(PadsHidE2e, ADualSenseTheLayerDoesntReadBecomesItsXboxPad) {
  e2e::Game g = layerGame("pads-emulated");
  const std::wstring env = pressedHid(0, kDualSense, kDualSenseCross);
  // A scripted key brings the stand-in's window to the front.
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 1000000 --fps 60 --key-at 5 124 down --key-at 6 124 up",
                        120000, env, "larp: xinput user 0 buttons 0x1000", g.dir + L"\\larp.log");
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int on = e2e::find(log, "[Lumicade] pads: the layer doesn't read your DualSense (none of ");
  ASSERT_GE(on, 0) << e2e::joined(log);
  EXPECT_NE(log[on].find(" presses reached the game): shown to the layer as an Xbox pad (XInput slot 1), inside the "
                         "game, nothing installed"),
            std::string::npos)
      << log[on];
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: the layer reads pads through XInput (no SDL3.dll, no pad reader of its "
                            "own found)"),
            0);  // logged only with a list of kinds read
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: PlayStation and Switch Pro pads the layer doesn't read are shown to it "
                            "as an Xbox pad"),
            1);
  auto larp = e2e::lines(g.dir + L"\\larp.log", false);
  EXPECT_GE(e2e::find(larp, "larp: xinput user 0 buttons 0x1000"), 0) << e2e::joined(larp);
}

// Under a host whose program names a PlayStation reader of its own, only the
// Switch Pro controller is emulated, unless LARP_DUALSENSE turns that reader off.
TEST(PadsHidE2e, UnderTheReadersMarkerOnlyOtherPadsAreEmulated) {
  struct Case {
    const char* what;
    int pad;  // 0 DualSense, 4 Switch Pro
    const wchar_t* env;
    bool emulated;
  } cases[] = {
      {"a DualSense", 0, L"", false},
      {"a Switch Pro controller", 4, L"", true},
      {"a DualSense with LARP_DUALSENSE=Off", 0, L"LARP_DUALSENSE=Off\n", true},
  };
  // The Switch Pro's full report at rest and with its B (the bottom button: A) held.
  std::string switchB = kSwitchPro;
  switchB[7] = '4';  // byte 3 = 0x04
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Game g = layerGame("pads-marker" + std::to_string(n++));
    e2e::copyFile(e2e::testgameFile("larp-psreader.exe"), g.dir + L"\\larp.exe");
    const std::string rest = c.pad == 0 ? kDualSense : kSwitchPro;
    const std::string press = c.pad == 0 ? kDualSenseCross : switchB;
    const std::wstring env = std::wstring(c.env) + pressedHid(c.pad, rest, press);
    // Without emulation nothing ends the run early: it stops at the bound of 12 s of held presses.
    const std::wstring args = L"--load-hook --fps 60 --key-at 5 124 down --key-at 6 124 up --frames " +
                              std::wstring(c.emulated ? L"1000000" : L"800");
    e2e::Run r = e2e::run(g, L"larp.exe", args, 120000, env, "larp: xinput user 0 buttons 0x1000",
                          g.dir + L"\\larp.log");
    EXPECT_FALSE(r.timedOut);
    auto log = e2e::hookLog(g);
    EXPECT_EQ(e2e::count(log, kEmulated), c.emulated ? 1 : 0)
        << e2e::joined(log);
    const char* reads = c.env[0] ? "but LARP_DUALSENSE turns it off" : "It reads these itself, so Lumicade never shows "
                                                                       "them to it as an Xbox pad: DualShock 4, DualSense";
    if (c.env[0]) {
      EXPECT_EQ(e2e::count(log, "[Lumicade] pads: PlayStation and Switch Pro pads the layer doesn't read are shown to "
                                "it as an Xbox pad"),
                1)
          << e2e::joined(log);
    } else {
      EXPECT_EQ(e2e::count(log, reads), 1) << e2e::joined(log);
      EXPECT_EQ(e2e::count(log, "[Lumicade] pads: the other pads the layer doesn't read are shown to it as an Xbox pad"),
                1);
    }
  }
}

// How the layer gets a DualSense decides the emulation: a host that reads it
// itself hands the game its presses (learned); SDL3.dll makes every kind the
// layer's (none emulated unless pad_emulation=2); without the game's GameInput
// nothing tells, and the emulation gives up.
TEST(PadsHidE2e, TheLayersOwnWayToThePadDecidesTheEmulation) {
  const char kSdl[] = "[Lumicade] pads: the layer loaded SDL3.dll, which reads DualShock 4, DualSense and Switch Pro "
                      "pads. It reads these itself, so Lumicade never shows them to it as an Xbox pad: DualShock 4, "
                      "DualSense, Switch Pro controller";
  const char kLearned[] = "[Lumicade] pads: the layer reads your DualSense itself (the game gets its presses): it isn't "
                          "shown to it as an Xbox pad";
  const char kNoGameInput[] = "[Lumicade] pads: without the game's GameInput Lumicade can't tell whether the layer reads "
                              "your DualSense: no Xbox pad emulation (DS4Windows or Steam Input for the game)";
  struct Case {
    const char* what;
    const char* image;
    const wchar_t* args;
    const char* settings;
    const char* stopAt;  // in the hook's log, else larp.log's emulated press
    std::vector<const char*> lines;
    bool emulated;
  } cases[] = {
      {"a host reading the DualSense itself", "larp-image-gameinput.exe", L"--read-hid-pad", "", kLearned, {kLearned},
       false},
      {"SDL3.dll loaded", "larp-image-gameinput.exe", L"--load SDL3.dll --frames 800", "", nullptr, {kSdl}, false},
      {"SDL3.dll loaded, pad_emulation=2", "larp-image-gameinput.exe", L"--load SDL3.dll", "pad_emulation=2\n",
       nullptr, {" (pad_emulation=2 shows them anyway)"}, true},
      {"no GameInput in the game", "larp-image-game.exe", L"", "", kNoGameInput, {kNoGameInput}, false},
  };
  const std::wstring env = pressedHid(0, kDualSense, kDualSenseCross);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Game g = layerGame("pads-way" + std::to_string(n++), c.image);
    if (c.settings[0]) e2e::writeText(g.mods() + L"\\Lumicade\\settings.ini", c.settings);
    std::wstring args = L"--load-hook " + std::wstring(c.args) + L" --fps 60 --key-at 5 124 down --key-at 6 124 up";
    if (!wcsstr(c.args, L"--frames")) args += L" --frames 1000000";
    e2e::Run r = c.stopAt ? e2e::run(g, L"larp.exe", args, 120000, env, c.stopAt)
                          : e2e::run(g, L"larp.exe", args, 120000, env, "larp: xinput user 0 buttons 0x1000",
                                     g.dir + L"\\larp.log");
    EXPECT_FALSE(r.timedOut);
    auto log = e2e::hookLog(g);
    for (const char* line : c.lines) EXPECT_EQ(e2e::count(log, line), 1) << line << "\n" << e2e::joined(log);
    EXPECT_EQ(e2e::count(log, kEmulated), c.emulated ? 1 : 0) << e2e::joined(log);
  }
}

// An Xbox pad plugged in (the loader's test build forwards XInput to the
// stand-in's scripted pads) while the DualSense is emulated: the reader's
// probe, every 30 s, turns the emulated pad off.
TEST(PadsHidE2e, ARealXboxPadEndsTheEmulatedOne) {
  e2e::Game g = layerGame("pads-xbox", "larp-image-gameinput.exe", true);
  const std::wstring env = pressedHid(0, kDualSense, kDualSenseCross) + L"\nTORVALEN_LOADER_SYSTEM_XINPUT=" + g.dir +
                           L"\\tgpads.dll";
  const char kOff[] = "[Lumicade] pads: the emulated Xbox pad is off: an XInput pad (Xbox, DS4Windows or Steam Input) "
                      "is connected";
  // The Xbox pad comes once the emulation began: the driver starts the
  // stand-in's input on the emulation's line.
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 std::string("wait-log ") + kEmulated + "\nstart-input XboxPad\n");
  e2e::Run r = e2e::run(g, L"larp.exe",
                        L"--load-hook --frames 1000000 --fps 60 --input-start-event XboxPad --pad-at 1 0 0 0 0 0 0 0 0",
                        150000, env, kOff);
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int on = e2e::find(log, kEmulated);
  ASSERT_GE(on, 0) << e2e::joined(log);
  EXPECT_GT(e2e::find(log, kOff, on), on) << e2e::joined(log);
}

// A plug-in reload while the DualSense is emulated (the driver asks for it
// once the emulation's line is in the log): the next copy finds the emulated
// pad through the stubs and carries it on.
TEST(PadsHidE2e, TheEmulatedPadIsCarriedOnAfterAReload) {
  e2e::Game g = layerGame("pads-emu-reload");
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt", std::string("wait-log ") + kEmulated + "\nreload\n");
  const std::wstring env = pressedHid(0, kDualSense, kDualSenseCross);
  const char kCarried[] = "[Lumicade] pads: carrying on the emulated Xbox pad of the copy before";
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 1000000 --fps 60 --key-at 5 124 down --key-at 6 124 up",
                        150000, env, kCarried);
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int on = e2e::find(log, kEmulated);
  ASSERT_GE(on, 0) << e2e::joined(log);
  const int reloaded = e2e::find(log, "plugins unloaded (", on);
  ASSERT_GT(reloaded, on) << e2e::joined(log);
  EXPECT_GT(e2e::find(log, kCarried, reloaded), reloaded) << e2e::joined(log);
  EXPECT_GT(e2e::find(log, "[Lumicade] driver: resumed after a reload at line 3", reloaded), reloaded);
  // Carried on, not decided again.
  EXPECT_EQ(padsLines(log, kEmulated), 1) << e2e::joined(log);
}

// RB, then d-pad Left 50 ms later, on an Xbox pad (the loader's test build
// forwards XInput to the stand-in's scripted pads, which the host hands the
// game through GameInput): the menu opens, and the game's pad reading never
// shows either button.
TEST(PadsHidE2e, RBThenLeftOpensTheMenuAndNeitherReachesTheGame) {
  e2e::Game g = layerGame("pads-combo", "larp-image-gameinput.exe", true);
  const std::wstring env = L"TORVALEN_LOADER_SYSTEM_XINPUT=" + g.dir + L"\\tgpads.dll";
  // The pad's input starts once the menu is ready, the game's pad reading
  // hooked and the overlay over the game window (the menu reads pads while the
  // game is in view).
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] {
    while (!stop && !started) {
      auto log = e2e::hookLog(g);
      if (e2e::find(log, "opens the menu") >= 0 && e2e::find(log, "reading table(s) hooked") >= 0 &&
          e2e::find(log, "overlay: covering window") >= 0 && e2e::setProcessEvent(L"larp.exe", L"Local\\PadsCombo-"))
        started = true;
      Sleep(20);
    }
  });
  // Connected at once, pressed later: the hook tries an absent pad again every 2 s.
  e2e::Run r = e2e::run(g, L"larp.exe",
                        L"--load-hook --frames 100000 --fps 60 --input-start-event PadsCombo --end-after 320 "
                        L"--pad-at 0 0 0 0 0 0 0 0 0 --pad-at 200 0 0x0200 0 0 0 0 0 0 "
                        L"--pad-at 203 0 0x0204 0 0 0 0 0 0 --pad-at 240 0 0 0 0 0 0 0 0",
                        150000, env);
  stop = true;
  starter.join();
  EXPECT_FALSE(r.timedOut);
  ASSERT_TRUE(started);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(e2e::find(dump, "input-sent 203 pad 0 0x0204 ok"), 0) << e2e::joined(dump);
  EXPECT_GE(e2e::find(log, "[Lumicade] driver: menu open"), 0) << e2e::joined(log);
  EXPECT_GT(e2e::after(dump, "gameinput pad reads "), 0) << e2e::joined(dump);
  // GameInput's RB is 0x0800, d-pad Left 0x0100.
  EXPECT_EQ(e2e::find(dump, "gameinput-bit 0x0800 "), -1) << e2e::joined(dump);
  EXPECT_EQ(e2e::find(dump, "gameinput-bit 0x0100 "), -1) << e2e::joined(dump);
}

// The menu unloaded while the DualSense is emulated (once the emulated pad's
// press reached the layer, the plug-in file is moved away and the hook's
// console asks for a reload): the layer's XInput user 0 goes away within 1 s,
// as the stubs stay but nothing renews them.
TEST(PadsHidE2e, TheEmulatedPadIsGoneWithin1sOfAnUnload) {
  e2e::Game g = layerGame("pads-emu-unload");
  const std::wstring env = pressedHid(0, kDualSense, kDualSenseCross);
  std::atomic<bool> stop{false}, moved{false};
  std::thread mover([&] {
    while (!stop && !moved) {
      if (e2e::find(e2e::lines(g.dir + L"\\larp.log", false), "larp: xinput user 0 buttons 0x1000 at ") >= 0 &&
          MoveFileW((g.mods() + L"\\Lumicade.asi").c_str(), (g.mods() + L"\\Lumicade.off").c_str())) {
        moved = true;
        e2e::writeText(g.mods() + L"\\TorvConsole.run", "reload\n");
      }
      Sleep(20);
    }
  });
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 1000000 --fps 60 --key-at 5 124 down --key-at 6 124 up",
                        150000, env, "larp: xinput user 0 not connected", g.dir + L"\\larp.log");
  stop = true;
  mover.join();
  EXPECT_FALSE(r.timedOut);
  ASSERT_TRUE(moved);
  auto log = e2e::hookLog(g);
  auto larp = e2e::lines(g.dir + L"\\larp.log", false);
  EXPECT_GE(e2e::find(log, "plugins unloaded (1)"), 0) << e2e::joined(log);
  const int on = e2e::find(larp, "larp: xinput user 0 buttons 0x1000 at ");
  const int unloaded = e2e::find(larp, "larp: Lumicade.asi unloaded at ", on);
  const int gone = e2e::find(larp, "larp: xinput user 0 not connected at ", on);
  ASSERT_GE(on, 0) << e2e::joined(larp);
  ASSERT_GT(unloaded, on) << e2e::joined(larp);
  ASSERT_GT(gone, unloaded) << e2e::joined(larp);
  const long long unloadedAt = e2e::after(larp, "larp: Lumicade.asi unloaded at ");
  const long long goneAt = e2e::after(larp, "larp: xinput user 0 not connected at ");
  EXPECT_LE(goneAt - unloadedAt, 1000 + 50) << e2e::joined(larp);
}

}  // namespace
