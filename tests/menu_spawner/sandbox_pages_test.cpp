// The Sandbox's pages: every row's kind, default, range, step, format and
// Remember Options flag, the main page's order, and the toggles' groups.
#include <set>

#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "ui/menu.h"

namespace {
using sandboxfx::Fixture;
using ui::RowType;

// Goes through the pages by index and gives the first whose id matches, or -1 when there is none.
// rowOf checks for the -1; the table test passes the index straight to ui::page, which holds
// because rowOf has already found a row on each of those pages.
int32_t pageById(const std::string& id) {
  for (int32_t i = 0; i < ui::pageCount(); ++i)
    if (ui::page(i).id == id) return i;
  return -1;
}
// Takes the full page id, so callers add the "sandbox_" that the tables leave out. The pointer
// leads into the page's own rows, so it is good as long as those rows stay where they are. An
// unknown page or label gives null, and of two rows with one label the first wins.
const ui::Row* rowOf(const std::string& page, const std::string& label) {
  const int32_t p = pageById(page);
  if (p < 0) return nullptr;
  for (const ui::Row& r : ui::page(p).rows)
    if (r.label == label) return &r;
  return nullptr;
}

// A action, T toggle, F float, I int, S list, L link (target in format).
struct Want {
  // The page id without its "sandbox_" prefix, which the tests put in front.
  const char* page;
  const char* label;
  char kind;
  // Doubles for every kind, cast to float or int where they are compared. A toggle uses def alone,
  // with nonzero meaning on; lists and actions use none of the four, and a list is expected to
  // start at index 0 whatever stands here.
  double def, min, max, step;
  const char* format;
  bool noRemember;
};
// Within a page the order of entries is the order expected in the menu, and a row missing here
// fails the label comparison, so a new, renamed or moved row needs the same change in this table.
// Labels such as Radius and Strength repeat between pages, so page and label together identify an
// entry.
const Want kRows[] = {
    {"shockwave", "Shockwave", 'A', 0, 0, 0, 0, "", false},
    {"shockwave", "Radius", 'F', 15, 3, 60, 1, "%.0f m", false},
    {"shockwave", "Strength", 'F', 40, 5, 150, 5, "%.0f", false},
    {"shockwave", "Affects", 'S', 0, 0, 0, 0, "", false},
    {"shockwave", "Blast Effect", 'T', 0, 0, 0, 0, "", false},
    {"field", "Force Field", 'T', 0, 0, 0, 0, "", true},
    {"field", "Radius", 'F', 6, 2, 30, 0.5, "%.1f m", false},
    {"field", "Strength", 'F', 12, 2, 80, 1, "%.0f", false},
    {"field", "Affects", 'S', 0, 0, 0, 0, "", false},
    {"inverter", "Gravity Inverter", 'T', 0, 0, 0, 0, "", true},
    {"inverter", "Radius", 'F', 30, 5, 80, 5, "%.0f m", false},
    {"inverter", "Ceiling", 'F', 15, 3, 80, 1, "%.0f m", false},
    {"inverter", "Lift", 'F', 6, 2, 30, 1, "%.0f m/s", false},
    {"inverter", "Affects", 'S', 0, 0, 0, 0, "", false},
    {"inverter", "Drop Everything", 'A', 0, 0, 0, 0, "", false},
    {"launcher", "Vehicle Gun", 'T', 0, 0, 0, 0, "", false},
    {"launcher", "Launch Vehicle", 'A', 0, 0, 0, 0, "", false},
    {"launcher", "Vehicle Class", 'S', 0, 0, 0, 0, "", false},
    {"launcher", "Launch Speed", 'F', 100, 10, 300, 10, "%.0f m/s", false},
    {"launcher", "Magazine", 'I', 30, 1, 40, 1, "%d", false},
    {"launcher", "Keep Launched", 'I', 20, 1, 60, 1, "%d", false},
    {"launcher", "Keep All Launched", 'T', 0, 0, 0, 0, "", false},
    {"launcher", "Remove Launched Vehicles", 'A', 0, 0, 0, 0, "", false},
    {"carrain", "Car Rain", 'T', 0, 0, 0, 0, "", true},
    {"carrain", "Vehicle Class", 'S', 0, 0, 0, 0, "", false},
    {"carrain", "Radius", 'F', 40, 5, 150, 5, "%.0f m", false},
    {"carrain", "Height", 'F', 40, 10, 200, 5, "%.0f m", false},
    {"carrain", "Rate", 'F', 2.0, 0.5, 10, 0.5, "%.1f / s", false},
    {"carrain", "Keep", 'I', 30, 1, 100, 1, "%d", false},
    {"carrain", "Remove Rained Vehicles", 'A', 0, 0, 0, 0, "", false},
    {"pedrain", "Ped Rain", 'T', 0, 0, 0, 0, "", true},
    {"pedrain", "Who Falls", 'S', 0, 0, 0, 0, "", false},
    {"pedrain", "Radius", 'F', 40, 5, 150, 5, "%.0f m", false},
    {"pedrain", "Height", 'F', 40, 10, 200, 5, "%.0f m", false},
    {"pedrain", "Rate", 'F', 3.0, 0.5, 10, 0.5, "%.1f / s", false},
    {"pedrain", "Keep", 'I', 30, 1, 100, 1, "%d", false},
    {"pedrain", "Remove Rained Peds", 'A', 0, 0, 0, 0, "", false},
    {"meteor", "Meteor Shower", 'T', 0, 0, 0, 0, "", true},
    {"meteor", "Radius", 'F', 60, 10, 200, 5, "%.0f m", false},
    {"meteor", "Safe Radius", 'F', 12, 0, 50, 1, "%.0f m", false},
    {"meteor", "Rate", 'F', 1.5, 0.2, 10, 0.1, "%.1f / s", false},
    {"meteor", "Size", 'F', 1.0, 0.2, 5, 0.1, "%.1f", false},
    {"meteor", "Explosion Type", 'I', 0, 0, 80, 1, "%d", false},
    {"eject", "Ejector Seat", 'A', 0, 0, 0, 0, "", false},
    {"eject", "Launch Speed", 'F', 35, 10, 100, 5, "%.0f m/s", false},
    {"eject", "Safe Landing", 'T', 1, 0, 0, 0, "", false},
    {"eject", "Blow Up Vehicle", 'T', 0, 0, 0, 0, "", false},
    {"tornado", "Tornado", 'T', 0, 0, 0, 0, "", true},
    {"tornado", "Put It Where I Look", 'A', 0, 0, 0, 0, "", false},
    {"tornado", "Movement", 'S', 0, 0, 0, 0, "", false},
    {"tornado", "Radius", 'F', 18, 5, 60, 1, "%.0f m", false},
    {"tornado", "Height", 'F', 45, 10, 150, 5, "%.0f m", false},
    {"tornado", "Spin", 'F', 25, 5, 80, 1, "%.0f m/s", false},
    {"tornado", "Lift", 'F', 12, 2, 40, 1, "%.0f m/s", false},
    {"tornado", "Speed", 'F', 6, 0, 30, 1, "%.0f m/s", false},
    {"tornado", "Wander Range", 'F', 60, 10, 200, 5, "%.0f m", false},
    {"tornado", "Affects", 'S', 0, 0, 0, 0, "", false},
    {"tornado", "Look", 'S', 0, 0, 0, 0, "", false},
    {"hole", "Black Hole", 'T', 0, 0, 0, 0, "", true},
    {"hole", "Put It Where I Look", 'A', 0, 0, 0, 0, "", false},
    {"hole", "Collapse", 'A', 0, 0, 0, 0, "", false},
    {"hole", "Reach", 'F', 40, 5, 120, 5, "%.0f m", false},
    {"hole", "Pull", 'F', 20, 2, 80, 1, "%.0f m/s", false},
    {"hole", "Swirl", 'F', 0.3, 0, 1.5, 0.05, "%.2f", false},
    {"hole", "Height", 'F', 8, 0, 40, 1, "%.0f m", false},
    {"hole", "Core", 'F', 3, 1, 10, 0.5, "%.1f m", false},
    {"hole", "Swallow", 'T', 1, 0, 0, 0, "", false},
    {"hole", "Affects", 'S', 0, 0, 0, 0, "", false},
    {"hole", "Look", 'S', 0, 0, 0, 0, "", false},
    {"tk", "Grab / Throw", 'A', 0, 0, 0, 0, "", false},
    {"tk", "Drop", 'A', 0, 0, 0, 0, "", false},
    {"tk", "Hold Distance", 'F', 8, 3, 30, 0.5, "%.1f m", false},
    {"tk", "Throw Speed", 'F', 60, 10, 200, 5, "%.0f m/s", false},
    {"tk", "Grab Range", 'F', 80, 10, 300, 10, "%.0f m", false},
    {"firetrail", "Fire Trail", 'T', 0, 0, 0, 0, "", true},
    {"firetrail", "Spacing", 'F', 2.5, 1, 10, 0.5, "%.1f m", false},
    {"firetrail", "Burn Time", 'F', 8, 2, 60, 1, "%.0f s", false},
    {"firetrail", "Flame Size", 'F', 0.6, 0.2, 2, 0.1, "%.1f", false},
    {"firetrail", "Most Fires", 'I', 30, 5, 60, 5, "%d", false},
    {"firetrail", "Put Out All", 'A', 0, 0, 0, 0, "", false},
    {"punch", "Super Punch", 'T', 0, 0, 0, 0, "", false},
    {"punch", "Throw Speed", 'F', 30, 5, 100, 5, "%.0f m/s", false},
    {"punch", "Upward", 'F', 0.4, 0, 1.5, 0.1, "%.1fx", false},
    {"punch", "Punch Shockwave", 'T', 0, 0, 0, 0, "", false},
    {"dash", "Dash", 'A', 0, 0, 0, 0, "", false},
    {"dash", "Distance", 'F', 12, 3, 50, 1, "%.0f m", false},
    {"ignite", "Ignition Touch", 'T', 0, 0, 0, 0, "", false},
    {"ignite", "Touch Distance", 'F', 1.5, 0.5, 4, 0.25, "%.2f m", false},
    {"ignite", "Flame Time", 'F', 6, 2, 30, 1, "%.0f s", false},
    {"ignite", "Fireproof You", 'T', 1, 0, 0, 0, "", false},
    {"ragdoll", "Ragdoll Gun", 'T', 0, 0, 0, 0, "", false},
    {"ragdoll", "Knock Speed", 'F', 6, 0, 40, 1, "%.0f m/s", false},
    {"ragdoll", "Down Time", 'F', 3, 0.5, 30, 0.5, "%.1f s", false},
    {"ragdoll", "Keep Them Alive", 'T', 1, 0, 0, 0, "", false},
    {"money", "Money Gun", 'T', 0, 0, 0, 0, "", false},
    {"money", "Cash", 'S', 0, 0, 0, 0, "", false},
    {"money", "Per Shot", 'I', 1, 1, 5, 1, "%d", false},
    {"money", "Keep", 'I', 30, 5, 100, 5, "%d", false},
    {"money", "Remove Dropped Cash", 'A', 0, 0, 0, 0, "", false},
    {"quake", "Earthquake", 'T', 0, 0, 0, 0, "", true},
    {"quake", "Strength", 'F', 4, 1, 10, 1, "%.0f", false},
    {"quake", "Radius", 'F', 60, 10, 150, 10, "%.0f m", false},
    {"quake", "Shakes Your Vehicle", 'T', 1, 0, 0, 0, "", false},
    {"lowgrav", "Low-Gravity Cars", 'T', 0, 0, 0, 0, "", true},
    {"lowgrav", "Gravity", 'I', 25, 0, 90, 5, "%d%%", false},
    {"lowgrav", "Which Vehicles", 'S', 0, 0, 0, 0, "", false},
    {"lowgrav", "Radius", 'F', 120, 20, 250, 10, "%.0f m", false},
    {"slam", "Ground Slam", 'A', 0, 0, 0, 0, "", false},
    {"slam", "Fall Speed", 'F', 40, 10, 100, 5, "%.0f m/s", false},
    {"slam", "Radius", 'F', 12, 3, 40, 1, "%.0f m", false},
    {"slam", "Strength", 'F', 50, 5, 150, 5, "%.0f", false},
    {"slam", "Blast", 'T', 0, 0, 0, 0, "", false},
    {"chain", "Chain Explosions", 'T', 0, 0, 0, 0, "", true},
    {"chain", "Chain Radius", 'F', 8, 2, 30, 1, "%.0f m", false},
    {"chain", "Delay", 'F', 0.5, 0.1, 3, 0.1, "%.1f s", false},
    {"zombies", "Zombie Mode", 'T', 0, 0, 0, 0, "", true},
    {"zombies", "Infected Share", 'I', 50, 10, 100, 10, "%d%%", false},
    {"zombies", "Includes You", 'T', 1, 0, 0, 0, "", false},
    {"zombies", "Range", 'F', 60, 20, 150, 10, "%.0f m", false},
    {"zombies", "Start Over", 'A', 0, 0, 0, 0, "", false},
    {"guns", "Freeze Gun", 'T', 0, 0, 0, 0, "", false},
    {"guns", "Unfreeze All", 'A', 0, 0, 0, 0, "", false},
    {"guns", "Gravity Gun", 'T', 0, 0, 0, 0, "", false},
    {"guns", "Lift", 'F', 4, 1, 20, 0.5, "%.1f m/s", false},
    {"guns", "Float Time", 'F', 6, 1, 30, 1, "%.0f s", false},
    {"guns", "Drop All", 'A', 0, 0, 0, 0, "", false},
};
// The Sandbox page, top to bottom: kind, and for links the feature.
struct MainRow {
  const char* label;
  char kind;
  const char* target;  // links; toggles: "nr" when left out of Remember Options
};
// Compared index by index with the page, so a row put in the middle shifts all that follow. There
// are 23 links, one per feature page, and 24 toggles or actions, because the guns page has two
// toggles in front of its one link: 47 in all. A toggle's label must match the one on its feature
// page exactly, since the test pairs them by label; an action's may differ, as "Telekinesis: Grab
// / Throw" does from "Grab / Throw".
const MainRow kMain[] = {
    {"Shockwave", 'A', ""},
    {"Shockwave Settings", 'L', "shockwave"},
    {"Force Field", 'T', "nr"},
    {"Force Field Settings", 'L', "field"},
    {"Gravity Inverter", 'T', "nr"},
    {"Gravity Inverter Settings", 'L', "inverter"},
    {"Vehicle Gun", 'T', ""},
    {"Vehicle Gun Settings", 'L', "launcher"},
    {"Car Rain", 'T', "nr"},
    {"Car Rain Settings", 'L', "carrain"},
    {"Ped Rain", 'T', "nr"},
    {"Ped Rain Settings", 'L', "pedrain"},
    {"Meteor Shower", 'T', "nr"},
    {"Meteor Shower Settings", 'L', "meteor"},
    {"Ejector Seat", 'A', ""},
    {"Ejector Seat Settings", 'L', "eject"},
    {"Tornado", 'T', "nr"},
    {"Tornado Settings", 'L', "tornado"},
    {"Black Hole", 'T', "nr"},
    {"Black Hole Settings", 'L', "hole"},
    {"Telekinesis: Grab / Throw", 'A', ""},
    {"Telekinesis Settings", 'L', "tk"},
    {"Fire Trail", 'T', "nr"},
    {"Fire Trail Settings", 'L', "firetrail"},
    {"Freeze Gun", 'T', ""},
    {"Gravity Gun", 'T', ""},
    {"Freeze & Gravity Gun Settings", 'L', "guns"},
    {"Super Punch", 'T', ""},
    {"Super Punch Settings", 'L', "punch"},
    {"Chain Explosions", 'T', "nr"},
    {"Chain Explosions Settings", 'L', "chain"},
    {"Zombie Mode", 'T', "nr"},
    {"Zombie Mode Settings", 'L', "zombies"},
    {"Dash", 'A', ""},
    {"Dash Settings", 'L', "dash"},
    {"Ignition Touch", 'T', ""},
    {"Ignition Touch Settings", 'L', "ignite"},
    {"Ragdoll Gun", 'T', ""},
    {"Ragdoll Gun Settings", 'L', "ragdoll"},
    {"Money Gun", 'T', ""},
    {"Money Gun Settings", 'L', "money"},
    {"Earthquake", 'T', "nr"},
    {"Earthquake Settings", 'L', "quake"},
    {"Low-Gravity Cars", 'T', "nr"},
    {"Low-Gravity Cars Settings", 'L', "lowgrav"},
    {"Ground Slam", 'A', ""},
    {"Ground Slam Settings", 'L', "slam"},
};

RowType typeOf(char kind) {
  switch (kind) {
    case 'T': return RowType::Toggle;
    case 'F': return RowType::Float;
    case 'I': return RowType::Int;
    case 'S': return RowType::List;
    case 'L': return RowType::Link;
    // A letter without a case counts as an action, so a mistyped kind shows up as a type mismatch,
    // unless the row is an action.
    default: return RowType::Action;
  }
}

struct PagesTest : Fixture {
  // Index of the Sandbox page; the feature pages follow it at main + 1 to main + 23. It is -1
  // until SetUp has registered the pages.
  int32_t main = -1;
  void SetUp() override {
    Fixture::SetUp();
    main = sandbox::registerPages();
  }
};

// Two passes: the first goes from the table to the menu and checks each entry's row, the second
// compares whole label lists per page, which also catches a row the menu has and the table lacks.
TEST_F(PagesTest, EveryFeatureRowAsTheTableGivesIt) {
  std::set<std::string> pagesSeen;
  for (const Want& s : kRows) {
    const std::string page = std::string("sandbox_") + s.page;
    SCOPED_TRACE(page + " / " + s.label);
    const ui::Row* r = rowOf(page, s.label);
    // Stops the test here on a missing row; the checks below would dereference null.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, typeOf(s.kind));
    EXPECT_EQ(r->remember, !s.noRemember);
    pagesSeen.insert(page);
    switch (s.kind) {
      case 'T':
        ASSERT_NE(r->boolTarget, nullptr);
        EXPECT_EQ(*r->boolTarget, s.def != 0);
        break;
      case 'F':
        ASSERT_NE(r->floatTarget, nullptr);
        // The casts bring the table's doubles to the precision the row holds: 0.3 as a double is
        // not the same number as 0.3f. EXPECT_FLOAT_EQ then allows a few units in the last place.
        EXPECT_FLOAT_EQ(*r->floatTarget, (float)s.def);
        EXPECT_FLOAT_EQ(r->floatMin, (float)s.min);
        EXPECT_FLOAT_EQ(r->floatMax, (float)s.max);
        EXPECT_FLOAT_EQ(r->floatStep, (float)s.step);
        EXPECT_STREQ(r->format, s.format);
        break;
      case 'I':
        ASSERT_NE(r->intTarget, nullptr);
        EXPECT_EQ(*r->intTarget, (int)s.def);
        EXPECT_EQ(r->intMin, (int)s.min);
        EXPECT_EQ(r->intMax, (int)s.max);
        EXPECT_EQ(r->intStep, (int)s.step);
        EXPECT_STREQ(r->format, s.format);
        break;
      case 'S':
        ASSERT_NE(r->intTarget, nullptr);
        // A list's intTarget is the index of the chosen option, so the first option is the
        // default, and the check that options isn't empty makes index 0 a real one.
        EXPECT_EQ(*r->intTarget, 0);
        EXPECT_FALSE(r->options.empty());
        break;
      default:
        // Checks that something is bound to the row, without running it.
        EXPECT_TRUE((bool)r->action);
    }
  }
  // Every row of each feature page is in the table, in the table's order.
  EXPECT_EQ(pagesSeen.size(), 23u);
  for (const std::string& page : pagesSeen) {
    std::vector<std::string> want;
    for (const Want& s : kRows)
      if (page == std::string("sandbox_") + s.page) want.push_back(s.label);
    std::vector<std::string> got;
    for (const ui::Row& r : ui::page(pageById(page)).rows) got.push_back(r.label);
    EXPECT_EQ(got, want) << page;
  }
}

TEST_F(PagesTest, TheSandboxPageHoldsItsFortySevenRowsInOrder) {
  const ui::Menu& m = ui::page(main);
  EXPECT_EQ(m.id, "sandbox");
  EXPECT_EQ(m.title, "Sandbox");
  ASSERT_NE(m.sinceVersion, nullptr);
  EXPECT_STREQ(m.sinceVersion, "0.12.0");
  // An ASSERT because the loop indexes kMain by the page's row count: with a 48th row, kMain[47]
  // would be read past its end.
  ASSERT_EQ(m.rows.size(), 47u);
  for (size_t i = 0; i < m.rows.size(); ++i) {
    const ui::Row& r = m.rows[i];
    const MainRow& want = kMain[i];
    SCOPED_TRACE(want.label);
    EXPECT_EQ(r.label, want.label);
    EXPECT_EQ(r.type, typeOf(want.kind));
    if (want.kind == 'L') {
      ASSERT_GE(r.targetPage, 0);
      EXPECT_EQ(ui::page(r.targetPage).id, std::string("sandbox_") + want.target);
      EXPECT_EQ(ui::page(r.targetPage).sinceVersion, nullptr);
    }
    if (want.kind == 'T') {
      EXPECT_EQ(r.remember, std::string(want.target) != "nr");
      // The same value as the feature page's toggle of that name.
      bool shared = false;
      // Finds the feature page's toggle by label and compares addresses, not values: two separate
      // bools that are both off would look equal, yet switching one would leave the other behind.
      // For Freeze Gun the match is the entry of the guns page. shared starts false, so a main
      // toggle whose label is on no feature page fails too.
      for (const Want& s : kRows)
        if (s.kind == 'T' && r.label == s.label) {
          const ui::Row* other = rowOf(std::string("sandbox_") + s.page, s.label);
          shared = shared || (other && other->boolTarget == r.boolTarget);
        }
      EXPECT_TRUE(shared);
    }
  }
}

TEST_F(PagesTest, PageIdsAreUniqueAndFollowTheFeatureOrder) {
  // The order of the page indices, which differs from the main page in one place: here chain comes
  // before punch, while the main page shows Super Punch before Chain Explosions.
  const char* const order[] = {"shockwave", "field",  "inverter", "launcher", "carrain", "pedrain", "meteor", "eject",
                               "tornado",   "hole",   "tk",       "firetrail", "guns",   "chain",   "punch",  "zombies",
                               "dash",      "ignite", "ragdoll",  "money",    "quake",   "lowgrav", "slam"};
  std::set<std::string> ids;
  // 24 pages: the main one and the 23 features right behind it, so no other page may be registered
  // in between.
  for (int32_t i = main; i < main + 24; ++i) {
    EXPECT_EQ(ui::page(i).id.rfind("sandbox", 0), 0u) << ui::page(i).id;
    ids.insert(ui::page(i).id);
  }
  // A set drops repeats, so 24 entries out of 24 pages means no id occurs twice.
  EXPECT_EQ(ids.size(), 24u);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(ui::page(main + 1 + i).id, std::string("sandbox_") + order[i]);
}

TEST_F(PagesTest, SlidersStopAtTheirBounds) {
  // rowOf hands out const rows, while adjust and activate take a row they may change; the cast
  // lets the test work on the menu's own row.
  ui::Row* radius = const_cast<ui::Row*>(rowOf("sandbox_shockwave", "Radius"));
  ui::Row* gravity = const_cast<ui::Row*>(rowOf("sandbox_lowgrav", "Gravity"));
  ASSERT_TRUE(radius && gravity);
  // From 15 in steps of 1, 45 presses reach 60; the other 35 must leave it there.
  for (int i = 0; i < 80; ++i) ui::Row::adjust(*radius, +1);
  EXPECT_FLOAT_EQ(sandbox::shock.radius, 60);
  for (int i = 0; i < 80; ++i) ui::Row::adjust(*radius, -1);
  EXPECT_FLOAT_EQ(sandbox::shock.radius, 3);
  // From 25 in steps of 5, 13 presses reach 90 and the other 17 must change nothing.
  for (int i = 0; i < 30; ++i) ui::Row::adjust(*gravity, +1);
  EXPECT_EQ(sandbox::lowgrav.gravity, 90);
  // One press back from the top gives 85, a full step, so the presses beyond the bound weren't
  // counted up somewhere to be undone first.
  ui::Row::adjust(*gravity, -1);
  EXPECT_EQ(sandbox::lowgrav.gravity, 85);
  for (int i = 0; i < 30; ++i) ui::Row::adjust(*gravity, -1);
  EXPECT_EQ(sandbox::lowgrav.gravity, 0);
}

// The rule isn't symmetric: Freeze and Gravity shut each other out and Ragdoll clears both when it
// goes on, but Freeze going on leaves Ragdoll as it is.
TEST_F(PagesTest, TheGunTogglesFormAGroup) {
  ui::Row* freeze = const_cast<ui::Row*>(rowOf("sandbox", "Freeze Gun"));
  ui::Row* gravity = const_cast<ui::Row*>(rowOf("sandbox", "Gravity Gun"));
  ui::Row* rag = const_cast<ui::Row*>(rowOf("sandbox", "Ragdoll Gun"));
  ASSERT_TRUE(freeze && gravity && rag);
  struct Case {
    bool freeze, gravity, ragdoll;
    ui::Row* press;
    bool wantFreeze, wantGravity, wantRagdoll;
  };
  // The pressed toggle is off at the start of each case, so each press switches it on.
  const Case cases[] = {
      {true, false, false, gravity, false, true, false},  // Gravity on leaves only Gravity
      {false, true, false, freeze, true, false, false},   // and the other way round
      {true, true, false, rag, false, false, true},       // Ragdoll on clears both
      {false, false, true, freeze, true, false, true},    // Freeze with Ragdoll keeps both
  };
  for (const Case& c : cases) {
    // Written straight to the shared state, past the rule the rows apply, so that the third case
    // can start with Freeze and Gravity both on, a state that pressing the two rows wouldn't give.
    sandbox::guns.freeze = c.freeze;
    sandbox::guns.gravity = c.gravity;
    sandbox::ragdoll.on = c.ragdoll;
    ui::Row::activate(*c.press);
    EXPECT_EQ(sandbox::guns.freeze, c.wantFreeze) << c.press->label;
    EXPECT_EQ(sandbox::guns.gravity, c.wantGravity) << c.press->label;
    EXPECT_EQ(sandbox::ragdoll.on, c.wantRagdoll) << c.press->label;
  }
}

// Car Rain and Ped Rain have rows of the same names, and Vehicle Class stands on two pages, so a
// row bound to the wrong object could still look right in the menu. The checks tell them apart by
// differing defaults, by isPed, and by writing one value and reading the other.
TEST_F(PagesTest, TheRainsAndVehicleClassesAreSeparateValues) {
  EXPECT_EQ(ui::Row::valueText(*rowOf("sandbox_pedrain", "Rate")), "3.0 / s");
  EXPECT_EQ(ui::Row::valueText(*rowOf("sandbox_carrain", "Rate")), "2.0 / s");
  EXPECT_TRUE(sandbox::pedRain.isPed);
  EXPECT_FALSE(sandbox::carRain.isPed);
  const ui::Row* gunClass = rowOf("sandbox_launcher", "Vehicle Class");
  const ui::Row* rainClass = rowOf("sandbox_carrain", "Vehicle Class");
  ASSERT_TRUE(gunClass && rainClass);
  // An ASSERT, because index 13 is read next and needs at least 14 options.
  ASSERT_EQ(gunClass->options.size(), 15u);
  EXPECT_EQ(gunClass->options[13], "Planes");
  EXPECT_EQ(rainClass->options, gunClass->options);
  *rainClass->intTarget = 13;
  // The rain's class has just been set to 13; had both rows shared one target, this would read 13
  // as well.
  EXPECT_EQ(*gunClass->intTarget, 0);
  // A list's text is the option at its index: 13 gives Planes for the rain, and the untouched 0
  // gives Any for the gun.
  EXPECT_EQ(ui::Row::valueText(*rainClass), "Planes");
  EXPECT_EQ(ui::Row::valueText(*gunClass), "Any");
}
}  // namespace
