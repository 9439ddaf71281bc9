// Body Shape in the stand-in game through the real loader and hook, on the
// driver's link from the main page: Body Size stops at 125 %, Body Fat sets
// the twelve fat rows, the edits reach bodyshape.ini, and a model-changed
// player sees "Only on Jason or Lucia".
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::find;

TEST(BodyShapeE2E, SizeFatTheFileAndAModelChangedPlayer) {
  e2e::Game g = e2e::makeGame("body-shape-pages", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\n"
                 "go Body Shape > Body Size\n"
                 "right 40\n"
                 "wait-value 125%\n"
                 "rows\n"
                 "go Body Shape > Body Fat\n"
                 "right 4\n"
                 "wait-value +20%\n"
                 "wait 150\n"
                 "go Driver Custody > Become Model\n"
                 "wait-log driver: become model ok\n"
                 "go Body Shape\n"
                 "wait-value Only on Jason or Lucia\n"
                 "rows\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const int bound = find(log, "[Lumicade] bodyshape: bound (image ");
  ASSERT_GE(bound, 0) << e2e::joined(log);
  const int rows = find(log, "[Lumicade] driver: rows of body_shape: 17");
  ASSERT_GE(rows, 0) << e2e::joined(log);
  EXPECT_EQ(log[(size_t)rows + 1], "[Lumicade] driver: row 1 Character = Jason");
  EXPECT_EQ(log[(size_t)rows + 4], "[Lumicade] driver: row 4 Body Size = 125%");
  const int changed = find(log, "[Lumicade] driver: rows of body_shape: 2", rows);
  ASSERT_GT(changed, rows) << e2e::joined(log);
  EXPECT_EQ(log[(size_t)changed + 1], "[Lumicade] driver: row 1 Character = Only on Jason or Lucia");
  EXPECT_EQ(log[(size_t)changed + 2].rfind("[Lumicade] driver: row 2 Not Available = Body Shape works on Jason", 0), 0u)
      << log[(size_t)changed + 2];

  const auto file = e2e::lines(data + L"\\bodyshape.ini", false);
  ASSERT_GE(file.size(), 2u + 12 + 1) << e2e::joined(log);
  EXPECT_EQ(file[0], "# Lumicade Body Shape (Wardrobe > Body Shape): what you set for Jason and Lucia.");
  int fat = 0;
  for (const std::string& l : file) fat += l.size() > 3 && l.compare(l.size() - 3, 3, "=20") == 0 &&
                                           l.rfind("jason.body.", 0) == 0;
  EXPECT_EQ(fat, 12) << e2e::joined(file);
  EXPECT_GE(find(file, "jason.size=125"), 0) << e2e::joined(file);
}
