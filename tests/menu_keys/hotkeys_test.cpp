// Hotkey resolution per layer, the trigger test, key names, pad combos and
// the keys others keep.
#include <random>

#include "app/app.h"
#include "core/clock.h"
#include "core/notices.h"
#include "hook_double.h"
#include "keys_fixture.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"

namespace {
using keysfx::Keys;
using keysfx::layerOf;
// F1 starts at 112 and the rest count up by one, so F12 is 123. The values are Windows virtual-key
// codes, which lets tests compare them directly with plain numbers such as 45 or 192.
enum { F1 = 112, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Home = 36, End = 35, Eq = 187 };

struct Resolution : Keys {};

// The automatic keys of hotkeys 0, 1, 2, 3, 4, 10 and 14 per layer column.
TEST_F(Resolution, AutomaticKeysPerLayerAndLarpVariant) {
  struct Case {
    const char* what;
    // The rows show the order of layerOf's arguments: the kind (0 none, 1 darner, 2 larp, 3 Vodka,
    // 4 SHADDER), then flags for MiniXS, Vrel, larp-more-better and bandaid. With several flags
    // set, the earliest one decides the keys.
    ui::LayerInfo layer;
    // Column i belongs to ids[i], not to hotkey i: the last two columns are hotkeys 10 and 14.
    // Darner's first column is F6 and not F7 because darner keeps F7 for itself, as
    // ReservedKeyWordsPerLayer checks.
    int keys[7];
  } cases[] = {
      {"no layer", layerOf(0), {F7, F8, F9, F11, F5, F6, Eq}},
      {"darner", layerOf(1), {F6, F10, F9, F11, F5, F12, Eq}},
      {"larp", layerOf(2), {F4, F3, F1, F11, F12, Home, Eq}},
      {"bandaid: plain larp keys", layerOf(2, false, false, false, true), {F4, F3, F1, F11, F12, Home, Eq}},
      {"larp-more-better", layerOf(2, false, false, true), {F4, F3, F1, F11, End, Home, Eq}},
      {"Vrel", layerOf(2, false, true), {F5, F8, Home, F11, F12, End, Eq}},
      {"MiniXS", layerOf(2, true), {F4, F2, Home, F11, End, F9, Eq}},
      {"MiniXS wins over Vrel and larp-more-better", layerOf(2, true, true, true), {F4, F2, Home, F11, End, F9, Eq}},
      {"Vrel wins over larp-more-better", layerOf(2, false, true, true), {F5, F8, Home, F11, F12, End, Eq}},
      {"Vodka", layerOf(3), {F4, F3, F2, F11, F12, F1, Eq}},
      {"SHADDER", layerOf(4), {F4, F3, F2, Home, F12, F1, Eq}},
  };
  const int ids[7] = {0, 1, 2, 3, 4, 10, 14};
  for (const Case& c : cases) {
    ui::useLayer(&c.layer);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(ui::hotkeyKey(ids[i]), c.keys[i]) << c.what << ", hotkey " << ids[i];
    // These hotkeys have no automatic key in any of the layers, and 0 means no key. With the seven
    // in ids and hotkey 11 they cover 0 to 14, so a new default must be added to this test.
    for (int id : {5, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(ui::hotkeyKey(id), 0) << c.what << ", hotkey " << id;
    EXPECT_EQ(ui::hotkeyKey(11), 45) << c.what << ": the hook's reload key";
  }
}

// Automatic keys give way in a chain. In the first row hotkey 1 takes F7, so the menu falls back
// to F5; that was first person's key, so first person moves on to F4. A chosen key stays put
// unless it is reserved or outside the table, in which case the hotkey is treated as automatic.
TEST_F(Resolution, SettingsReservedKeysAndTheHooksKeys) {
  struct Set {
    int id, value;
  };
  struct Expect {
    int id, key;
  };
  struct Case {
    const char* what;
    ui::LayerInfo layer;
    std::vector<Set> settings;
    int reloadKey;
    std::vector<Expect> expect;
  } cases[] = {
      {"clean_key F7 moves the menu to F5 and first person to F4", layerOf(0), {{1, F7}}, 45,
       {{0, F5}, {1, F7}, {4, F4}, {2, F9}, {3, F11}, {10, F6}}},
      {"SHADDER keeps F8: the menu gets its automatic F4", layerOf(4), {{0, F8}}, 45, {{0, F4}}},
      {"darner: menu_key F6 stays, the others keep their defaults", layerOf(1), {{0, F6}}, 45,
       {{0, F6}, {1, F10}, {2, F9}, {3, F11}, {4, F5}, {10, F12}}},
      {"the hook's reload key on F5: first person moves to F4", layerOf(0), {}, F5, {{4, F4}, {11, F5}, {0, F7}}},
      {"none gives no key; the others dodge nothing of it", layerOf(0), {{4, -1}}, 45, {{4, 0}, {10, F6}}},
      {"a key outside the table counts as automatic", layerOf(0), {{0, 65}}, 45, {{0, F7}}},
      {"the hook's console key counts as reserved", layerOf(0), {{0, 192}}, 45, {{0, F7}}},
      {"a chosen key is taken from automatic hotkeys before it", layerOf(0), {{10, F7}}, 45, {{0, F5}, {4, F4}, {10, F7}}},
      {"hotkey 11's own setting is not used", layerOf(0), {{11, F3}}, 45, {{11, 45}, {0, F7}}},
  };
  for (const Case& c : cases) {
    // Settings and hook keys are shared state that outlives a row. Without the reset, a key chosen
    // in one row would still push automatic keys aside in the next.
    ui::resetHotkeySettings();
    ui::useLayer(&c.layer);
    hookdouble::hookKeys[1] = c.reloadKey;
    // A value above 0 is a chosen key, 0 asks for the automatic one and -1 means none, which
    // hotkeyKey reports as 0.
    for (const Set& s : c.settings) ui::hotkeyKeys[s.id] = s.value;
    for (const Expect& e : c.expect) EXPECT_EQ(ui::hotkeyKey(e.id), e.key) << c.what << ", hotkey " << e.id;
  }
}

TEST_F(Resolution, HookWithoutTheKeyExportsAnswersItsDefaults) {
  // Slot 0 alone tells the double to act as a hook without these exports. All three lookups then
  // answer from built-in defaults, and setting a key fails.
  hookdouble::hookKeys[0] = -2;  // the pair is missing
  EXPECT_EQ(ui::hookKey(0), 192);
  EXPECT_EQ(ui::hookKey(1), 45);
  EXPECT_EQ(ui::hookKey(2), 0);
  EXPECT_FALSE(ui::hookCanSetKey());
  EXPECT_FALSE(ui::setHookKey(1, F5));
  hookdouble::hookKeys[0] = 300;  // a key outside 1 to 255 reads as none
  EXPECT_EQ(ui::hookKey(0), 0);
  // A valid console key brings the exports back, which the successful setHookKey below depends on.
  hookdouble::hookKeys[0] = 192;
  // A key whose release would be swallowed: the hook keeps it now, so its
  // release will not come and the swallowing is cancelled.
  ui::swallowedRelease = F5;
  EXPECT_TRUE(ui::setHookKey(1, F5));
  EXPECT_EQ(ui::swallowedRelease, 0);
  EXPECT_EQ(ui::hotkeyKey(11), F5);
  // The ordinary course, with no key handed to the hook: once the press and its release have come
  // through, nothing is left to swallow and the key does not count as held.
  ui::swallowedRelease = 65;
  keysfx::press(65);
  keysfx::release(65);
  EXPECT_EQ(ui::swallowedRelease, 0);
  EXPECT_FALSE(ui::keyDown(65));
  // The hook may have the exports and still refuse a key. The refusal must reach the caller as
  // false, so that the menu does not report a change that was not made.
  hookdouble::acceptKeys = false;
  EXPECT_FALSE(ui::setHookKey(1, F6));
  EXPECT_FALSE(ui::setHookKey(2, F6));
  hookdouble::canReload = false;
  EXPECT_FALSE(ui::hookCanReload());
  EXPECT_FALSE(ui::requestPluginReload());
  hookdouble::canReload = true;
  // The counter belongs to the double and may already hold calls from elsewhere, so only the
  // difference is checked.
  const int before = hookdouble::reloads;
  EXPECT_TRUE(ui::requestPluginReload());
  EXPECT_EQ(hookdouble::reloads, before + 1);
}

// The cached resolution answers what the algorithm as written answers, for
// every layer and many mixes of settings and hook keys, setting by setting.
TEST_F(Resolution, CachedKeysEqualDirectResolution) {
  const ui::LayerInfo layers[] = {layerOf(0), layerOf(1), layerOf(2), layerOf(2, false, false, true),
                                  layerOf(2, false, true), layerOf(2, true), layerOf(3), layerOf(4)};
  // 0 appears three times among the 24 values, so about one setting in eight is automatic and has
  // to dodge the others. The list also holds keys that must be turned down: 65 is outside the
  // table, 192 and 45 are usually the hook's, and 219 is reserved under Vodka and SHADDER.
  const int values[] = {-1, 0, 0, 0, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Home, End, 33, 45, 192, 65, 219, Eq};
  // The fixed seed makes a failing mix repeatable. The standard fixes mt19937's output, and taking
  // the remainder directly avoids the library's distributions, whose results may differ between
  // compilers.
  std::mt19937 rng(1234);
  int compared = 0;
  for (const ui::LayerInfo& l : layers) {
    ui::useLayer(&l);
    for (int mix = 0; mix < 60; ++mix) {
      for (int i = 0; i < ui::kHotkeyCount; ++i) ui::hotkeyKeys[i] = values[rng() % (sizeof values / sizeof values[0])];
      // Every third mix puts the console on F5 and every fourth puts the reload key on F4, so both
      // are moved at once in mixes 0, 12, 24 and so on. The cache has to notice hook keys changing
      // as well as settings.
      hookdouble::hookKeys[0] = mix % 3 ? 192 : F5;
      hookdouble::hookKeys[1] = mix % 4 ? 45 : F4;
      for (int id = 0; id < ui::kHotkeyCount; ++id, ++compared)
        ASSERT_EQ(ui::hotkeyKey(id), ui::hotkeyKeyDirect(id)) << "layer " << l.kind << " mix " << mix << " id " << id;
      // One setting changed between two calls in the same frame.
      ui::hotkeyKeys[mix % ui::kHotkeyCount] = F7;
      // The setting was written straight into the array, with no call to announce it. The cache
      // must therefore detect the change by itself, or it would go on answering from the old
      // settings.
      for (int id = 0; id < ui::kHotkeyCount; ++id) ASSERT_EQ(ui::hotkeyKey(id), ui::hotkeyKeyDirect(id));
    }
  }
  // Guards against loops that silently shrink: 8 layers times 60 mixes times 15 hotkeys is 7200,
  // while 14 hotkeys would give only 6720.
  EXPECT_GT(compared, 7000);
}

struct Trigger : Keys {
  // Key presses and releases take effect in the tests through the next frame(). Each call moves
  // the clock by 16 ms, so the 150 ms combo window spans a little over nine frames.
  void frame() {
    now += 0.016;
    ui::inputFrame(now);
  }
  double now = 10.0;
};

TEST_F(Trigger, KeyComboAndTheReloadHotkey) {
  // With a window of 0 a combo needs no confirmation from the combo-formed callback and fires as
  // soon as its second button goes down. ComboWindowNeedsAFormedCombo covers the other mode.
  ui::padComboWindow = 0;
  keysfx::press(F7);
  frame();
  EXPECT_TRUE(ui::hotkeyPressed(0));
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(0)) << "a press counts for one frame";
  keysfx::release(F7);

  // Hotkey 11 only by its combo, never by the hook's reload key.
  ui::hotkeyPadCombos[11] = 0x0300;  // LB + RB
  keysfx::press(45);
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(11));
  keysfx::release(45);
  // Pad buttons arrive as key codes too: 200 is LB and 199 is RB. LB alone must not fire the
  // combo.
  keysfx::press(200);
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(11));
  keysfx::press(199);
  frame();
  EXPECT_TRUE(ui::hotkeyPressed(11));
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(11)) << "a combo fires on the frame its second button goes down";

  // Typing and key capture silence every hotkey.
  keysfx::release(199);
  // A frame with RB up makes the next press a new one. LB stays held throughout, so RB alone
  // completes the combo again.
  frame();
  keysfx::press(199);
  ui::setTyping(true);
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(11));
  EXPECT_FALSE(ui::padComboPressed(0x0300));
  // Typing blocks the trigger but not the state: padComboDone still reports the combo while
  // padComboPressed does not.
  EXPECT_TRUE(ui::padComboDone(0x0300));
  ui::setTyping(false);
}

// The frame's own two hotkeys: Clean Recording flips on its key (its notice
// only when it goes off); Reload Plugins runs on its pad combination alone.
TEST_F(Trigger, TheFramesCleanRecordingAndReloadHotkeys) {
  ui::padComboWindow = 0;
  ui::clearNotices();
  // The key is asked for and not written out, so the test survives a change of defaults. Without a
  // key the presses below would prove nothing, hence the assert.
  const int key = ui::hotkeyKey(1);
  ASSERT_NE(key, 0);
  auto offNotices = [] {
    int n = 0;
    for (const ui::Notice& x : ui::noticeList()) n += x.text == "Clean recording mode off";
    return n;
  };
  // Notices are not cleared between the passes, so the count runs on: 0 after switching on, 1
  // after switching off. Calling loopHotkeys on the release frame as well shows that one press
  // flips the mode once.
  for (bool on : {true, false}) {
    keysfx::press(key);
    frame();
    app::loopHotkeys();
    keysfx::release(key);
    frame();
    app::loopHotkeys();
    EXPECT_EQ(app::cleanRecording, on);
    EXPECT_EQ(offNotices(), on ? 0 : 1);
  }

  ui::hotkeyPadCombos[11] = ui::parsePadCombo("RB+A");
  // RB is 0x0200 and A is 0x1000, which together make 0x1200.
  ASSERT_EQ(ui::hotkeyPadCombos[11], 0x1200);
  struct Case {
    bool hookReloads;
    int reloads;
    int noExportNotices;
  } cases[] = {{true, 1, 0}, {false, 0, 1}};
  ui::warningNotifications = true;  // the missing export's notice is a warning
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hookReloads);
    hookdouble::canReload = c.hookReloads;
    hookdouble::reloads = 0;
    ui::clearNotices();
    // The log keeps lines from earlier cases, so the check is for exactly one more. That line is
    // expected even when the hook cannot reload; only the reload count and the notice differ.
    const int lines = keysfx::countLog("hotkeys: Reload Plugins (pad)");
    keysfx::press(199);  // RB
    frame();
    app::loopHotkeys();
    keysfx::press(195);  // A
    frame();
    app::loopHotkeys();
    keysfx::release(195);
    keysfx::release(199);
    frame();
    app::loopHotkeys();
    EXPECT_EQ(keysfx::countLog("hotkeys: Reload Plugins (pad)"), lines + 1);
    EXPECT_EQ(hookdouble::reloads, c.reloads);
    int notices = 0;
    for (const ui::Notice& x : ui::noticeList())
      notices += x.text ==
                 "This Torvalen.dll can't reload on a pad combo: install Lumicade 0.11.0's Torvalen.dll (update.bat)";
    EXPECT_EQ(notices, c.noExportNotices);
  }
  ui::warningNotifications = false;
}

TEST_F(Trigger, CtrlF12UnderLarpMoreBetter) {
  struct Case {
    const char* what;
    ui::LayerInfo layer;
    bool ctrl, fires;
  } cases[] = {
      {"larp-more-better, Ctrl+F12", layerOf(2, false, false, true), true, false},
      {"larp-more-better, F12", layerOf(2, false, false, true), false, true},
      {"larp, Ctrl+F12", layerOf(2), true, true},
  };
  for (const Case& c : cases) {
    ui::useLayer(&c.layer);
    // Set by hand because the automatic key under larp-more-better is End, not F12. Holding Ctrl
    // stops F12 there, while plain larp fires with or without it being part of the hotkey.
    ui::hotkeyKeys[4] = F12;
    if (c.ctrl) keysfx::press(17);
    keysfx::press(F12);
    frame();
    EXPECT_EQ(ui::hotkeyPressed(4), c.fires) << c.what;
    keysfx::release(F12);
    keysfx::release(17);
    // This frame sees both keys up, so F12 in the next row counts as a new press.
    frame();
  }
}

TEST_F(Trigger, OpenMenuKeepsCombosOfTheMenuButtons) {
  ui::padComboWindow = 0;
  ui::setOpen(true);
  ui::hotkeyPadCombos[5] = 0x0202;  // RB + d-pad Down
  ui::hotkeyPadCombos[6] = 0x0300;  // LB + RB
  keysfx::press(199);
  frame();
  // Down and LB go down in the same frame while RB is held, so both combos are completed together.
  // Only RB + Down is withheld, since the open menu uses the d-pad itself; LB + RB still fires.
  keysfx::press(204);
  keysfx::press(200);
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(5));
  EXPECT_TRUE(ui::hotkeyPressed(6));
}

TEST_F(Trigger, ComboWindowNeedsAFormedCombo) {
  ui::hotkeyPadCombos[6] = 0x0300;
  keysfx::press(200);
  frame();
  keysfx::press(199);
  frame();
  EXPECT_FALSE(ui::hotkeyPressed(6)) << "window 150 ms and no combo formed in it";
  keysfx::release(199);
  frame();
  // The callback stands in for whatever recognises a combo and is asked with the combo's mask. LB
  // is still held from before, so pressing RB again is enough, and this time the hotkey fires.
  ui::setComboFormed([](int mask) { return mask == 0x0300; });
  keysfx::press(199);
  frame();
  EXPECT_TRUE(ui::hotkeyPressed(6));
  // The callback is global; left in place, it would confirm this combo for later tests too.
  ui::setComboFormed(nullptr);
}

struct Names : Keys {};

TEST_F(Names, KeyNamesAndParsing) {
  struct Case {
    const char* text;
    // 0 means the text was not accepted. Hotkeys take a narrower set than binds: "0x41" is 4 * 16
    // + 1 = 65, the letter A, which a bind accepts and a hotkey refuses. "0x7A" is 122, F11, and
    // suits both.
    int hotkey, bind;
  } cases[] = {
      {"0x7A", 122, 122}, {"0x41", 0, 65},     {" f11 ", 122, 122},  {"PAGE UP", 33, 33}, {"w", 0, 87},
      {"W", 0, 87},       {"Tab", 0, 9},       {"Num 9", 105, 105},  {"=", 187, 187},   {"", 0, 0},
      {"0x", 0, 0},       {"0xZZ", 0, 0},      {"0x2D", 45, 45},     {"\tF5\r\n", 116, 116},
      {"Num 1", 0, 97},   {"Enter", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::parseHotkeyKey(c.text), c.hotkey) << '"' << c.text << '"';
    EXPECT_EQ(ui::parseBindKey(c.text), c.bind) << '"' << c.text << '"';
  }
  EXPECT_EQ(ui::hotkeyKeyName(87), "");
  EXPECT_EQ(ui::bindKeyName(87), "W");
  EXPECT_EQ(ui::hotkeyKeyName(34), "Page Down");
  EXPECT_EQ(ui::hotkeyIniKey(4), "first_person_key");
  EXPECT_EQ(ui::hotkeyPadIniKey(4), "first_person_pad");
  EXPECT_EQ(ui::hotkeyName(14), "Add / Remove Favorite");
  EXPECT_EQ(ui::fallbackKeyName(97), "Num 1");
  EXPECT_EQ(ui::fallbackKeyName(13), "Enter");
  EXPECT_EQ(ui::fallbackKeyName(0xDB), "0xDB");
  EXPECT_EQ(ui::modifierPrefix(7), "Ctrl+Alt+Shift+");
  EXPECT_EQ(ui::modifierPrefix(4), "Shift+");
}

TEST_F(Names, PadCombosPerFamilyAndParsing) {
  util::setPadFamily(0);
  // True asks for the form kept in settings, without spaces and with fixed names; false asks for
  // the form shown to the player, which follows the pad family. 0x0204 is RB (0x0200) plus Left
  // (0x0004).
  EXPECT_EQ(ui::padComboName(0x0204, true), "RB+Left");
  EXPECT_EQ(ui::padComboName(0x0204, false), "RB + Left");
  EXPECT_EQ(ui::padComboName(0x3000, true), "A+B");
  EXPECT_EQ(ui::padComboName(0x0200, true), "") << "one button is no combo";
  EXPECT_EQ(ui::padComboName(0x0207, true), "") << "three buttons are no combo";
  util::setPadFamily(2);
  EXPECT_EQ(ui::padComboName(0x1008, false), "B + Right");
  EXPECT_EQ(ui::padComboName(0x1008, true), "A+Right") << "the settings form keeps the Xbox names";
  util::setPadFamily(1);
  EXPECT_EQ(ui::padComboName(0x0204, false), "R1 + Left");
  EXPECT_EQ(ui::padButtonName(0x4000), "Square");
  EXPECT_EQ(ui::padButtonName(0x4001), "");
  util::setPadFamily(0);

  // Parsing ignores case, outer spaces and order, but needs exactly two different buttons: "RB+RB"
  // leaves one and gives 0. "R1+Left" gives 0 as well, because only the names used in the settings
  // form are read.
  struct Case {
    const char* text;
    int mask;
  } cases[] = {
      {" rb + left ", 0x0204}, {"Right+RB", 0x0208}, {"RB+RB", 0},    {"A+B+X", 0}, {"none", 0},
      {"", 0},                 {"LB+A", 0x1100},     {"lt + rt", 0x0C00}, {"RB+", 0}, {"RB", 0},
      {"view+menu", 0x0030},   {"R1+Left", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::parsePadCombo(c.text), c.mask) << '"' << c.text << '"';
  std::string who;
  EXPECT_TRUE(ui::padComboReservedBy(ui::parsePadCombo("Right+RB"), &who));
  EXPECT_EQ(who, "Quenmoor's menu");
  EXPECT_FALSE(ui::padComboReservedBy(0x0204, &who));

  ui::hotkeyPadCombos[0] = 0x0100;  // one bit: the default
  EXPECT_EQ(ui::hotkeyPadCombo(0), 0x0204);
  EXPECT_EQ(ui::hotkeyPadCombo(1), 0);
  // Cutting off the high bit would leave 0x0300, a valid LB + RB. The whole value must be refused
  // instead, and hotkey 1 has no default combo to fall back on.
  ui::hotkeyPadCombos[1] = 0x10000 | 0x0300;
  EXPECT_EQ(ui::hotkeyPadCombo(1), 0) << "outside 1 to 0xFFFF";
  ui::hotkeyPadCombos[1] = 0x1100;
  EXPECT_EQ(ui::hotkeyPadCombo(1), 0x1100);
}

TEST_F(Names, ReservedKeyWordsPerLayer) {
  struct Case {
    ui::LayerInfo layer;
    int vk;
    const char* who;  // null: not reserved
  } cases[] = {
      {layerOf(0), F5, nullptr},
      {layerOf(0), 192, "Torvalen's console"},
      {layerOf(0), 45, "Torvalen's plugin reload (Settings > Hotkeys > Reload Plugins)"},
      {layerOf(1), F1, "darner's settings menu"},
      {layerOf(1), F7, "darner's hard GPU flush"},
      {layerOf(1), F8, "darner's soft GPU flush"},
      {layerOf(1), F5, nullptr},
      {layerOf(2), F2, "the mouse release in Tavvik's larp"},
      {layerOf(2), F10, "larp's settings menu"},
      {layerOf(2), F1, nullptr},
      {layerOf(2, false, false, true), F9, "larp's performance panel"},
      {layerOf(2, false, false, false, true), F5, "larp's force on-foot toggle"},
      {layerOf(2, false, true), F4, "Vrel's pipeline panel"},
      {layerOf(2, false, true), F6, "larp's mouse release"},
      {layerOf(2, false, true), F5, nullptr},
      {layerOf(2, true), F12, "MiniXS's screenshot"},
      {layerOf(2, true), F10, "MiniXS's settings menu"},
      {layerOf(2, true), F2, nullptr},
      {layerOf(3), F5, "Vodka's Force On-Foot toggle"},
      {layerOf(3), F10, "Vodka's settings menu"},
      {layerOf(3), 219, "Vodka's aim sensitivity"},
      {layerOf(3), 221, "Vodka's aim sensitivity"},
      {layerOf(3), F11, nullptr},
      {layerOf(4), F11, "SHADDER's borderless full screen"},
      {layerOf(4), F8, "SHADDER's vehicle camera auto-center"},
      {layerOf(4), 219, "SHADDER's aim sensitivity"},
      {layerOf(4), F4, nullptr},
      {layerOf(4), 192, "Torvalen's console"},
  };
  for (const Case& c : cases) {
    ui::useLayer(&c.layer);
    // The marker text shows up in the comparison if a key is reported as reserved without its
    // owner being filled in.
    std::string who = "(unset)";
    EXPECT_EQ(ui::keyReservedBy(c.vk, &who), c.who != nullptr) << "layer " << c.layer.kind << " key " << c.vk;
    if (c.who) {
      EXPECT_EQ(who, c.who) << "layer " << c.layer.kind << " key " << c.vk;
    }
  }
  // 0 means no key on both sides, so a plain comparison of the hook's key with the asked key would
  // wrongly call it reserved.
  hookdouble::hookKeys[0] = 0;  // the hook has no console key: nothing reserves 0
  ui::useLayer(nullptr);
  const ui::LayerInfo none;
  ui::useLayer(&none);
  EXPECT_FALSE(ui::keyReservedBy(0));
  EXPECT_FALSE(ui::isHotkeyKeyUsable(0));
  EXPECT_TRUE(ui::isHotkeyKeyUsable(F3));
}

}  // namespace
