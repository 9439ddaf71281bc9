// The model catalogue: the line format, loading a kind from the data folder
// (missing files, comment-only, an old peds.txt, captured vehicles alone),
// display names, and the background check against the stand-in's models.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/folders.h"
#include "core/hash.h"
#include "core/text.h"
#include "menu_fixture.h"
#include "peds/catalogue_synthetic.h"
#include "peds/models.h"
#include "peds_fixture.h"
#include "testgame/gamemodels.h"
#include "testgame/world.h"
#include "world_natives.h"

using namespace pedstest;

namespace {
// Ids by which the tests pick the game's questions about models out of the recorded calls.
constexpr uint64_t kIsPed = 0x292E82253C0F6216ull, kIsVehicle = 0xD21824F5CAB09D98ull,
                   kIsBoat = 0xA48BC4EA86630383ull;

// Empties kind 0 (no file, no built-in list).
void emptyVehicles() { models::loadKind(0, L"no_such_file.txt", nullptr, 0); }

// Counts the lines that start with "Animals/" once trimmed; rfind with position 0 can match at the
// very start alone. The tests on an old peds.txt need this number.
size_t builtinAnimals() {
  size_t n = 0;
  for (size_t i = 0; i < models::kBuiltinPedCount; ++i)
    n += util::trim(models::builtinPeds[i]).rfind("Animals/", 0) == 0;
  return n;
}
// Distinct categories of a list of lines.
size_t categoriesOf(const char* const* lines, size_t n) {
  // The category is the text before the first bar, compared exactly as it stands, without
  // trimming.
  std::set<std::string> c;
  for (size_t i = 0; i < n; ++i) c.insert(util::split(lines[i], '|')[0]);
  return c.size();
}

TEST(ModelLines, EachLineGivesItsRecordOrNone) {
  struct Case {
    const char* line;
    bool record;
    const char* category;
    const char* name;
    uint64_t key;  // 0: the name's key
    const char* tags;
    const char* title;
  };
  // The key is read as hex with or without 0x and stops at the first other character, so 0x12zz
  // gives 0x12. With no digit at all, as in "0x" or "zz12", the name's hash is used, and a value
  // too long for 64 bits becomes the largest one. Tags are trimmed and empty ones dropped. title=
  // is taken out of them, and the last one wins even when it is empty. A fifth field is ignored.
  const Case cases[] = {
      {"bare_model", true, "Other", "bare_model", 0, "", ""},
      {"  Super | emerus  ", true, "Super", "emerus", 0, "", ""},
      {"Cat|a||", true, "Cat", "a", 0, "", ""},
      {"Cat|a|0x", true, "Cat", "a", 0, "", ""},
      {"Cat|a|zz12", true, "Cat", "a", 0, "", ""},
      {"Cat|a|0x12zz", true, "Cat", "a", 0x12, "", ""},
      {"Cat|a|96F79E5E3405B7E9", true, "Cat", "a", 0x96F79E5E3405B7E9ull, "", ""},
      {"Cat|a|0x1FFFFFFFFFFFFFFFF", true, "Cat", "a", ~0ull, "", ""},
      {"Cat|a||a; ;b;title=My Car", true, "Cat", "a", 0, "a;b", "My Car"},
      {"Cat|a||title=First;c;title=", true, "Cat", "a", 0, "c", ""},
      {"Cat|a||name=A|ignored", true, "Cat", "a", 0, "name=A", ""},
      {"|", false},
      {"Cat|   ", false},
      {"   # Cat|a", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Starting from an empty kind lets the size alone tell whether the line made a record, and
    // makes list[0] the record of this very line.
    emptyVehicles();
    models::parseLine(0, c.line);
    const std::vector<models::Model>& list = models::list(0);
    ASSERT_EQ(list.size(), c.record ? 1u : 0u) << c.line;
    // Rows without a record leave their remaining fields null, so they must not reach the
    // comparisons below.
    if (!c.record) continue;
    const models::Model& m = list[0];
    EXPECT_EQ(m.category, c.category) << c.line;
    EXPECT_EQ(m.name, c.name) << c.line;
    EXPECT_EQ(m.key, c.key ? c.key : util::nameHash(c.name)) << c.line;
    EXPECT_EQ(m.tags, c.tags) << c.line;
    EXPECT_EQ(m.title, c.title) << c.line;
    // State 0 means not decided yet; the background check later sets 1 for accepted or -1 for
    // rejected.
    EXPECT_EQ(m.state, 0);
    ASSERT_EQ(models::categories(0).size(), 1u);
    EXPECT_EQ(models::categories(0)[0].name, c.category);
  }
}

TEST(ModelLines, DuplicatesAreSkippedByKeyCategoryAndTags) {
  struct Case {
    std::vector<const char*> lines;
    size_t records, categories;
  };
  // A line is dropped when key, category and tags all match an earlier one. The title isn't part
  // of that, so the record with title=Two is skipped, while v=1 and v=2 make two records in one
  // category.
  const Case cases[] = {
      {{"A|x", "A|x"}, 1, 1},
      {{"A|x", "B|x"}, 2, 2},
      {{"A|x||title=One", "A|x||title=Two"}, 1, 1},
      {{"A|x||v=1", "A|x||v=2"}, 2, 1},
      {{"A|x", "a|x"}, 2, 2},  // categories compare case-sensitively
  };
  for (const Case& c : cases) {
    emptyVehicles();
    for (const char* l : c.lines) models::parseLine(0, l);
    EXPECT_EQ(models::list(0).size(), c.records) << c.lines[0] << " / " << c.lines[1];
    EXPECT_EQ(models::categories(0).size(), c.categories) << c.lines[0] << " / " << c.lines[1];
  }
}

TEST(ModelLines, DisplayNames) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Each underscore becomes a space and the letter after a space is raised. Spaces aren't merged
  // or trimmed, so "_x__y" keeps its leading one and the double one, and a digit at the start of a
  // word leaves the letters behind it small.
  for (const Case& c : {Case{"player_story000_00", "Player Story000 00"}, Case{"a b_c", "A b C"},
                        Case{"_x__y", " X  Y"}, Case{"Emerus", "Emerus"}, Case{"9lives_ok", "9lives Ok"}})
    EXPECT_EQ(models::prettyName(c.in), c.out) << c.in;
  emptyVehicles();
  models::parseLine(0, "Super|zentorno");
  models::parseLine(0, "Sports|zentorno||title=The Zentorno");
  models::parseLine(0, "Super|emerus");
  // The first zentorno record has no title and the second does, so the lookup can't stop at the
  // first record with the key. Without any title the prettified name is used, and an unknown key
  // gives an empty string.
  EXPECT_EQ(models::vehicleName(util::nameHash("zentorno")), "The Zentorno");
  EXPECT_EQ(models::vehicleName(util::nameHash("emerus")), "Emerus");
  EXPECT_EQ(models::vehicleName(0x1234), "");
}

struct Catalogue : Fixture {};

TEST_F(Catalogue, MissingFilesGiveTheBuiltinLists) {
  models::load();
  EXPECT_EQ(models::list(0).size(), models::kBuiltinVehicleCount);
  EXPECT_EQ(models::list(1).size(), models::kBuiltinPedCount);
  // The list is compared with the built-in lines by size and the categories by the number of
  // distinct names, so neither check has to be changed when the built-in data grows.
  EXPECT_EQ(models::categories(1).size(), categoriesOf(models::builtinPeds, models::kBuiltinPedCount));
  const std::string folder = util::toUtf8(util::dataFolder());
  EXPECT_EQ(logCount(folder + "vehicles.txt missing or empty: using the built-in list (" +
                     std::to_string(models::kBuiltinVehicleCount) + " models)"),
            1);
  // The four sample lines as the Part files them.
  const models::Model* lucia = models::find(1, 0x6B13B6B43F959856ull);
  ASSERT_TRUE(lucia);
  EXPECT_EQ(lucia->category, "Player & Protagonists");
  // Unlike title=, a name= entry stays in the tags as written, and several entries keep their
  // order, joined by semicolons.
  EXPECT_EQ(lucia->tags, "name=Lucia (Player Model)");
  const models::Model* coquette = models::find(0, 0x96F79E5E3405B7E9ull);
  ASSERT_TRUE(coquette);
  EXPECT_EQ(coquette->tags, "name=Coquette (Wrapped);presets=0x5D4BA9DE,0x2ADF61F5");
}

TEST_F(Catalogue, FilesOfTheDataFolder) {
  const std::string folder = util::toUtf8(util::dataFolder());
  // Comments only: the built-in peds, and no migration line.
  dataFile(L"peds.txt", "# nothing here\n  # still nothing\n");
  models::load();
  // A file with nothing but comments counts as empty and falls back to the built-in peds. The log
  // still gives what the file itself held, 0 models in 0 categories.
  EXPECT_EQ(models::list(1).size(), models::kBuiltinPedCount);
  EXPECT_EQ(logCount("from before 0.10.0"), 0);
  EXPECT_EQ(logCount(folder + "peds.txt: 0 models in 0 categories"), 1);

  // An old peds.txt: its "Animals|" lines give way to the built-in animals, at every load.
  dataFile(L"peds.txt", "Gangs|g_one\r\nAnimals|a_c_old\nAnimals|a_c_older\n");
  // g_one stays and both old animals go, which gives 1 + the built-in animals. The file itself
  // isn't rewritten, so the second load replaces them again and logs a second line, which is why
  // the expected count is the load number.
  for (int load = 1; load <= 2; ++load) {
    models::load();
    EXPECT_EQ(models::list(1).size(), 1 + builtinAnimals());
    EXPECT_EQ(models::find(1, util::nameHash("a_c_old")), nullptr);
    EXPECT_EQ(logCount(folder + "peds.txt is from before 0.10.0: its 2 animals replaced by the built-in " +
                       std::to_string(builtinAnimals()) + " (copy the new peds.txt to keep this quiet)"),
              load);
  }
  // A peds.txt with animal paths stays as it is.
  dataFile(L"peds.txt", "Animals/Mammals/Land|a_c_new\nAnimals|a_c_old\n");
  models::load();
  // One "Animals/" path is enough to mark the file as new. Its plain "Animals|" line is then kept
  // like any other, and no built-in animals are added.
  EXPECT_EQ(models::list(1).size(), 2u);

  // vehicles_captured.txt alone: the captured model only.
  const int missing = logCount(folder + "vehicles.txt missing or empty");
  dataFile(L"vehicles_captured.txt", "Captured|capt|0x0000000000001234|name=Mine;presets=0x1\n");
  models::load();
  ASSERT_EQ(models::list(0).size(), 1u);
  EXPECT_EQ(models::list(0)[0].category, "Captured");
  EXPECT_EQ(models::list(0)[0].key, 0x1234u);
  EXPECT_EQ(logCount("vehicles_captured.txt: 1 lines"), 1);
  EXPECT_EQ(logCount(folder + "vehicles.txt missing or empty"), missing);
}

TEST_F(Catalogue, TheCheckCalibratesThenAsksOncePerKey) {
  models::load();
  // Clears the recorded calls before the first check, so that the questions asked for calibration
  // are counted as well.
  worldfx::clear();
  // A single call calibrates both kinds, each logged once.
  worldtest::onGame([] { models::validateSome(40); });
  const int vehicles = logCount("model check calibrated for vehicles"), peds = logCount("model check calibrated for peds");
  EXPECT_EQ(vehicles, 1);
  EXPECT_EQ(peds, 1);
  // Each round decides up to 40 records. The limit of 20 rounds turns a check that never finishes
  // into a failed assert instead of an endless loop.
  for (int i = 0; i < 20 && !models::allChecked(); ++i) worldtest::onGame([] { models::validateSome(40); });
  ASSERT_TRUE(models::allChecked());
  // Every record decided as the stand-in's game says; one question per key.
  std::map<uint64_t, int> asked;
  // Collects the ped and vehicle questions by the key in their first argument. Boat questions are
  // left out, since they are a second question about the same key and are counted on their own at
  // the end.
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == kIsPed || c.id == kIsVehicle) ++asked[c.words.empty() ? 0 : c.words[0]];
  for (const gamemodels::GamePed& g : gamemodels::kGamePeds) {
    const models::Model* m = models::find(1, util::nameHash(g.name));
    ASSERT_TRUE(m) << g.name;
    EXPECT_EQ(m->state, g.valid ? 1 : -1) << g.name;
    EXPECT_EQ(asked[m->key], m->key == 0x6B13B6B43F959856ull ? 2 : 1) << g.name;  // Lucia calibrates too
  }
  for (const gamemodels::GameVehicle& g : gamemodels::kGameVehicles)
    EXPECT_EQ(models::find(0, util::nameHash(g.name))->state, g.valid ? 1 : -1) << g.name;
  // A boat filed elsewhere gets a copy under Boats; a boat under Boats doesn't.
  size_t boats = 0, copies = 0;
  // Counts the boats wherever they are filed. The Boats category must come to the same number:
  // those listed there from the start plus one copy of each of the others.
  for (const gamemodels::GameVehicle& g : gamemodels::kGameVehicles) boats += g.boat;
  for (const models::Category& c : models::categories(0))
    if (c.name == "Boats") copies = c.indices.size();
  EXPECT_EQ(copies, boats);
  size_t boatsElsewhere = 0, acceptedElsewhere = 0, pedsAccepted = 0;
  for (size_t i = 0; i < models::kBuiltinVehicleCount; ++i) {
    const bool elsewhere = util::split(models::builtinVehicles[i], '|')[0] != "Boats";
    boatsElsewhere += elsewhere && gamemodels::kGameVehicles[i].boat;
    acceptedElsewhere += elsewhere && gamemodels::kGameVehicles[i].valid;
  }
  for (const gamemodels::GamePed& g : gamemodels::kGamePeds) pedsAccepted += g.valid;
  // The list grows by one record for each boat filed elsewhere. The copies must count as checked
  // too, or checkedCount would stay behind the size of the list.
  EXPECT_EQ(models::list(0).size(), models::kBuiltinVehicleCount + boatsElsewhere);
  EXPECT_EQ(models::checkedCount(0), models::list(0).size());
  EXPECT_EQ(models::acceptedCount(1), (uint32_t)pedsAccepted);
  // The boat question is put for accepted vehicles that aren't under Boats already; for the rest
  // the answer would change nothing.
  EXPECT_EQ(worldfx::count(kIsBoat), (int)acceptedElsewhere);
}

TEST_F(Catalogue, FortyRecordsAFrameAndNothingWithoutAPlayer) {
  std::string lines;
  // 100 different names, then two more lines with the first name. The second Gangs line is a
  // duplicate and is skipped, the Story line is a record of its own, which makes 101.
  for (int i = 0; i < 100; ++i) lines += "Gangs|tg_many_" + std::to_string(i) + "\n";
  lines += "Gangs|tg_many_0\nStory|tg_many_0\n";  // one key twice: decided by one question
  dataFile(L"peds.txt", lines);
  models::load();
  ::world::change("player", 0);
  worldtest::onGame([] { models::validateSome(40); });
  ::world::change("player", 1);
  // With no player the call does nothing: no record is decided, and not even the calibration takes
  // place.
  EXPECT_EQ(models::checkedCount(0) + models::checkedCount(1), 0u);
  EXPECT_FALSE(models::checkState(0).calibrated);
  uint32_t before = 0;
  for (int frame = 1; !models::allChecked(); ++frame) {
    worldtest::onGame([] { models::validateSome(40); });
    const uint32_t now = models::checkedCount(0) + models::checkedCount(1);
    // The last call is left out of the comparison, because it decides whatever remains and that
    // may be fewer than 40.
    if (!models::allChecked()) {
      EXPECT_EQ(now - before, 40u) << frame;
    }
    before = now;
    ASSERT_LT(frame, 10);
  }
  EXPECT_EQ(models::checkedCount(1), 101u);
  EXPECT_EQ(models::acceptedCount(1), 0u);
  int asked = 0;
  for (const worldfx::Call& c : worldfx::calls())
    asked += c.id == kIsPed && !c.words.empty() && c.words[0] == util::nameHash("tg_many_0");
  // Two records share this key, and the answer to one question decides both.
  EXPECT_EQ(asked, 1);
}

TEST_F(Catalogue, AKindThatIsNotCalibratedGivesItsBudgetToTheOther) {
  models::load();
  // Vehicles can't be calibrated for another 30 frames, while peds can at once.
  const int64_t from = ::world::frame() + 30;
  setting("vehicle-calibration-from", std::to_string(from));
  worldtest::onGame([] { models::validateSome(10); });
  EXPECT_FALSE(models::checkState(0).calibrated);
  EXPECT_EQ(models::checkedCount(0), 0u);
  // The whole budget of 10 goes to the peds. Were it split between the kinds beforehand, the
  // vehicles' share would be lost on each call until they are calibrated.
  EXPECT_EQ(models::checkedCount(1), 10u);
  EXPECT_EQ(logCount("model check calibrated for vehicles"), 0);
  while (::world::frame() < from) menufx::frame();
  worldtest::onGame([] { models::validateSome(10); });
  EXPECT_TRUE(models::checkState(0).calibrated);
  // Once calibrated, the vehicles are served first and take the full 10, or the whole list if it
  // is shorter.
  EXPECT_EQ(models::checkedCount(0), (uint32_t)std::min<size_t>(10, models::list(0).size()));
}

TEST_F(Catalogue, TheBodyguardsRejectedModelIsDecidedByTheCheck) {
  models::load();
  const models::Model* m = models::find(1, util::nameHash("cs_valentinabodyguard"));
  ASSERT_TRUE(m);
  // Loading doesn't reject this model in advance. It starts undecided like the others, and the -1
  // at the end comes from the check.
  EXPECT_EQ(m->state, 0);
  while (!models::allChecked()) worldtest::onGame([] { models::validateSome(40); });
  EXPECT_EQ(models::find(1, util::nameHash("cs_valentinabodyguard"))->state, -1);
}
}  // namespace
