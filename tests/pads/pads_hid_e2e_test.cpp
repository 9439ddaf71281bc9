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

}  // namespace
