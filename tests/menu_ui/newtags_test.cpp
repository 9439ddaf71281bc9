// NEW tags: what counts as new, the hashes, marking seen, the caches and the
// seen list's settings text.
#include <gtest/gtest.h>

#include "core/i18n.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/newtags.h"

namespace {

// The clock moves only when a test adds to it, so cached results age by exact amounts. SetUp does
// not put it back, so a test may rely on differences but not on the value itself.
double g_now = 1000.0;
double fakeNow() { return g_now; }

class NewTags : public ::testing::Test {
 protected:
  // The main page's builder reads these through this at build time, so they must hold the page
  // indices before buildPage(main) runs.
  int32_t main = -1, fresh = -1, old = -1, later = -1;
  void SetUp() override {
    ui::resetPages();
    ui::resetNavigation();
    ui::resetNewTags();
    ui::newTags = true;
    ui::setNewTagsClock(fakeNow);
    i18n::setTable("en-US", {});
    main = ui::addPage("Main Menu", "main_menu");
    fresh = ui::addPage("Fresh", "fresh");
    old = ui::addPage("Old", "old");
    later = ui::addPage("Later", "later");
    ui::page(fresh).sinceVersion = "0.13.1";
    // since() applies to the row added just before it. The rows come out as 0 Fresh, 1 Old, 2 New
    // Row (0.13.0, new), 3 Old Row (0.12.1, not new) and 4 Later; the tests use these indices.
    ui::page(main).builder = [this](ui::Menu& m) {
      m.addLink("Fresh", fresh, "", nullptr)
          .addLink("Old", old, "", nullptr)
          .addAction("New Row", "", nullptr)
          .since("0.13.0")
          .addAction("Old Row", "", nullptr)
          .since("0.12.1")
          .addLink("Later", later, "", nullptr);
    };
    // The page and its row each carry a version and are counted apart: seeing one leaves the other
    // new.
    ui::page(fresh).addAction("F1", "", nullptr).since("0.13.1");
    ui::page(old).addAction("O1", "", nullptr);
    // Built only when opened.
    ui::page(later).builder = [](ui::Menu& m) { m.addAction("L1", "", nullptr).since("0.13.0"); };
    ui::buildPage(main);
  }
  void TearDown() override {
    ui::newTags = true;
    ui::resetNewTags();
    ui::resetPages();
    ui::resetNavigation();
  }
};

// With release 0.13.0, patches 0 and 1 count as new and patch 2 does not. The patch must be a
// complete plain number: a trailing letter, a missing number or a minus sign makes the text not
// new, and so does a null pointer.
TEST_F(NewTags, ReleaseAndWhichVersionsAreNew) {
  EXPECT_EQ(ui::release(), "0.13.0");
  const struct {
    const char* since;
    bool isNew;
  } cases[] = {{"0.13.0", true},  {"0.13.1", true},  {"0.12.1", false}, {"0.13.2", false}, {"0.13.1x", false},
               {"0.13.", false},  {"0.13.-1", false}, {"0.13", false},  {"1.13.0", false}, {nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(ui::isNewVersion(c.since), c.isNew) << (c.since ? c.since : "null");
}

TEST_F(NewTags, Fnv1a32PublishedVectors) {
  EXPECT_EQ(ui::fnv1a32(""), 0x811C9DC5u);
  EXPECT_EQ(ui::fnv1a32("a"), 0xE40C292Cu);
  EXPECT_EQ(ui::fnv1a32("foobar"), 0xBF9CF968u);
  // The hashed texts are "page|" and the page key, the page key with '|' and the row key, or
  // "all|" and the version. Saved lists hold only the hashes, so changing one of these forms would
  // make everything already seen count as new again.
  EXPECT_EQ(ui::pageNewHash(fresh), ui::fnv1a32("page|fresh"));
  EXPECT_EQ(ui::rowNewHash(main, 2), ui::fnv1a32("main_menu|New Row"));
  EXPECT_EQ(ui::patchSeenHash(1), ui::fnv1a32("all|0.13.1"));
}

// The count goes 3, 2 after running New Row, 1 after opening Fresh, and 0 after adjusting Fresh's
// row. The new row on Later is not in it, because that page has not been built.
TEST_F(NewTags, CountsPagesAndRowsUntilSeen) {
  EXPECT_EQ(ui::newCount(), 3);  // the Fresh page, its row, the main page's new row
  EXPECT_TRUE(ui::isRowNew(main, 2));
  EXPECT_FALSE(ui::isRowNew(main, 3));
  EXPECT_TRUE(ui::isPageNew(fresh));
  EXPECT_TRUE(ui::pageHasNew(main));
  EXPECT_FALSE(ui::pageHasNew(old));
  ui::openPage(main);
  ui::Row::activate(ui::page(main).rows[2]);  // running a row marks it
  EXPECT_FALSE(ui::isRowNew(main, 2));
  EXPECT_TRUE(ui::seenDirty());
  ui::openPage(fresh);  // opening a page marks the page, not its rows
  EXPECT_FALSE(ui::isPageNew(fresh));
  EXPECT_EQ(ui::newCount(), 1);
  // The main page's own rows are all seen by now, so what is left to report is the row one link
  // further down.
  EXPECT_TRUE(ui::pageHasNew(main));  // through the link to Fresh's row
  ui::Row::adjust(ui::page(fresh).rows[0], 1);
  EXPECT_EQ(ui::newCount(), 0);
  EXPECT_FALSE(ui::pageHasNew(main));
}

// Marking goes by the shown page: with Old on screen, a row of the main page stays new, and the
// list is not flagged as needing a save.
TEST_F(NewTags, ARowOfAnotherPageThanTheShownOneIsNotMarked) {
  ui::openPage(old);
  ui::Row::markSeen(ui::page(main).rows[2]);
  EXPECT_TRUE(ui::isRowNew(main, 2));
  EXPECT_FALSE(ui::seenDirty());
}

TEST_F(NewTags, WithTagsOffNothingCountsButOpeningStillMarks) {
  ui::newTags = false;
  EXPECT_EQ(ui::newCount(), 0);
  EXPECT_FALSE(ui::isRowNew(main, 2));
  EXPECT_FALSE(ui::pageHasNew(main));
  ui::openPage(main);
  ui::openPage(fresh);
  ui::newTags = true;
  EXPECT_FALSE(ui::isPageNew(fresh));
  // Three were new at the start and opening Fresh marked one, so its row and New Row remain.
  EXPECT_EQ(ui::newCount(), 2);
}

// Marking everything also covers the two patches as a whole, so a row that is built only
// afterwards starts out as seen.
TEST_F(NewTags, MarkAllSeenCoversPagesNeverBuilt) {
  ui::markAllSeen();
  EXPECT_EQ(ui::newCount(), 0);
  EXPECT_TRUE(ui::seenDirty());
  ui::buildPage(later);
  ASSERT_EQ(ui::page(later).rows.size(), 1u);
  EXPECT_FALSE(ui::isRowNew(later, 0));
  EXPECT_FALSE(ui::pageHasNew(main));
  // Read back from its text, both patches stay marked.
  const std::string text = ui::seenListText();
  ui::resetNewTags();
  ui::setNewTagsClock(fakeNow);
  ui::loadSeenList(text);
  EXPECT_FALSE(ui::isNewVersion("0.13.0"));
  EXPECT_FALSE(ui::isNewVersion("0.13.1"));
  EXPECT_FALSE(ui::isRowNew(later, 0));
  EXPECT_FALSE(ui::seenDirty());
}

// The text is the release, a colon, and the hashes as eight lower-case hex digits joined by
// commas, so 0xABCD is padded to 0000abcd.
TEST_F(NewTags, TheSeenListText) {
  EXPECT_EQ(ui::seenListText(), "0.13.0:");
  ui::markSeen(0x0000ABCDu);
  ui::markSeen(0xDEADBEEFu);
  EXPECT_EQ(ui::seenListText(), "0.13.0:0000abcd,deadbeef");
  const int32_t before = ui::seenCounter();
  // Empty entries between commas are skipped, and loading replaces the list: the two hashes marked
  // above are gone. The counter rises on a load as well as on a mark.
  ui::loadSeenList("0.13.0:,,00000001,");
  EXPECT_EQ(ui::seenListText(), "0.13.0:00000001");
  EXPECT_GT(ui::seenCounter(), before);
  // Another release's list and a text without ':' load nothing.
  const std::string seenRow = "0.13.0:" + [] {
    char b[12];
    snprintf(b, sizeof b, "%08x", ui::fnv1a32("main_menu|New Row"));
    return std::string(b);
  }();
  ui::loadSeenList(seenRow);
  EXPECT_FALSE(ui::isRowNew(main, 2));
  // "0.13.0:" is 7 characters, so substr(7) is the bare hash. A refused text still empties the
  // list, which is why New Row is new again afterwards.
  ui::loadSeenList("0.12.0:" + seenRow.substr(7));
  EXPECT_TRUE(ui::isRowNew(main, 2));
  EXPECT_EQ(ui::seenListText(), "0.13.0:");
  ui::loadSeenList(seenRow.substr(7));
  EXPECT_TRUE(ui::isRowNew(main, 2));
}

TEST_F(NewTags, ARowWithoutKeyIsHashedByItsTranslatedLabel) {
  ui::page(old).addAction("Hello", "", nullptr).rowKey("").since("0.13.0");
  EXPECT_EQ(ui::rowNewHash(old, 1), ui::fnv1a32("old|Hello"));
  ui::openPage(old);
  ui::Row::activate(ui::page(old).rows[1]);
  EXPECT_FALSE(ui::isRowNew(old, 1));
  i18n::setTable("de-DE", {{i18n::textKey("Hello"), "Hallo"}});
  // This page has no builder that would make the label again, so the test sets it. The hash is now
  // taken from "old|Hallo", which is not in the seen list.
  ui::page(old).rows[1].label = i18n::tr("Hello");
  EXPECT_TRUE(ui::isRowNew(old, 1));
}

TEST_F(NewTags, PagesLinkingEachOtherDoNotLoop) {
  const int32_t a = ui::addPage("A", "a"), b = ui::addPage("B", "b"), c = ui::addPage("C", "c");
  ui::page(a).addLink("B", b, "", nullptr);
  ui::page(b).addLink("A", a, "", nullptr).addLink("C", c, "", nullptr);
  // Besides ending despite the circle A to B to A, this call leaves a cached "nothing new" behind,
  // so the new row on C needs the clock moved before it can be found.
  EXPECT_FALSE(ui::pageHasNew(a));
  ui::page(c).addAction("C1", "", nullptr).since("0.13.0");
  g_now += 2.5;  // the cache forgets after 2 s
  EXPECT_TRUE(ui::pageHasNew(a));
  EXPECT_TRUE(ui::pageHasNew(b));
}

TEST_F(NewTags, RestingOnANewRowMarksItAndAChangeIsSavedOnce) {
  ui::open();
  ASSERT_EQ(ui::currentPage(), main);
  ui::selectRow(2);
  double t = 50.0;
  // The first tick starts the rest at 50.0. After 0.5 s the row is still new, after 0.61 s it is
  // marked, so the limit lies between the two.
  ui::newTagsTick(t);
  ui::newTagsTick(t += 0.5);
  EXPECT_TRUE(ui::isRowNew(main, 2));
  ui::newTagsTick(t += 0.11);
  EXPECT_FALSE(ui::isRowNew(main, 2));
  // Open: the change waits for 5 s since the last save (none yet: saved now).
  EXPECT_FALSE(ui::seenDirty());
  // A second change 1 s after the save is still waiting. Closing the menu ends the wait, and the
  // next tick saves it.
  ui::markSeen(1);
  ui::newTagsTick(t += 1.0);
  EXPECT_TRUE(ui::seenDirty());
  ui::close();
  ui::newTagsTick(t += 0.1);
  EXPECT_FALSE(ui::seenDirty());
}

}  // namespace
