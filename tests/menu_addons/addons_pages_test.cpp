// Addon pages and items through the table, the rows built from them, the
// host's own pages and the answers to a ctx that is not running.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "addons_fixture.h"
#include "core/instance.h"
#include "core/notices.h"
#include "hook_double.h"
#include "ui/drawmenu.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

using addonfx::Addons;
using svcfx::hasLog;

namespace {
int g_toggles = 0;
std::string g_typed;
void countToggle(void*, bool) { ++g_toggles; }
void keepText(void*, const char* text) { g_typed = text; }

struct Pages : Addons {
  addons::Addon* a = nullptr;
  const AddonApi* api = nullptr;
  void SetUp() override {
    Addons::SetUp();
    g_toggles = 0;
    g_typed.clear();
    a = probe("addon_probe");
    ASSERT_NE(a, nullptr);
    api = &a->api;
  }
  uint32_t page(const char* title = "Test Page") { return api->add_page(a, title); }
  uint32_t action(uint32_t p, const char* label = "Row") { return api->add_action(a, p, label, "", nullptr, nullptr); }
};
}  // namespace

TEST_F(Pages, HandlesThatNameNoLiveItemAreUnknown) {
  const uint32_t p = page(), first = action(p);
  ASSERT_EQ(first, (1u << 25) | 1u);
  const uint32_t cleared = page();
  const uint32_t stale = action(cleared);
  ASSERT_EQ(api->clear_page(a, cleared), 0);
  const uint32_t cases[] = {0x1FFFFFF, (1u << 25) | 0u, (3u << 25) | 1u, stale, (1u << 25) | 2u};
  for (uint32_t h : cases) EXPECT_EQ(api->set_label(a, h, "x"), 3) << std::hex << h;
  EXPECT_EQ(api->set_label(a, first, "x"), 0);
  EXPECT_EQ(api->set_label(a, first, nullptr), 3);
  EXPECT_EQ(api->set_availability(a, first, 3), 3);
  EXPECT_EQ(api->set_toggle(a, first, 1), 3);
  // After the clear the page's new items count from 1 in its new generation.
  EXPECT_EQ(action(cleared), (2u << 25) | (1u << 17) | 1u);
}

TEST_F(Pages, ItemsAndPagesStopAtTheirLimits) {
  addons::options().maxItems = 8;
  const uint32_t p = page();
  uint32_t items[8];
  for (uint32_t& h : items) h = action(p);
  for (uint32_t h : items) EXPECT_NE(h, 0u);
  EXPECT_EQ(action(p), 0u);
  EXPECT_EQ(action(p), 0u);
  EXPECT_EQ(count("addon probe: the limit for items per page is reached (Settings > Advanced > Addon Settings > "
                  "Limits)"),
            1);
  EXPECT_EQ(api->remove_item(a, items[3]), 0);
  EXPECT_EQ(api->remove_item(a, items[3]), 3);
  EXPECT_EQ(action(p) & 0x1FFFF, 9u);

  addons::options().maxPages = 2;
  EXPECT_NE(page(), 0u);
  EXPECT_EQ(page(), 0u);
  EXPECT_EQ(page(), 0u);
  EXPECT_EQ(api->add_page(a, nullptr), 0u);
  EXPECT_EQ(count("the limit for pages is reached"), 1);
}

TEST_F(Pages, AddedValuesAreCheckedAndClamped) {
  const uint32_t p = page();
  const char* three[] = {"A", "B", nullptr};
  std::vector<const char*> many(129, "x");
  struct Case {
    uint32_t handle;
    bool made;
  } cases[] = {
      {api->add_int(a, p, "I", "", 500, 0, 100, 0, nullptr, nullptr, nullptr), true},
      {api->add_int(a, p, "I", "", 1, 5, 4, 1, nullptr, nullptr, nullptr), false},
      {api->add_float(a, p, "F", "", 1, 0, NAN, 0, nullptr, nullptr, nullptr), false},
      {api->add_list(a, p, "L", "", three, 3, 7, nullptr, nullptr), true},
      {api->add_list(a, p, "L", "", three, 0, 0, nullptr, nullptr), false},
      {api->add_list(a, p, "L", "", many.data(), 129, 0, nullptr, nullptr), false},
      {api->add_list(a, p, "L", "", nullptr, 2, 0, nullptr, nullptr), false},
      {api->add_submenu(a, p, "S", "", 2), false},
      {api->add_action(a, p, nullptr, "", nullptr, nullptr), false},
      {api->add_action(a, 9, "A", "", nullptr, nullptr), false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].handle != 0, cases[i].made) << i;
  const addons::Item* i = addons::findItem(*a, cases[0].handle);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->value, 100);
  EXPECT_EQ(i->step, 1);
  EXPECT_EQ(i->format, "%d");
  const addons::Item* l = addons::findItem(*a, cases[3].handle);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->value, 2);
  EXPECT_EQ(l->options, (std::vector<std::string>{"A", "B", ""}));
  EXPECT_EQ(api->set_int(a, cases[0].handle, -5), 0);
  EXPECT_EQ(i->value, 0);
  EXPECT_EQ(api->set_list_index(a, cases[3].handle, 99), 0);
  EXPECT_EQ(l->value, 2);
  EXPECT_EQ(api->set_toggle(a, cases[0].handle, 1), 3);
}

// Ranges: bounds or steps the row cannot step are refused; every other range
// steps from 0 by one step, stays at its minimum going left, and Select at the
// maximum goes to the minimum, with finite values handed to the callback.
std::vector<float> g_floatsHeard;
std::vector<int> g_intsHeard;
void hearFloat(void*, float v) { g_floatsHeard.push_back(v); }
void hearInt(void*, int v) { g_intsHeard.push_back(v); }

TEST_F(Pages, RangesTheRowCannotStepAreRefusedTheOthersStepIn64Bits) {
  const float inf = INFINITY, big = FLT_MAX;
  struct FloatCase {
    float min, max, step;
    bool made;
  } floats[] = {
      {-inf, 1, 0.1f, false}, {0, inf, 0.1f, false},   {-inf, inf, 1, false}, {NAN, 1, 0.1f, false},
      {0, 1, NAN, false},     {0, 1, inf, false},      {0, 1, -inf, false},   {-big, big, 1, true},
      {-big, big, big, true}, {-big, 0, 0.5f, true},   {0, big, 1e-30f, true}, {-1, 1, 0.25f, true},
      {0, 1e10f, 1, true},
  };
  const uint32_t p = page();
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " step " << c.step);
    const uint32_t h = api->add_float(a, p, "F", "", 0, c.min, c.max, c.step, nullptr, hearFloat, nullptr);
    ASSERT_EQ(h != 0, c.made);
    if (!h) continue;
    g_floatsHeard.clear();
    addons::Item& item = *addons::findItem(*a, h);
    ui::Menu& m = built(*a);
    ui::Row& r = m.rows.back();
    ui::Row::adjust(r, +1);
    EXPECT_EQ(item.floatValue, std::min(0.0f + c.step, c.max));
    ASSERT_EQ(api->set_float(a, h, c.min), 0);
    ui::Row::adjust(r, -1);
    EXPECT_EQ(item.floatValue, c.min);
    ASSERT_EQ(api->set_float(a, h, c.max), 0);
    ASSERT_TRUE(ui::runRow(a->pages[0]->menuPage, (int32_t)m.rows.size() - 1));
    EXPECT_EQ(item.floatValue, c.min);
    const float half = ui::sliderFraction(r);
    EXPECT_GE(half, 0.0f);
    EXPECT_LE(half, 1.0f);
    for (float v : g_floatsHeard) EXPECT_TRUE(std::isfinite(v)) << v;
    ASSERT_EQ(api->remove_item(a, h), 0);
  }

  struct IntCase {
    int min, max, step, right;
  } ints[] = {
      {INT_MIN, INT_MAX, 1, 1},        {INT_MIN, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 0, 7, 0},
      {0, INT_MAX, INT_MAX, INT_MAX},  {-5, 5, 0, 1},                        {-10, 10, 3, 3},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " step " << c.step);
    const uint32_t h = api->add_int(a, p, "I", "", 0, c.min, c.max, c.step, nullptr, hearInt, nullptr);
    ASSERT_NE(h, 0u);
    g_intsHeard.clear();
    addons::Item& item = *addons::findItem(*a, h);
    ui::Menu& m = built(*a);
    ui::Row& r = m.rows.back();
    ui::Row::adjust(r, +1);
    EXPECT_EQ(item.value, c.right);
    ASSERT_EQ(api->set_int(a, h, c.min), 0);
    ui::Row::adjust(r, -1);
    EXPECT_EQ(item.value, c.min);
    ASSERT_EQ(api->set_int(a, h, c.max), 0);
    ASSERT_TRUE(ui::runRow(a->pages[0]->menuPage, (int32_t)m.rows.size() - 1));
    EXPECT_EQ(item.value, c.min);
    EXPECT_EQ(g_intsHeard.back(), c.min);
    ASSERT_EQ(api->remove_item(a, h), 0);
  }
}

// The slider's bar at the middle of the widest ranges is drawn half full.
TEST_F(Pages, TheBarOfTheWidestRangesShowsTheValue) {
  const uint32_t p = page();
  api->add_int(a, p, "I", "", 0, INT_MIN, INT_MAX, 1, nullptr, nullptr, nullptr);
  api->add_float(a, p, "F", "", 0, -FLT_MAX, FLT_MAX, 1, nullptr, nullptr, nullptr);
  api->add_int(a, p, "Top", "", INT_MAX, INT_MIN, INT_MAX, 1, nullptr, nullptr, nullptr);
  ui::Menu& m = built(*a);
  EXPECT_NEAR(ui::sliderFraction(*row(m, "I")), 0.5f, 1e-6f);
  EXPECT_NEAR(ui::sliderFraction(*row(m, "F")), 0.5f, 1e-6f);
  EXPECT_EQ(ui::sliderFraction(*row(m, "Top")), 1.0f);
}

// The header keeps 8 generation bits in a handle: a handle kept from before
// any number of clears never reaches a row made after them.
TEST_F(Pages, AHandleKeptAcrossManyClearsStaysUnknown) {
  for (int clears : {256, 70000}) {
    SCOPED_TRACE(clears);
    const uint32_t p = page();
    const uint32_t kept = action(p, "Kept"), second = action(p, "Second");
    uint32_t fresh = 0, freshSecond = 0;
    for (int i = 0; i < clears; ++i) {
      ASSERT_EQ(api->clear_page(a, p), 0);
      fresh = action(p, "Fresh");
      freshSecond = action(p, "Fresh 2");
      ASSERT_NE(fresh, 0u) << i;
      if (i % 1000 == 0) step();
    }
    for (uint32_t old : {kept, second}) {
      EXPECT_EQ(api->set_label(a, old, "Stale"), 3);
      EXPECT_EQ(api->remove_item(a, old), 3);
      EXPECT_EQ(api->keep_value(a, old, 1), 3);
    }
    EXPECT_EQ(api->set_label(a, fresh, "Live"), 0);
    EXPECT_EQ(api->set_label(a, freshSecond, "Live 2"), 0);
    EXPECT_EQ(fresh >> 25, p);  // the page's own handles keep their page
    std::vector<std::string> shown;
    for (const ui::Row& r : built(*a, p - 1).rows) shown.push_back(r.label);
    EXPECT_EQ(shown, (std::vector<std::string>{"Live", "Live 2"}));
  }
}

// Once a page has handed out every number of its generations' round, its
// handles move to a handle page no page of the addon has, and the old ones
// stay unknown.
TEST_F(Pages, APageThatSpentItsNumbersTakesAHandlePageOfItsOwn) {
  const uint32_t p = page();
  const uint32_t kept = action(p, "Kept");
  uint32_t last = 0;
  for (uint32_t i = 1; i < 0x1FFFF; ++i) {
    last = action(p);
    ASSERT_EQ(api->remove_item(a, last), 0) << i;
    if (i % 10000 == 0) step();
  }
  ASSERT_EQ(last & 0x1FFFF, 0x1FFFFu);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(api->clear_page(a, p), 0);
  const uint32_t fresh = action(p, "Fresh");
  EXPECT_EQ(fresh >> 25, 65u);
  EXPECT_EQ(fresh & 0x1FFFF, 1u);
  for (uint32_t old : {kept, last}) EXPECT_EQ(api->set_label(a, old, "Stale"), 3);
  EXPECT_EQ(api->set_label(a, fresh, "Live"), 0);
  EXPECT_EQ(built(*a).rows.at(0).label, "Live");
  EXPECT_NE(action(page("Second")) >> 25, 65u);  // the next page's handles are its own
}

// A page whose numbers run out while items live (adds and removes, no clear)
// moves on to a new handle page; the live items keep their handles.
TEST_F(Pages, ItemsLiveAcrossTheirPagesMoveToANewHandlePage) {
  const uint32_t p = page();
  const uint32_t live = action(p, "Live");
  addons::Page& pg = *a->pages.back();
  pg.generation = 255;  // as after 255 generations of spent numbers
  pg.next = 0x20000;
  pg.highest = 0x1FFFF;
  const uint32_t after = action(p, "After");
  ASSERT_NE(after, 0u);
  EXPECT_EQ(after >> 25, 65u);
  EXPECT_EQ(api->set_label(a, live, "Still"), 0);
  EXPECT_EQ(api->set_label(a, after, "New"), 0);
  EXPECT_EQ(api->remove_item(a, live), 0);
  EXPECT_EQ(api->set_label(a, live, "Gone"), 3);
  ASSERT_EQ(api->clear_page(a, p), 0);
  EXPECT_EQ(api->set_label(a, after, "Cleared"), 3);
}

// What the header promises of handles: a page whose handle space is spent
// refuses every later add (a clear does not give it back), and an addon
// switched off and on again counts its handles from 1 again.
TEST_F(Pages, ASpentPageRefusesAddsAndARestartCountsHandlesFromOne) {
  const uint32_t p = page();
  ASSERT_EQ(p, 1u);
  const uint32_t first = action(p, "First");
  ASSERT_EQ(first, (1u << 25) | 1u);
  addons::Page& pg = *a->pages.back();
  pg.generation = 255;  // as after every number of every handle page was spent
  pg.next = 0x20000;
  pg.highest = 0x1FFFF;
  a->nextHandlePage = 128;
  EXPECT_EQ(action(p, "Refused"), 0u);
  EXPECT_EQ(api->set_label(a, first, "Still here"), 0);
  EXPECT_EQ(api->clear_page(a, p), 0);
  EXPECT_EQ(action(p, "Refused"), 0u);
  EXPECT_EQ(count("addon probe: the limit for item handles is reached"), 1);
  EXPECT_NE(action(page("Another")), 0u) << "the addon's other pages still add";

  a->enabled = false;
  addons::setEnabled(*a, false);
  a->enabled = true;
  addons::setEnabled(*a, true);
  addons::Addon* fresh = addons::records().back().get();
  ASSERT_NE(fresh, a);
  ASSERT_EQ(fresh->state, addons::kActive);
  const uint32_t again = fresh->api.add_page(fresh, "Test Page");
  EXPECT_EQ(again, 1u);
  EXPECT_EQ(fresh->api.add_action(fresh, again, "First again", "", nullptr, nullptr), first);
}

// Removed items leave the page: an addon that refreshes its rows by removing
// and adding them never runs into the page's item cap.
TEST_F(Pages, RemovedItemsDoNotCountTowardThePagesCap) {
  const uint32_t p = page();
  uint32_t last = 0;
  for (int i = 0; i < 5000; ++i) {
    last = action(p);
    ASSERT_NE(last, 0u) << i;
    ASSERT_EQ(api->remove_item(a, last), 0);
  }
  const uint32_t kept = action(p, "Kept");
  EXPECT_NE(kept, 0u);
  EXPECT_EQ(api->set_label(a, last, "x"), 3);
  EXPECT_EQ(built(*a).rows.size(), 1u);
  EXPECT_EQ(count("the limit for items per page"), 0);
}

// Every slot, for a ctx that is no record and for one switched off.
TEST_F(Pages, ACtxThatIsNotRunningGetsEverySlotsNotActiveValue) {
  const uint32_t p = page(), item = action(p);
  int forged = 0;
  addons::Addon* off = a;
  off->enabled = false;
  addons::setEnabled(*off, false);
  ASSERT_EQ(off->state, addons::kOff);
  for (void* ctx : {static_cast<void*>(&forged), static_cast<void*>(off)}) {
    const char* opts[] = {"x"};
    Entity e{1, 2};
    float pos[4];
    char buf[8];
    const int results[] = {
        api->set_tick(ctx, nullptr, nullptr),
        api->unregister_addon(ctx),
        api->queue_job(ctx, "j", nullptr, nullptr),
        (int)api->add_page(ctx, "t"),
        api->set_page_visible(ctx, p, 1),
        (int)api->add_action(ctx, p, "l", "", nullptr, nullptr),
        (int)api->add_toggle(ctx, p, "l", "", 1, nullptr, nullptr),
        (int)api->add_int(ctx, p, "l", "", 1, 0, 2, 1, nullptr, nullptr, nullptr),
        (int)api->add_float(ctx, p, "l", "", 1, 0, 2, 1, nullptr, nullptr, nullptr),
        (int)api->add_list(ctx, p, "l", "", opts, 1, 0, nullptr, nullptr),
        (int)api->add_submenu(ctx, p, "l", "", p),
        (int)api->add_info(ctx, p, "l", "", nullptr, nullptr),
        api->set_label(ctx, item, "x"),
        api->set_availability(ctx, item, 1),
        api->set_toggle(ctx, item, 1),
        api->set_int(ctx, item, 1),
        api->set_float(ctx, item, 1),
        api->set_list_index(ctx, item, 0),
        api->remove_item(ctx, item),
        api->subscribe_event(ctx, 1, nullptr, nullptr),
        api->unsubscribe_event(ctx, 1),
        api->clear_page(ctx, p),
        api->set_item_visible(ctx, item, 0),
        api->set_help(ctx, item, "h"),
        api->get_data_folder(ctx, buf, sizeof buf),
        (int)api->get_ui_state(ctx),
        api->add_data_entry(ctx, 0, "c", "n", 1),
        api->add_location(ctx, "n", 0, 0, 0, "r", "d", "c"),
        (int)api->add_text(ctx, p, "t"),
        (int)api->add_input(ctx, p, "l", "", "", "", nullptr, nullptr),
        api->set_input_text(ctx, item, "t"),
        api->keep_value(ctx, item, 1),
        api->spawn_vehicle(ctx, 1, 0, 0, 0, 0, &e),
        api->spawn_ped(ctx, 1, 0, 0, 0, 0, &e),
        api->spawn_object(ctx, 1, 0, 0, 0, 0, &e),
        api->delete_entity(ctx, &e),
        (int)api->model_hash(ctx, "m"),
        api->model_kind(ctx, 1),
        api->get_player_position(ctx, pos),
    };
    const int expected[] = {8, 8, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3, 0,
                            8, 3, 3, 3, 8, 0, 8, 8, 0, 0, 3, 3, 8, 8, 8, 8, 0, -1, 8};
    static_assert(sizeof results == sizeof expected);
    for (size_t n = 0; n < sizeof expected / sizeof expected[0]; ++n)
      EXPECT_EQ(results[n], expected[n]) << "slot " << n;
    hookdouble::reset();
    ui::clearNotices();
    api->notify_user(ctx, "n");
    api->write_log(ctx, 0, "w");
    EXPECT_TRUE(svcfx::notices().empty());
    EXPECT_EQ(count("addon probe: w"), 0);
  }
  // Nothing changed on the page.
  EXPECT_EQ(off->pages.at(0)->items.size(), 1u);
  EXPECT_EQ(off->pages.at(0)->items[0]->label, "Row");
}

TEST_F(Pages, TheFixturesRowsShowEveryItemKind) {
  addons::Addon* good = probe("addon_good");
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(hasLog("addon good 1.0 (addon_good.asi): loaded, 2 page(s)"));
  step();
  ui::Menu& m = built(*good);
  std::vector<std::string> shown;
  for (const ui::Row& r : m.rows) shown.push_back(r.label + "=" + ui::Row::valueText(r));
  EXPECT_EQ(shown, (std::vector<std::string>{"Good Action=", "Good Toggle=", "Good Int=5 units", "Good Float=0.50",
                                             "Good List=Sunny", "Good More=", "Good Info=ticks 1",
                                             "---- Section ----=", "Good Input=(empty)"}));
  hookdouble::reset();
  ui::Row::activate(*row(m, "Good Action"));
  ui::Row::adjust(*row(m, "Good Toggle"), +1);
  ui::Row::adjust(*row(m, "Good Int"), +1);
  ui::Row::adjust(*row(m, "Good Float"), +1);
  ui::Row::adjust(*row(m, "Good List"), +1);
  for (const char* line : {"addon good: action ran", "addon good: toggle on", "addon good: int 6",
                           "addon good: float 0.75", "addon good: list 1"})
    EXPECT_TRUE(hasLog(line)) << line;
  EXPECT_EQ(row(m, "Good More")->targetPage, good->pages[1]->menuPage);
}

TEST_F(Pages, ALinkToAHiddenPageShowsOnlyOnceThePageIsVisible) {
  const uint32_t p = page(), target = page("Other");
  api->add_submenu(a, p, "To Other", "", target);
  api->add_action(a, p, "Exp", "", nullptr, nullptr);
  api->set_availability(a, (1u << 25) | 2u, 1);
  ASSERT_EQ(api->set_page_visible(a, target, 0), 0);
  EXPECT_EQ(row(built(*a), "To Other"), nullptr);
  EXPECT_EQ(row(built(*a), "Exp")->availability, 1);
  ASSERT_EQ(api->set_page_visible(a, target, 1), 0);
  EXPECT_NE(row(built(*a), "To Other"), nullptr);
  EXPECT_EQ(api->set_page_visible(a, 3, 1), 3);
}

TEST_F(Pages, AnInputRowAsksWithItsLabelAndHandsOverTheTypedText) {
  const uint32_t p = page();
  const uint32_t item = api->add_input(a, p, "Name", "", "", "old", keepText, nullptr);
  ui::Menu& m = built(*a);
  EXPECT_EQ(ui::Row::valueText(*row(m, "Name")), "old");
  ui::Row::activate(*row(m, "Name"));
  ASSERT_TRUE(ui::isTyping());
  EXPECT_EQ(ui::textEntryView().prompt, "Name");
  ui::textEntryKey(VK_BACK, false, false, false, false);
  ui::textEntryKey(VK_BACK, false, false, false, false);
  ui::textEntryKey(VK_BACK, false, false, false, false);
  ui::insertTypedText("Bob", false);
  tap(VK_RETURN);
  EXPECT_EQ(g_typed, "Bob");
  EXPECT_EQ(addons::findItem(*a, item)->text, "Bob");
  EXPECT_EQ(api->set_input_text(a, item, "a\nb"), 0);
  EXPECT_EQ(addons::findItem(*a, item)->text, "ab");
}

TEST_F(Pages, ACopiedRowOutlivesItsClearedItemHarmlessly) {
  const uint32_t p = page();
  api->add_toggle(a, p, "Switch", "", 0, countToggle, nullptr);
  ui::Row copy = *row(built(*a), "Switch");  // as Favorites and Search All keep it
  ui::Row::adjust(copy, +1);
  EXPECT_EQ(g_toggles, 1);
  ASSERT_EQ(api->clear_page(a, p), 0);
  const uint32_t fresh = api->add_toggle(a, p, "Switch", "", 0, countToggle, nullptr);
  step();  // frees the cleared items
  EXPECT_TRUE(a->pages[0]->removed.empty());
  ui::Row::adjust(copy, +1);
  EXPECT_EQ(g_toggles, 1);
  EXPECT_FALSE(addons::findItem(*a, fresh)->on);
  ui::Row::adjust(*row(built(*a), "Switch"), +1);
  EXPECT_EQ(g_toggles, 2);
  EXPECT_TRUE(addons::findItem(*a, fresh)->on);
}

TEST_F(Pages, ADirtyPageOnTopIsRefreshedInTheSameStep) {
  const uint32_t p = page();
  const uint32_t item = action(p, "Before");
  ui::open();
  ui::openPage(a->pages[0]->menuPage);
  step();
  ASSERT_EQ(ui::currentPage(), a->pages[0]->menuPage);
  EXPECT_NE(row(ui::page(ui::currentPage()), "Before"), nullptr);
  api->set_label(a, item, "After");
  step();
  EXPECT_NE(row(ui::page(ui::currentPage()), "After"), nullptr);
  a->enabled = false;
  addons::setEnabled(*a, false);
  step();
  EXPECT_EQ(ui::page(ui::currentPage()).rows.at(0).label, "This addon is switched off");
}

// The host's own pages.
TEST_F(Addons, TheAddonsPageListsWhatIsKnown) {
  const int32_t addonsPage = addons::registerPages();
  ui::buildPage(addonsPage);
  ASSERT_EQ(ui::page(addonsPage).rows.size(), 1u);
  EXPECT_EQ(ui::page(addonsPage).rows[0].label, "No addons loaded");
  addons::Addon* bare = probe("addon_probe");
  addons::Addon* good = probe("addon_good");
  ASSERT_TRUE(bare && good);
  ui::buildPage(addonsPage);
  const std::vector<ui::Row>& rows = ui::page(addonsPage).rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "Good");
  EXPECT_EQ(rows[0].type, ui::RowType::Link);
  EXPECT_EQ(rows[0].targetPage, good->pages[0]->menuPage);
  EXPECT_EQ(rows[0].help, "Good 1.0 (good)");
  EXPECT_EQ(rows[1].label, "Probe");
  EXPECT_EQ(rows[1].help, "This addon has no pages to show.");
  EXPECT_EQ(ui::Row::valueText(rows[1]), "1.0");
  EXPECT_EQ(addons::activeList(),
            (std::vector<std::pair<std::string, std::string>>{{"good", "Good"}, {"probe", "Probe"}}));
}

// Switching an addon off or on re-sorts the host's lists (running addons
// first): the cursor stays on the addon switched, on Addon Settings and on
// the Addons page, so the next Enter works that addon and no other.
TEST_F(Addons, TheCursorStaysOnTheAddonSwitched) {
  const int32_t addonsPage = addons::registerPages();
  const int32_t settingsPage = addons::settingsPageId();
  addons::Addon* good = probe("addon_good");
  ASSERT_NE(good, nullptr);
  ASSERT_NE(probe("addon_probe"), nullptr);
  auto shown = [] {
    const int32_t r = ui::selectedRow();
    return r < 0 ? std::string("(none)") : ui::page(ui::currentPage()).rows[(size_t)r].label;
  };
  auto selectLabel = [](const std::string& label) {
    const std::vector<ui::Row>& rows = ui::page(ui::currentPage()).rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].label == label) return ui::selectRow((int32_t)i);
    ADD_FAILURE() << "no row " << label;
  };
  auto enter = [] { ui::Row::activate(ui::page(ui::currentPage()).rows[(size_t)ui::selectedRow()]); };

  ui::openPage(settingsPage);
  selectLabel("Good");
  enter();  // off: Probe moves up
  step();
  EXPECT_EQ(shown(), "Good");
  EXPECT_EQ(addons::options().disabled, std::vector<std::string>{"good"});
  enter();  // the same addon on again
  step();
  EXPECT_EQ(shown(), "Good");
  EXPECT_TRUE(addons::options().disabled.empty()) << "Probe was never switched";
  EXPECT_EQ(svcfx::readSettings().find("addon_disabled=probe"), std::string::npos);
  // On a row under the addon's switch: the same row of that addon.
  selectLabel("Good");
  ui::selectRow(ui::selectedRow() + 1);
  addons::Addon* now = addons::records().back().get();
  now->enabled = false;
  addons::setEnabled(*now, false);
  step();
  ASSERT_GT(ui::selectedRow(), 0);
  EXPECT_EQ(shown(), "    Status");
  EXPECT_EQ(ui::page(settingsPage).rows[(size_t)ui::selectedRow() - 1].label, "Good");

  // The Addons page: Good switched on from elsewhere moves above Probe.
  ui::openPage(addonsPage);
  selectLabel("Probe");
  now = addons::records().back().get();
  now->enabled = true;
  addons::setEnabled(*now, true);
  step();
  EXPECT_EQ(shown(), "Probe");
}

TEST_F(Addons, AddonSettingsShowsFaultsAndRestartsWhatIsSwitchedOn) {
  addons::registerPages();
  const int32_t settingsPage = addons::settingsPageId();
  addons::Addon* faulty = probe("addon_faulty");
  ASSERT_NE(faulty, nullptr);
  addonfx::setEnv("ADDON_FAULTY_FAULT", "tick:brk");
  for (int i = 0; i < 3; ++i) step();
  addonfx::setEnv("ADDON_FAULTY_FAULT", nullptr);
  ASSERT_EQ(faulty->state, addons::kFaulted);
  ui::buildPage(settingsPage);
  ui::Menu& m = ui::page(settingsPage);
  EXPECT_EQ(ui::Row::valueText(*row(m, "    Status")), "Faulted");
  EXPECT_EQ(ui::Row::valueText(*row(m, "    Last error")), "tick: exception 0x80000003");
  ui::Row* own = row(m, "Faulty");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->help, "1.0 faulty (addon_faulty.asi)");
  hookdouble::reset();
  ui::Row::adjust(*own, +1);
  EXPECT_TRUE(hasLog("addon faulty: init, start reason 3, api 1.2, 376 bytes"));
  ui::buildPage(settingsPage);
  EXPECT_EQ(ui::Row::valueText(*row(m, "    Status")), "Active");
  EXPECT_EQ(row(m, "    Last error"), nullptr);
  EXPECT_EQ(svcfx::readSettings().find("addon_disabled=faulty"), std::string::npos);

  // Addons Enabled off shuts every running addon down.
  addons::Addon* running = addons::records().back().get();
  hookdouble::reset();
  ui::Row::adjust(*row(m, "Addons Enabled"), +1);
  EXPECT_FALSE(addons::options().enabled);
  EXPECT_TRUE(hasLog("addon faulty: shutdown"));
  EXPECT_EQ(built(*running).rows.at(0).label, "This addon is switched off");
  EXPECT_NE(svcfx::readSettings().find("addons_enabled=0"), std::string::npos);

  ui::Row::activate(*row(m, "Rescan Addons"));
  EXPECT_TRUE(svcfx::hasNotice("Rescan done: 0 new addon(s)"));

  ui::buildPage(ui::page(settingsPage).rows.at(3).targetPage);
  ui::Menu& limits = ui::page(ui::page(settingsPage).rows.at(3).targetPage);
  ASSERT_EQ(limits.rows.size(), 9u);
  ui::Row::adjust(*row(limits, "Max Items Per Page"), +1);
  EXPECT_NE(svcfx::readSettings().find("addon_max_items=136"), std::string::npos);
}
