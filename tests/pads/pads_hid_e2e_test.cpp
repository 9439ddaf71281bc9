// The pad reader in the menu driver build over the stand-in's scripted HID
// pads: each pad read once per path, the one that can't be opened named
// once, a press naming the family, an unplugged pad's line.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

namespace {
using e2e::winPath;

// Recorded reports: a DualSense on USB at rest and with Cross held, a Switch
// Pro controller's full report at rest.
const char kDualSense[] = "01808080800000000800000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
const char kDualSenseCross[] = "01808080800000002800000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
const char kSwitchPro[] = "30009000000000088000088000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";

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
  e2e::Game g = e2e::makeGame("pads-emulated", {});
  e2e::installMenu(g, winPath(DRIVER_ASI), winPath(MENU_DATA));
  e2e::copyFile(e2e::testgameFile("larp-image-gameinput.exe"), g.dir + L"\\larp-image-game.exe");
  DeleteFileW((g.dir + L"\\larp.log").c_str());
  std::string script = std::string("0@0=") + kDualSense;
  for (int at : {1000, 1600, 2200}) script += ";0@" + std::to_string(at) + "=" + kDualSenseCross + ";0@" +
                                              std::to_string(at + 300) + "=" + kDualSense;
  script += std::string(";0@2800=") + kDualSenseCross;  // held from here on
  const std::wstring env = L"TG_HID=" + std::wstring(script.begin(), script.end());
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

}  // namespace
