// A restore point kept before a body change, in the stand-in game through the
// real loader and hook: the driver's Become Model row changes the model, the
// failsafe keeps Jason's look first, and the reload's flush writes the file.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

using e2e::find;

TEST(WardrobeE2E, AModelChangeKeepsJasonsRestorePointFirst) {
  e2e::Game g = e2e::makeGame("wardrobe-restore-point", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Driver Custody > Become Model\nwait-log failsafe: Jason's restore point saved\n"
                 "wait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const int saved = find(log, "[Lumicade] failsafe: Jason's restore point saved: ");
  const int became = find(log, "[Lumicade] driver: become model ok");
  ASSERT_GE(saved, 0) << e2e::joined(log);
  EXPECT_GT(became, saved) << "the point is kept before the model changes";
  EXPECT_NE(log[(size_t)saved].find("(head, body ok), kept as the first good point"), std::string::npos)
      << log[(size_t)saved];

  const auto file = e2e::lines(data + L"\\restore_point.ini", false);
  ASSERT_GE(file.size(), 8u) << e2e::joined(log);
  EXPECT_EQ(file[0].rfind("# Lumicade: restore points for Jason and Lucia", 0), 0u);
  const int latest = find(file, "jason_latest=FBF1DAE41545B75D|");
  ASSERT_GE(latest, 0) << e2e::joined(file);
  const std::string& line = file[(size_t)latest];
  EXPECT_NE(line.find("|a model change|"), std::string::npos) << line;
  EXPECT_NE(line.find("|=" ), std::string::npos) << "the pieces: " << line;
  EXPECT_EQ(line.find("||="), std::string::npos) << "the wardrobe's worn items: " << line;
  EXPECT_GE(find(file, "jason_golden=@latest"), 0);
  EXPECT_GE(find(file, "lucia_latest="), 0);
  EXPECT_GE(find(file, "repair_auto=1"), 0);
  EXPECT_GE(find(file, "hold_saves_model=1"), 0);
}
