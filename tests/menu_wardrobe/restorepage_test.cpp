// The Restore Character (Failsafe) page: its rows, the Now value kept for a
// second, the point rows, the settings written at once and a restore row
// while a repair runs.
#include <gtest/gtest.h>

#include <windows.h>

#include "body/failsafe.h"
#include "core/files.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "core/story.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "ui/menu.h"
#include "wardrobe/storywardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

// The page keeps its Now value between reads, so resetPage is called as well as resetState to
// start each test on a fresh page.
struct RestorePage : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    failsafe::resetState();
    failsafe::resetPage();
    wardrobe::resetStoryWardrobe();
    dataFile(L"restore_point.ini", "");
    dataFile(L"outfits.ini", "");
  }
  void TearDown() override {
    failsafe::resetState();
    dataFile(L"restore_point.ini", "");
    dataFile(L"outfits.ini", "");
    // A restore rebuilds the character: the story records and the player change.
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

ui::Menu built() {
  ui::Menu m;
  menufx::onGame([&] { failsafe::buildPage(m); });
  return m;
}
// The pointer leads into m.rows, so it holds only while that menu lives and its rows stay put.
// With duplicate labels the first one wins, and no match gives null.
const ui::Row* row(const ui::Menu& m, const char* label) {
  for (const ui::Row& r : m.rows)
    if (r.label == label) return &r;
  return nullptr;
}
// The text is worked out at each call, not when the menu was built, so one menu can show a
// changing value. "(no row)" keeps a missing row apart from a row whose value is empty, such as
// Good to Know.
std::string value(const ui::Menu& m, const char* label) {
  const ui::Row* r = row(m, label);
  if (!r) return "(no row)";
  std::string v;
  menufx::onGame([&] { v = ui::Row::valueText(*r); });
  return v;
}

TEST_F(RestorePage, RowsAndPointValues) {
  const std::string head = "=00000050:378AD10C";
  std::string layers;
  // Adds items 00000060 to 00000063, four pieces that share one category. With the head that makes
  // the 5 pieces shown in the First Good Point row.
  for (int i = 0; i < 4; ++i) layers += util::format(",=%08X:%08X", 0x60 + i, h("eyes"));
  dataFile(L"outfits.ini", "jason_original=look:2," + head + layers + "\n");
  const ui::Menu m = built();
  const char* const kLabels[] = {"Now",
                                 "Restore Jason",
                                 "Restore Jason (First Good Point)",
                                 "Restore Lucia",
                                 "Restore Lucia (First Good Point)",
                                 "Restore Both Characters",
                                 "Save Current As Restore Point",
                                 "Repair Automatically",
                                 "Hold Saves While a Model",
                                 "Good to Know"};
  // Checked before the loop, which uses the row index on kLabels as well.
  ASSERT_EQ(m.rows.size(), sizeof kLabels / sizeof kLabels[0]);
  for (size_t i = 0; i < m.rows.size(); ++i) EXPECT_EQ(m.rows[i].label, kLabels[i]);
  EXPECT_EQ(value(m, "Restore Jason"), "none yet");
  EXPECT_EQ(value(m, "Restore Jason (First Good Point)"), "Original Outfit, 5 pieces");
  EXPECT_EQ(value(m, "Restore Lucia"), "none yet");
  EXPECT_EQ(value(m, "Now"), "Jason: head, body ok");
  EXPECT_EQ(value(m, "Good to Know"), "");
  // Different start values, so the two can't come out equal unless registerPage ran. Registering
  // again must give the same page.
  int32_t a = -1, b = -2;
  menufx::onGame([&] {
    a = failsafe::registerPage();
    b = failsafe::registerPage();
  });
  EXPECT_GE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(ui::page(a).remember);
}

TEST_F(RestorePage, NowIsKeptForASecond) {
  const ui::Menu m = built();
  // This first read fills the kept copy, and the second starts from here.
  EXPECT_EQ(value(m, "Now"), "Jason: head, body ok");
  const game::Entity me = worldtest::me();
  menufx::onGame([&] {
    std::vector<tgclothing::Piece> pieces;
    for (const tgclothing::Piece& p : tgclothing::worn({me.a, me.b}))
      if (p.category != h("heads")) pieces.push_back(p);
    tgclothing::setPieces({me.a, me.b}, pieces);
  });
  // Must run within a second of the first read, while the head is already gone from the ped.
  EXPECT_EQ(value(m, "Now"), "Jason: head, body ok") << "the kept copy";
  Sleep(1100);
  EXPECT_EQ(value(m, "Now"), "Jason: no head");
  // An unreadable look.
  setting("clothing-fault", "resolve");
  // "no head" is now the kept value, so it has to expire too before the unreadable look can show.
  Sleep(1100);
  EXPECT_EQ(value(m, "Now"), "Jason: -");
}

TEST_F(RestorePage, RepairAutomaticallyOffIsWrittenAtOnce) {
  ui::Menu m = built();
  ui::Row* r = nullptr;
  for (ui::Row& x : m.rows)
    if (x.label == "Repair Automatically") r = &x;
  ASSERT_NE(r, nullptr);
  // The row toggles the option, so it must start on for one activation to turn it off.
  ASSERT_TRUE(*failsafe::repairAutoOption());
  menufx::onGame([&] { ui::Row::activate(*r); });
  EXPECT_FALSE(*failsafe::repairAutoOption());
  // Pending writes must reach the disk before the file is read back.
  util::flushWrites();
  std::string text;
  for (const std::string& l : util::readLines(failsafe::filePath())) text += l + "\n";
  EXPECT_NE(text.find("repair_auto=0\n"), std::string::npos) << text;
}

TEST_F(RestorePage, RestoreWhileARepairRunsQueuesNothing) {
  ui::Menu m = built();
  // Set by hand to act as a running repair, so no job exists and any queued one must come from the
  // row.
  failsafe::restoreBusy() = true;
  for (ui::Row& x : m.rows)
    if (x.label == "Restore Jason") menufx::onGame([&] { ui::Row::activate(x); });
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_TRUE(worldtest::hasNotice("Restoring your character..."));
  failsafe::restoreBusy() = false;
  for (ui::Row& x : m.rows)
    if (x.label == "Restore Jason") menufx::onGame([&] { ui::Row::activate(x); });
  EXPECT_EQ(jobs::waitingNames(), std::vector<std::string>{"Restoring your character"});
  // Queuing the restore set the busy mark again.
  failsafe::restoreBusy() = false;
  // This fixture's TearDown has no loop for jobs, so the queued restore runs here and its changes
  // to the player are undone there.
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
}

}  // namespace
