// Restore points: the line form and the file, the signature, the whole rule
// and the body test, and taking a point from the player's ped.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "body/failsafe.h"
#include "core/files.h"
#include "core/format.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "wardrobe/storywardrobe.h"
#include "world_fixture.h"
#include "worn_pieces.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

// Both the state in memory and the two files are reset, since loading fills the points from
// restore_point.ini and can take one from outfits.ini.
struct Points : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    failsafe::resetState();
    wardrobe::resetStoryWardrobe();
    // With empty text no restore point file counts as present, which the fileThere() checks below
    // rely on.
    dataFile(L"restore_point.ini", "");
    dataFile(L"outfits.ini", "");
  }
  void TearDown() override {
    // One test turns the fade on. It is put back here too, in case that test stops early.
    setting("screen-faded", "0");
    failsafe::resetState();
    Fixture::TearDown();
  }
};

std::string fileNow() {
  // Saves are queued, so they have to be flushed before the file is read. Each line then gets a
  // plain newline, which lets the tests search for whole lines such as "repair_auto=0\n".
  util::flushWrites();
  std::string text;
  for (const std::string& l : util::readLines(failsafe::filePath())) text += l + "\n";
  return text;
}
bool fileThere() {
  // Without the flush a queued save would look like no save at all.
  util::flushWrites();
  return util::fileExists(failsafe::filePath());
}
void wear(const std::vector<tgclothing::Piece>& pieces) {
  const game::Entity me = worldtest::me();
  tgclothing::setPieces({me.a, me.b}, pieces);
}
std::vector<tgclothing::Piece> bodyWith(std::vector<tgclothing::Piece> more) {
  // Head and body base come first, so the first piece a test adds is at index 2.
  std::vector<tgclothing::Piece> out = {{h("tg_heads_a"), h("heads")}, {h("tg_basetops_a"), h("basetops")}};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}
// With no point, the loose rule passes 3 body layers and the strict one needs 4. With a point that
// had a body base, layers don't count, not even 40. With a point made of layers, half of them must
// still be there: of 10 kept, 5 pass and 4 fail.
TEST_F(Points, BodyTest) {
  const struct {
    const char* name;
    std::vector<metaped::Worn> point;  // empty: no point
    // As the case names show, the third value marks a costume, the fourth counts body bases and
    // the fifth counts body layers.
    failsafe::LookSummary ped;
    bool loose, strict;
  } cases[] = {
      {"costume, no point", {}, {true, true, true, 0, 0}, true, true},
      {"3 layers, no point", {}, {true, true, false, 0, 3}, true, false},
      {"4 layers, no point", {}, {true, true, false, 0, 4}, true, true},
      {"a point with a body base", look("heads", "basetops", 1), {true, true, false, 0, 40}, false, false},
      {"body base now", look("heads", "basetops", 1), {true, true, false, 1, 0}, true, true},
      {"10 layers kept, 5 now", look("heads", "eyes", 10), {true, true, false, 0, 5}, true, true},
      {"10 layers kept, 4 now", look("heads", "eyes", 10), {true, true, false, 0, 4}, false, false},
  };
  for (const auto& c : cases) {
    // Slot 1 is Jason's. It starts from a blank point in each row, so that an empty piece list
    // really means no point.
    failsafe::latest(1) = failsafe::RestorePoint{};
    failsafe::latest(1).pieces = c.point;
    EXPECT_EQ(failsafe::bodyOk(c.ped, 1, false), c.loose) << c.name;
    EXPECT_EQ(failsafe::bodyOk(c.ped, 1, true), c.strict) << c.name;
  }
  // The peds below are judged with no point kept, which is why a head with three layers is enough
  // for a result of 1.
  failsafe::latest(1) = failsafe::RestorePoint{};

  // The test on the ped: 1, 0, 255, and -1 before anything is read.
  const struct {
    std::vector<tgclothing::Piece> pieces;
    // 1 means that head and body are both there, 0 that one is missing (here the head), and 255
    // that no look could be read.
    int result;
  } peds[] = {
      {bodyWith({}), 1},
      {{{h("tg_heads_a"), h("heads")}, {1, h("eyes")}, {2, h("eyes")}, {3, h("eyes")}}, 1},
      {{{h("tg_basetops_a"), h("basetops")}}, 0},
      {{}, 255},
  };
  for (const auto& p : peds) {
    wear(p.pieces);
    menufx::onGame([&] { EXPECT_EQ(failsafe::checkHeadBody(worldtest::me(), 1), p.result); });
  }
  menufx::onGame([&] {
    EXPECT_EQ(failsafe::checkHeadBody(worldtest::me(), 2), -1);
    // The same empty entity gives -1 for character -1 and 255 for character 1, so the character is
    // checked before the ped.
    EXPECT_EQ(failsafe::checkHeadBody(game::Entity{}, -1), -1);
    EXPECT_EQ(failsafe::checkHeadBody(game::Entity{}, 1), 255);
    // Asking for a character outside the range is allowed and simply answers that there is no
    // point.
    EXPECT_FALSE(failsafe::hasPoint(2));
    EXPECT_FALSE(failsafe::hasPoint(-1));
  });
}

TEST_F(Points, KeepPointBefore) {
  // While a restore runs nothing is tried.
  failsafe::restoreBusy() = true;
  menufx::onGame([] { failsafe::keepPointBefore("a model change"); });
  // The tried flag must stay clear while a restore is running, or the session would look as if its
  // attempt had been made.
  EXPECT_FALSE(failsafe::triedThisSession(1));
  failsafe::restoreBusy() = false;

  // A look without a body is not kept, and the next change tries again.
  wear({{h("tg_heads_a"), h("heads")}, {h("tg_shirts_a"), h("shirts")}});
  menufx::onGame([] { failsafe::keepPointBefore("a model change"); });
  // Tried and saved are separate flags: a refused look sets the first and leaves the second clear,
  // and the second is what stops later attempts.
  EXPECT_TRUE(failsafe::triedThisSession(1));
  EXPECT_FALSE(failsafe::savedThisSession(1));
  EXPECT_FALSE(fileThere());

  // The test wardrobe is on just for this save, so that the point can also record the equipped
  // items counted below.
  setting("inv-wardrobes", "1");
  wear(bodyWith({{h("tg_shirts_a"), h("shirts")}}));
  menufx::onGame([] { failsafe::keepPointBefore("Body Shape"); });
  setting("inv-wardrobes", "0");
  EXPECT_TRUE(failsafe::savedThisSession(1));
  // The three pieces are the head, the body base and the shirt. No first good point existed yet,
  // so this one fills that role as well.
  EXPECT_EQ(logCount("failsafe: Jason's restore point saved: 3 pieces (head, body ok), kept as the first good point"), 1);
  // This is a copy, so it still holds the first save when the signatures are compared after the
  // second attempt.
  const failsafe::RestorePoint kept = failsafe::latest(1);
  EXPECT_EQ(kept.reason, "Body Shape");
  EXPECT_EQ(kept.pieces.size(), 3u);
  EXPECT_EQ(kept.lookItems.size(), 4u) << "the wardrobe's equipped items";
  EXPECT_GE(kept.pieces[2].keySlot, 0) << "the shirt's key";
  EXPECT_FALSE(kept.session.empty());
  EXPECT_GT(kept.time, 0);
  EXPECT_FALSE(failsafe::golden(1).empty());

  const std::string text = fileNow();
  EXPECT_NE(text.find("jason_latest=" + failsafe::pointText(kept) + "\n"), std::string::npos) << text;
  // A first good point equal to the latest is written as a reference, not as a second copy of the
  // text.
  EXPECT_NE(text.find("jason_golden=@latest\n"), std::string::npos);
  EXPECT_NE(text.find("lucia_latest=\nlucia_golden=\nrepair_auto=1\nhold_saves_model=1\n"), std::string::npos);

  // Once kept, later changes of the session return at once.
  wear(bodyWith({{h("tg_pants_a"), h("pants")}, {h("tg_hats_a"), h("hats")}}));
  menufx::onGame([] { failsafe::keepPointBefore("an outfit"); });
  EXPECT_EQ(failsafe::latest(1).signature, kept.signature);
  EXPECT_EQ(logCount("failsafe: Jason's restore point"), 1);
}

// Saving by hand is stricter and stronger than the automatic point: it gives a reason for each
// refusal, and on success it replaces the first good point too.
TEST_F(Points, SaveCurrentAsRestorePoint) {
  const struct {
    const char* name;
    std::vector<tgclothing::Piece> pieces;
    bool faded;
    const char* notice;
  } refusals[] = {
      {"no body", {{h("tg_heads_a"), h("heads")}, {h("tg_shirts_a"), h("shirts")}}, false,
       "Not saved: Jason's look has no body. Restore them first"},
      {"no head", {{h("tg_basetops_a"), h("basetops")}}, false, "Not saved: Jason's look has no head. Restore them first"},
      {"neither", {{h("tg_shirts_a"), h("shirts")}}, false,
       "Not saved: Jason's look has no head and no body. Restore them first"},
      {"nothing worn", {}, false, "Not saved: Jason's look has the look can't be read now. Restore them first"},
      {"faded", bodyWith({}), true, "Not saved: Jason's look has a fade or a switch. Restore them first"},
  };
  // The faded row wears a complete body, so its refusal can come from nothing but the fade.
  for (const auto& r : refusals) {
    wear(r.pieces);
    setting("screen-faded", r.faded ? "1" : "0");
    menufx::onGame([] { failsafe::saveCurrentAsPoint(); });
    EXPECT_TRUE(worldtest::hasNotice(r.notice)) << r.name;
  }
  // The fade goes off first. The ped still wears the complete look of the last row, so being dead
  // is the one reason left for the next refusal.
  setting("screen-faded", "0");
  worldtest::setState(worldtest::me(), [](entities::State& s) { s.dead = true; });
  menufx::onGame([] { failsafe::saveCurrentAsPoint(); });
  worldtest::setState(worldtest::me(), [](entities::State& s) { s.dead = false; });
  EXPECT_TRUE(worldtest::hasNotice("Not saved: Jason's look has not in control. Restore them first"));
  EXPECT_FALSE(failsafe::hasPoint(1));

  // Kept before a change, then saved by hand: both points replaced, even unchanged.
  wear(bodyWith({{h("tg_shirts_a"), h("shirts")}}));
  menufx::onGame([] { failsafe::keepPointBefore("a model change"); });
  // A copy of the automatic point, to show below that the save by hand replaced it.
  const failsafe::RestorePoint first = failsafe::golden(1);
  // Comparing signatures later would prove nothing if no point had been kept here.
  ASSERT_FALSE(first.empty());
  wear(bodyWith({{h("tg_pants_a"), h("pants")}}));
  menufx::onGame([] { failsafe::saveCurrentAsPoint(); });
  EXPECT_TRUE(worldtest::hasNotice("Jason's restore point saved: 3 pieces"));
  EXPECT_EQ(failsafe::latest(1).reason, "saved by you");
  EXPECT_EQ(failsafe::golden(1).signature, failsafe::latest(1).signature);
  EXPECT_NE(failsafe::golden(1).signature, first.signature);
  EXPECT_EQ(logCount("restore point saved: 3 pieces (head, body ok), and as the first good point"), 1);
  // The look hasn't changed since the last save, yet a save by hand still goes through, so the
  // count rises from 1 to 2.
  menufx::onGame([] { failsafe::saveCurrentAsPoint(); });
  EXPECT_EQ(logCount("restore point saved: 3 pieces (head, body ok), and as the first good point"), 2);
}

TEST_F(Points, FileWrittenOnlyWhenItsTextChanges) {
  menufx::onGame([] { failsafe::load(); });
  failsafe::save();
  EXPECT_TRUE(fileThere()) << "no file yet: the first save writes it";
  // Deleting the file shows whether save() writes: it compares with the text it remembers, not
  // with the disk. The check above has already flushed the queue, so no older write can bring the
  // file back.
  DeleteFileW(failsafe::filePath().c_str());
  failsafe::save();
  EXPECT_FALSE(fileThere()) << "the same text is not queued again";
  *failsafe::repairAutoOption() = false;
  // Switching the option off changes the text, so this save writes the deleted file again.
  failsafe::save();
  EXPECT_NE(fileNow().find("repair_auto=0\n"), std::string::npos);
}

TEST_F(Points, LoadingTheFile) {
  failsafe::RestorePoint costume;
  costume.modelKey = 0xFBF1DAE41545B75Dull;
  costume.time = 1767000000;
  costume.session = "s";
  costume.reason = "a model change";
  // A head, a costume and a single layer, with no body base: the costume has to survive the trip
  // through the text form.
  costume.pieces = {piece(0x50, "heads"), piece(0x51, "costume"), piece(0x52, "eyes")};
  const std::string point = failsafe::pointText(costume);
  const struct {
    const char* name;
    // The middle row holds the reference and its target. The last one has a damaged latest line,
    // but its first good point is written out in full and so still loads.
    std::string file;
    bool latest, golden;
    // Options missing from the file stay on. In the last row "repair_auto=0" turns one off, while
    // the empty "hold_saves_model=" leaves the other at its default.
    bool repair, hold;
  } cases[] = {
      {"golden @latest without a latest line", "jason_golden=@latest\n", false, false, true, true},
      {"a costume point reads back", "jason_latest=" + point + "\njason_golden=@latest\n", true, true, true, true},
      {"a damaged line", "jason_latest=1|2|3\njason_golden=" + point + "\nrepair_auto=0\nhold_saves_model=\n", false,
       true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Points and options loaded for one row would otherwise carry over into the next.
    failsafe::resetState();
    dataFile(L"restore_point.ini", c.file);
    menufx::onGame([] { failsafe::load(); });
    EXPECT_EQ(!failsafe::latest(1).empty(), c.latest);
    EXPECT_EQ(!failsafe::golden(1).empty(), c.golden);
    EXPECT_EQ(*failsafe::repairAutoOption(), c.repair);
    EXPECT_EQ(*failsafe::holdSavesModelOption(), c.hold);
  }
  // The damaged line is dropped at the next save.
  *failsafe::holdSavesModelOption() = false;
  // The state is still that of the last row: no latest point, and a first good point that now has
  // to be written in full, as there is no latest to refer to.
  failsafe::save();
  const std::string text = fileNow();
  EXPECT_NE(text.find("jason_latest=\njason_golden=" + point + "\n"), std::string::npos) << text;
}

// Without a saved point, the outfit stored as jason_original can serve as the first good point, if
// it passes the strict body rule of 4 layers and was stored as a look.
TEST_F(Points, OriginalOutfitAsFirstGoodPoint) {
  const std::string head = "=00000050:378AD10C";
  // The text is formatted twice: this pass fills in the category and turns %%08X into %08X, which
  // the loop below then fills with the item.
  const std::string layer = "," + util::format("=%%08X:%08X", h("eyes"));
  const auto layers = [&](int n) {
    std::string out;
    // Items count up from 0x60, so layers(2) gives items 00000060 and 00000061, each with a comma
    // in front to follow the head.
    for (int i = 0; i < n; ++i) out += util::format(layer.c_str(), 0x60 + i);
    return out;
  };
  const struct {
    const char* name;
    std::string value;
    bool used;
  } cases[] = {
      {"a head and 3 layers", "look:2," + head + layers(3), false},
      {"a head and 4 layers", "look:2," + head + layers(4), true},
      {"worn through a look", "wear:3," + head + layers(4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    failsafe::resetState();
    dataFile(L"outfits.ini", "jason_original=" + c.value + "\n");
    menufx::onGame([] { failsafe::load(); });
    EXPECT_EQ(!failsafe::golden(1).empty(), c.used);
    // The outfit fills just the first good point; the latest stays empty until a look is really
    // saved.
    EXPECT_TRUE(failsafe::latest(1).empty());
    if (!c.used) continue;
    EXPECT_EQ(failsafe::golden(1).reason, "original outfit");
    // A time of 0 sets this point apart from a saved one, whose time is above 0.
    EXPECT_EQ(failsafe::golden(1).time, 0);
    // One head and four layers make five pieces.
    EXPECT_EQ(failsafe::golden(1).pieces.size(), 5u);
    EXPECT_EQ(logCount("failsafe: Jason's first good point taken from their Original Outfit (outfits.ini): 5 pieces"),
              1);
  }
}
}  // namespace
