// Jason's outfit pages and the way back from a worn look in the stand-in game
// through the real loader and hook: a fresh outfits.ini shows no outfits in 15
// slots, Add More Slots makes 20, Save Current As Outfit 1 writes the slot;
// then, with a look worn (wear_look.ini), Revert to Yourself takes Jason back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::find;

TEST(OutfitsE2E, AFreshFileMoreSlotsASavedOutfitAndRevertToYourself) {
  e2e::Game g = e2e::makeGame("wardrobe-outfits", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  DeleteFileW((data + L"\\outfits.ini").c_str());  // fresh, whatever an earlier run left
  // Jason wears look 1 of 0x1111, whose pieces the way back knows.
  e2e::writeText(data + L"\\wear_look.ini",
                 "# Lumicade: Wear Their Look (Model Changer). Jason and Lucia each wear a character's look and stay "
                 "themselves.\njason_model=0000000000001111\njason_look=1\njason_on=1\njason_guard=1\n"
                 "jason_donor=B412C6B0\njason_donor_model=0000000000001111\njason_donor_look=1\n");
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Player > Wardrobe > Outfits\nwait-value 0 / 15\nwait-value 15\nrows\n"
                 "go Player > Wardrobe > Outfits > Add More Slots\nwait-value 20\nrows\n"
                 "go Player > Wardrobe > Outfits > Save Current As... > Save Current As Outfit 1\nwait-log saved as outfit 1\n"
                 "go Player > Model Changer > Wear Their Look > Revert to Yourself\nwait-log is back exactly as\n"
                 "wait-idle\ngo Player > Wardrobe > Outfits > Wear Outfit 1\nwait-log exactly as saved\n"
                 "wait-idle\ngo Player > Model Changer > Wear Their Look > Revert to Yourself\n"
                 "wait-log-count 2 is back exactly as\nwait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  EXPECT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  EXPECT_GE(find(log, "driver: done"), 0) << e2e::joined(log);
  const int fresh = find(log, "driver: row 2 No Saved Outfits = 0 / 15");
  const int more = find(log, "driver: row 5 Add More Slots = 20");
  EXPECT_GE(fresh, 0) << e2e::joined(log);
  EXPECT_GE(find(log, "driver: row 5 Add More Slots = 15"), 0);
  EXPECT_GT(more, fresh);
  const int saved = find(log, "[Lumicade] wardrobe: Jason saved as outfit 1: ");
  ASSERT_GT(saved, more) << e2e::joined(log);
  const std::string text = log[(size_t)saved].substr(log[(size_t)saved].find("outfit 1: ") + 10);
  EXPECT_NE(text, "");

  const auto file = e2e::lines(data + L"\\outfits.ini", false);
  EXPECT_EQ(find(file, "# Lumicade saved outfits: "), 0) << e2e::joined(file);
  EXPECT_GE(find(file, "count.jason=20"), 0) << e2e::joined(file);
  EXPECT_GE(find(file, "jason_1=" + text), 0) << e2e::joined(file);

  const int reverting = find(log, "[Lumicade] way back: Jason (Revert): on them now: ");
  const int back = find(log, "[Lumicade] way back: Jason is back exactly as ");
  EXPECT_GT(reverting, saved) << e2e::joined(log);
  EXPECT_GT(back, reverting);
  // Outfit 1 put back on, as saved.
  const int worn = back < 0 ? -1 : find(log, "Jason: outfit 1", back);
  ASSERT_GT(worn, back) << e2e::joined(log);
  EXPECT_NE(log[(size_t)worn].find(", exactly as saved"), std::string::npos) << log[(size_t)worn];
  // The outfit was saved with the look on, so it put the look back on; a
  // second Revert took it off again.
  EXPECT_GT(find(log, "wear look: Jason in 0x0000000000001111's look 1", back), back) << e2e::joined(log);
  EXPECT_GT(find(log, "[Lumicade] way back: Jason is back exactly as ", worn), worn) << e2e::joined(log);
  const auto state = e2e::lines(data + L"\\wear_look.ini", false);
  EXPECT_GE(find(state, "jason_on=0"), 0) << e2e::joined(state);
  EXPECT_GE(find(state, "jason_restored=1"), 0) << e2e::joined(state);
  EXPECT_GE(find(state, "jason_guard=1"), 0) << e2e::joined(state);
}
