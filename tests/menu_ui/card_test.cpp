// Cards: the provider registry, the card memory and entrance, the place
// beside the menu and the chips that fit, with a test provider for "vehicle".
#include <gtest/gtest.h>

#include <cmath>
#include <map>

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
