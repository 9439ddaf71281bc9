// Wear Their Look's way back, its guard and Revert in the stand-in: the worn
// hash and the look step (tables), the look's pieces learned from hidden peds
// or worked out, the target, body layers, pieces the game puts back or has
// no key for, the builds and dressings each caller gets, the watch, a head
// lost on the way; the guard's checks, sightings, settling, pausing and the
// clean look it records; Revert and the restore failsafe's entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/custody.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "peds/wearlook_wayback.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
// Item names and category names go through the same hash, so a piece can be written by name
// wherever a test needs its number.
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr int kJason = wearlook::kJason;
// Log lines print a model as 16 hex digits, so this one shows up as 0x0000000000001111 in the
// expected texts. The same number is given to pedOf where a test needs another ped to play.
constexpr uint64_t kLookModel = 0x1111;
// A head of the look's own (no key for any body) and a look's jacket.
const uint32_t kHead = 0xBEEF0001;
const uint32_t kJacket = h("tg_jackets_a");

// Sets item and category and leaves the other fields at their defaults. The category is passed as
// a plain name and hashed here, the item as a finished hash.
metaped::Worn piece(uint32_t item, const char* category) {
  metaped::Worn p;
  p.item = item;
  p.category = h(category);
  return p;
}

TEST(WornHash, OrderAndDuplicatesDontMatterNeverZero) {
  // Sorted and with repeats dropped, a and b are both {1, 2, 3}, so their hashes must match. c
  // lacks the 3, so its hash must differ.
  const std::vector<uint32_t> a = {3, 1, 2}, b = {1, 2, 3, 3, 1}, c = {1, 2}, none = {};
  EXPECT_EQ(wearlook::wornHash(a), wearlook::wornHash(b));
  EXPECT_NE(wearlook::wornHash(a), wearlook::wornHash(c));
  // With nothing worn no mixing step runs and the seed itself comes out. That isn't zero, which
  // leaves 0 free to mean that no hash was recorded, as the guard tests below rely on.
  EXPECT_EQ(wearlook::wornHash(none), 0x14650FB0739D0383ull);
  // One item by hand: (seed ^ 1) * prime.
  EXPECT_EQ(wearlook::wornHash({1}), (0x14650FB0739D0383ull ^ 1) * 0x100000001B3ull);
  // A sample of 2000 sets, not a proof. The first one is {0, 0}, which counts as the single item
  // 0, so an item of value zero is tried too.
  for (uint32_t i = 0; i < 2000; ++i) EXPECT_NE(wearlook::wornHash({i, i * 7919u}), 0u);
}

TEST(LookStep, WrapsBothWays) {
  struct Case {
    int look, step, count, want;
  };
  // 0 stepped by -1 gives -1, for which a plain % 5 would also give -1, so the step has to bring
  // it up to 4. The last case starts outside the range: 7 + 1 = 8, and 8 mod 5 is 3. With a single
  // look, stepping stays on 0.
  const Case cases[] = {{4, 1, 5, 0}, {0, -1, 5, 4}, {2, 1, 5, 3}, {2, -1, 5, 1}, {0, 1, 1, 0}, {7, 1, 5, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(wearlook::steppedLook(c.look, c.step, c.count), c.want) << c.look << " " << c.step << " " << c.count;
}

struct WayBack : Fixture {
  // The files are emptied and the memory reset before load() runs, so load() finds nothing from an
  // earlier test. An empty text leaves no wear_look.ini on disk: NothingOnReadsNothing checks that
  // none exists.
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetStoryWardrobe();
    wardrobe::clearPedRecords();
    dataFile(L"wear_look.ini", "");
    dataFile(L"outfits.ini", "");
    wearlook::resetState();
    wearlook::resetWayBack();
    wearlook::resetGuard();
    // Makes the story wardrobe readable. The guard decides about clothing by it, and
    // TheWardrobeDecidesOverClothing turns it off to show the other case.
    setting("inv-wardrobes", "1");
    worldtest::onGame([] { wearlook::load(); });
  }
  void TearDown() override {
    // Jobs still queued run first, while the player and the state they refer to exist. Left for
    // later they would run against reset state or inside the next test.
    drain();
    // "0:0" is the neutral value: no piece is kept on in any category. Tests that set a real item
    // and category pair count on this to end it.
    setting("clothing-keeps", "0:0");
    setting("inv-wardrobes", "0");
    setting("screen-faded", "0");
    setting("switch-active", "0");
    // The next test's first touch reads the file: none left behind.
    dataFile(L"wear_look.ini", "");
    dataFile(L"outfits.ini", "");
    wearlook::resetState();
    wardrobe::characterOverride() = 0;
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
  static void drain() {
    // Runs until the queue is empty, so a job queued by another job runs as well.
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
  }
  // The ped is read on the game's side and handed out through the capture. The handle is a
  // snapshot: after a rebuild or a switch of lead it has to be read again.
  static game::Entity player() {
    game::Entity p;
    worldtest::onGame([&] { p = game::playerPed(); });
    return p;
  }
  // Keeps the order and any repeats of the pieces worn, so comparing two of these lists also
  // notices a change of order.
  static std::vector<uint32_t> wornItems() {
    std::vector<uint32_t> out;
    for (const tgclothing::Piece& p : tgclothing::worn(::world::player())) out.push_back(p.item);
    return out;
  }
  static bool wears(uint32_t item) {
    const std::vector<uint32_t> items = wornItems();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // Adds to what is worn and takes nothing off itself, not even a piece of the same category. A
  // look's head can therefore be put on a ped that already has Jason's own.
  static void putOn(uint32_t item, const char* category) {
    std::vector<tgclothing::Piece> pieces = tgclothing::worn(::world::player());
    pieces.push_back({item, h(category)});
    tgclothing::setPieces(::world::player(), pieces);
  }
  // Jason wore 0x1111's look 1; its pieces are known.
  static void lookWasWorn(std::vector<uint32_t> donor) {
    wearlook::WornLook& l = wearlook::wornLook(kJason);
    // Only the model and look number are set, not the on flag: this is a look worn earlier and
    // switched off since, which is the state the guard works in.
    l.model = kLookModel;
    l.look = 1;
    wearlook::WayBackState& s = wearlook::wayBack(kJason);
    s.guard = true;
    s.donorItems = std::move(donor);
    // Model and look number match the worn look above, so the donor pieces count as that look's
    // and not as left over from another one.
    s.donorModel = kLookModel;
    s.donorLook = 1;
    s.baseItems = {h("tg_basetops_a"), h("tg_basebottoms_a"), h("tg_heads_a")};
    // Both lists count as read just now. Learning is skipped for 600 s after a reading, so no
    // hidden ped is made and no extra log lines disturb the counts.
    s.baseReadAt = s.donorReadAt = util::now();
  }
  // Runs one way back to its end and returns its verdict. The ped is looked up inside the call, so
  // each run gets the one played at that moment, even after an earlier run rebuilt it.
  static bool runWayBack(bool rebuildFirst, double watch, const char* reason, bool useCleanLook) {
    bool ok = false;
    onGameLong([&] {
      game::Entity ped = game::playerPed();
      ok = wearlook::wayBack(kJason, ped, rebuildFirst, watch, reason, useCleanLook);
    });
    return ok;
  }
};

TEST_F(WayBack, LooksPiecesFromAHiddenPedAndTheModelsOwnBody) {
  wearlook::wornLook(kJason).model = kLookModel;
  wearlook::wornLook(kJason).look = 1;
  // Counted before learning, so a hidden ped left undeleted would show up as a higher number
  // afterwards.
  const size_t before = entities::all().size();
  onGameLong([] { wearlook::learnLookPieces(kJason, game::playerPed()); });
  const wearlook::WayBackState& s = wearlook::wayBack(kJason);
  std::vector<uint32_t> look;
  for (const tgclothing::Piece& p : tgclothing::lookPieces(kLookModel, 1)) look.push_back(p.item);
  EXPECT_EQ(s.donorItems, look);
  EXPECT_EQ(s.donorModel, kLookModel);
  EXPECT_EQ(s.donorLook, 1);
  EXPECT_EQ(s.baseItems, (std::vector<uint32_t>{h("tg_basetops_a"), h("tg_basebottoms_a"), h("tg_heads_a")}));
  EXPECT_EQ(logCount("way back: the hidden ped of 0x0000000000001111 (look 1) read and deleted"), 1);
  EXPECT_EQ(logCount("way back: Jason's model has 3 body pieces of its own"), 1);
  EXPECT_EQ(entities::all().size(), before) << "both hidden peds are gone";
  // Read once: the next learning within 600 s makes no hidden ped.
  onGameLong([] { wearlook::learnLookPieces(kJason, game::playerPed()); });
  // logCount covers the whole test: 2 is one line for the look's ped and one for the body's ped,
  // both from the first learning. A second reading would raise it.
  EXPECT_EQ(logCount("read and deleted"), 2);
  // The file keeps them.
  util::Ini ini;
  util::readIni(ini, wearlook::filePath());
  EXPECT_EQ(util::iniGet(ini, "jason_donor_model", ""), "0000000000001111");
}

// No worn look is set up here, so there is no model to make a donor ped from. The jacket can only
// be found by comparing what is worn with what Jason should have.
TEST_F(WayBack, NoDonorAndNoModelWorksThePiecesOutAndForgetsThem) {
  putOn(kJacket, "jackets");
  const bool ok = runWayBack(true, 0, "an outfit", false);
  EXPECT_EQ(logCount("way back: the look's pieces worked out from what's on them (no hidden ped): "), 1);
  EXPECT_EQ(logCount("way back: no hidden ped of"), 0);
  EXPECT_EQ(logCount("read and deleted"), 1) << "no model: a hidden ped for the body layers only";
  EXPECT_EQ(logCount("way back: the hidden ped of 0xFBF1DAE41545B75D (look -1) read and deleted"), 1);
  const wearlook::WayBackState& s = wearlook::wayBack(kJason);
  // Pieces worked out this way serve the one run and aren't stored: the donor fields keep their
  // empty values of no items, model 0 and look -1. Stored, a guess would later pass for pieces
  // really read from the look.
  EXPECT_TRUE(s.donorItems.empty());
  EXPECT_EQ(s.donorModel, 0u);
  EXPECT_EQ(s.donorLook, -1);
  EXPECT_TRUE(ok) << "way back lines: " << logCount("way back:");
  EXPECT_FALSE(wears(kJacket));
  EXPECT_EQ(logCount("way back: Jason is back exactly as they are without the look's pieces"), 1);
}

// Two sources can give the target, and the restored flag chooses: true takes the last clean
// sighting, false the outfit from before the look. Both are filled with different shirts, so the
// log shows which was used.
TEST_F(WayBack, TheTargetAndSettledItems) {
  lookWasWorn({kJacket});
  wearlook::WayBackState& s = wearlook::wayBack(kJason);
  s.beforeLook = {piece(h("tg_shirts_b"), "shirts")};
  s.restored = true;  // the before-look has served
  s.lastSeenClean = {piece(h("tg_shirts_a"), "shirts"), piece(h("tg_pants_a"), "pants"), piece(h("tg_hats_a"), "hats")};
  // The hat was seen in the clean look but is also settled, so it is left out of the target: of
  // shirt, pants and hat, the expected line names shirt and pants.
  s.settledItems = {h("tg_hats_a")};
  putOn(kJacket, "jackets");
  runWayBack(true, 0, "Revert", true);
  EXPECT_EQ(logCount(util::format("way back: Jason as last seen without the look: shirts:%08X pants:%08X",
                                  h("tg_shirts_a"), h("tg_pants_a"))),
            1);
  EXPECT_EQ(logCount("way back: Jason before the look:"), 0);
  EXPECT_FALSE(wears(kJacket));
  // Not restored: the before-look is the target.
  s.restored = false;
  runWayBack(true, 0, "Revert", true);
  EXPECT_EQ(logCount(util::format("way back: Jason before the look: shirts:%08X", h("tg_shirts_b"))), 1);
}

TEST_F(WayBack, ABodyLayerThatStaysAndTheBuildsEachCallerGets) {
  lookWasWorn({kHead});
  bool noLayer = true;
  // A head is a body layer, which can't simply be taken off like a jacket, so the call answers
  // false. The variable starts as true to make sure that the answer came from the call.
  onGameLong([&] { noLayer = wearlook::takeOffPieces(kJason, game::playerPed(), {piece(kHead, "heads")}); });
  EXPECT_FALSE(noLayer);
  // The game keeps the look's head on them, through every build.
  setting("clothing-keeps", util::format("%08X:%08X", kHead, h("heads")));
  struct Case {
    const char* reason;
    int builds, dressings;
  };
  // The reason text alone sets the effort here, since the other arguments are the same. The guard
  // gets one build with two dressings, Revert two builds with three dressings each.
  const Case cases[] = {{"the guard", 1, 2}, {"Revert", 2, 3}};
  for (const Case& c : cases) {
    const auto line = [](int b, int d) { return util::format("way back: Jason, build %d, dressing %d (", b, d); };
    // Indexed from 1 like the log lines. The loops go to build 3 and dressing 4, one past the
    // largest allowance, so a try too many is noticed as well. Earlier counts are subtracted
    // because the log runs on across both cases.
    int before[4][5] = {};
    for (int b = 1; b <= 3; ++b)
      for (int d = 1; d <= 4; ++d) before[b][d] = logCount(line(b, d));
    const int rebuilt = logCount("way back: Jason built afresh from their story record: ok");
    const int notBack = logCount("way back: Jason isn't back as they were: the head or body differs; they wear ");
    EXPECT_FALSE(runWayBack(false, 0, c.reason, false)) << c.reason;
    // For the guard the lines (1,1) and (1,2) must each appear once more; for Revert the six from
    // (1,1) to (2,3). The others must not move.
    for (int b = 1; b <= 3; ++b)
      for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(logCount(line(b, d)) - before[b][d], b <= c.builds && d <= c.dressings ? 1 : 0)
            << c.reason << ": build " << b << ", dressing " << d;
    EXPECT_EQ(logCount("way back: Jason built afresh from their story record: ok") - rebuilt, c.builds - 1)
        << c.reason << ": the first build doesn't rebuild; the next one does";
    EXPECT_EQ(logCount("way back: Jason isn't back as they were: the head or body differs; they wear ") - notBack, 1)
        << c.reason;
  }
}

// Two pieces that can't be settled in one call: a jacket the game puts on again after it is taken
// off, and a shirt that can't be put on. The call must give up after its passes and report what is
// missing.
TEST_F(WayBack, PiecesPutBackAndPiecesWithoutAKey) {
  setting("clothing-returns", util::format("%08X", kJacket));
  putOn(kJacket, "jackets");
  std::vector<metaped::Worn> target;
  // The target is what they wear now without the jacket, plus the keyless shirt. The only
  // differences to work on are therefore one piece to take off and one to put on.
  for (const tgclothing::Piece& p : tgclothing::worn(::world::player())) {
    if (p.item == kJacket) continue;
    metaped::Worn x;
    x.item = p.item;
    x.category = p.category;
    target.push_back(x);
  }
  const uint32_t keyless = 0x0C0FFEE1;  // outside the stand-in's items: no key for any body
  target.push_back(piece(keyless, "shirts"));
  bool done = true;
  wearlook::Diff diff;
  onGameLong([&] { done = wearlook::dressAgainst(kJason, target, game::playerPed(), &diff); });
  EXPECT_FALSE(done);
  EXPECT_EQ(logCount("way back: Jason against what they wore (pass 3)"), 1) << "the jacket comes back every time";
  EXPECT_EQ(logCount("way back: Jason: the game put jackets:"), 1) << "once per call";
  EXPECT_EQ(logCount("wardrobe: look kept as the outfits the game holds for Jason"), 1);
  EXPECT_EQ(logCount(util::format("way back: shirts:%08X has no key for this body: it can't go back on by itself",
                                  keyless)),
            1);
  // The diff handed back still lists the shirt, so a caller can tell which piece never went on.
  ASSERT_EQ(diff.backOn.size(), 1u);
  EXPECT_EQ(diff.backOn[0].item, keyless);
}

TEST_F(WayBack, AZeroWatchReturnsAfterTheBuilds) {
  lookWasWorn({kJacket});  // not worn: clean at the first dressing
  // The builds' own time varies with the machine's load: the watch is long
  // enough that a zero watch still ends well before it.
  double took[2] = {};
  // Seconds of watching after the builds. The first run gives the time of the builds alone; the
  // second must last at least 4 s and over 1 s longer than the first, which leaves room for uneven
  // build times.
  const double watch[2] = {0, 4.0};
  for (int i = 0; i < 2; ++i) {
    const double start = util::now();
    EXPECT_TRUE(runWayBack(false, watch[i], "an outfit", false));
    took[i] = util::now() - start;
  }
  EXPECT_GE(took[1], watch[1]) << took[1];
  EXPECT_GT(took[1], took[0] + 1.0) << took[0] << " " << took[1];
  EXPECT_EQ(logCount("way back: the game changed Jason again"), 0);
}

TEST_F(WayBack, AHeadLostOnTheWayIsRepaired) {
  // The game's dressing leaves the head out: the failsafe puts it back.
  setting("clothing-rebuild-drops", "head");
  lookWasWorn({kJacket});
  putOn(kJacket, "jackets");
  const bool ok = runWayBack(false, 0, "an outfit", false);
  EXPECT_EQ(logCount("way back: Jason has no head or body after the way back: the failsafe repairs them"), 1);
  // A repaired head counts as success: the verdict is given on the ped as it is after the
  // failsafe, not on the loss on the way.
  EXPECT_TRUE(ok);
  EXPECT_TRUE(wears(h("tg_heads_a")));
}

// The guard, tick by tick a second apart.
struct Guard : WayBack {
  // The guard's clock, moved by hand. guardTick takes the time as an argument, so minutes can pass
  // without the test waiting.
  double t = 0;
  void SetUp() override {
    WayBack::SetUp();
    // Starts 10 s ahead of the real clock, so stamps taken from util::now() during set-up lie in
    // the guard's past.
    t = util::now() + 10;
    // The jacket and the head are known as the look's pieces but neither is worn yet. Each test
    // puts on what it needs: the jacket follows the rules for clothing, the head those for body
    // layers.
    lookWasWorn({kJacket, kHead});
  }
  void tick(double step = 1.0) {
    t += step;
    worldtest::onGame([&] { wearlook::guardTick(t); });
  }
  // The queued way back done as the job would, without running it.
  void fixed(bool ok) {
    // Exactly one job must be waiting, which also proves that the two ticks before this call
    // queued it. A failure here ends only this helper, not the test that called it.
    ASSERT_EQ(jobs::queued(), 1u);
    const ::world::Entity me = ::world::player();
    // Another ped is played while the queue empties. The job finds that its ped isn't the player
    // and drops out, so the look's pieces stay on, as if the game had put them back at once.
    const game::Entity other = pedOf(0x1111);
    ::world::setPlayer({other.a, other.b});
    drain();  // the player isn't the ped it was queued for: nothing runs
    ::world::setPlayer(me);
    wearlook::WayBackState& s = wearlook::wayBack(kJason);
    // Written in the guard's own time, not util::now(), because the guard compares it with the t
    // of later ticks. A success clears the count of failures; a failure adds one.
    s.lastFixAt = t;
    s.failedFixes = ok ? 0 : s.failedFixes + 1;
  }
  // Writes back the worn list without this item, so repeats of it go as well.
  static void takeOff(uint32_t item) {
    std::vector<tgclothing::Piece> pieces;
    for (const tgclothing::Piece& p : tgclothing::worn(::world::player()))
      if (p.item != item) pieces.push_back(p);
    tgclothing::setPieces(::world::player(), pieces);
  }
};

// Sightings go 1, 0, 1, 2 over the four ticks. The clean check in between starts the count again,
// so only the fourth tick queues the way back.
TEST_F(Guard, APieceSeenOnceQueuesNothing) {
  putOn(kJacket, "jackets");
  tick();
  takeOff(kJacket);
  tick();
  putOn(kJacket, "jackets");
  tick();
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_EQ(wearlook::wayBack(kJason).sightings, 1);
  tick();
  EXPECT_EQ(jobs::queued(), 1u) << "seen at two checks in a row";
  EXPECT_EQ(logCount(util::format("way back: pieces of the look they wore are on Jason again: jackets:%08X", kJacket)),
            1);
}

TEST_F(Guard, NoCheckAtAll) {
  putOn(kJacket, "jackets");
  struct Case {
    const char* what;
    const char* key;  // a stand-in setting, or none
  };
  const Case cases[] = {{"changed 3 s ago", nullptr}, {"faded out", "screen-faded"}, {"switching", "switch-active"}};
  for (const Case& c : cases) {
    if (c.key) setting(c.key, "1");
    for (int i = 0; i < 3; ++i) {
      // tick() adds the second before it checks, so the change is exactly 3 s old then: with t at
      // 100 the check runs at 101 and the change was at 98. It is set anew in each round to stay
      // that recent.
      if (!c.key) wearlook::session().playerPedChangedAt = t + 1 - 3;
      tick();
    }
    if (c.key) setting(c.key, "0");
    EXPECT_EQ(jobs::queued(), 0u) << c.what;
    // Sightings at 0 show that the check stopped before looking at the clothes. With a count of 1
    // the guard would act one tick too early once the pause is over.
    EXPECT_EQ(wearlook::wayBack(kJason).sightings, 0) << c.what;
  }
  wearlook::session().playerPedChangedAt = 0;
  tick(1.0);  // the next second checks (every check above returned before the hash)
  tick(1.0);
  EXPECT_EQ(jobs::queued(), 1u);
}

// Two ticks and a finished fix make one round, and the jacket is still on afterwards. The first
// round has nothing to repeat, the second and third make sameSetRepeats 1 and 2, and the next
// sighting settles the jacket instead of queueing a fourth fix.
TEST_F(Guard, ASetThatKeepsComingBackIsLeftAlone) {
  putOn(kJacket, "jackets");
  for (int fix = 1; fix <= 3; ++fix) {
    tick();
    tick();
    // Reported as successful, so failedFixes stays 0 and the repeats alone lead to settling.
    fixed(true);
  }
  EXPECT_EQ(wearlook::wayBack(kJason).sameSetRepeats, 2);
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 0u) << "the fourth time: settled";
  EXPECT_EQ(wearlook::wayBack(kJason).settledItems, std::vector<uint32_t>{kJacket});
  EXPECT_EQ(logCount(util::format("way back: the game put the same pieces of the look back on Jason after 3 fixes: "
                                  "left alone from now on (jackets:%08X)",
                                  kJacket)),
            1);
  EXPECT_TRUE(worldtest::hasNotice("The game keeps dressing Jason in a look they wore: press Restore Original "
                                   "Character outside a mission or cutscene"));
  // Not looked at again.
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 0u);
  // Saved.
  util::Ini ini;
  util::readIni(ini, wearlook::filePath());
  EXPECT_EQ(util::iniGet(ini, "jason_settled", ""), util::format("%08X", kJacket));
}

// Unlike a jacket, a head isn't settled for coming back: four rounds are queued here, where
// clothing stops after three. Rounds 3 and 4 fail, which makes two failures in a row, and at the
// next sighting the head is settled.
TEST_F(Guard, ABodyLayerIsFixedUntilTwoWayBacksFailed) {
  putOn(kHead, "heads");
  for (int fix = 1; fix <= 4; ++fix) {
    tick();
    tick();
    fixed(fix < 3);  // the third and fourth way backs fail
  }
  EXPECT_EQ(wearlook::wayBack(kJason).failedFixes, 2);
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_EQ(wearlook::wayBack(kJason).settledItems, std::vector<uint32_t>{kHead});
}

// All four fixes succeed, so the failure rule stays out of it. They lie about 2 s apart, well
// within the five minutes, and the fifth sighting pauses the guard instead of queueing.
TEST_F(Guard, TheFifthFixInFiveMinutesPauses) {
  putOn(kHead, "heads");
  for (int fix = 1; fix <= 4; ++fix) {
    tick();
    tick();
    fixed(true);
  }
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_TRUE(wearlook::wayBack(kJason).paused);
  EXPECT_EQ(logCount(util::format("way back: the game put the look's pieces back on Jason 4 times in 5 minutes: "
                                  "paused (heads:%08X); until Restore Original Character",
                                  kHead)),
            1);
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 0u) << "paused";
}

TEST_F(Guard, TheWardrobeDecidesOverClothing) {
  // Unreadable: a look's jacket alone queues nothing, and the next check looks again.
  setting("inv-wardrobes", "0");
  setting("inv-no-wardrobe", "1");
  putOn(kJacket, "jackets");
  // Three ticks, one more than would queue a fix if the wardrobe could be read.
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(jobs::queued(), 0u);
  // Were the hash recorded, the next check would take the clothes as unchanged and skip them, and
  // the jacket would go unnoticed once the wardrobe is readable again.
  EXPECT_EQ(wearlook::wayBack(kJason).lastWornHash, 0u) << "nothing recorded";
  // A head of the look is fixed all the same.
  putOn(kHead, "heads");
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 1u);
  fixed(true);
  takeOff(kHead);
  takeOff(kJacket);
  setting("inv-no-wardrobe", "0");
  setting("inv-wardrobes", "1");
  // Puts the last reading far in the past. Otherwise the guard would keep the unreadable answer
  // for up to 5 s, longer than the two ticks below.
  wearlook::wayBack(kJason).wardrobeReadAt = -1e9;  // the cache of 5 s read again
  // Readable: a look piece that the wardrobe marks worn is the user's own.
  const uint32_t shirt = h("tg_shirts_a");  // equipped in Jason's wardrobe
  wearlook::wayBack(kJason).donorItems.push_back(shirt);
  tick();
  tick();
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_TRUE(wearlook::wayBack(kJason).wardrobeRead);
  EXPECT_NE(wearlook::wayBack(kJason).lastWornHash, 0u) << "no look pieces: the hash is kept";
}

// Pieces of a look on the character's own model can't be told from their own, so one tick is
// enough to switch the guard off and drop the donor list.
TEST_F(Guard, OwnModelSwitchesTheGuardOff) {
  wearlook::wayBack(kJason).donorModel = 0;
  worldtest::onGame([] { wearlook::wornLook(kJason).model = game::entityModel(game::playerPed()); });
  // A model of 0 means no look at all, and the test would then show nothing about looks of their
  // own model.
  ASSERT_NE(wearlook::wornLook(kJason).model, 0u);
  tick();
  EXPECT_FALSE(wearlook::wayBack(kJason).guard);
  EXPECT_TRUE(wearlook::wayBack(kJason).donorItems.empty());
  EXPECT_EQ(logCount("way back: Jason's look was of their own model: nothing to guard"), 1);
}

TEST_F(Guard, TheCleanLookIsWrittenAtMostEvery30s) {
  // Reads the file afresh on each call, so the result is what is on disk and not what is in
  // memory.
  const auto fileSelf = [] {
    util::Ini ini;
    util::readIni(ini, wearlook::filePath());
    return util::iniGet(ini, "jason_self", "");
  };
  tick();
  const std::string first = fileSelf();
  EXPECT_NE(first, "");
  // sameItems compares the items and not the categories, which is why the list built here can give
  // each piece the category shirts.
  EXPECT_TRUE(wearlook::sameItems(wearlook::wayBack(kJason).lastSeenClean,
                                  [] {
                                    std::vector<metaped::Worn> out;
                                    for (uint32_t i : wornItems()) out.push_back(piece(i, "shirts"));
                                    return out;
                                  }()));
  putOn(h("tg_watches_a"), "watches");
  // The clean look has changed, but only 10 s have passed since the first write, so the change is
  // marked as pending.
  tick(10);
  EXPECT_TRUE(wearlook::wayBack(kJason).lastSeenSavePending);
  EXPECT_EQ(fileSelf(), first) << "10 s later: kept in memory";
  // Now 10 + 21 = 31 s have passed since the first write, just over the limit. The clothes are the
  // same as at the last tick, so it is the pending mark that brings about this write.
  tick(21);
  EXPECT_FALSE(wearlook::wayBack(kJason).lastSeenSavePending);
  EXPECT_NE(fileSelf().find(util::format("%08X", h("tg_watches_a"))), std::string::npos) << fileSelf();
}

TEST_F(Guard, TheJobCountsFailuresButNotAFailedRebuild) {
  putOn(kHead, "heads");
  // The look's head stays on through the dressings, so the way back ends without success and is
  // counted as a failure.
  setting("clothing-keeps", util::format("%08X:%08X", kHead, h("heads")));
  const game::Entity me = player();
  onGameLong([&] { wearlook::guardWayBackJob(kJason, me, false); });
  EXPECT_EQ(wearlook::wayBack(kJason).failedFixes, 1);
  EXPECT_GT(wearlook::wayBack(kJason).lastFixAt, 0);
  // With body layers it rebuilds first; a rebuild that fails isn't counted.
  setting("perschar-jason-valid", "0");
  onGameLong([&] { wearlook::guardWayBackJob(kJason, me, true); });
  setting("perschar-jason-valid", "1");
  EXPECT_EQ(logCount("way back: Jason built afresh from their story record: FAILED"), 1);
  // Still 1, not 2: the rebuild failed before any dressing was tried, which says nothing about
  // whether the pieces come off. Counting it would bring settling closer for no reason.
  EXPECT_EQ(wearlook::wayBack(kJason).failedFixes, 1);
  setting("clothing-keeps", "0:0");
  // Read again, so the job gets the ped played now, even if a build has replaced the earlier one.
  const game::Entity now = player();
  onGameLong([&] { wearlook::guardWayBackJob(kJason, now, false); });
  EXPECT_EQ(wearlook::wayBack(kJason).failedFixes, 0);
}

using Revert = WayBack;

TEST_F(Revert, NothingOnReadsNothing) {
  wearlook::wayBack(kJason).guard = false;
  // A value the call isn't expected to return, so the 0 below must have been written by revert.
  int r = -2;
  std::string who = "x";
  worldtest::onGame([&] { r = wearlook::revert(&who, 0); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(logCount("way back"), 0);
  EXPECT_FALSE(util::fileExists(wearlook::filePath())) << "nothing written either";
  // Revert to Yourself with nothing to undo.
  worldtest::onGame([] { wearlook::revertToSelf(); });
  EXPECT_TRUE(worldtest::hasNotice("Jason already looks like themselves"));
  EXPECT_EQ(jobs::queued(), 0u);
}

// With neither lead being played there is nobody to undress. The looks are only switched off, the
// name comes back empty and no guard is armed.
TEST_F(Revert, AsAnotherPedEveryLookGoesOff) {
  for (int c : {0, 1}) {
    wearlook::wornLook(c).model = kLookModel;
    wearlook::wornLook(c).on = true;
  }
  const game::Entity other = pedOf(0x1111);
  ::world::setPlayer({other.a, other.b});
  int r = -2;
  std::string who = "x";
  worldtest::onGame([&] { r = wearlook::revert(&who, 0); });
  // The result is 1 although two looks went off: it tells that something was undone, not how many.
  EXPECT_EQ(r, 1);
  EXPECT_EQ(who, "");
  EXPECT_FALSE(wearlook::wornLook(0).on);
  EXPECT_FALSE(wearlook::wornLook(1).on);
  EXPECT_FALSE(wearlook::wayBack(0).guard) << "nothing rearmed";
  EXPECT_EQ(logCount("switched off by Restore Original Character"), 2);
  EXPECT_EQ(logCount("way back: Lucia (Restore"), 0);
}

TEST_F(Revert, OnlyTheGuardAndNothingOfTheLookOnThem) {
  lookWasWorn({kJacket});
  // Before the look: a shirt over Jason's own body.
  wearlook::wayBack(kJason).beforeLook = {piece(h("tg_basetops_a"), "basetops"), piece(h("tg_basebottoms_a"), "basebottoms"),
                                          piece(h("tg_heads_a"), "heads"), piece(h("tg_hair_a"), "hair"),
                                          piece(h("tg_shirts_a"), "shirts")};
  int r = -2;
  // The name pointer may be null when the caller has no use for the name. The call runs as a long
  // one because a revert with pieces to take off does the way back itself.
  onGameLong([&] { r = wearlook::revert(nullptr, 0); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(logCount("way back: Jason (Restore Original Character)"), 0);
  EXPECT_TRUE(wearlook::wayBack(kJason).guard);
  // The look's jacket on them: the way back runs.
  putOn(kJacket, "jackets");
  onGameLong([&] { r = wearlook::revert(nullptr, 0); });
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(wears(kJacket));
  EXPECT_TRUE(wearlook::wayBack(kJason).restored);
}

TEST_F(Revert, RevertToYourselfWithALookOn) {
  lookWasWorn({kJacket});
  wearlook::wornLook(kJason).on = true;
  wearlook::wayBack(kJason).paused = true;
  wearlook::wayBack(kJason).settledItems = {h("tg_hats_a")};
  putOn(kJacket, "jackets");
  // Switching the look off and ending the pause happen within the call; undressing is left to the
  // queued job. That is why the notice and the clothes are checked only after drain().
  worldtest::onGame([] { wearlook::revertToSelf(); });
  EXPECT_FALSE(wearlook::wornLook(kJason).on);
  EXPECT_FALSE(wearlook::wayBack(kJason).paused);
  ASSERT_EQ(jobs::queued(), 1u);
  drain();
  EXPECT_TRUE(worldtest::hasNotice("Jason looks like themselves again"));
  EXPECT_TRUE(wearlook::wayBack(kJason).settledItems.empty());
  EXPECT_FALSE(wears(kJacket));
  EXPECT_EQ(logCount("way back: Jason is back exactly as "), 1);
}

// A look on Lucia, the player switched to Jason, then Restore Original
// Character: Jason is left as he is, his held outfit too; Lucia's look goes
// off, and its pieces come off her once she is played.
TEST_F(Revert, RestoreEndsTheLookOnTheLeadWhoWearsIt) {
  constexpr int kLucia = wearlook::kLucia;
  wearlook::WornLook& l = wearlook::wornLook(kLucia);
  l.model = kLookModel;
  l.look = 1;
  l.on = true;
  wearlook::WayBackState& lucia = wearlook::wayBack(kLucia);
  lucia.donorItems = {kJacket};
  lucia.donorModel = kLookModel;
  lucia.donorLook = 1;
  // Marks Lucia's pieces as freshly read, so no hidden ped has to be made for her during the
  // restore.
  lucia.baseReadAt = lucia.donorReadAt = util::now();
  constexpr uint32_t kHeld = 0x5EED0001;
  // An outfit held for Jason that has nothing to do with the look. A restore that treated the
  // played lead as the wearer would clear it.
  worldtest::onGame([] { wardrobe::setStoryOutfitOverride(game::kJasonId, kHeld); });
  const game::Entity jason = player();
  const std::vector<uint32_t> jasonWore = wornItems();
  onGameLong([] { peds::runRestore(); });
  // The same handle as before means the same ped: a rebuild would have given another one.
  EXPECT_EQ(player(), jason) << "Jason not built again";
  EXPECT_EQ(wornItems(), jasonWore);
  // Told what stays until then, not that they're themselves again.
  EXPECT_TRUE(worldtest::hasNotice(
      "Lucia's look is switched off: Lucia keeps wearing it until you play Lucia again, then it comes off"));
  EXPECT_FALSE(worldtest::hasNotice("You're yourself again"));
  uint32_t held = 0;
  worldtest::onGame([&] { held = wardrobe::storyOutfitOverride(game::kJasonId); });
  EXPECT_EQ(held, kHeld) << "Jason's held outfit kept";
  EXPECT_EQ(logCount("way back: Jason ("), 0);
  EXPECT_FALSE(wearlook::wornLook(kLucia).on);
  EXPECT_TRUE(wearlook::wayBack(kLucia).guard);
  EXPECT_FALSE(wearlook::wayBack(kJason).guard) << "nothing armed on Jason";
  worldtest::onGame([] { wardrobe::setStoryOutfitOverride(game::kJasonId, 0); });
  // Lucia played, in the look's jacket: the guard takes it off.
  bool ok = false;
  std::string error;
  onGameLong([&] { ok = game::switchLead(false, &error); });
  ASSERT_TRUE(ok) << error;
  putOn(kJacket, "jackets");
  // The guard holds off for a few seconds after the player's ped changes, and the switch has just
  // changed it. Starting 10 s ahead gets past that without waiting.
  double t = util::now() + 10;
  // Two sightings are enough to queue the job, the third tick is spare. The loop stops as soon as
  // a job is waiting.
  for (int i = 0; i < 3 && jobs::queued() == 0; ++i) {
    t += 1;
    worldtest::onGame([&] { wearlook::guardTick(t); });
  }
  ASSERT_EQ(jobs::queued(), 1u);
  drain();
  EXPECT_FALSE(wears(kJacket));
  EXPECT_EQ(logCount("way back: Lucia is back exactly as "), 1);
}

TEST_F(Revert, TheRestoreFailsafesEntryPoints) {
  // Resume: only a character with a model and the look off.
  wearlook::wornLook(0).model = kLookModel;
  // Model 0 means that Jason has no look to resume, so he stays off while Lucia, index 0, is
  // switched on again.
  wearlook::wornLook(1).model = 0;
  worldtest::onGame([] { wearlook::resumeAfterRepair(3); });
  EXPECT_TRUE(wearlook::wornLook(0).on);
  EXPECT_FALSE(wearlook::wornLook(1).on);
  EXPECT_EQ(logCount("wear look: Lucia's look ("), 1);
  EXPECT_EQ(logCount("wear look: Jason's look ("), 0);
  // Every look off, the guard as it was.
  wearlook::wayBack(0).guard = true;
  wearlook::wayBack(0).paused = true;
  worldtest::onGame([] { wearlook::switchOffAll(); });
  EXPECT_FALSE(wearlook::wornLook(0).on);
  EXPECT_TRUE(wearlook::wayBack(0).guard);
  EXPECT_FALSE(wearlook::wayBack(0).paused);
  EXPECT_EQ(logCount("switched off by the restore failsafe"), 1);
  // The clean look: nothing for an empty list.
  wearlook::wayBack(kJason).settledItems = {1};
  worldtest::onGame([] { wearlook::setCleanLook(kJason, {}); });
  EXPECT_EQ(wearlook::wayBack(kJason).settledItems, std::vector<uint32_t>{1});
  const std::vector<metaped::Worn> clean = {piece(h("tg_shirts_a"), "shirts"), piece(h("tg_heads_a"), "heads")};
  worldtest::onGame([&] { wearlook::setCleanLook(kJason, clean); });
  const wearlook::WayBackState& s = wearlook::wayBack(kJason);
  // A new clean look ends old decisions: settled pieces are forgotten, and both possible targets
  // get the same list, so the restored flag no longer changes the outcome.
  EXPECT_TRUE(s.settledItems.empty());
  EXPECT_TRUE(s.restored);
  EXPECT_EQ(s.lastSeenClean.size(), 2u);
  EXPECT_EQ(s.beforeLook.size(), 2u);
  EXPECT_EQ(s.beforeLook[1].category, h("heads"));
  EXPECT_EQ(logCount("way back: Jason's clean look is the restore failsafe's now (2 pieces)"), 1);
}
}  // namespace
