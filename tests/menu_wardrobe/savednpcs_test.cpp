// Saved NPC slots in saved_npcs.ini, learned looks in look_items.ini, the
// learning ped, and the record of a ped's own clothes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "core/custody.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/notices.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "peds/looks.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "wardrobe/undress.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
// Appears as 0x1111 in saved_npcs.ini and as sixteen digits, 0000000000001111, in look_items.ini.
constexpr uint64_t kModel = 0x1111;
// These keys pick out the calls that worldfx records. The tests read back the words of the last
// call under a key, or count the calls.
constexpr uint64_t kSetCoords = 0xF9F5FD94F97BC258ull;
constexpr uint64_t kFreeze = 0x294E68AB82610485ull, kVisible = 0x37B27ED0E86B4B03ull;
// Counts peds only, by adding the comparison as 0 or 1, so that a ped left behind by a test shows
// up as a difference.
size_t pedCount() {
  size_t n = 0;
  for (const ::world::Entity& e : entities::all())
    entities::with(e, [&](entities::State& s) { n += s.kind == entities::kPed; });
  return n;
}

struct SavedNpcs : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetSavedNpcs();
    dataFile(L"saved_npcs.ini", "");
    dataFile(L"look_items.ini", "");
  }
};

// Opened in binary, so the text comes back byte for byte and the line ends the tests look for are
// the ones really written. A file that can't be opened gives "(missing)".
std::string fileText(const wchar_t* name) {
  FILE* f = _wfopen((util::dataFolder() + name).c_str(), L"rb");
  if (!f) return "(missing)";
  std::string out;
  char buf[512];
  // Ends when fread returns 0. Just the n bytes read are appended, since buf has no terminator.
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

TEST_F(SavedNpcs, SlotCountsAndValues) {
  // The count is held between 20 and 200: 5 is raised to 20 and 250 cut to 200. A value in between
  // is kept even when it is no multiple of ten, as 45 shows.
  struct Count {
    const char* file;
    int slots;
  } counts[] = {{"count=5\n", 20}, {"count=250\n", 200}, {"", 20}, {"count=45\n", 45}};
  for (const Count& c : counts) {
    // The store is cached, so without this reset the next count would still come from the previous
    // file.
    wardrobe::resetSavedNpcs();
    dataFile(L"saved_npcs.ini", c.file);
    EXPECT_EQ(wardrobe::savedNpcSlotCount(), c.slots) << c.file;
  }
  // A value without "|" is a model name and no outfit; a hex key; an emptied slot.
  wardrobe::resetSavedNpcs();
  dataFile(L"saved_npcs.ini", "npc.1= tg_model_x \nnpc.2=0x1111|look:1,=0A0B0C0D:00000010\nnpc.3=\n");
  // The second argument asks for the outfit as well as the model. Slot 1 also shows that spaces
  // around a name are dropped before it is hashed.
  const wardrobe::SavedNpc one = wardrobe::readSavedNpc(1, true), two = wardrobe::readSavedNpc(2, true);
  EXPECT_EQ(one.model, util::nameHash("tg_model_x"));
  EXPECT_EQ(one.outfit.look, -1);
  EXPECT_TRUE(one.outfit.exact.empty());
  EXPECT_EQ(wardrobe::savedNpcSummary(1).find(", in its own look") != std::string::npos, true)
      << wardrobe::savedNpcSummary(1);
  EXPECT_EQ(two.model, kModel);
  EXPECT_EQ(two.outfit.look, 1);
  ASSERT_EQ(two.outfit.exact.size(), 1u);
  EXPECT_EQ(wardrobe::readSavedNpc(2, false).outfit.look, -1) << "the outfit only when asked";
  // Slot 3 has a key with nothing after it, which reads as an empty slot: model 0 and no label.
  EXPECT_EQ(wardrobe::savedNpcModel(3), 0u);
  EXPECT_EQ(wardrobe::savedNpcLabel(3), "");
  EXPECT_NE(wardrobe::savedNpcLabel(2).find(", look 1"), std::string::npos) << wardrobe::savedNpcLabel(2);
  EXPECT_NE(wardrobe::savedNpcSummary(2).find(": 1 pieces, saved 1:1"), std::string::npos);
  // Add More Slots: 10 at a time up to 200, written; Delete empties the value.
  menufx::onGame([] { wardrobe::addSavedNpcSlots(); });
  // The file has no count line, so the growth starts from 20.
  EXPECT_EQ(wardrobe::savedNpcSlotCount(), 30);
  EXPECT_NE(fileText(L"saved_npcs.ini").find("count=30\n"), std::string::npos);
  // Slots now run from 1 to 30, so 0 and 31 are the nearest numbers outside.
  EXPECT_FALSE(wardrobe::deleteSavedNpc(0));
  EXPECT_FALSE(wardrobe::deleteSavedNpc(31));
  EXPECT_TRUE(wardrobe::deleteSavedNpc(2));
  EXPECT_EQ(wardrobe::savedNpcModel(2), 0u) << "the cached store is read again after a write";
  // rfind with position 0 can match only at the very start, so this checks that the file begins
  // with the header.
  EXPECT_EQ(fileText(L"saved_npcs.ini").rfind("# Lumicade saved NPCs (Model Changer > Saved NPCs)", 0), 0u);
}

// Two of the six lines are usable for this model. Look 2 comes out trimmed, sorted and without its
// duplicate: B, A, B becomes A, B. Look -1, model 0 and the name without a dot are passed over,
// and look 3 is dropped because a blank and a zero leave it no pieces.
TEST_F(SavedNpcs, LookItemsFile) {
  dataFile(L"look_items.ini",
           "0000000000001111.2 = 0000000B , 0000000A,0000000B\n"
           "0000000000001111.-1=0000000C\n"
           "0000000000000000.1=0000000C\n"
           "nodot=0000000C\n"
           "0000000000001111.3= , 0\n"
           "0000000000001111.0=0000000D\n");
  wardrobe::loadLookItems();
  const auto* looks = wardrobe::learnedLooks(kModel);
  ASSERT_NE(looks, nullptr);
  ASSERT_EQ(looks->size(), 2u);
  EXPECT_EQ(looks->at(2), (std::vector<uint32_t>{0x0A, 0x0B}));
  EXPECT_EQ(looks->at(0), (std::vector<uint32_t>{0x0D}));
  EXPECT_EQ(wardrobe::learnedLooks(0), nullptr);
  // Order and repeats don't matter: B, A, B is the same set as look 2.
  EXPECT_EQ(wardrobe::lookWithItems(kModel, {0x0B, 0x0A, 0x0B}), 2);
  // No pieces match no look, rather than any look.
  EXPECT_EQ(wardrobe::lookWithItems(kModel, {}), -1);
  EXPECT_EQ(wardrobe::lookWithItems(0x2222, {0x0D}), -1);
  // Closest look: most shared, then fewer of its own; under half: none.
  bool exact = true;
  int matched = -1;
  // Look 2 holds A and B. A, B shares both and is exact. A, E shares 1 of 2, and exactly half is
  // still enough. A, E, F shares 1 of 3, which is under half and gives -1.
  EXPECT_EQ(wardrobe::bestLookMatch(kModel, {0x0A, 0x0B}, &exact, &matched), 2);
  EXPECT_TRUE(exact);
  EXPECT_EQ(matched, 2);
  EXPECT_EQ(wardrobe::bestLookMatch(kModel, {0x0A, 0x0E}, &exact, &matched), 2);
  EXPECT_FALSE(exact);
  EXPECT_EQ(matched, 1);
  EXPECT_EQ(wardrobe::bestLookMatch(kModel, {0x0A, 0x0E, 0x0F}, &exact, &matched), -1);
  // Written back in look order, other models kept.
  wardrobe::writeLookItems(kModel);
  const std::string text = fileText(L"look_items.ini");
  EXPECT_EQ(text.rfind("# Lumicade: the pieces of each look of a model", 0), 0u);
  EXPECT_NE(text.find("0000000000001111.2=0000000A,0000000B\n"), std::string::npos) << text;
  EXPECT_NE(text.find("nodot=0000000C\n"), std::string::npos) << text;
}

// The refusals come first: slots 0 and 21 lie just outside the 20 there are, then a valid slot is
// tried with an empty entity. After them come a full save and a save that can't reach the disk.
TEST_F(SavedNpcs, SavingAPed) {
  const game::Entity ped = pedOf(kModel);
  std::string message;
  bool saved = true;
  menufx::onGame([&] { saved = wardrobe::saveNpc(ped, 0, &message); });
  EXPECT_FALSE(saved);
  EXPECT_EQ(message, "No such slot");
  menufx::onGame([&] { saved = wardrobe::saveNpc(ped, 21, &message); });
  EXPECT_EQ(message, "No such slot");
  menufx::onGame([&] { saved = wardrobe::saveNpc(game::Entity{}, 1, &message); });
  EXPECT_EQ(message, "That ped is gone");
  EXPECT_EQ(fileText(L"saved_npcs.ini"), "(missing)") << "nothing written";
  // Catalogue pieces with keys: saved piece by piece.
  onGameLong([&] { saved = wardrobe::saveNpc(ped, 3, &message); });
  EXPECT_TRUE(saved);
  EXPECT_NE(message.find(" with "), std::string::npos) << message;
  EXPECT_EQ(logCount("saved npc 3: ped "), 1);
  EXPECT_EQ(logCount("saved npc 3: 1:1: "), 1);
  EXPECT_EQ(wardrobe::savedNpcModel(3), kModel);
  const wardrobe::SavedNpc slot = wardrobe::readSavedNpc(3, true);
  size_t worn = 0;
  menufx::onGame([&] { worn = wardrobe::wornPieces(ped).size(); });
  // Without this, the next check would also pass with nothing worn and nothing saved.
  EXPECT_GT(worn, 0u);
  EXPECT_EQ(slot.outfit.exact.size(), worn);
  // A file that can't be written: a folder stands in its place.
  const std::wstring path = util::dataFolder() + L"saved_npcs.ini";
  dataFile(L"saved_npcs.ini", "");
  // Creating a folder fails if a file of that name exists, so the assert also shows that the place
  // was free.
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  onGameLong([&] { saved = wardrobe::saveNpc(ped, 4, &message); });
  // Removed before the checks, so that a failing one can't leave the folder in the way of later
  // tests.
  RemoveDirectoryW(path.c_str());
  EXPECT_FALSE(saved);
  EXPECT_EQ(message, "Couldn't write saved_npcs.ini");
}

// A ped with nothing it wears readable as a piece: saved as its model in
// its own look, and summed up so.
TEST_F(SavedNpcs, SavedInItsOwnLook) {
  const game::Entity ped = pedOf(0x1112);
  tgclothing::setPieces({ped.a, ped.b}, {});
  std::string message, label, summary;
  bool saved = false;
  onGameLong([&] {
    // Read in the same game-thread turn as the save, because the expected message begins with this
    // label.
    label = wardrobe::pedLabel(ped);
    saved = wardrobe::saveNpc(ped, 2, &message);
    summary = wardrobe::savedNpcSummary(2);
  });
  ASSERT_TRUE(saved) << message;
  EXPECT_EQ(message, label + ", in its own look (its clothes can't be saved piece by piece)");
  const wardrobe::SavedNpc slot = wardrobe::readSavedNpc(2, true);
  EXPECT_EQ(slot.model, 0x1112u);
  EXPECT_EQ(slot.outfit.look, -1);
  EXPECT_TRUE(slot.outfit.keyed.empty());
  EXPECT_TRUE(slot.outfit.exact.empty());
  EXPECT_NE(summary.find(", in its own look"), std::string::npos) << summary;
  // The value is the model as sixteen digits, then the divider with nothing behind it, which reads
  // back as look -1 with no pieces. The newline in front ties the match to the start of a line.
  EXPECT_NE(fileText(L"saved_npcs.ini").find("\nnpc.2=0x0000000000001112|\n"), std::string::npos)
      << fileText(L"saved_npcs.ini");
}

// Pieces without keys of their own saved as the model's learned look.
TEST_F(SavedNpcs, SavedAsALearnedLook) {
  const game::Entity ped = pedOf(kModel);
  // Nothing in this test loads the file directly, so the save has to bring in the learned looks
  // itself.
  dataFile(L"look_items.ini", "0000000000001111.2=0000000A,0000000B\n");
  // Look 2 is made of A and B. The first ped wears exactly those. The second wears A and C, so 1
  // of 2 pieces fits, which is just enough to be saved as the closest look.
  struct Case {
    std::vector<tgclothing::Piece> pieces;
    const char* message;
  } cases[] = {
      {{{0x0A, h("shirts")}, {0x0B, h("pants")}}, " in look 2"},
      {{{0x0A, h("shirts")}, {0x0C, h("pants")}}, " in look 2, the closest of its looks"},
  };
  for (const Case& c : cases) {
    tgclothing::setPieces(w(ped), c.pieces);
    std::string message;
    bool saved = false;
    onGameLong([&] { saved = wardrobe::saveNpc(ped, 1, &message); });
    EXPECT_TRUE(saved);
    // The size is compared first because a message shorter than the ending would make the unsigned
    // subtraction wrap. Such a message gives an empty tail and fails the check below.
    const std::string tail = message.size() >= strlen(c.message) ? message.substr(message.size() - strlen(c.message)) : "";
    EXPECT_EQ(tail, c.message) << message;
    EXPECT_EQ(wardrobe::readSavedNpc(1, true).outfit.look, 2);
  }
  EXPECT_EQ(logCount(" wears  look 2 "), 0) << "exact: the capture takes it from look_items.ini itself";
  EXPECT_EQ(logCount("wears about look 2 (1 of 2 pieces)"), 1);
}

TEST_F(SavedNpcs, LearningAModelsLooks) {
  const game::Entity ped = pedOf(kModel);
  // Both looks' files loaded: the ped wears look 1, then look 0 again.
  int status = -1;
  // Both results go into one number, the first in the tens: a 1 from the first call alone reads
  // 10, from the second alone 1. Look 0 goes on last so that the ped ends as it began.
  onGameLong([&] { status = looks::putOnOwn(ped, 1) * 10 + looks::putOnOwn(ped, 0); });
  ASSERT_EQ(status, 0);
  // Counted before the learning, so an extra ped afterwards means the learning ped was not
  // deleted.
  const size_t pedsBefore = pedCount();
  float playerZ = 0;
  menufx::onGame([&] { playerZ = game::entityCoords(game::playerPed()).z; });
  // Drops the calls recorded so far, so the last freeze, visibility and move calls read below
  // belong to the learning.
  worldfx::clear();
  onGameLong([&] { wardrobe::learnModelLooks(ped); });
  EXPECT_EQ(logCount("saved npc: learned "), 1);
  EXPECT_EQ(logCount(" loaded looks of "), 1);
  EXPECT_EQ(pedCount(), pedsBefore) << "the learning ped is deleted";
  // Hidden, frozen, 25 m below the player.
  const std::vector<uint64_t> frozen = worldfx::lastWords(kFreeze), hidden = worldfx::lastWords(kVisible);
  // The sizes are asserted before indexing. Words 0 and 1 are the entity and word 2 is the switch,
  // so 1 means frozen and 0 means not visible.
  ASSERT_GE(frozen.size(), 3u);
  EXPECT_EQ(frozen[2], 1u);
  ASSERT_GE(hidden.size(), 3u);
  // Ties the hidden ped to the frozen one, so the two calls can't have gone to different peds.
  EXPECT_EQ(hidden[0], frozen[0]);
  EXPECT_EQ(hidden[2], 0u);
  const ::world::Entity learner{frozen[0], frozen[1]};
  EXPECT_FALSE(entities::exists(learner));
  const std::vector<uint64_t> moved = worldfx::lastWords(kSetCoords);
  ASSERT_GE(moved.size(), 4u);
  // The same ped must also be the one that was moved, or the height below would say nothing about
  // it.
  EXPECT_EQ(moved[0], frozen[0]);
  float z = 0;
  // The entity fills words 0 and 1, x and y share word 2, and z is a float in the low half of word
  // 3. Copying 4 bytes takes its bits unchanged, where a cast would convert the integer.
  memcpy(&z, &moved[3], 4);  // entity, then x and y, then z

  EXPECT_NEAR(z, playerZ - 25.0f, 0.01f);
  const auto* looks = wardrobe::learnedLooks(kModel);
  ASSERT_NE(looks, nullptr);
  EXPECT_FALSE(looks->empty());
  const std::string text = fileText(L"look_items.ini");
  EXPECT_NE(text.find("0000000000001111."), std::string::npos) << text;
  // Once a run.
  onGameLong([&] { wardrobe::learnModelLooks(ped); });
  EXPECT_EQ(logCount("saved npc: learned "), 1);
}

// When every look of the model already has a line, learning has nothing to find out and must
// neither make a ped nor touch the file.
TEST_F(SavedNpcs, AllLooksKnownMakesNoPed) {
  const game::Entity ped = pedOf(kModel);
  std::string known;
  // Writes one line for each look of the model, numbered from 0. Two looks would give the lines .0
  // and .1.
  for (size_t l = 0; l < tgclothing::lookKeys(kModel).size(); ++l) known += "0000000000001111." + std::to_string(l) + "=0000000A\n";
  dataFile(L"look_items.ini", known);
  wardrobe::loadLookItems();
  worldfx::clear();
  onGameLong([&] { wardrobe::learnModelLooks(ped); });
  // A learning ped is always frozen, as the test above shows, so no freeze call means that none
  // was made.
  EXPECT_EQ(worldfx::count(kFreeze), 0) << "no learning ped";
  EXPECT_EQ(logCount("saved npc: learned "), 0);
  // The whole text is compared, so even a rewrite that only added the header would fail.
  EXPECT_EQ(fileText(L"look_items.ini"), known) << "nothing written";
}

// Two peds of one model wear the same pieces. Only the clothes of the first are remembered, with
// its look unknown as -1. When the second is then found to wear look 4, the match in clothes gives
// the first that look as well.
TEST_F(SavedNpcs, OwnClothesAndLookFromAPed) {
  const game::Entity a = pedOf(kModel), b = pedOf(kModel);
  const std::vector<tgclothing::Piece> pieces = {{h("tg_shirts_b"), h("shirts")}, {h("tg_pants_b"), h("pants")}};
  tgclothing::setPieces(w(a), pieces);
  tgclothing::setPieces(w(b), pieces);
  menufx::onGame([&] { wardrobe::rememberOwnClothes(a); });
  EXPECT_EQ(logCount("wardrobe: saved the look of "), 1);
  // Asserted because the checks that follow read through the pointer.
  ASSERT_NE(wardrobe::findPedRecord(a), nullptr);
  EXPECT_EQ(wardrobe::findPedRecord(a)->ownLook, -1);
  EXPECT_EQ(wardrobe::findPedRecord(a)->own.size(), 2u);
  menufx::onGame([&] { wardrobe::rememberOwnClothes(a); });
  EXPECT_EQ(logCount("wardrobe: saved the look of "), 1) << "once a record";
  menufx::onGame([&] { wardrobe::learnLookFromPed(b, 4); });
  EXPECT_EQ(logCount("'s own look was look 4"), 1);
  EXPECT_EQ(wardrobe::findPedRecord(a)->ownLook, 4);
  // The look put on and still worn.
  menufx::onGame([&] {
    // The look is written into the record directly, so what follows depends on the record and the
    // worn pieces, not on putting a look on.
    wardrobe::pedRecord(b).putOnLook = 4;
    EXPECT_TRUE(wardrobe::stillWearsLook(b, 4));
    EXPECT_FALSE(wardrobe::stillWearsLook(b, 3));
    EXPECT_EQ(wardrobe::wornLookItems(b).size(), 2u);
  });
  // The pants come off while the record still says look 4. The record alone must not be enough for
  // stillWearsLook.
  tgclothing::setPieces(w(b), {{h("tg_shirts_b"), h("shirts")}});
  menufx::onGame([&] { EXPECT_FALSE(wardrobe::stillWearsLook(b, 4)); });
}

}  // namespace

namespace {
// Builds a model's name from the same functions for every expected notice, so the tests don't
// spell out any name themselves.
std::string nameOf(uint64_t model) { return models::prettyName(peds::modelName(model)); }
// Joins all notices into one line for failure messages, each in brackets so that their borders
// stay visible.
std::string noticesText() {
  std::string out;
  for (const std::string& n : worldtest::notices()) out += "[" + n + "] ";
  return out;
}
// The file can't be written while this lives: read-only and held open
// without delete sharing (Wine lets a move replace a read-only file).
struct Unwritable {
  // Declared before held and filled first, since the constructor body uses it for both calls.
  std::wstring path;
  HANDLE held;
  explicit Unwritable(const wchar_t* name) : path(util::dataFolder() + name) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // Sharing only reads lets others open the file to read it, but not to write, delete or rename
    // it. The file must already exist: otherwise held is INVALID_HANDLE_VALUE and nothing is
    // locked, so the test asserts on it.
    held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~Unwritable() {
    CloseHandle(held);
    // Takes the read-only mark off again, so that later writes in the same test can succeed.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
};
// The player's model changes: the world and custody back as they were after.
struct Becoming : SavedNpcs {
  // Jobs go first, since one still queued could change the player after the reset. The undress
  // switch is cleared here because BecomingASavedNpc turns it on.
  void TearDown() override {
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    wardrobe::stayUndressed() = false;
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    SavedNpcs::TearDown();
  }
};
uint64_t playerModel() {
  uint64_t m = 0;
  menufx::onGame([&] { m = game::entityModel(worldtest::me()); });
  return m;
}

// Every label, summary and save message goes through the translation table.
TEST_F(SavedNpcs, TextsAreTranslated) {
  // The format strings must match those in the code character for character, because each one is
  // turned into its table key below.
  const char* const formats[] = {"%s, look %d",
                                 "%s, in its own look",
                                 "%s: %d pieces, saved 1:1",
                                 "%s: %d pieces",
                                 "%s: look %d and %d more",
                                 "%s, in its own look (its clothes can't be saved piece by piece)",
                                 "%s with %d pieces",
                                 "%s in look %d, the closest of its looks",
                                 "%s in look %d",
                                 "Saved NPC %d: %s"};
  i18n::Table table;
  // Each translation is its English format with a mark in front and the placeholders kept. A text
  // that goes round the table shows up without the mark.
  for (const char* f : formats) table[i18n::textKey(f)] = std::string("[de] ") + f;
  i18n::setTable("de-DE", table);
  const auto de = [](const std::string& english) { return "[de] " + english; };
  // One slot for each form of summary: the model alone, a look with one exact piece, one keyed
  // piece without a look, and a look with one keyed piece.
  dataFile(L"saved_npcs.ini", "npc.1=0x1111\nnpc.2=0x1111|look:1,=0A0B0C0D:00000010\n"
                              "npc.3=0x1111|AB00000012345678:FF000011\nnpc.4=0x1111|look:2,AB00000012345678:FF000011\n");
  wardrobe::resetSavedNpcs();
  // Slot 1 has no look, so its label is the plain name with no format around it. The other
  // expected texts are built on it.
  const std::string name = wardrobe::savedNpcLabel(1);
  EXPECT_EQ(wardrobe::savedNpcLabel(4), de(name + ", look 2"));
  EXPECT_EQ(wardrobe::savedNpcSummary(1), de(name + ", in its own look"));
  EXPECT_EQ(wardrobe::savedNpcSummary(2), de(name + ": 1 pieces, saved 1:1"));
  EXPECT_EQ(wardrobe::savedNpcSummary(3), de(name + ": 1 pieces"));
  EXPECT_EQ(wardrobe::savedNpcSummary(4), de(name + ": look 2 and 1 more"));
  // The four messages of a save.
  dataFile(L"saved_npcs.ini", "");
  dataFile(L"look_items.ini", "0000000000001111.2=0000000A,0000000B\n");
  // The slots were cached by the checks above and have to be read again from the new file.
  wardrobe::resetSavedNpcs();
  const game::Entity dressed = pedOf(kModel), bare = pedOf(0x1112), looked = pedOf(kModel);
  tgclothing::setPieces(w(bare), {});
  struct Case {
    game::Entity ped;
    std::vector<tgclothing::Piece> pieces;  // none: as it is
    const char* english;
  } cases[] = {
      {dressed, {}, "%s with %d pieces"},
      {bare, {}, "%s, in its own look (its clothes can't be saved piece by piece)"},
      {looked, {{0x0A, h("shirts")}, {0x0B, h("pants")}}, "%s in look %d"},
      {looked, {{0x0A, h("shirts")}, {0x0C, h("pants")}}, "%s in look %d, the closest of its looks"},
  };
  for (const Case& c : cases) {
    // The third and fourth cases share one ped, so its pieces are set right before each save. An
    // empty list must not undress the ped: it means that it keeps what it wears.
    if (!c.pieces.empty()) tgclothing::setPieces(w(c.ped), c.pieces);
    std::string message, label;
    onGameLong([&] {
      label = wardrobe::pedLabel(c.ped);
      wardrobe::saveNpc(c.ped, 5, &message);
    });
    // Compares the start only, mark and label. That is enough to show that the message came from
    // the table, while the piece count may vary.
    EXPECT_EQ(message.rfind("[de] " + label, 0), 0u) << c.english << ": " << message;
  }
  // The notice of a save from the NPC Inspector, whole.
  std::string label;
  worldtest::onGame([&] {
    label = wardrobe::pedLabel(dressed);
    npc::select(dressed);
    peds::saveNpcToSlot(6, true);
  });
  // The save runs as a queued job, so its notice appears only once the queue has been worked off.
  drainJobs();
  const std::vector<std::string> said = worldtest::notices();
  ASSERT_FALSE(said.empty());
  // The mark is expected twice, because the notice and the save message put into it are translated
  // separately.
  EXPECT_EQ(said.back().rfind("[de] Saved NPC 6: [de] " + label + " with ", 0), 0u) << said.back();
  // The table is shared by the whole program, so English is put back for the tests that follow.
  i18n::setTable("en-US", {});
}

TEST_F(SavedNpcs, SlotsUpTo200AndAFailedWrite) {
  dataFile(L"saved_npcs.ini", "npc.1=0x1111\n");
  EXPECT_EQ(wardrobe::savedNpcSlotCount(), 20);
  // A file that can't be written keeps the count and says so.
  {
    // The block ends the lock: the destructor frees the file before the loop below has to write to
    // it.
    const Unwritable locked(L"saved_npcs.ini");
    ASSERT_NE(locked.held, INVALID_HANDLE_VALUE);
    menufx::onGame([] { wardrobe::addSavedNpcSlots(); });
  }
  EXPECT_TRUE(worldtest::hasNotice("Couldn't write saved_npcs.ini"));
  EXPECT_FALSE(worldtest::hasNotice("30 Saved NPC slots"));
  // The count must not grow in memory either when the write failed.
  EXPECT_EQ(wardrobe::savedNpcSlotCount(), 20);
  // 30, 40 ... 200, and 200 stays.
  for (int want = 30; want <= 200; want += 10) {
    menufx::onGame([] { wardrobe::addSavedNpcSlots(); });
    EXPECT_EQ(wardrobe::savedNpcSlotCount(), want);
  }
  menufx::onGame([] { wardrobe::addSavedNpcSlots(); });
  EXPECT_EQ(wardrobe::savedNpcSlotCount(), 200);
  EXPECT_TRUE(worldtest::hasNotice("200 Saved NPC slots"));
  EXPECT_NE(fileText(L"saved_npcs.ini").find("count=200\n"), std::string::npos);
  // A deleted slot keeps its key.
  dataFile(L"saved_npcs.ini", "count=200\nnpc.7=0x1111|look:1\n");
  // Deleting empties the value but leaves the key, and a key without a value reads as model 0.
  EXPECT_TRUE(wardrobe::deleteSavedNpc(7));
  EXPECT_NE(fileText(L"saved_npcs.ini").find("npc.7="), std::string::npos) << fileText(L"saved_npcs.ini");
  EXPECT_EQ(wardrobe::savedNpcModel(7), 0u);
}

TEST_F(Becoming, BecomingASavedNpc) {
  // Read before any change, for a slot that holds the player's own model.
  const uint64_t own = playerModel();
  // Slot 2 is the player's own model without a look, so becoming it would change nothing and a
  // notice says so. Slot 4 is another model, and slot 3 has a look to put on.
  dataFile(L"saved_npcs.ini", util::format("npc.2=0x%llX\nnpc.3=0x1111|look:1\nnpc.4=0x1112\n", (unsigned long long)own));
  struct Case {
    int slot;
    std::string notice;
    uint64_t modelAfter;
  } cases[] = {
      {1, "Saved NPC 1 is empty", own},
      {2, "You're already " + nameOf(own) +
              ", and this slot has no look of its own: save it again (Right) to keep its look",
       own},
      {4, "You are now " + nameOf(0x1112), 0x1112},
  };
  wardrobe::stayUndressed() = true;
  for (const Case& c : cases) {
    onGameLong([&] {
      // Cleared for each case, so a notice from the previous slot can't satisfy the check.
      ui::clearNotices();
      wardrobe::becomeSavedNpc(c.slot);
    });
    EXPECT_TRUE(worldtest::hasNotice(c.notice)) << c.slot << " " << noticesText();
    EXPECT_EQ(playerModel(), c.modelAfter) << c.slot;
  }
  EXPECT_FALSE(wardrobe::stayUndressed()) << "stopped before the change";
  // A slot with an outfit: the model change in it.
  onGameLong([] { wardrobe::becomeSavedNpc(3); });
  EXPECT_EQ(logCount("wardrobe: became " + nameOf(0x1111) + " for saved NPC 3"), 1);
  EXPECT_EQ(playerModel(), 0x1111u);
}

// A model that is no ped is turned down with false and a notice. With a real one the player must
// end up as that model and also wear the look asked for.
TEST_F(Becoming, BecomingASavedLook) {
  bool ok = true;
  onGameLong([&] { ok = wardrobe::becomeSavedLook(0xDEADBEEF, 1); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(worldtest::hasNotice(nameOf(0xDEADBEEF) + " is not a ped model in this game build"));
  onGameLong([&] { ok = wardrobe::becomeSavedLook(kModel, 1); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(playerModel(), kModel);
  bool jacket = false;
  menufx::onGame([&] {
    // This jacket stands for look 1, so finding it among the worn pieces shows that the look was
    // put on and not just the model changed.
    for (const tgclothing::Piece& p : tgclothing::worn(w(worldtest::me()))) jacket = jacket || p.item == h("tg_jackets_a");
  });
  EXPECT_TRUE(jacket) << "look 1 on the new ped";
}

// Three ways through copyNpc: a ped that is gone, one with nothing to copy where only the model
// changes, and one whose clothes go along with the model change. Each of the last two logs its own
// line.
TEST_F(Becoming, CopyNpc) {
  onGameLong([] { wardrobe::copyNpc(game::Entity{}); });
  EXPECT_TRUE(worldtest::hasNotice("That ped is gone"));
  // Nothing to copy: the model alone.
  const game::Entity bare = pedOf(0x1112);
  menufx::onGame([&] { tgclothing::setPieces(w(bare), {}); });
  onGameLong([&] { wardrobe::copyNpc(bare); });
  EXPECT_EQ(playerModel(), 0x1112u) << noticesText();
  const std::string copied = "You are now a copy of " + nameOf(0x1112) + ": Restore Original Character brings you back";
  EXPECT_TRUE(worldtest::hasNotice(copied));
  EXPECT_EQ(logCount("copy npc: "), 1);
  // Clothes to copy, on a ped without a base body: the model change in them,
  // which decides the notice.
  const game::Entity dressed = pedOf(0x1114);
  onGameLong([&] {
    // The first copy left a notice of the same form, so the list is emptied to make sure that the
    // one found belongs to this copy.
    ui::clearNotices();
    wardrobe::copyNpc(dressed);
  });
  EXPECT_EQ(logCount("wardrobe: became " + nameOf(0x1114) + " for a copy of " + nameOf(0x1114)), 1);
  EXPECT_EQ(playerModel(), 0x1114u);
  EXPECT_TRUE(worldtest::hasNotice("You are now a copy of " + nameOf(0x1114) +
                                   ": Restore Original Character brings you back"))
      << noticesText();
}

TEST_F(SavedNpcs, DressingASpawnedPed) {
  dataFile(L"saved_npcs.ini", "npc.1=0x1111|look:1\nnpc.2=0x1111|?0A0B0C0D\nnpc.3=0x1111\n");
  // The clothing target is shared by the whole program. It is emptied at the start, so that mode 0
  // below means untouched, and again at the end for the next test.
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
  const game::Entity other = pedOf(0x1112), ped = pedOf(kModel);
  // The slot is for model 0x1111 and this ped is 0x1112, so nothing is put on and it doesn't
  // become the clothing target.
  onGameLong([&] { wardrobe::dressInSavedNpc(other, 1); });
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 0) << "another model is left as it is";
  EXPECT_EQ(logCount(" in saved NPC 1"), 0);
  onGameLong([&] { wardrobe::dressInSavedNpc(ped, 1); });
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
  // The dressed ped becomes the clothing target, so clothing changes that follow are aimed at it.
  EXPECT_EQ(wardrobe::clothingTargetRecord().ped, ped);
  EXPECT_EQ(logCount(" in saved NPC 1: look 1, "), 1);
  std::string label;
  menufx::onGame([&] { label = wardrobe::pedLabel(ped); });
  // Slot 2 has text after the divider but no look that can be put on, so the player is told. Slot
  // 3 holds only a model, which is no reason for a notice.
  onGameLong([&] { wardrobe::dressInSavedNpc(ped, 2); });
  EXPECT_TRUE(worldtest::hasNotice(label + ": this slot has no look of its own: save it again (Right) to keep its look"));
  onGameLong([&] {
    ui::clearNotices();
    wardrobe::dressInSavedNpc(ped, 3);
  });
  EXPECT_TRUE(worldtest::notices().empty()) << "it keeps what the game gave it";
  wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
}
}  // namespace
