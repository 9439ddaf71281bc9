// Cards: the provider registry, the card memory and entrance, the place
// beside the menu and the chips that fit, with a test provider for "vehicle".
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "ui/card.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {

struct Cards : ::testing::Test {
  int32_t p = -1;
  std::map<std::string, ui::Card> answers;  // by key; missing: the provider answers false
  int calls = 0;
  void SetUp() override {
    ui::resetPages();
    ui::resetCards();
    p = ui::addPage("Cars", "cars");
    ui::page(p)
        .addAction("Comet", "", nullptr)
        .thing("vehicle", "comet")
        .addAction("Banshee", "", nullptr)
        .thing("vehicle", "banshee")
        .addAction("Plain", "", nullptr)
        .addAction("Rock", "", nullptr)
        .thing("stone", "rock");
    ui::registerCard("vehicle", [this](const std::string& key, ui::Card& c) {
      ++calls;
      EXPECT_EQ(c.texture, -1);
      EXPECT_FLOAT_EQ(c.aspect, 2.0f);
      auto it = answers.find(key);
      if (it == answers.end()) return false;
      c = it->second;
      return true;
    });
  }
  void TearDown() override {
    ui::resetCards();
    ui::resetPages();
  }
  bool frame(int row, double now, ui::CardFrame& out) {
    ui::NavEntry e{p, row, 0, nullptr};
    return ui::cardForFrame(ui::page(p), e, now, out);
  }
  static ui::Card card(int texture, bool loading = false, const char* title = "") {
    ui::Card c;
    c.texture = texture;
    c.loading = loading;
    c.title = title;
    return c;
  }
};

TEST_F(Cards, OnlyRowsWithAThingOfAKindWithAProvider) {
  answers["comet"] = card(3);
  ui::CardFrame f;
  EXPECT_TRUE(frame(0, 1.0, f));
  EXPECT_EQ(f.id, "vehicle|comet");
  EXPECT_EQ(f.card.title, "Comet");  // an empty title is the row's label
  EXPECT_FALSE(frame(2, 1.0, f));    // no thing
  EXPECT_FALSE(frame(3, 1.0, f));    // no provider for the kind
  EXPECT_FALSE(frame(9, 1.0, f));    // no row
  EXPECT_FALSE(frame(1, 1.0, f));    // the provider answers false
  // A later registration replaces the earlier one.
  ui::registerCard("vehicle", [](const std::string&, ui::Card& c) {
    c.title = "Other";
    return true;
  });
  EXPECT_TRUE(frame(1, 1.0, f));
  EXPECT_EQ(f.card.title, "Other");
}

TEST_F(Cards, MovingBetweenTwoThingsReplaysTheEntrance) {
  answers["comet"] = card(3);
  answers["banshee"] = card(4);
  ui::CardFrame f;
  ASSERT_TRUE(frame(0, 10.0, f));
  EXPECT_FLOAT_EQ(f.ease, 0.0f);
  ASSERT_TRUE(frame(0, 10.1, f));
  EXPECT_NEAR(f.ease, 1.0 - std::pow(0.5, 3), 1e-5);
  ASSERT_TRUE(frame(0, 10.3, f));
  EXPECT_FLOAT_EQ(f.ease, 1.0f);
  ASSERT_TRUE(frame(1, 10.3, f));
  EXPECT_FLOAT_EQ(f.ease, 0.0f);
  ASSERT_TRUE(frame(0, 10.35, f));
  EXPECT_FLOAT_EQ(f.ease, 0.0f);
  ASSERT_TRUE(frame(0, 10.45, f));
  EXPECT_NEAR(f.ease, 1.0 - std::pow(0.5, 3), 1e-5);
}

TEST_F(Cards, WhileAPictureLoadsThePreviousOneStaysForTheSameThing) {
  answers["comet"] = card(3);
  ui::CardFrame f;
  ASSERT_TRUE(frame(0, 1.0, f));
  answers["comet"] = card(-1, true);
  ASSERT_TRUE(frame(0, 2.0, f));
  EXPECT_EQ(f.card.texture, 3);
  EXPECT_FLOAT_EQ(f.ease, 1.0f);  // nothing changed: no new entrance
  // The new picture of the same thing restarts the entrance.
  answers["comet"] = card(8);
  ASSERT_TRUE(frame(0, 3.0, f));
  EXPECT_EQ(f.card.texture, 8);
  EXPECT_FLOAT_EQ(f.ease, 0.0f);
  // Another thing that is loading has no picture yet: the shimmer shows.
  answers["banshee"] = card(-1, true);
  ASSERT_TRUE(frame(1, 3.5, f));
  EXPECT_EQ(f.card.texture, -1);
  EXPECT_TRUE(f.card.loading);
}

TEST_F(Cards, AFrameWithoutACardResetsTheMemory) {
  answers["comet"] = card(3);
  ui::CardFrame f;
  ASSERT_TRUE(frame(0, 1.0, f));
  ASSERT_TRUE(frame(0, 2.0, f));
  EXPECT_FLOAT_EQ(f.ease, 1.0f);
  EXPECT_FALSE(frame(1, 2.0, f));  // the provider answers false for the banshee
  answers["comet"] = card(-1, true);
  ASSERT_TRUE(frame(0, 2.0, f));
  EXPECT_EQ(f.card.texture, -1) << "the old picture was forgotten";
  EXPECT_FLOAT_EQ(f.ease, 0.0f);
}

// A provider that refreshes its page rebuilds the rows under the card: the
// title is still the label the selected row had when the card was asked for.
TEST_F(Cards, AProviderThatRebuildsItsPageStillTitlesTheCardWithTheRowsLabel) {
  int version = 1, count = 3;
  const int32_t q = ui::addPage("Garage", "garage");
  ui::page(q).builder = [&](ui::Menu& m) {
    for (int i = 0; i < count; ++i)
      m.addAction("Garage car number " + std::to_string(i) + " version " + std::to_string(version), "", nullptr)
          .thing("vehicle", "car" + std::to_string(i));
  };
  ui::buildPage(q);
  ui::registerCard("vehicle", [&](const std::string&, ui::Card&) {
    ++version;
    ui::rebuildPage(q);
    return true;
  });
  struct Case {
    int rowsAfter;
    const char* what;
  } cases[] = {{3, "the same rows, new labels"}, {60, "more rows (moved)"}, {0, "no rows left"}};
  for (const Case& c : cases) {
    count = 3;
    ui::buildPage(q);
    const std::string shown = ui::page(q).rows[1].label;
    count = c.rowsAfter;
    ui::NavEntry e{q, 1, 0, nullptr};
    ui::CardFrame f;
    ASSERT_TRUE(ui::cardForFrame(ui::page(q), e, 1.0, f)) << c.what;
    EXPECT_EQ(f.card.title, shown) << c.what;
    EXPECT_EQ(f.id, "vehicle|car1") << c.what;
  }
}

TEST_F(Cards, ThePlaceBesideTheMenu) {
  const float W = 1920, H = 1080;
  // Room on the right: the card starts a gap after the menu.
  ui::CardPlace a = ui::cardPlace(0.03f, 0.25f, 0.07f, 2.0f, 1.0f, 2.0f, 0.1f, W, H);
  EXPECT_NEAR(a.left, std::round((0.28f + 16.0f / W) * W) / W, 1e-6);
  EXPECT_NEAR(a.width, 0.26f, 1e-6);
  EXPECT_NEAR(a.top, std::round(0.17f * H) / H, 1e-6);
  // Close to the right edge: on the left.
  ui::CardPlace b = ui::cardPlace(0.72f, 0.25f, 0.07f, 2.0f, 1.0f, 2.0f, 0.1f, W, H);
  EXPECT_NEAR(b.left, std::round((0.72f - 16.0f / W - 0.26f) * W) / W, 1e-6);
  EXPECT_LT(b.left + b.width, 0.72f);
  // Room on neither side (a wide menu in the middle): the side with more room,
  // held on the screen.
  for (const float x : {0.3f, 0.36f}) {
    const ui::CardPlace c = ui::cardPlace(x, 0.34f, 0.07f, 2.0f, 1.0f, 2.0f, 0.1f, W, H);
    EXPECT_GE(c.left, 0.0f) << x;
    EXPECT_LE(c.left + c.width, 1.0f + 0.5f / W) << x;
  }
  // Aspect clamped to 0.5 .. 4; the entrance slides 6 px.
  const float cw = 0.26f;
  EXPECT_NEAR(ui::cardPlace(0.03f, 0.25f, 0.07f, 10.0f, 1.0f, 2.0f, 0.1f, W, H).pictureHeight, cw / 4 * W / H, 1e-6);
  EXPECT_NEAR(ui::cardPlace(0.03f, 0.25f, 0.07f, 0.1f, 1.0f, 2.0f, 0.1f, W, H).pictureHeight, cw / 0.5f * W / H,
              1e-6);
  EXPECT_NEAR(ui::cardPlace(0.03f, 0.25f, 0.07f, 2.0f, 0.0f, 2.0f, 0.1f, W, H).top, std::round(0.17f * H + 6) / H,
              1e-6);
}

TEST_F(Cards, ChipsThatDoNotFitAreDroppedFromTheEnd) {
  const float W = 1000;
  // Every character is 10 px wide; fitting cuts to whole characters with "...".
  auto width = [&](const std::string& s) { return (float)s.size() * 10.0f / W; };
  auto fit = [&](const std::string& s, float maxW) {
    if (width(s) <= maxW) return s;
    std::string t = s;
    while (!t.empty() && width(t + "...") > maxW) t.pop_back();
    return t + "...";
  };
  const float left = 0.5f, cardW = 0.3f;  // 300 px: chips from 14 px to 286 px
  auto chips = ui::cardChips({"Super", "", "Coupe", "Fast", "Last one"}, left, cardW, W, fit, width);
  // Super 66 px at 14, Coupe 66 px at 86, Fast 56 px at 158, Last one 96 px at 220 would end at 316 px.
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_EQ(chips[0].text, "Super");
  EXPECT_NEAR(chips[0].x, left + 0.014f, 1e-6);
  EXPECT_NEAR(chips[1].x, left + 0.086f, 1e-6);
  EXPECT_EQ(chips[2].text, "Fast");
  EXPECT_NEAR(chips[2].width, 0.056f, 1e-6);
  // A long chip text is cut to 0.45 of the card's width.
  auto cut = ui::cardChips({std::string(30, 'w')}, left, cardW, W, fit, width);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text, std::string(10, 'w') + "...");
}

}  // namespace

// The card drawn: the draw lists the hook received.
#include "hook_double.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/theme.h"

namespace {

double g_now = 0.0;
double fakeNow() { return g_now; }

struct CardDrawing : Cards {
  void SetUp() override {
    Cards::SetUp();
    hookdouble::reset();
    ui::resetThemes();
    ui::setDrawSize(1920, 1080);
    ui::setDrawOpacity(1);
    ui::setCardClock(fakeNow);
    g_now = 50.0;
    ui::pricedownHeadings = false;  // titles in the font unless a test sets letters up
  }
  void TearDown() override {
    ui::pricedownHeadings = true;
    ui::setDrawOpacity(1);
    ui::resetThemes();
    Cards::TearDown();
  }
  std::vector<hookdouble::Call> draw(int row, float menuX = 0.03f) {
    hookdouble::reset();
    ui::NavEntry e{p, row, 0, nullptr};
    ui::drawCard(ui::page(p), e, menuX, 0.25f, 0.07f);
    return hookdouble::calls();
  }
  static int countKind(const std::vector<hookdouble::Call>& calls, char kind) {
    int n = 0;
    for (const auto& c : calls) n += c.kind == kind;
    return n;
  }
};

TEST_F(CardDrawing, ThePictureBesideTheMenuOrOnItsLeftNearTheEdge) {
  ui::Card c = card(7);
  c.aspect = 10.0f;  // drawn as 4
  answers["comet"] = c;
  const float W = 1920, H = 1080, cardW = 0.26f;
  auto right = hookdouble::images();
  draw(0);
  right = hookdouble::images();
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].texture, 7);
  EXPECT_GT(right[0].x, 0.28f);
  EXPECT_NEAR(right[0].w, cardW, 1e-4);
  EXPECT_NEAR(right[0].h, cardW / 4 * W / H, 1e-4);
  draw(0, 0.72f);
  auto left = hookdouble::images();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_LT(left[0].x + left[0].w, 0.72f);
  answers["comet"].aspect = 0.1f;  // drawn as 0.5
  draw(0);
  ASSERT_EQ(hookdouble::images().size(), 1u);
  EXPECT_NEAR(hookdouble::images()[0].h, cardW / 0.5f * W / H, 1e-4);
}

TEST_F(CardDrawing, TheEntranceFadesFromAQuarterAndTheTitleIsUpperCased) {
  answers["comet"] = card(7);
  auto first = draw(0);
  ASSERT_FALSE(first.empty());
  // The frame around the picture: black, alpha 96 at a quarter.
  EXPECT_EQ(first[0].kind, 'R');
  EXPECT_EQ(first[0].rgba, 0x00000018u);
  ASSERT_EQ(hookdouble::images().size(), 1u);
  EXPECT_NEAR(hookdouble::images()[0].opacity, 0.25f, 0.01f);
  g_now += 0.25;
  auto later = draw(0);
  EXPECT_EQ(later[0].rgba, 0x00000060u);
  int titles = 0;
  for (const auto& c : later) titles += c.kind == 'T' && c.text == "COMET";
  EXPECT_EQ(titles, 2);  // its shadow, then the text
  EXPECT_FLOAT_EQ(ui::drawOpacity(), 1.0f);
}

TEST_F(CardDrawing, AThingWhosePictureLoadsShowsTheShimmerAndNoNote) {
  ui::Card c = card(-1, true);
  c.note = "No picture";
  answers["banshee"] = c;
  auto calls = draw(1);
  EXPECT_TRUE(hookdouble::images().empty());
  for (const auto& k : calls) EXPECT_NE(k.text, "No picture");
  answers["banshee"].loading = false;
  calls = draw(1);
  int notes = 0;
  for (const auto& k : calls) notes += k.kind == 'T' && k.text == "No picture";
  EXPECT_EQ(notes, 1);
  EXPECT_GT(countKind(calls, 'R'), 0);
}

TEST_F(CardDrawing, ChipsThatDoNotFitAreLeftOut) {
  ui::Card c = card(7);
  c.lines = {"Super", "Coupe", std::string(20, 'M'), std::string(20, 'M'), std::string(20, 'M'), "Last"};
  answers["comet"] = c;
  auto calls = draw(0);
  std::vector<std::string> chipTexts;
  for (const auto& k : calls)
    if (k.kind == 'T' && k.text != "COMET") chipTexts.push_back(k.text);
  ASSERT_GE(chipTexts.size(), 2u);
  EXPECT_EQ(chipTexts[0], "Super");
  EXPECT_EQ(chipTexts[1], "Coupe");
  EXPECT_LT(chipTexts.size(), 6u);
  EXPECT_NE(chipTexts.back(), "Last") << "a later chip is drawn after one was left out";
}

TEST_F(CardDrawing, NoCardDrawsNothing) {
  EXPECT_TRUE(draw(2).empty());
  EXPECT_TRUE(draw(1).empty());  // the provider answers false
}

}  // namespace

// The open menu's drawing draws the card after itself, and a one-shot text
// entry's box in its place.
#include "ui/drawmenu.h"
#include "ui/textentry.h"
#include "ui/tick.h"

namespace {
TEST_F(CardDrawing, TheOpenMenuDrawsTheCardOrTheEntryBox) {
  answers["comet"] = card(7);
  ui::resetNavigation();
  ui::resetMenuDrawing();
  ui::openPage(p);
  ui::setOpen(true);
  ui::selectRow(0);
  ui::resetTick();
  for (int i = 0; i < 3; ++i) ui::tick(10.0 + i * 0.1, 0.1f);  // faded in
  ASSERT_FLOAT_EQ(ui::fade(), 1.0f);
  hookdouble::reset();
  ui::drawMenu();
  auto images = hookdouble::images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].texture, 7);
  EXPECT_GT(images[0].x, ui::menuFrame().x + ui::menuFrame().w);
  ui::beginTextEntry("Plate Text", "abc", nullptr);
  hookdouble::reset();
  ui::drawMenu();
  EXPECT_TRUE(hookdouble::images().empty());
  int prompts = 0;
  for (const auto& t : hookdouble::texts()) prompts += t.text == "Plate Text";
  EXPECT_EQ(prompts, 1);
  ui::stopTyping();
  ui::resetNavigation();
  ui::resetTick();
}
}  // namespace

// The title in page-title letters: a test letter set in the data folder
// (every glyph 60 units wide, the space 30, em 100, height 130).
#include <windows.h>

#include <set>

#include "core/folders.h"
#include "core/text.h"
#include "ui/banner.h"
#include "ui/drawsettings.h"

namespace {
void writeFile(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

struct CardLetters : CardDrawing {
  void SetUp() override {
    CardDrawing::SetUp();
    const std::wstring dir = util::dataFolder() + L"pricedown";
    CreateDirectoryW(util::dataFolder().c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    std::string m = "font 100 0 130 104\nc 32 30 0\n";
    for (int c = 33; c <= 126; ++c) {
      m += "c " + std::to_string(c) + " 60 60\n";
      char name[32];
      snprintf(name, sizeof name, "\\w_%03d.png", c);
      writeFile(dir + util::toWide(name), "png");
      snprintf(name, sizeof name, "\\g_%03d.png", c);
      writeFile(dir + util::toWide(name), "png");
    }
    writeFile(dir + L"\\metrics.txt", m);
    ui::resetLettersForTest();
    ui::pricedownHeadings = true;
    hookdouble::nextTexture = 100;
    ASSERT_TRUE(ui::lettersReady());
  }
  void TearDown() override {
    const std::wstring dir = util::dataFolder() + L"pricedown";
    for (int c = 33; c <= 126; ++c) {
      char name[32];
      snprintf(name, sizeof name, "\\w_%03d.png", c);
      DeleteFileW((dir + util::toWide(name)).c_str());
      snprintf(name, sizeof name, "\\g_%03d.png", c);
      DeleteFileW((dir + util::toWide(name)).c_str());
    }
    DeleteFileW((dir + L"\\metrics.txt").c_str());
    RemoveDirectoryW(dir.c_str());
    ui::resetLettersForTest();
    CardDrawing::TearDown();
  }
  // The letter pictures drawn: their distinct tops and their height.
  void letters(std::set<float>& tops, float& height, int& count) {
    count = 0;
    for (const auto& i : hookdouble::images())
      if (i.texture >= 100) tops.insert(i.y), height = i.h, ++count;
  }
};

TEST_F(CardLetters, ATitleTooWideForOneLineBreaksAtASpaceIntoTwo) {
  answers["comet"] = card(7, false, "Alphabetical Bravissimo Charleston");
  g_now += 1;
  draw(0);
  g_now += 1;  // the entrance is over
  draw(0);
  std::set<float> tops;
  float height = 0;
  int count = 0;
  letters(tops, height, count);
  EXPECT_EQ(count, 32);  // every letter, no space
  EXPECT_EQ(tops.size(), 2u);
  // Full height: 38 px or 0.15 of the picture, whichever is less; two lines at 0.82 of it.
  const float picH = 0.26f / 2 * 1920 / 1080, h = std::min(38.0f / 1080, 0.15f * picH);
  EXPECT_NEAR(height, 0.82f * h * 1.3f, 1e-4);
}

TEST_F(CardLetters, ATitleWithoutASpaceStaysOnOneLineShrunk) {
  answers["comet"] = card(7, false, "Supercalifragilisticexpiali");
  g_now += 1;
  draw(0);
  std::set<float> tops;
  float height = 0;
  int count = 0;
  letters(tops, height, count);
  EXPECT_EQ(count, 27);
  EXPECT_EQ(tops.size(), 1u);
  const float picH = 0.26f / 2 * 1920 / 1080, h = std::min(38.0f / 1080, 0.15f * picH);
  EXPECT_LT(height, h * 1.3f);
  EXPECT_GT(height, 0.5f * h * 1.3f);
  // A title that is not plain ASCII is set in the font.
  answers["comet"] = card(7, false, "Caf\xC3\xA9");
  hookdouble::reset();
  draw(0);
  tops.clear();
  letters(tops, height, count);
  EXPECT_EQ(count, 0);
}
}  // namespace
