// The vehicle cards over a fixture store named by LUMICADE_SIM_TTPF: the
// first card pending then the picture, premultiplied for the hook; the card's
// notes; 24 textures reused least recently shown first; a queue of 8 that
// drops the oldest request; no loader and no upload after shut down.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/texstore/store.h"
#include "services/settings.h"
#include "pictures_fixture.h"
#include "tests/menu_core/hook_double.h"

using vpreview::State;

namespace {
// Pixels as the store decodes them, one entry per picture in the order SetUp lists them.
// cometretro comes first, so g_cars[i] sits at index i + 1: vp_car_23 is g_decoded[24].
std::vector<std::vector<uint32_t>> g_decoded;
std::vector<std::string> g_cars;  // vp_car_00 .. vp_car_39, pictures 1 .. 40 of the store

// Scales each colour channel by alpha / 255; the added 127 rounds the division to the nearest
// whole. A channel of 100 with alpha 128 gives (12800 + 127) / 255 = 50, and alpha 255 leaves a
// channel as it was. The three colour channels keep their places, so it doesn't matter which of
// them is red.
uint32_t premultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  auto s = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (s((p >> 16) & 0xFF) << 16) | (s((p >> 8) & 0xFF) << 8) | s(p & 0xFF);
}

// Runs once before the tests, which then share one store, one set of textures and one log. The
// tests lean on what earlier ones left behind (upload counts, texture slots, logged lines), so
// they have to run in the order written here.
class Store : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::wstring game = picfx::freshFolder(L"vpreview-store");
    std::vector<picfx::Picture> pictures = {{"cometretro", 8, 4}};
    std::string lines = "Super|cometretro\n";
    for (int i = 0; i < 40; ++i) {
      char name[16];
      snprintf(name, sizeof name, "vp_car_%02d", i);
      g_cars.push_back(name);
      pictures.push_back({name, 4, 4});
      lines += std::string("Super|") + name + "\n";
    }
    // Two ways to fail: vp_broken is in the store in a format that can't be decoded, while
    // vp_missing is in the catalogue but gets no picture at all.
    pictures.push_back({"vp_broken", 4, 4, 28});
    lines += "Planes|vp_broken\nBoats|vp_missing\n";
    g_decoded = picfx::writeStore(game, pictures);
    // Later tests index g_decoded by a picture's place in this list, so a short result has to stop
    // the run here.
    ASSERT_EQ(g_decoded.size(), pictures.size());
    const std::wstring path = game + L"\\data\\ttdb\\ui\\ttdb_ui.ttpf";
    SetEnvironmentVariableW(L"LUMICADE_SIM_TTPF", path.c_str());
    picfx::loadVehicles(lines);
    picfx::useRecordingCalls();
    vpreview::useClock(picfx::now);
  }
};
// Registered while statics are set up, before the tests start. The test framework takes ownership
// of the pointer and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Store);

TEST(Cards, KeysModelsAndTheSwitch) {
  bool drawn = false;
  ui::Card c;
  EXPECT_FALSE(vpreview::provideCard("12345", c)) << "a model the catalogue doesn't know";
  EXPECT_FALSE(vpreview::provideCard("", c));
  EXPECT_FALSE(vpreview::provideCard("zz", c));
  *vpreview::previewsFlag() = false;
  // With the switch off a known model is refused as well, and nothing is queued. The switch has to
  // go back on afterwards, since the next tests draw cards.
  picfx::card("cometretro", &drawn);
  EXPECT_FALSE(drawn) << "picture_previews off";
  EXPECT_TRUE(vpreview::queued().empty());
  *vpreview::previewsFlag() = true;
  EXPECT_EQ(vpreview::previewsFlag(), &settings::picturePreviews);
}

TEST(Cards, TheFirstCardWaitsThenShowsThePicture) {
  ui::Card c;
  ASSERT_TRUE(vpreview::provideCard(picfx::keyOf("cometretro") + "|v2", c)) << "the key up to the bar";
  EXPECT_TRUE(c.loading);
  EXPECT_EQ(c.texture, -1);
  EXPECT_EQ(c.lines, (std::vector<std::string>{"Super", "cometretro"}));
  EXPECT_FLOAT_EQ(c.aspect, 2.0f);
  ASSERT_TRUE(picfx::waitFor("cometretro", State::Ready));
  c = picfx::card("cometretro");
  EXPECT_FALSE(c.loading);
  // One upload in the whole run so far: the test before queued nothing, and drawing a finished
  // card again doesn't upload it again.
  ASSERT_EQ(picfx::uploads().size(), 1u);
  const picfx::Upload u = picfx::uploads()[0];
  EXPECT_TRUE(u.created);
  EXPECT_EQ(c.texture, u.texture);
  EXPECT_EQ(u.firstPixel, premultiplied(g_decoded[0][0])) << "the hook takes the colour times alpha";
  // Guards the check above: with an opaque fixture colour both values would be equal and a missing
  // multiplication would go unnoticed.
  EXPECT_NE(u.firstPixel, g_decoded[0][0]);
  EXPECT_EQ(picfx::logCount("[Lumicade] vpreview: the game's vehicle pictures, from "), 1);
  EXPECT_EQ(picfx::logCount("[Lumicade] vpreview: cometretro decoded in "), 1);
  EXPECT_EQ(picfx::logCount("(8x4)"), 1);
}

TEST(Cards, NotesOfAMissingAndABrokenPicture) {
  picfx::card("vp_missing");
  ASSERT_TRUE(picfx::waitFor("vp_missing", State::NoPicture));
  picfx::card("vp_broken");
  ASSERT_TRUE(picfx::waitFor("vp_missing", State::NoPicture));
  ASSERT_TRUE(picfx::waitFor("vp_broken", State::Failed));
  EXPECT_EQ(picfx::card("vp_missing").note, "The game has no picture of this one");
  const ui::Card broken = picfx::card("vp_broken");
  EXPECT_EQ(broken.note, "The picture couldn't be read (the log says why)");
  EXPECT_EQ(broken.lines[0], "Planes");
  EXPECT_FALSE(vpreview::entryOf("vp_broken").message.empty());
  // The broken card was drawn twice by now but its failure is logged once.
  EXPECT_EQ(picfx::logCount("[Lumicade] vpreview: vp_broken (GRID_SML_L_VEH_VP_BROKEN): " +
                            vpreview::entryOf("vp_broken").message),
            1);
}

// 24 textures: the 25th picture takes the one shown least recently.
TEST(Cards, TheTwentyFifthReusesTheLeastRecentTexture) {
  // These 23 and cometretro, still held from an earlier test, fill the 24 textures. The missing
  // and the broken picture took none, or the count below would be off.
  for (int i = 0; i < 23; ++i) {
    picfx::card(g_cars[i]);
    ASSERT_TRUE(picfx::waitFor(g_cars[i], State::Ready)) << g_cars[i];
  }
  std::vector<picfx::Upload> ups = picfx::uploads();
  ASSERT_EQ(ups.size(), 24u);
  for (const picfx::Upload& u : ups) EXPECT_TRUE(u.created);
  picfx::card("cometretro");  // shown again: vp_car_00 is now the least recent
  int oldest = -1;
  for (size_t i = 0; i < vpreview::kSlotCount; ++i)
    if (vpreview::slotAt(i).model == g_cars[0]) oldest = vpreview::slotAt(i).texture;
  // The recorded ids start at 100, so this also catches the -1 left when no slot holds vp_car_00.
  ASSERT_GE(oldest, 100);
  picfx::card(g_cars[23]);
  ASSERT_TRUE(picfx::waitFor(g_cars[23], State::Ready));
  ups = picfx::uploads();
  ASSERT_EQ(ups.size(), 25u);
  EXPECT_FALSE(ups.back().created) << "no 25th texture";
  EXPECT_EQ(ups.back().texture, oldest);
  EXPECT_EQ(ups.back().firstPixel, premultiplied(g_decoded[24][0]));
  EXPECT_EQ(picfx::card(g_cars[23]).texture, oldest);
  // Losing its texture puts the entry back to New, as if it had not been asked for, and that is
  // what makes the next card of vp_car_00 queue a decode.
  EXPECT_EQ(vpreview::entryOf(g_cars[0]).state, State::New);
  EXPECT_EQ(vpreview::entryOf("cometretro").state, State::Ready);
  // The older vehicle shown again is decoded anew.
  EXPECT_TRUE(picfx::card(g_cars[0]).loading);
  ASSERT_TRUE(picfx::waitFor(g_cars[0], State::Ready));
  // 24 created, one reused for vp_car_23 and one reused for vp_car_00.
  EXPECT_EQ(picfx::uploads().size(), 26u);
  EXPECT_EQ(vpreview::entryOf(g_cars[1]).state, State::New) << "the next least recent gave its texture";
}

TEST(Cards, NineRequestsDropTheOldest) {
  // With the loader held nothing leaves the queue between the calls, so its length and order
  // depend on the requests alone. Nine cars, 24 to 32, go into eight places.
  vpreview::holdLoader(true);
  for (int i = 24; i < 33; ++i) EXPECT_TRUE(picfx::card(g_cars[i]).loading);
  const std::vector<std::string> q = vpreview::queued();
  ASSERT_EQ(q.size(), 8u);
  EXPECT_EQ(q.front(), g_cars[32]) << "the newest first";
  EXPECT_EQ(q.back(), g_cars[25]);
  EXPECT_EQ(vpreview::entryOf(g_cars[24]).state, State::New) << "dropped";
  EXPECT_TRUE(picfx::card(g_cars[24]).loading) << "pending again when shown again";
  EXPECT_EQ(vpreview::queued().front(), g_cars[24]);
  // Asking for 24 again filled the queue past eight once more, so 25, by then the oldest, went
  // back to New.
  EXPECT_EQ(vpreview::entryOf(g_cars[25]).state, State::New);
  vpreview::holdLoader(false);
  // The queue now reads 24, 32, 31 and so on down to 26, so this waits for the request at its
  // back.
  ASSERT_TRUE(picfx::waitFor(g_cars[26], State::Ready));
  ASSERT_TRUE(picfx::waitFor(g_cars[24], State::Ready));
  EXPECT_EQ(picfx::logCount(" decoded in "), 3) << "the first three decodes only";
}

// A decode under way when the module shuts down uploads nothing: the
// texture would belong to a module that is going.
TEST(Cards, NoLoaderAfterShutDown) {
  // Counted before the request, because earlier tests have already uploaded. vp_car_34 hasn't been
  // drawn by them, so its card starts a new decode.
  const size_t before = picfx::uploads().size();
  {
    std::unique_lock<std::mutex> reads(texstore::moduleStore().readMutex);  // the decode waits on its first read
    EXPECT_TRUE(picfx::card(g_cars[34]).loading);
    // An empty queue means that the loader holds the request. Shutting down earlier could cancel
    // it while still queued, and the case of a decode under way would go untested.
    for (int i = 0; i < 500 && !vpreview::queued().empty(); ++i) Sleep(10);
    ASSERT_TRUE(vpreview::queued().empty()) << "the loader took the request";
    // Called with the read lock still held: a shut down that waited for the loader to finish would
    // hang here, as the loader is waiting for this lock.
    vpreview::shutdown();
  }
  for (int i = 0; i < 500 && vpreview::loaderRunning(); ++i) Sleep(10);
  EXPECT_FALSE(vpreview::loaderRunning());
  EXPECT_EQ(picfx::uploads().size(), before);
  EXPECT_NE(vpreview::entryOf(g_cars[34]).state, State::Ready);
  for (int i = 0; i < 500 && vpreview::loaderRunning(); ++i) {
    vpreview::shutdown();
    Sleep(2);
  }
  EXPECT_FALSE(vpreview::loaderRunning());
  // After the shut down a card can still be asked for and its request is queued, but no thread
  // starts to serve it. The short sleep gives a wrongly started loader time to show up.
  EXPECT_TRUE(picfx::card(g_cars[35]).loading);
  Sleep(50);
  EXPECT_FALSE(vpreview::loaderRunning());
  EXPECT_EQ(vpreview::entryOf(g_cars[35]).state, State::Queued);
}

}  // namespace
