// The place and bookmark files and the maths over them: the line rules, the
// fixes, the calibration, the nearest search and typed coordinates.
#include <cmath>
#include <string>
#include <vector>

#include "core/text.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places_fixture.h"

using namespace placesfx;

namespace {
struct Catalogue : Fixture {};

// Builds a place line with fixed region, district and category; without a name the id serves as
// one. line("w", 0, -30, 0, "West Gas") gives w|0|-30|0|R|D|C||West Gas|.
std::string line(const char* id, float x, float y, float z = 0, const char* name = nullptr) {
  char text[256];
  snprintf(text, sizeof text, "%s|%g|%g|%g|R|D|C||%s|", id, x, y, z, name ? name : id);
  return text;
}

TEST_F(Catalogue, LineRulesDefaultsAndSkips) {
  // Rows that expect a refusal leave the later members null, so the loop must move on before it
  // compares them.
  struct Case {
    const char* text;
    bool used;
    const char* region;
    const char* district;
    const char* category;
    const char* description;
    float z;
  };
  // A height that isn't a finite number becomes 0 and the place is kept, but a bad x or y drops
  // the line, as does a blank or absent name. Empty region, district and category get their
  // defaults, and fields after the description are ignored.
  const Case cases[] = {
      {"a|1|2|3||||  |Name", true, "Other", "Other", "Businesses & Other", "", 3},
      {"a|1|2|0|Keys||||Name|  A pier  |extra|more", true, "Keys", "Keys", "Businesses & Other", "A pier", 0},
      {" a | 1 | 2 | 7.5 | R | D | Food | enterable | Name \r", true, "R", "D", "Food", "", 7.5f},
      {"a|1|2|nan|R|D|C||Name", true, "R", "D", "C", "", 0},
      {"a|1|2|inf|R|D|C||Name", true, "R", "D", "C", "", 0},
      {"a|1|2|zz|R|D|C||Name", true, "R", "D", "C", "", 0},
      {"a|1|2|3|R|D|C||   ", false},
      {"a|inf|2|3|R|D|C||Name", false},
      {"a|1|nan|3|R|D|C||Name", false},
      {"a|1|2|3|R|D|C|", false},
      {"# a|1|2|3|R|D|C||Name", false},
      {"   ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    locations::Loc p;
    ASSERT_EQ(locations::parseLine(c.text, &p), c.used);
    if (!c.used) continue;
    EXPECT_EQ(p.region, c.region);
    EXPECT_EQ(p.district, c.district);
    EXPECT_EQ(p.category, c.category);
    EXPECT_EQ(p.description, c.description);
    EXPECT_EQ(p.z, c.z);
    EXPECT_EQ(p.name, "Name");
  }
  locations::Loc p;
  ASSERT_TRUE(locations::parseLine("x| 12abc |-3|0|Vice City|Port|Gas||Pier FUEL|North End", &p));
  EXPECT_EQ(p.x, 12.0f) << "the longest number at the start";
  // Lower case, in the order name, description, district, category. The region isn't part of it,
  // so a search for Vice City wouldn't find this place by its region.
  EXPECT_EQ(p.searchText, "pier fuel north end port gas");
}

TEST_F(Catalogue, LoadReadsBomAndCrlfAndKeepsOrders) {
  writeData(L"locations.txt",
            "\xEF\xBB\xBFp1|0|0|0|South|Zeta|Shops||One|\r\n"
            "p2|10|0|0|North|Beta|Food||Two|\r\n"
            "junk line\r\n"
            "p3|20|0|0|South|Alpha|Food||Three|\r\n"
            "p4|30|0|0|South|Zeta|Bars||Four|\r\n");
  onGame([] { locations::load(); });
  ASSERT_EQ(locations::places().size(), 4u);
  EXPECT_EQ(locations::places()[0].id, "p1") << "the byte order mark is skipped";
  EXPECT_EQ(locations::regions(), (std::vector<std::string>{"South", "North"})) << "in order of appearance";
  // Categories and districts are sorted by name, unlike the regions: Shops comes first in the file
  // and last here.
  EXPECT_EQ(locations::categories(), (std::vector<std::string>{"Bars", "Food", "Shops"}));
  EXPECT_EQ(locations::districtsByRegion().at("South"), (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(logLines("locations: 4 loaded, 2 regions, 3 categories, 0 checked in game"), 1);
}

TEST_F(Catalogue, FixesCheckEverySharedIdAndSkipDamagedLines) {
  writeData(L"locations.txt", line("twin", 0, 0) + "\n" + line("solo", 500, 0) + "\n" + line("twin", 900, 0) + "\n");
  // Two fixes are sound, twin and ghost, though no loaded place has the id ghost. The others have
  // a NaN, an empty id or a missing height.
  writeData(L"locations_fixes.txt",
            "# Lumicade: exact spots (id | x | y | z)\n"
            "twin|5|6|7\n"
            "solo|nan|1|1\n"
            "ghost|1|1|1\n"
            "|1|1|1\n"
            "solo|1|2\n");
  onGame([] { locations::load(); });
  const auto& all = locations::places();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].checked);
  EXPECT_TRUE(all[2].checked) << "both places of a shared id";
  EXPECT_FALSE(all[1].checked) << "a NaN fix is skipped";
  EXPECT_EQ(all[2].fixedZ, 7.0f);
  // A single NaN let into the fit would make the shift NaN, and with it the map spot of every
  // place.
  EXPECT_TRUE(std::isfinite(locations::calibration().shiftX));
  // The next save writes what is sound and keeps the fix of an id not loaded
  // (an addon's place, one taken out of locations.txt) as it was read.
  EXPECT_TRUE(locations::saveFixes());
  // The fix is written once for each place that has it, so twin appears twice, with two decimals.
  // ghost keeps its text as read, the damaged lines are gone and the heading is replaced.
  EXPECT_EQ(readData(L"locations_fixes.txt"),
            "# Lumicade: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n"
            "twin|5.00|6.00|7.00\ntwin|5.00|6.00|7.00\nghost|1|1|1\n");
}

// Places of a square 1000 m wide fixed through a known transform.
void fixAll(double scale, double degrees, double sx, double sy, int count) {
  const float corners[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  std::string text, fixes;
  const double r = degrees * 3.14159265358979 / 180;
  for (int i = 0; i < 4; ++i) {
    const std::string id = "c" + std::to_string(i);
    text += line(id.c_str(), corners[i][0], corners[i][1]) + "\n";
    // Corners past count become places without a fix, on which a test can check what the
    // calibration predicts.
    if (i >= count) continue;
    const double x = corners[i][0], y = corners[i][1];
    char f[128];
    // Turns the corner, scales it and then shifts it. With scale 1.1, 12 degrees and shift 300,
    // -40 the corner (1000, 0) becomes 1375.96, 188.70. The two decimals lose up to 5 mm, hence
    // the tolerances in the checks.
    snprintf(f, sizeof f, "%s|%.2f|%.2f|4\n", id.c_str(), scale * (x * cos(r) - y * sin(r)) + sx,
             scale * (x * sin(r) + y * cos(r)) + sy);
    fixes += f;
  }
  writeData(L"locations.txt", text);
  writeData(L"locations_fixes.txt", fixes);
  onGame([] { locations::load(); });
}

TEST_F(Catalogue, CalibrationCases) {
  {
    SCOPED_TRACE("no fixes: the identity");
    fixAll(1, 0, 0, 0, 0);
    const auto& c = locations::calibration();
    EXPECT_EQ(c.A, 1.0f);
    EXPECT_EQ(c.B, 0.0f);
    EXPECT_EQ(c.checkedCount, 0);
    const game::Vector3 s = locations::mapSpot(locations::places()[1]);
    EXPECT_EQ(s.x, 1000.0f);
    EXPECT_EQ(s.y, 0.0f);
    EXPECT_EQ(logLines("locations: calibrated"), 0);
  }
  {
    SCOPED_TRACE("a known transform comes back");
    fixAll(1.1, 12, 300, -40, 3);
    const auto& c = locations::calibration();
    // A is the scale times the cosine of the angle and B the scale times its sine, so their length
    // gives the scale back and atan2 the angle. 57.2958 turns radians into degrees.
    EXPECT_NEAR(std::hypot(c.A, c.B), 1.1, 1e-4);
    EXPECT_NEAR(std::atan2(c.B, c.A) * 57.2958, 12, 1e-3);
    EXPECT_NEAR(c.shiftX, 300, 0.05);
    EXPECT_NEAR(c.shiftY, -40, 0.05);
    EXPECT_LT(c.avgError, 0.05f);
    const game::Vector3 s = locations::mapSpot(locations::places()[3]);  // the unfixed corner (0, 1000)
    // This corner had no part in the fit. Its spot should be 1100 * -sin(12) + 300 = 71.3 and 1100
    // * cos(12) - 40 = 1036.0.
    EXPECT_NEAR(s.x, 1100 * -std::sin(12 * 3.14159265 / 180) + 300, 0.1);
    EXPECT_NEAR(s.y, 1100 * std::cos(12 * 3.14159265 / 180) - 40, 0.1);
    EXPECT_EQ(logLines("locations: calibrated from 3 fixes: scale 1.1000, rotation 12.000 deg, shift 300.0 -40.0, "
                       "mean error 0.0 m"),
              1);
  }
  {
    SCOPED_TRACE("three spread at scale 1.3: a shift only");
    fixAll(1.3, 0, 0, 0, 3);
    const auto& c = locations::calibration();
    EXPECT_EQ(logLines("locations: fixes disagree on scale (1.30): using a shift only"), 1);
    EXPECT_EQ(c.A, 1.0f);
    EXPECT_EQ(c.B, 0.0f);
    // The fixes lie at (0, 0), (1300, 0) and (1300, 1300), so the mean shift is 200, 100. That
    // leaves the three corners about 224, 141 and 224 m off, which no shift alone can mend.
    EXPECT_GT(c.avgError, 100.0f);
  }
  {
    SCOPED_TRACE("two fixes 300 m apart: a shift only, no log");
    writeData(L"locations.txt", line("a", 0, 0) + "\n" + line("b", 300, 0) + "\n" + line("c", 5000, 0) + "\n");
    writeData(L"locations_fixes.txt", "a|10|20|1\nb|400|20|1\n");  // scale 1.3 if it were fitted
    onGame([] { locations::load(); });
    const auto& c = locations::calibration();
    EXPECT_EQ(c.A, 1.0f);
    EXPECT_EQ(c.B, 0.0f);
    // The mean of the two offsets in x, 10 - 0 and 400 - 300.
    EXPECT_NEAR(c.shiftX, 55, 1e-3);
    EXPECT_NEAR(c.shiftY, 20, 1e-3);
    EXPECT_EQ(logLines("fixes disagree on scale (1.30)"), 1) << "only the earlier case's line";
    // The place without a fix, at x = 5000, is moved by that same 55.
    EXPECT_EQ(locations::mapSpot(locations::places()[2]).x, 5055.0f);
  }
}

TEST_F(Catalogue, NearestTiesKeepCatalogueOrderAndTheQueryFilters) {
  // e, w and n are all 30 m from the origin, so only their order in the file can decide between
  // them. near, at about 1.4 m, stands last in the file and still has to come first.
  writeData(L"locations.txt", line("far", 100, 0, 0, "Far Gas") + "\n" + line("e", 0, 30) + "\n" +
                                  line("w", 0, -30, 0, "West Gas") + "\n" + line("n", 30, 0) + "\n" +
                                  line("near", 1, 1) + "\n");
  onGame([] { locations::load(); });
  const float xy[2] = {0, 0};
  std::vector<std::string> names;
  for (const NamedSpot& s : locations::searchNearest("", xy, 4)) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"near", "e", "West Gas", "n"}));
  names.clear();
  // The query is trimmed and its case ignored. Two places match, so asking for five returns two,
  // nearest first.
  for (const NamedSpot& s : locations::searchNearest("  GAS ", xy, 5)) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"West Gas", "Far Gas"}));
  EXPECT_EQ(locations::searchNearest("", xy, 99).size(), 5u);
}

TEST_F(Catalogue, BookmarksFileRoundTripAndDamagedLines) {
  // Three lines survive: Home, Roof without a heading, which becomes 0, and the one with an empty
  // name. Too few fields, or a number that isn't finite, the heading included, drops the line.
  const std::vector<bookmarks::Bookmark> list = bookmarks::parseLines(util::splitLines(
      "# Lumicade bookmarks\n"
      "Home|1.5|-2|3|1.5708\n"
      " Roof | 10 | 20 | 30 \n"
      "|4|5|6\n"
      "two|1|2\n"
      "junk\n"
      "nan|nan|1|1|0\n"
      "bad heading|1|1|1|inf\n"
      "#skipped|1|2|3\n"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "Home");
  EXPECT_NEAR(list[0].heading, 90.0f, 0.01f) << "radians in the file, degrees held";
  EXPECT_EQ(list[1].name, "Roof");
  EXPECT_EQ(list[1].heading, 0.0f);
  EXPECT_EQ(list[2].name, "") << "an empty name is kept";
  // Coordinates are written with three decimals and the heading goes back to radians with four, so
  // 1.5708 comes out as it was read.
  EXPECT_EQ(bookmarks::fileText(list),
            "# Lumicade bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n"
            "Home|1.500|-2.000|3.000|1.5708\n"
            "Roof|10.000|20.000|30.000|0.0000\n"
            "|4.000|5.000|6.000|0.0000\n");
  // The heading line starts with # and is skipped on reading, so the text gives the same three
  // bookmarks again.
  const std::vector<bookmarks::Bookmark> again = bookmarks::parseLines(util::splitLines(bookmarks::fileText(list)));
  ASSERT_EQ(again.size(), 3u);
  EXPECT_NEAR(again[0].heading, 90.0f, 0.01f);
}

TEST_F(Catalogue, CleanNamesAndTypedCoordinates) {
  // Three saved bookmarks make the default name Spot 4, the count plus one.
  for (int i = 0; i < 3; ++i) bookmarks::saved().push_back({});
  // Bars and line breaks would split a line of the bookmarks file, so each becomes a space. The
  // \r\n leaves two spaces between b and c, and the ends are trimmed.
  EXPECT_EQ(bookmarks::cleanName(" a|b\r\nc "), "a b  c");
  EXPECT_EQ(bookmarks::cleanName(" | \n"), "Spot 4");
  struct Case {
    const char* text;
    int count;
    float v[3];
  };
  // Up to three numbers are read, with spaces, commas or semicolons between them. Reading stops at
  // the first thing that isn't a number, so 12x 3 gives 12 alone and abc 1 2 gives none.
  const Case cases[] = {
      {"120.4, -340; 21", 3, {120.4f, -340, 21}},
      {"120.5 -340", 2, {120.5f, -340, 0}},
      {"  1   2   3   4", 3, {1, 2, 3}},
      {"12", 1, {12, 0, 0}},
      {"abc 1 2", 0, {0, 0, 0}},
      {"12x 3", 1, {12, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float v[3] = {0, 0, 0};
    ASSERT_EQ(bookmarks::readCoordinates(c.text, v), c.count);
    // Compares just the numbers that were read; the count was checked first.
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(v[i], c.v[i]);
  }
}
}  // namespace
