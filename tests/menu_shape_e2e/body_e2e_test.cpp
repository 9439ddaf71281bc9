// Body Shape in the stand-in game through the real loader and hook, on the
// driver's link from the main page: Body Size stops at 125 %, Body Fat sets
// the twelve fat rows, the edits reach bodyshape.ini, a face row places the
// pose hook, a reloaded copy takes its stub over without writing the game's
// code again, and a model-changed player sees "Only on Jason or Lucia".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
                 "go Body Shape > Face Shape > Head > Head Width\n"
                 "right 2\n"
                 "wait-log bodyshape: pose hook in place at\n"
                 "reload\n"
                 "wait-log-count 2 bodyshape: bound (image\n"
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

  // One copy placed the pose hook; the reloaded one took its stub over: no
  // second write, the routine still jumps to that stub, whose handler the
  // new copy set.
  EXPECT_EQ(e2e::count(log, "bodyshape: pose hook in place at "), 1) << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "[Lumicade] bodyshape: bound (image "), 2) << e2e::joined(log);
  const int placed = find(log, "bodyshape: pose hook in place at ");
  ASSERT_GE(placed, 0);
  const std::string& line = log[(size_t)placed];
  const size_t at = line.find("(stub ");
  ASSERT_NE(at, std::string::npos) << line;
  const unsigned long long stubCode = std::strtoull(line.c_str() + at + 6, nullptr, 16);
  ASSERT_GT(stubCode, 0xFFFFull) << line;
  const auto dump = e2e::dump(g);
  const int routine = find(dump, "bodyshape pose calls ");
  ASSERT_GE(routine, 0) << e2e::joined(dump);
  const std::string& first = dump[(size_t)routine];
  const size_t bytes = first.find(" first ");
  ASSERT_NE(bytes, std::string::npos) << first;
  std::vector<unsigned> b;
  for (size_t i = bytes + 7; i + 2 <= first.size(); i += 3) b.push_back((unsigned)std::strtoul(first.substr(i, 2).c_str(), nullptr, 16));
  ASSERT_EQ(b.size(), 19u) << first;
  EXPECT_EQ(b[0], 0xFFu);
  EXPECT_EQ(b[1], 0x25u);
  unsigned long long to = 0;
  for (int i = 0; i < 8; ++i) to |= (unsigned long long)b[6 + i] << (8 * i);
  EXPECT_EQ(to, stubCode) << first;
  EXPECT_EQ(b[18], 0x90u);
  const int stub = find(dump, "bodyshape pose stub ");
  ASSERT_GE(stub, 0) << e2e::joined(dump);
  EXPECT_EQ(std::strtoull(dump[(size_t)stub].c_str() + 20, nullptr, 16) + 88, stubCode);
  EXPECT_NE(dump[(size_t)stub].find("handler set"), std::string::npos) << dump[(size_t)stub];
  EXPECT_GE(find(log, "[Lumicade] driver: resumed after a reload at line", placed), 0) << e2e::joined(log);

  const auto file = e2e::lines(data + L"\\bodyshape.ini", false);
  ASSERT_GE(file.size(), 2u + 12 + 1) << e2e::joined(log);
  EXPECT_EQ(file[0], "# Lumicade Body Shape (Wardrobe > Body Shape): what you set for Jason and Lucia.");
  int fat = 0;
  for (const std::string& l : file) fat += l.size() > 3 && l.compare(l.size() - 3, 3, "=20") == 0 &&
                                           l.rfind("jason.body.", 0) == 0;
  EXPECT_EQ(fat, 12) << e2e::joined(file);
  EXPECT_GE(find(file, "jason.size=125"), 0) << e2e::joined(file);
}
