// The Spooner's tables: objects.txt lines, the key names and bindings, the
// settings' clamps, the Recent list's text, and the rotation maths.
#include <cmath>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/ini.h"
#include "spawner/spooner.h"
#include "spooner_fixture.h"

using namespace spoonerfx;

namespace {
struct Tables : Fixture {};

using Pairs = std::vector<std::pair<std::string, std::string>>;
}  // namespace

TEST_F(Tables, ObjectsTxtLinesFileTheirEntriesOrAreSkipped) {
  // Fields are trimmed, and " Walls " joins the existing Walls category. A third field that is no
  // key, such as "notakey" or a bare "0x", falls back to the hash of the name, while "0xZZ" drops
  // the line. Comments, lines with one field and blank names are dropped too; fields after the
  // third are ignored.
  const std::vector<std::string> lines = {
      "Walls|wall_a",
      " Walls | wall_b | 0x00000000000000AB ",
      "Walls|wall_c|0X1F",
      "Walls|wall_d|notakey",
      "Walls|wall_e|0xZZ",
      "Walls|wall_f|0x",
      "   # a comment after blanks",
      "#Walls|commented",
      "onefield",
      "Walls| ",
      "",
      "Signs/Street|sign_a|0x2|extra|fields",
      "Walls|wall_dup_first|0xAB",
  };
  std::vector<spooner::Category> tab;
  spooner::parseObjectLines(lines, &tab);
  ASSERT_EQ(tab.size(), 2u);
  EXPECT_EQ(tab[0].name, "Walls");
  EXPECT_EQ(tab[1].name, "Signs/Street");
  struct Want {
    const char* name;
    uint64_t key;
  } walls[] = {{"wall_a", util::nameHash("wall_a")},
               {"wall_b", 0xAB},
               {"wall_c", 0x1F},
               {"wall_d", util::nameHash("wall_d")},
               {"wall_f", util::nameHash("wall_f")},
               {"wall_dup_first", 0xAB}};
  // Six of the Walls lines survive. ASSERT, because the loop below indexes walls by the entry's
  // position and would run past its end on a longer list.
  ASSERT_EQ(tab[0].entries.size(), sizeof walls / sizeof walls[0]);
  for (size_t i = 0; i < tab[0].entries.size(); ++i) {
    EXPECT_EQ(tab[0].entries[i].name, walls[i].name) << i;
    EXPECT_EQ(tab[0].entries[i].key, walls[i].key) << walls[i].name;
  }
  ASSERT_EQ(tab[1].entries.size(), 1u);
  EXPECT_EQ(tab[1].entries[0].key, 2u);
  // The first name of a key wins everywhere else.
  EXPECT_EQ(spooner::objectName(0xAB), "wall_b");
  // Key 0xAB is in the list twice, as wall_b and later as wall_dup_first. Both stay as entries,
  // but the lookup by key gives the earlier name. A key with no entry is shown as 0x and 16 hex
  // digits.
  EXPECT_EQ(spooner::modelTitle(0xAB), "wall_b");
  EXPECT_EQ(spooner::modelTitle(0x77), "0x0000000000000077");
}

TEST_F(Tables, CategoryTitlesJoinTheirParts) {
  // The slash stays in the title, so a nested category reads the same as in objects.txt.
  EXPECT_EQ(spooner::categoryTitle("Signs/Street"), "Signs/Street");
  EXPECT_EQ(spooner::categoryTitle("Walls"), "Walls");
}

TEST_F(Tables, TheKeyNamesAreTheNinetyThreeInTheirOrder) {
  // The order matters as much as the names, because a binding is stored as a position in this
  // list. None must stay at 0, which stands for an unbound action; a name put in the middle would
  // move the bindings after it.
  std::vector<std::string> want = {"None"};
  for (char c = 'A'; c <= 'Z'; ++c) want.push_back(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) want.push_back(std::string(1, c));
  for (const char* n : {"Space", "Shift", "Ctrl", "Alt", "Tab", "Caps Lock", "Enter", "Backspace", "Delete", "Home",
                        "End", "Page Up", "Page Down", "Up", "Down", "Left", "Right"})
    want.push_back(n);
  for (int i = 1; i <= 12; ++i) want.push_back("F" + std::to_string(i));
  for (int i = 0; i <= 9; ++i) want.push_back("Num " + std::to_string(i));
  for (const char* n : {"Num +", "Num -", "Num *", "Num /", "Num .", ";", "=", ",", "-", ".", "/", "`", "[", "\\", "]",
                        "'", "Pause"})
    want.push_back(n);
  // 1 for None, 26 letters, 10 digits, 17 named keys, 12 function keys, 10 number pad digits and
  // 17 signs make 93.
  ASSERT_EQ(want.size(), 93u);
  EXPECT_EQ(spooner::keyNameList(), want);
  // Windows virtual key codes, taken from different parts of the table. F1 to F12 run from 0x70 to
  // 0x7B without a gap, so checking both ends catches a shifted row.
  const int vks[] = {0x20, 0x21, 0x70, 0x7B, 0x60, 0x6F, 0xDC, 0x13};
  const char* names[] = {"Space", "Page Up", "F1", "F12", "Num 0", "Num /", "\\", "Pause"};
  for (size_t i = 0; i < 8; ++i) {
    // The loop checks the code only on a match, so without this flag a name missing from the table
    // would pass unnoticed.
    bool found = false;
    for (const spooner::KeyName& k : spooner::keyNames())
      if (k.name == names[i]) {
        found = true;
        EXPECT_EQ(k.vk, vks[i]) << names[i];
      }
    EXPECT_TRUE(found) << names[i];
  }
}

TEST_F(Tables, BindingsReadTheirKeyNamesAnyCase) {
  // The value is trimmed and compared without regard to case, so " page up " finds "Page Up".
  // "none" is a real entry and unbinds the action, which differs from an unknown name.
  spooner::applySettingsFrom(
      Pairs{{"spooner_key_forward", " page up "}, {"spooner_key_back", "PgUp"}, {"spooner_key_left", "none"}});
  EXPECT_EQ(spooner::actionKeyName("forward"), "Page Up");
  EXPECT_EQ(spooner::actionKey(spooner::actionIndex("forward")), 0x21);
  EXPECT_EQ(spooner::actionKeyName("back"), "S");  // no such name: the default stays
  EXPECT_EQ(spooner::actionKeyName("left"), "(none)");
  EXPECT_EQ(spooner::actionKeyName("delete"), "Delete");
  EXPECT_EQ(spooner::actionKeyName("browser"), "Tab");
  // The table: 27 actions, shared keys as given.
  EXPECT_STREQ(spooner::keyAction(26).id, "browser");
  // On the Controls page actions 0 to 12 are under Camera and 13 to 26 under Editing, so each of
  // these pairs shares one key across the two groups. Equal defaults are allowed here and are no
  // clash.
  EXPECT_EQ(spooner::keyAction(7).defaultKey, spooner::keyAction(16).defaultKey);
  EXPECT_EQ(spooner::keyAction(8).defaultKey, spooner::keyAction(17).defaultKey);
}

TEST_F(Tables, SettingsAreClampedAndDamagedValuesKeepTheDefaults) {
  // One file and the settings it must lead to. Numbers out of range go to the nearest limit: speed
  // 50 becomes 20 and 0.01 becomes 0.05, FOV 5 becomes 20 and 500 becomes 110, move step 9 becomes
  // 6, turn step -3 becomes 0. Text that is no number, or an empty value, leaves the default.
  struct Case {
    Pairs ini;
    float speed, fov;
    int move, turn, style;
  } cases[] = {
      {{}, 1.0f, 60, 2, 2, 1},
      {{{"spooner_speed", "50"}, {"spooner_fov", "5"}, {"spooner_move_step", "9"}, {"spooner_turn_step", "-3"}},
       20, 20, 6, 0, 1},
      {{{"spooner_speed", "0.01"}, {"spooner_fov", "500"}, {"spooner_solid_style", "7"}}, 0.05f, 110, 2, 2, 1},
      {{{"spooner_speed", "fast"}, {"spooner_fov", ""}, {"spooner_move_step", "x"}, {"spooner_solid_style", "0"}},
       1.0f, 60, 2, 2, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from the defaults, so a key it leaves out has to come back as the default
    // and not as the last case's value.
    spooner::resetForTests();
    spooner::applySettingsFrom(c.ini);
    const spooner::Settings& s = spooner::settings();
    EXPECT_FLOAT_EQ(s.speed, c.speed);
    EXPECT_FLOAT_EQ(s.fov, c.fov);
    EXPECT_EQ(s.moveStep, c.move);
    EXPECT_EQ(s.turnStep, c.turn);
    EXPECT_EQ(s.solidStyle, c.style);
  }
  // Set directly, past the clamp that loading applies. moveStepMetres limits the index itself: 9
  // gives the last step, 5 m, and -1 the first, 0.01 m.
  spooner::settings().moveStep = 9;
  EXPECT_FLOAT_EQ(spooner::moveStepMetres(), 5.0f);
  spooner::settings().moveStep = -1;
  EXPECT_FLOAT_EQ(spooner::moveStepMetres(), 0.01f);
}

TEST_F(Tables, SettingsGoRoundTheFileAndKeepOtherKeys) {
  writeData(L"settings.ini", "menu_x=0.5\nspooner_recent=0x00000000000000AA|kept\n");
  // The same object throughout: after the reset and the load further down, s shows the loaded
  // values.
  spooner::Settings& s = spooner::settings();
  // The numbers all differ from the defaults (1, 60, 2, 2 and style 1), so a field that isn't
  // saved or loaded shows up as its default.
  s.speed = 2.5f, s.fov = 75, s.moveStep = 4, s.turnStep = 1, s.freezePlaced = false, s.freezeVehicles = true;
  s.spawnOnGround = false, s.attachSolid = false, s.solidStyle = 0;
  // Position 0 is None. The file gets the word "None", while actionKeyName shows "(none)" for the
  // same binding.
  spooner::binding(spooner::actionIndex("copy")) = 0;
  spooner::saveSettings();
  const std::string text = readData(L"settings.ini");
  EXPECT_NE(text.find("menu_x=0.5\n"), std::string::npos);
  EXPECT_NE(text.find("spooner_speed=2.5000\n"), std::string::npos);
  EXPECT_NE(text.find("spooner_key_copy=None\n"), std::string::npos);
  EXPECT_NE(text.find("spooner_key_forward=W\n"), std::string::npos);
  // Clears the values in memory first; otherwise the checks below would pass without the file
  // being read.
  spooner::resetForTests();
  spooner::loadSettings();
  EXPECT_FLOAT_EQ(s.speed, 2.5f);
  EXPECT_FLOAT_EQ(s.fov, 75);
  EXPECT_EQ(s.moveStep, 4);
  EXPECT_EQ(s.turnStep, 1);
  EXPECT_FALSE(s.freezePlaced);
  EXPECT_TRUE(s.freezeVehicles);
  EXPECT_FALSE(s.spawnOnGround);
  EXPECT_FALSE(s.attachSolid);
  EXPECT_EQ(s.solidStyle, 0);
  EXPECT_EQ(spooner::actionKeyName("copy"), "(none)");
  // This test never pushes a Recent entry: the one found here was in the file beforehand, so the
  // save must have left that line alone and the load must have read it.
  ASSERT_EQ(spooner::recent().size(), 1u);
  EXPECT_EQ(spooner::recent()[0].name, "kept");
}

TEST_F(Tables, RecentKeepsTwentyFourNewestFirstWithoutRepeats) {
  // One more than the list holds. Key 1, the oldest, falls off the end and leaves 25 down to 2.
  for (uint64_t k = 1; k <= 25; ++k) spooner::pushRecent(k, "m" + std::to_string(k));
  ASSERT_EQ(spooner::recent().size(), 24u);
  EXPECT_EQ(spooner::recent().front().key, 25u);
  EXPECT_EQ(spooner::recent().back().key, 2u);  // the first one went
  // A key already in the list moves to the front and takes the new name; its old place goes, so
  // the size stays 24.
  spooner::pushRecent(10, "again");
  EXPECT_EQ(spooner::recent().front().key, 10u);
  EXPECT_EQ(spooner::recent().front().name, "again");
  EXPECT_EQ(spooner::recent().size(), 24u);
  int tens = 0;
  for (const spooner::RecentEntry& r : spooner::recent()) tens += r.key == 10;
  EXPECT_EQ(tens, 1);
  // The same first model again: nothing changes, nothing is written.
  writeData(L"settings.ini", "untouched=1\n");
  // The revision tells whether the list changed. Key 10 is already in front, so "renamed" is
  // ignored, name included, and the marker text in settings.ini stays as it was.
  const int32_t revision = spooner::recentRevision();
  spooner::pushRecent(10, "renamed");
  EXPECT_EQ(spooner::recentRevision(), revision);
  EXPECT_EQ(spooner::recent().front().name, "again");
  EXPECT_EQ(readData(L"settings.ini"), "untouched=1\n");
  // Key 0 stands for no model and is refused before the list is touched.
  spooner::pushRecent(0, "no key");
  EXPECT_EQ(spooner::recentRevision(), revision);
}

TEST_F(Tables, RecentTextRoundTripsAndANameWithASemicolonStaysWhole) {
  spooner::pushRecent(0x2222, "Car");
  spooner::pushRecent(0xABC, "a;b");
  const std::string text = spooner::recentText();
  // A semicolon separates the items, so one inside a name is saved as a comma; otherwise "a;b"
  // would come back cut in two. The newest entry comes first, each key with 16 hex digits.
  EXPECT_EQ(text, "0x0000000000000ABC|a,b;0x0000000000002222|Car");
  const std::string file = readData(L"settings.ini");
  EXPECT_NE(file.find("spooner_recent=" + text + "\n"), std::string::npos);
  spooner::parseRecent(text);
  // Parsing replaces the list; if it added to it, there would be four.
  ASSERT_EQ(spooner::recent().size(), 2u);
  EXPECT_EQ(spooner::recent()[0].name, "a,b");
  EXPECT_EQ(spooner::recent()[1].key, 0x2222u);
  // Malformed items are skipped.
  spooner::parseRecent(";nobar;0x0|zero;0x5| ;0x6|  six ;");
  // Skipped in turn: the empty item before the first semicolon, one without a bar, key 0, and a
  // blank name. Only 0x6 is left, its name trimmed to "six".
  ASSERT_EQ(spooner::recent().size(), 1u);
  EXPECT_EQ(spooner::recent()[0].key, 6u);
  EXPECT_EQ(spooner::recent()[0].name, "six");
}

TEST_F(Tables, WrapDegreesBringsAnglesIntoPlusMinus180) {
  // Whole turns are taken off: 540 - 360 = 180 and -725 + 720 = -5. Both 180 and -180 stay as they
  // are, so the sign at the edge isn't flipped.
  const float cases[][2] = {{0, 0}, {180, 180}, {-180, -180}, {181, -179}, {-181, 179}, {540, 180}, {-725, -5}, {359, -1}};
  for (const auto& c : cases) EXPECT_NEAR(spooner::wrapDegrees(c[0]), c[1], 1e-3) << c[0];
}

TEST_F(Tables, MatrixToEulerUndoesTheRotationOrder) {
  auto rad = [](float d) { return d * 0.017453292f; };
  // Pitch stops at 80 degrees either way. At 90, roll and yaw turn about the same axis, so many
  // pairs give one matrix and the angles couldn't be compared. Roll and yaw stay inside 180 for
  // the same reason: each has one reading there.
  for (float p = -80; p <= 80; p += 20)
    for (float r = -170; r <= 170; r += 34)
      for (float y = -175; y <= 175; y += 35) {
        // Rz(y) Rx(p) Ry(r), multiplied out here.
        const float cz = std::cos(rad(y)), sz = std::sin(rad(y)), cx = std::cos(rad(p)), sx = std::sin(rad(p)),
                    cy = std::cos(rad(r)), sy = std::sin(rad(r));
        const float Rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
        const float Rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
        const float Ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
        float zx[3][3], want[3][3], m[3][3];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) zx[i][j] = Rz[i][0] * Rx[0][j] + Rz[i][1] * Rx[1][j] + Rz[i][2] * Rx[2][j];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) want[i][j] = zx[i][0] * Ry[0][j] + zx[i][1] * Ry[1][j] + zx[i][2] * Ry[2][j];
        // The vector holds pitch, roll and yaw in x, y and z, not in the order in which they are
        // multiplied.
        spooner::rotationMatrix(game::makeVector3(p, r, y), m);
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) ASSERT_NEAR(m[i][j], want[i][j], 1e-5) << p << " " << r << " " << y;
        // Takes the matrix worked out by hand here, not the one from rotationMatrix, so an error
        // shared by the two functions can't cancel out.
        const game::Vector3 e = spooner::matrixToEuler(want);
        EXPECT_NEAR(e.x, p, 0.01) << p << " " << r << " " << y;
        EXPECT_NEAR(e.y, r, 0.01) << p << " " << r << " " << y;
        EXPECT_NEAR(e.z, y, 0.01) << p << " " << r << " " << y;
      }
}
