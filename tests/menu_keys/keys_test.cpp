// The key table and the input frame: auto-repeat, keys held when the menu
// opens, stuck keys, pad presses from two sources, the menu combo.
#include <cmath>
#include <vector>

#include "keys_fixture.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"

namespace {
using keysfx::Keys;

// Drives ui::inputFrame alone, without the rest of the menu's tick. The clock in seconds and the
// fake tick count in milliseconds have to move together, since holds are measured on the first and
// pad presses from two sources are compared on the second.
struct Input : Keys {
  double now = 100.0;
  void frame(double step = 0.016) {
    now += step;
    // Rounded, not cut: a product just under a whole number would lose a millisecond, and the 299
    // and 300 ms cases below need exact counts.
    keysfx::ticks += uint32_t(std::lround(step * 1000));
    ui::inputFrame(now);
  }
  const ui::NavAction& nav(int a) { return ui::navAction(a); }
};

// The notice without its key name, so that counting it finds the notices of every key.
const char kStuck[] = "reads as held, so the menu leaves it alone. If you aren't pressing it, Windows missed its release";

TEST_F(Input, HeldDownRepeatsAfterTheDelayThenFaster) {
  ui::setOpen(true);
  ui::inputFrame(now);  // the menu opened with nothing held
  // The first frame below runs 1 ms on, so this is the time at which the press is first seen and
  // fires[0] comes out near 0.
  const double start = now + 0.001;
  keysfx::press(40);
  std::vector<double> fires;
  // With 1 ms frames a repeat can be late by about one frame, which the 1.5 ms tolerance covers.
  // Expected times are 0, 0.32, 0.395 and so on by 0.075 up to 1.22, then every 0.03 until 2.0,
  // which leaves about 25 fast repeats.
  while (now < start + 2.0) {
    frame(0.001);
    if (nav(ui::kNavDown).fire) fires.push_back(now - start);
  }
  ASSERT_GE(fires.size(), 10u);
  EXPECT_NEAR(fires[0], 0.0, 0.0015);
  EXPECT_NEAR(fires[1], 0.32, 0.0015);
  size_t fast = 0;
  for (size_t i = 2; i < fires.size(); ++i) {
    const double gap = fires[i] - fires[i - 1];
    // The gap is chosen when the previous repeat fires: 0.075 s while the hold
    // is 1.2 s old or younger, 0.03 s after.
    const double want = fires[i - 1] > 1.2 ? 0.03 : 0.075;
    EXPECT_NEAR(gap, want, 0.0015) << "repeat " << i << " at " << fires[i];
    if (want == 0.03) ++fast;
  }
  EXPECT_GT(fast, 10u);
  // Pressed belongs to the first frame of a hold alone, while held lasts until the release.
  EXPECT_TRUE(nav(ui::kNavDown).pressed == false && nav(ui::kNavDown).held);
  keysfx::release(40);
  frame();
  EXPECT_FALSE(nav(ui::kNavDown).held);
  EXPECT_FALSE(nav(ui::kNavDown).fire);
}

TEST_F(Input, ArrowHeldEightSecondsIsSetAsideAndNamedOnce) {
  ui::setOpen(true);
  ui::inputFrame(now);
  keysfx::press(37);
  const double start = now;
  double lastFire = 0.0;
  // Runs 4 s past the 8 s limit, so a repeat that came after it would move lastFire beyond 8.1.
  // Near the limit the repeats are about two 16 ms frames apart, so the last one falls within 0.1
  // s of it.
  while (now < start + 12.0) {
    frame();
    if (nav(ui::kNavLeft).fire) lastFire = now - start;
  }
  EXPECT_GT(lastFire, 7.9);
  EXPECT_LT(lastFire, 8.1) << "no repeat after the 8 s hold";
  EXPECT_FALSE(nav(ui::kNavLeft).held);
  EXPECT_TRUE(ui::keyState().heldIgnored[37]);
  EXPECT_EQ(keysfx::countLog("[Lumicade] Left reads as held, so the menu leaves it alone. If you aren't pressing "
                             "it, Windows missed its release: press Left and let go once."),
            1);
  // Released and held again: the warning is not repeated in this run.
  keysfx::release(37);
  // The release takes the key off the ignored list, which makes the next press an ordinary one.
  frame();
  EXPECT_FALSE(ui::keyState().heldIgnored[37]);
  // This hold lasts about 18 s, well past the 8 s that brought the first notice, so a count of one
  // shows that the notice is limited per run and not per hold.
  keysfx::press(37);
  while (now < start + 30.0) frame(0.05);
  EXPECT_EQ(keysfx::countLog(kStuck), 1);
}

TEST_F(Input, PadKeysHeldNeverShowTheStuckNotice) {
  keysfx::press(205);  // d-pad Left from the hook
  keysfx::press(104);  // Num 8
  // This frame sees both keys down with the menu still closed. Without it they would count as
  // pressed in the opening frame and would not be ignored.
  frame();
  ui::setOpen(true);
  frame();  // both held since before the menu opened
  EXPECT_TRUE(ui::keyState().heldIgnored[205]);
  EXPECT_TRUE(ui::keyState().heldIgnored[104]);
  const double start = now;
  while (now < start + 15.0) frame(0.05);
  // One notice for Num 8 and one in total: together the two counts prove that key 205 got none.
  EXPECT_EQ(keysfx::countLog("Num 8 reads as held"), 1);
  EXPECT_EQ(keysfx::countLog(kStuck), 1) << "the pad key gets no notice";
  EXPECT_FALSE(nav(ui::kNavLeft).held);
}

TEST_F(Input, EnterHeldWhileTheMenuOpensDoesNothingUntilReleased) {
  keysfx::press(13);
  frame();
  EXPECT_TRUE(nav(ui::kNavSelect).pressed) << "closed menu: Enter is an ordinary press";
  ui::setOpen(true);
  // The key stays ignored for as long as it is held, not just in the opening frame.
  for (int i = 0; i < 5; ++i) {
    frame();
    EXPECT_FALSE(nav(ui::kNavSelect).pressed);
    EXPECT_FALSE(nav(ui::kNavSelect).held);
  }
  keysfx::release(13);
  frame();
  keysfx::press(13);
  frame();
  EXPECT_TRUE(nav(ui::kNavSelect).pressed);
  // A key pressed in the frame the menu opens is not held from before.
  keysfx::release(13);
  ui::setOpen(false);
  frame();
  // No frame runs between this press and the opening, so the first frame to see the key is already
  // one with the menu open. Key 101 drives Select just as Enter does.
  keysfx::press(101);
  ui::setOpen(true);
  frame();
  EXPECT_TRUE(nav(ui::kNavSelect).pressed);
}

// The same button can arrive as a hook key event and in the pad reading. Two presses from
// different sources less than 300 ms apart are one press; at exactly 300 ms they are two.
TEST_F(Input, PadButtonFromHookAndOwnReadingCountsOnce) {
  keysfx::padAnswers = true;
  struct Case {
    const char* what;
    bool hookFirst;
    int apartMs;  // between the two presses
    int presses;
  } cases[] = {
      {"hook, then own reading 100 ms later", true, 100, 1},
      {"own reading, then hook 100 ms later", false, 100, 1},
      {"hook, then own reading 299 ms later", true, 299, 1},
      {"hook, then own reading 300 ms later", true, 300, 2},
      {"own reading, then hook 299 ms later", false, 299, 1},
      {"own reading, then hook 300 ms later", false, 300, 2},
  };
  for (const Case& c : cases) {
    // The reset and a frame with no button down keep the last case's press from merging with this
    // one's.
    ui::resetKeys();
    keysfx::pad.buttons = 0;
    frame();
    int presses = 0;
    auto step = [&]() {
      frame(0.001);
      if (ui::keyPressed(195)) ++presses;
    };
    if (c.hookFirst) {
      keysfx::press(195);
      step();
      keysfx::release(195);
      // For 100 ms: the hook's press comes at T, the step makes it T+1, 98 more give T+99, and the
      // next step reads the pad at T+100.
      keysfx::ticks += uint32_t(c.apartMs - 2);  // the next step adds 1 ms, the one before did
      keysfx::pad.buttons = 0x1000;
      step();
    } else {
      keysfx::pad.buttons = 0x1000;
      step();
      keysfx::pad.buttons = 0;
      step();
      // For 100 ms: the pad press is read at T+1 and its release at T+2, 99 more give T+101, and
      // the hook's press comes right then, 100 ms after the first.
      keysfx::ticks += uint32_t(c.apartMs - 1);
      keysfx::press(195);
      step();
      keysfx::release(195);
    }
    // One more step, so a second press that shows up a frame late is still counted.
    step();
    EXPECT_EQ(presses, c.presses) << c.what;
    EXPECT_TRUE(ui::keyState().lastPressWasPad) << c.what;
  }
}

TEST_F(Input, RbThenDpadLeftTogglesWithoutMovingLeft) {
  ui::padComboWindow = 0;
  struct Case {
    const char* what;
    bool own;  // the own reading, else the hook's pad keys
  } cases[] = {{"own reading", true}, {"hook pad keys", false}};
  for (const Case& c : cases) {
    ui::resetKeys();
    keysfx::padAnswers = c.own;
    // The pad reading takes the whole mask, but the hook sends changes. So the second way sends an
    // event only for a button whose state differs: going from 0x0200 to 0x0204 presses 205 and
    // sends nothing for 199, which is already down.
    auto set = [&](uint16_t buttons) {
      if (c.own) {
        keysfx::pad.buttons = buttons;
        return;
      }
      const int keys[2] = {199, 205};
      const uint16_t bits[2] = {0x0200, 0x0004};
      for (int i = 0; i < 2; ++i) {
        const bool want = (buttons & bits[i]) != 0;
        if (want && !ui::keyDown(keys[i])) keysfx::press(keys[i]);
        if (!want && ui::keyDown(keys[i])) keysfx::release(keys[i]);
      }
    };
    set(0x0200);
    frame();
    EXPECT_FALSE(nav(ui::kNavMenu).pressed) << c.what;
    set(0x0204);
    frame();
    EXPECT_TRUE(nav(ui::kNavMenu).pressed) << c.what;
    // The d-pad press that completes the combo is used up by it. If it also moved left, opening
    // the menu would change the row under the cursor.
    EXPECT_FALSE(nav(ui::kNavLeft).fire) << c.what;
    EXPECT_FALSE(nav(ui::kNavLeft).held) << c.what;
    frame();
    EXPECT_FALSE(nav(ui::kNavMenu).pressed) << c.what << ": once";
    EXPECT_TRUE(nav(ui::kNavMenu).held) << c.what;
    set(0);
    frame();
    set(0x0004);
    // Both buttons were up for a frame, so nothing of the combo is left and the d-pad has its own
    // meaning back.
    frame();
    EXPECT_TRUE(nav(ui::kNavLeft).fire) << c.what << ": d-pad Left alone moves left";
    EXPECT_FALSE(nav(ui::kNavMenu).pressed) << c.what;
    set(0);
    frame();
  }
}

// While text is being typed the menu's keyboard key does nothing, since it could be part of the
// input, but the pad combo still works. The combo comes in here as hook key events, because the
// pad reading fails by default.
TEST_F(Input, TypingKeepsTheMenuKeyButNotTheCombo) {
  ui::padComboWindow = 0;
  ui::setTyping(true);
  keysfx::press(118);  // F7, the menu's key
  frame();
  EXPECT_FALSE(nav(ui::kNavMenu).pressed);
  keysfx::press(199);
  frame();
  keysfx::press(205);
  frame();
  EXPECT_TRUE(nav(ui::kNavMenu).pressed);
}

TEST_F(Input, GameOutOfViewEmptiesThePadMasks) {
  keysfx::padAnswers = true;
  keysfx::pad = ui::PadReading{0x1201, 200, 0};
  frame();
  // The left trigger at 200 counts as a button and adds the bit 0x0400 to the mask: 0x1201 becomes
  // 0x1601.
  EXPECT_EQ(ui::padButtons().buttons, 0x1201 | 0x0400);
  // Set by hand to show that an ignored button stays ignored while it is held and the game is in
  // view.
  ui::padButtons().ignored = 0x0200;
  frame();
  EXPECT_EQ(ui::padButtons().ignored, 0x0200);
  // The pad still reports the same buttons. Only the view changes, so the emptied masks come from
  // that alone.
  keysfx::visible = false;
  frame();
  EXPECT_EQ(ui::padButtons().buttons, 0);
  EXPECT_EQ(ui::padButtons().ignored, 0);
  EXPECT_FALSE(ui::keyDown(195)) << "own presses read as released";
  EXPECT_FALSE(ui::keyDown(203));
  EXPECT_FALSE(nav(ui::kNavSelect).held);
  EXPECT_FALSE(nav(ui::kNavUp).held);
}

// The trigger goes on above 128 and off at 64 or below, and keeps its state in between. So 65
// stays on after 129, while 128 stays off after 64; a finger resting near one limit can't make it
// flicker.
TEST_F(Input, TriggerLatchesAndKeyCodes) {
  keysfx::padAnswers = true;
  const struct {
    uint8_t lt;
    bool on;
  } steps[] = {{100, false}, {129, true}, {65, true}, {64, false}, {128, false}};
  for (const auto& s : steps) {
    keysfx::pad.leftTrigger = s.lt;
    frame();
    EXPECT_EQ((ui::padButtons().buttons & 0x0400) != 0, s.on) << int(s.lt);
  }
  // Codes of 256 and more are dropped; outside 1 to 255 nothing reads held.
  keysfx::press(300);
  keysfx::press(0);
  frame();
  EXPECT_FALSE(ui::keyDown(300));
  EXPECT_FALSE(ui::keyPressed(0));
  EXPECT_EQ(ui::keyPressModifiers(-1), 0);
  keysfx::press(16);
  keysfx::press(65, true);
  frame();
  // Shift (4) is held as a key of its own and Alt (2) came as a flag on this key's event. The
  // press remembers both, but modifiersNow gives just Shift, as no Alt key is down.
  EXPECT_EQ(ui::keyPressModifiers(65), 4 | 2);
  EXPECT_EQ(ui::modifiersNow(), 4);
}

}  // namespace
