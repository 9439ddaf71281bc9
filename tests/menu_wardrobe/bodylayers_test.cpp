// Body layers: body_layers.ini read and written, names, one layer off Jason
// and kept off by the upkeep, the give-up after 30 returns, and put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/jobs.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/world_custody.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/pieces.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint32_t kPubic = 0x1058A252;

// The kept list in memory and body_layers.ini both start empty, so a test that writes its own
// lines has to call loadBodyLayers before keptBodyLayers shows them.
struct BodyLayers : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetBodyLayers();
    dataFile(L"body_layers.ini", "");
  }
};

// Reads the bytes as they are on disk ("rb" leaves line ends alone), so a whole-file comparison is
// exact. A file that can't be opened gives "(missing)", which keeps it apart from an empty one.
// The name is joined straight onto dataFolder(), which therefore has to end in a separator.
std::string fileText(const wchar_t* name) {
  FILE* f = _wfopen((util::dataFolder() + name).c_str(), L"rb");
  if (!f) return "(missing)";
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

TEST_F(BodyLayers, FileLines) {
  // Only the second and fifth lines are kept, in file order. The others are a comment, a line with
  // model 0, one with four values where five are needed, and one with item 0.
  dataFile(L"body_layers.ini",
           "# comment\n"
           "FBF1DAE41545B75D.1058A252 = 1A2B3C4D 44E21C901058A252 FF0F0401 1 1\n"
           "0000000000000000.0000000A = 1A2B3C4D 0 0 0 0\n"
           "FBF1DAE41545B75D.0000000B = 1A2B3C4D 0 0 1\n"
           "fbf1dae41545b75d.0000000c = 1a2b3c4d 44e21c900000000c ff0f0411 -1 0\n"
           "FBF1DAE41545B75D.00000000 = 1A2B3C4D 0 0 0 0\n");
  wardrobe::loadBodyLayers();
  const auto& kept = wardrobe::keptBodyLayers();
  ASSERT_EQ(kept.size(), 2u) << "model 0, four numbers and item 0 skipped";
  EXPECT_EQ(kept[0].model, 0xFBF1DAE41545B75Dull);
  EXPECT_EQ(kept[0].item, kPubic);
  EXPECT_EQ(kept[0].category, 0x1A2B3C4Du);
  // After the category come the key, its extra word, the variant and the keyed flag:
  // 44E21C901058A252, FF0F0401, 1 and 1 on the first kept line.
  EXPECT_EQ(kept[0].key.key, 0x44E21C901058A252ull);
  EXPECT_EQ(kept[0].key.keyExtra, 0xFF0F0401u);
  EXPECT_EQ(kept[0].key.variant, 1);
  EXPECT_TRUE(kept[0].keyed);
  EXPECT_EQ(kept[1].item, 0x0Cu) << "lower-case hex";
  // The variant is a signed number among hex ones: -1 has to come back as -1 and be written as -1
  // again.
  EXPECT_EQ(kept[1].key.variant, -1);
  EXPECT_FALSE(kept[1].keyed);
  EXPECT_EQ(logCount("wardrobe: body layers: 2 kept off (body_layers.ini)"), 1);
  // Writing goes by the kept list, not by the old text: the comment and the skipped lines
  // disappear, hex turns upper-case and the spaces around "=" go.
  wardrobe::writeBodyLayers();
  EXPECT_EQ(fileText(L"body_layers.ini"),
            "# Lumicade Body Layers: the layers of Jason's and Lucia's body taken off in Wardrobe > Body Layers, kept "
            "off\n# model.item = category key-lo key-hi key-gender keyed (hex; delete a line, or the file, to stop)\n"
            "FBF1DAE41545B75D.1058A252=1A2B3C4D 44E21C901058A252 FF0F0401 1 1\n"
            "FBF1DAE41545B75D.0000000C=1A2B3C4D 44E21C900000000C FF0F0411 -1 0\n");
}

TEST(BodyLayerNames, Names) {
  // The item decides first, so a known one has its name even with category 0. An unknown item is
  // named by its category without the "proxy" in front (proxybodyuppers gives "bodyuppers layer
  // 0BADF00D"), and with an unknown category too only the number is left.
  EXPECT_EQ(wardrobe::bodyLayerName(kPubic, h("bodylowers")), "Pubic hair");
  EXPECT_EQ(wardrobe::bodyLayerName(0xD3D9803D, 0), "Pubic hair");
  EXPECT_EQ(wardrobe::bodyLayerName(h("tg_tattoo_a"), h("tattoos")), "Test Tattoo");
  EXPECT_EQ(wardrobe::bodyLayerName(0x0BADF00D, h("proxybodyuppers")), "bodyuppers layer 0BADF00D");
  EXPECT_EQ(wardrobe::bodyLayerName(0x0BADF00D, 0x12345678), "Layer 0BADF00D");
}

TEST_F(BodyLayers, OffJasonAndKeptOff) {
  const game::Entity jason = worldtest::me();
  // What Jason wears now plus the layer, kept as a whole set because setPieces is given all the
  // pieces; the returns below put this same set back.
  const std::vector<tgclothing::Piece> withLayer = [&] {
    std::vector<tgclothing::Piece> p = tgclothing::worn(w(jason));
    p.push_back({kPubic, h("bodylowers")});
    return p;
  }();
  tgclothing::setPieces(w(jason), withLayer);
  const wardrobe::WornPiece layer{kPubic, h("bodylowers"), {}, false};
  menufx::onGame([&] { wardrobe::toggleBodyLayer(layer, false); });
  // Runs the queue until runNext finds no job, so the take-off is finished before the log and the
  // file are looked at. A job left waiting would also hold back the upkeep further down.
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_EQ(logCount("wardrobe: body layer Pubic hair (1058A252, bodylowers) off "), 1);
  const std::string text = fileText(L"body_layers.ini");
  EXPECT_NE(text.find("FBF1DAE41545B75D.1058A252=" + util::format("%08X", (unsigned)h("bodylowers"))),
            std::string::npos)
      << text;
  // Loaded again from the file, so the checks below show that the line written by the toggle is
  // enough to keep the layer off.
  wardrobe::loadBodyLayers();
  // Each flag starts at the value that fails, so a lambda that didn't run can't pass the test. A
  // layer is kept off by model and item together: the same item on Lucia's model isn't kept.
  bool kept = false, keptOnLucia = true;
  menufx::onGame([&] {
    kept = wardrobe::isBodyLayerKept(jason, kPubic);
    keptOnLucia = wardrobe::isBodyLayerKept(pedOf(custody::kLuciaModel), kPubic);
  });
  EXPECT_TRUE(kept);
  EXPECT_FALSE(keptOnLucia);
  // The game puts it back: off again at the next check, not before 0.4 s.
  // The window of returns starts at the real clock's reading of the toggle:
  // the test's clock starts there too, on a whole second.
  double now = std::floor(util::now());
  // One return: the game's set goes back on, then the upkeep gets one check at time t. The time is
  // passed in, so the 0.4 s between checks needs no real waiting.
  const auto returns = [&](double t) {
    tgclothing::setPieces(w(jason), withLayer);
    menufx::onGame([&] { wardrobe::keepBodyLayersOff(t); });
  };
  returns(now);
  EXPECT_EQ(logCount("wardrobe: body layer 1058A252 back on, taken off again"), 1);
  // Passes now + 0.2 without moving now, so the next check falls 0.5 s after the first one.
  returns(now + 0.2);
  EXPECT_EQ(logCount("back on, taken off again"), 1) << "within 0.4 s of the last check";
  // While a job waits or runs, nothing is removed; the next check after it does.
  menufx::onGame([] { jobs::enqueue("job", [] {}); });
  // 0.5 s after the first check the time is up, so only the waiting job can be what stops the
  // take-off.
  returns(now += 0.5);
  EXPECT_EQ(logCount("back on, taken off again"), 1) << "a job is busy";
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  // 0.51 s after the first check, but 0.01 s after the one the job held back. Had that one moved
  // the check time, the layer would stay on here.
  returns(now += 0.01);
  EXPECT_EQ(logCount("back on, taken off again"), 2) << "the check time didn't move while the job waited";
  // Thirty returns in a window: the 31st gives up.
  for (int i = 3; i <= 30; ++i) returns(now += 0.5);
  // Two take-offs above and 28 in the loop (i from 3 to 30) make 30.
  EXPECT_EQ(logCount("back on, taken off again"), 30);
  // The 33rd call of returns but the 31st that counts, about 15 s after the first: the check
  // within 0.4 s and the one during the job took nothing off and aren't counted. This one adds no
  // "taken off again" line, shows the notice and empties the kept list.
  returns(now += 0.5);
  EXPECT_TRUE(worldtest::hasNotice("Body Layers: the game keeps putting them back, so they're left on"));
  EXPECT_TRUE(wardrobe::keptBodyLayers().empty());
}

TEST_F(BodyLayers, PutBackThreeOneWithoutKey) {
  const game::Entity jason = worldtest::me();
  metaped::Piece shirt, pants;
  menufx::onGame([&] {
    metaped::itemKey(jason, h("tg_shirts_b"), &shirt);
    metaped::itemKey(jason, h("tg_pants_b"), &pants);
  });
  // Two layers carry a real key and the third has none (keyed false). That one is left out of the
  // count returned but stays in the total, hence "2 of 3".
  const std::vector<wardrobe::WornPiece> layers = {
      {h("tg_shirts_b"), h("shirts"), shirt, true}, {h("tg_pants_b"), h("pants"), pants, true}, {kPubic, 0, {}, false}};
  int on = -1;
  onGameLong([&] { on = wardrobe::putBodyLayersBack(jason, "Jason", layers); });
  EXPECT_EQ(on, 2);
  EXPECT_EQ(logCount("wardrobe: body layers back on Jason: 2 of 3 (1 can't go back on their own)"), 1);
}

// Pubic hair on Jason, taken off through its row and kept off.
std::vector<tgclothing::Piece> keepLayerOff(const game::Entity& jason) {
  std::vector<tgclothing::Piece> p = tgclothing::worn(w(jason));
  p.push_back({kPubic, h("bodylowers")});
  tgclothing::setPieces(w(jason), p);
  // Goes through the toggle, not a line in the file, so the layer is really removed as well as
  // noted.
  menufx::onGame([&] { wardrobe::toggleBodyLayer({kPubic, h("bodylowers"), {}, false}, false); });
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  return p;
}

// The game puts the layer back every 0.25 s; the upkeep, ticked every frame
// at the real time, has it off again within its 0.4 s check.
TEST_F(BodyLayers, PutBackByTheGameOffAgainSoon) {
  const game::Entity jason = worldtest::me();
  keepLayerOff(jason);
  ASSERT_FALSE(wears(jason, kPubic));
  // Set only once the layer is off, so the assertion above sees the take-off alone.
  setting("clothing-layers-back", "0.25");
  int returns = 0;
  double longest = 0;
  onGameLong([&] {
    const double t0 = util::now();
    // The time the layer was first seen on, or -1 while it is off.
    double since = -1;
    while (util::now() - t0 < 3.0) {
      // The upkeep runs before the look at the ped, so a layer put back and taken off between two
      // looks isn't counted in returns. That is why layersPutBack may be higher.
      wardrobe::keepBodyLayersOff(util::now());
      const bool on = wears(jason, kPubic);
      if (on && since < 0) {
        since = util::now();
        ++returns;
      } else if (!on && since >= 0) {
        longest = std::max(longest, util::now() - since);
        since = -1;
      }
      // Lets a frame pass; without it the loop would hold the script and the game couldn't put the
      // layer back.
      hookapi::scriptWait(0);
    }
    if (since >= 0) longest = std::max(longest, util::now() - since);  // still on at the end
  });
  // At the slowest, 0.25 s until the layer is back and 0.4 s until the check make 0.65 s a round,
  // and four rounds fit in 3 s.
  EXPECT_GE(returns, 4);
  EXPECT_GE(tgclothing::layersPutBack(), returns);
  // The 0.4 s between checks plus 0.1 s for the frames around them.
  EXPECT_LE(longest, 0.5) << "off again at the next 0.4 s check";
  // One less, as the last return may still be on when the 3 s end and then has no take-off in the
  // log.
  EXPECT_GE(logCount("wardrobe: body layer 1058A252 back on, taken off again"), returns - 1);
  EXPECT_EQ(wardrobe::keptBodyLayers().size(), 1u);
}

// Five layers off and ten pieces tried on in a minute: each time the game
// puts all five back, one round of returns; the layers stay off.
TEST_F(BodyLayers, RoundsOfReturnsCountNotLayers) {
  const game::Entity jason = worldtest::me();
  uint64_t model = 0;
  menufx::onGame([&] { model = game::entityModel(jason); });
  const uint32_t items[] = {kPubic, 0x3ABED547, 0x5A0A328B, 0x76978833, 0x7E843F4D};
  std::string file;
  std::vector<tgclothing::Piece> dressed = tgclothing::worn(w(jason)), withLayers = dressed;
  for (const uint32_t item : items) {
    // Five values after "=", as a line with four would be skipped on loading. The key is 0 and
    // keyed is 0: taking a layer off needs only its item and category.
    file += util::format("%016llX.%08X=%08X 0 0 0 0\n", (unsigned long long)model, (unsigned)item,
                         (unsigned)h("bodylowers"));
    withLayers.push_back({item, h("bodylowers")});
  }
  dataFile(L"body_layers.ini", file);
  wardrobe::loadBodyLayers();
  ASSERT_EQ(wardrobe::keptBodyLayers().size(), 5u);
  double t = std::floor(util::now());
  for (int piece = 0; piece < 10; ++piece) {
    tgclothing::setPieces(w(jason), withLayers);
    // Ten rounds 3 s apart: each is past the 0.4 s, and all lie inside 60 s. They log 50 take-offs
    // but count as 10 returns; counted by layer, the seventh round would pass 30 (7 x 5 = 35) and
    // give up.
    menufx::onGame([&] { wardrobe::keepBodyLayersOff(t += 3); });
  }
  EXPECT_EQ(logCount("back on, taken off again"), 50);
  EXPECT_EQ(wardrobe::keptBodyLayers().size(), 5u);
  EXPECT_FALSE(worldtest::hasNotice("Body Layers: the game keeps putting them back, so they're left on"));
  for (const uint32_t item : items) EXPECT_FALSE(wears(jason, item)) << std::hex << item;
}

// The game puts it back at once each time: the 31st return inside 60 s gives
// up and leaves it on.
TEST_F(BodyLayers, TheThirtyFirstReturnGivesUp) {
  const game::Entity jason = worldtest::me();
  keepLayerOff(jason);
  setting("clothing-layers-back", "0.002");
  int checks = 0;
  bool cameBack = true;
  onGameLong([&] {
    // The upkeep's time runs ahead of the real clock by 0.5 s a check, so no check is skipped as
    // too early, and 31 of them span 15 s, well within the 60 s.
    double t = util::now();
    // The limit of 40 ends the loop if the give-up doesn't come; the count of 31 then fails.
    while (!wardrobe::keptBodyLayers().empty() && checks < 40) {
      const double wait = util::now();
      while (!wears(jason, kPubic) && util::now() - wait < 2.0) hookapi::scriptWait(0);
      cameBack = cameBack && wears(jason, kPubic);
      wardrobe::keepBodyLayersOff(t += 0.5);
      ++checks;
    }
  });
  EXPECT_TRUE(cameBack) << "the game put it back before every check";
  EXPECT_EQ(checks, 31);
  EXPECT_EQ(logCount("back on, taken off again"), 30);
  EXPECT_EQ(logCount("wardrobe: body layers: the game keeps putting them back, left on"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Body Layers: the game keeps putting them back, so they're left on"));
  EXPECT_TRUE(wardrobe::keptBodyLayers().empty());
  EXPECT_TRUE(wears(jason, kPubic)) << "left on";
  // The header is still there: giving up rewrites the file without the layer's line and doesn't
  // delete it.
  EXPECT_NE(fileText(L"body_layers.ini").find("keyed (hex; delete a line, or the file, to stop)\n"), std::string::npos);
  EXPECT_EQ(fileText(L"body_layers.ini").find("1058A252="), std::string::npos) << "its line gone";
}

}  // namespace
