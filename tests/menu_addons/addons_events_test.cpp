// What addons hear and hand in through the table: events and their payloads,
// data lines from their folders and the slots, and kept values in values.ini.
// The test is the addon: its handlers and callbacks stand in the test program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "addons_fixture.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/notices.h"
#include "core/process.h"
#include "core/text.h"
#include "peds/models.h"
#include "places/locations.h"
#include "ui/nav.h"

using addonfx::Addons;
using svcfx::hasLog;

namespace {
// One delivery as the handler saw it. The payload is copied, so the checks after step() don't rely
// on the event's own buffer, and nullData tells a null pointer with size 0 from an empty payload
// behind a real pointer.
struct Heard {
  int tag;
  uint32_t type;
  std::vector<uint8_t> data;
  bool nullData;
};
// Filled in the order of the calls and shared by every subscription in a test. SetUp empties it,
// so the indexes the tests use start at 0.
std::vector<Heard> g_heard;
// The user pointer carries a small integer tag and is never dereferenced; it tells which
// subscription was called.
void hear(void* user, const AddonEvent* e) {
  const auto* p = static_cast<const uint8_t*>(e->data);
  g_heard.push_back({(int)(intptr_t)user, e->type, p ? std::vector<uint8_t>(p, p + e->data_size) : std::vector<uint8_t>{},
                     e->data == nullptr && e->data_size == 0});
}
// Writes through a null pointer to raise an access violation. The volatile keeps the compiler from
// dropping the store.
void faultOnEvent(void*, const AddonEvent*) { *static_cast<volatile int*>(nullptr) = 1; }

// Values handed to the rows' change callbacks, in call order. A row whose callback didn't run
// leaves no entry, which the restore tests rely on.
std::vector<int> g_ints;
std::vector<float> g_floats;
void keepInt(void*, int v) { g_ints.push_back(v); }
void keepFloat(void*, float v) { g_floats.push_back(v); }
void faultOnInt(void*, int) { *static_cast<volatile int*>(nullptr) = 1; }

// CreateDirectoryW makes one level at a time, so the addons folder comes before the file's own.
// Its result is ignored because the folders often exist already. The ASSERT ends only this helper:
// the calling test is marked as failed but runs on.
void writeFile(const std::wstring& path, const std::string& text) {
  const size_t cut = path.find_last_of(L'\\');
  CreateDirectoryW((util::dataFolder() + L"addons").c_str(), nullptr);
  CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
  ASSERT_TRUE(util::writeFileNow(path, text));
}
// Puts a line break after every line, so a comparison can't tell whether the file's last line
// ended in one.
std::string readFile(const std::wstring& path) {
  std::string out;
  for (const std::string& l : util::readLines(path)) out += l + "\n";
  return out;
}

// The data folder outlives a test: the fixtures' own folders start empty.
void clearAddonFolders() {
  // The two ids are those of the addons this fixture loads. DeleteFileW fails on a file that isn't
  // there, and that is fine here.
  for (const wchar_t* id : {L"probe", L"good"})
    for (const wchar_t* f : {L"vehicles.txt", L"peds.txt", L"scenarios.txt", L"locations.txt", L"values.ini"})
      DeleteFileW((util::dataFolder() + L"addons\\" + id + L"\\" + f).c_str());
}

// Loads one probe addon for each test and talks to the host through the table in its record. Both
// pointers lead into that record, so they are good only until the next resetHost().
struct Exchange : Addons {
  addons::Addon* a = nullptr;
  const AddonApi* api = nullptr;
  void SetUp() override {
    Addons::SetUp();
    g_heard.clear();
    g_ints.clear();
    g_floats.clear();
    // Comes before the probe is loaded, so that it starts with no lines or kept values of an
    // earlier test.
    clearAddonFolders();
    a = probe("addon_probe");
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests may use a and
    // api without a check.
    ASSERT_NE(a, nullptr);
    api = &a->api;
  }
  // A fresh host frees every record: a and api are both taken from the new one.
  addons::Addon* probeAfterReset() {
    addons::resetHost();
    a = probe("addon_probe");
    // A failed load leaves api null instead of taking an address through a null record; callers
    // assert on the returned pointer first.
    api = a ? &a->api : nullptr;
    return a;
  }
  // The open menu and the clean recording flag are global, and some tests end with both set. Left
  // on, they would change the interface state the next test starts from.
  void TearDown() override {
    ui::setOpen(false);
    app::cleanRecording = false;
    Addons::TearDown();
  }
  // Gives the subscription's id, or 0 when the host refuses it. The tag comes back as the
  // handler's user pointer.
  int subscribe(uint32_t type, int tag, LumicadeEventFn fn = hear) {
    return api->subscribe_event(a, type, fn, (void*)(intptr_t)tag);
  }
  // The folder's path ends in a backslash, so the name can follow directly.
  std::wstring file(const wchar_t* name) { return addons::folderOf(*a) + name; }
};

// The raw bytes of a value, padding included. It suits only types without padding, as padding
// bytes have no set value and would make a comparison unreliable.
template <typename T>
std::vector<uint8_t> bytesOf(const T& v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  return std::vector<uint8_t>(p, p + sizeof v);
}
}  // namespace

// --- events -----------------------------------------------------------------

TEST_F(Exchange, AnEventWithoutSubscribersOrBeyondTheQueueIsDropped) {
  // With nobody subscribed to type 7 the event isn't even queued, so a later subscriber can't
  // receive it.
  addons::postTeleported(game::makeVector3(1, 2, 3), false);
  EXPECT_TRUE(addons::eventQueue().empty());
  ASSERT_EQ(subscribe(7, 1), 1);
  addons::options().maxEvents = 16;
  // 17 posts against a limit of 16 leave 16 waiting. The check is on the number only, not on which
  // post was dropped.
  for (int i = 0; i < 17; ++i) addons::postTeleported(game::makeVector3((float)i, 0, 0), false);
  EXPECT_EQ(addons::eventQueue().size(), 16u);
  step();
  EXPECT_EQ(g_heard.size(), 16u);
  EXPECT_TRUE(addons::eventQueue().empty());
  // The limit is on events waiting, not on events in all: once the step has emptied the queue, a
  // new one is taken again.
  addons::postTeleported(game::makeVector3(1, 2, 3), true);
  EXPECT_EQ(addons::eventQueue().size(), 1u);
}

TEST_F(Exchange, TheMenuOpeningPostsOnceAndOpenAndCloseInOneFramePostNothing) {
  subscribe(1, 1);
  subscribe(2, 2);
  // Both changes fall before the step, which finds the menu closed as it was, so neither event 1
  // nor event 2 is posted.
  ui::setOpen(true);
  ui::setOpen(false);
  step();
  EXPECT_TRUE(g_heard.empty());
  ui::setOpen(true);
  step();
  // A second step with the menu still open: the event marks the change, not the state, so the
  // count stays at 1.
  step();
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].type, 1u);
  EXPECT_TRUE(g_heard[0].nullData);
  ui::setOpen(false);
  step();
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[1].type, 2u);
}

TEST_F(Exchange, SubscriptionsAreCalledInOrderAndUnsubscribingTheFirstLeavesTheSecond) {
  const int first = subscribe(6, 10), second = subscribe(6, 20);
  EXPECT_EQ(second, first + 1);
  addons::postBareEvent(6);
  step();
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].tag, 10);
  EXPECT_EQ(g_heard[1].tag, 20);
  EXPECT_TRUE(g_heard[0].nullData);
  EXPECT_EQ(api->unsubscribe_event(a, first), 0);
  // The id is gone after the first call, so a second one gets 3 and must not touch the other
  // subscription.
  EXPECT_EQ(api->unsubscribe_event(a, first), 3);
  addons::postBareEvent(6);
  step();
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[2].tag, 20);
}

TEST_F(Exchange, SubscribingChecksItsArgumentsAndItsLimit) {
  // Types 0 and 9 are refused while 1 and 8 pass below, so the range is 1 to 8. Since 0 means
  // refused, ids start at 1.
  EXPECT_EQ(subscribe(0, 1), 0);
  EXPECT_EQ(subscribe(9, 1), 0);
  EXPECT_EQ(api->subscribe_event(a, 1, nullptr, nullptr), 0);
  // The three refused calls used up neither an id nor a place: the first good one still gets id 1,
  // and two fit under the limit of 2. Only the third reaches the limit and logs it.
  addons::options().maxSubscriptions = 2;
  EXPECT_EQ(subscribe(1, 1), 1);
  EXPECT_EQ(subscribe(8, 1), 2);
  EXPECT_EQ(subscribe(3, 1), 0);
  EXPECT_EQ(count("addon probe: the limit for event subscriptions is reached"), 1);
}

TEST_F(Exchange, PayloadsAreLaidOutByteByByte) {
  for (uint32_t t : {3u, 4u, 7u, 8u}) subscribe(t, 1);
  addons::postEntitySpawned(1, 0x1122334455667788ull, game::Entity{0xA1A2A3A4A5A6A7A8ull, 0xB1ull});
  addons::postModelChanged(0x10, 0x20);
  addons::postTeleported(game::makeVector3(1.5f, -2.0f, 30.25f), true);
  // Set after the three posts and noticed by the step, which adds event 8 behind them; hence it is
  // the fourth one heard.
  app::cleanRecording = true;
  step();
  ASSERT_EQ(g_heard.size(), 4u);
  // The zero field fills the gap the compiler would otherwise leave before the 64-bit model: 4 + 4
  // + 3 * 8 = 32 bytes, with none left to chance.
  struct {
    uint32_t kind, zero;
    uint64_t model, a, b;
  } spawned{1, 0, 0x1122334455667788ull, 0xA1A2A3A4A5A6A7A8ull, 0xB1};
  EXPECT_EQ(g_heard[0].data, bytesOf(spawned));
  struct {
    uint64_t from, to;
  } changed{0x10, 0x20};
  EXPECT_EQ(g_heard[1].data, bytesOf(changed));
  // Three floats and the flag as a full 32-bit number, 16 bytes in all; true is sent as 1.
  struct {
    float x, y, z;
    uint32_t water;
  } teleported{1.5f, -2.0f, 30.25f, 1};
  EXPECT_EQ(g_heard[2].data, bytesOf(teleported));
  // The interface events of a frame are posted after what came before it.
  EXPECT_EQ(g_heard[3].type, 8u);
  EXPECT_EQ(g_heard[3].data, bytesOf(uint32_t{1}));
}

TEST_F(Exchange, TheUiStateHasItsBitsAndAFaultingHandlerCountsAsEvent) {
  // Bit 0 is the open menu and bit 1 clean recording, so with both on the state is 1 + 2 = 3.
  EXPECT_EQ(api->get_ui_state(a), 0u);
  ui::setOpen(true);
  EXPECT_EQ(api->get_ui_state(a), 1u);
  app::cleanRecording = true;
  EXPECT_EQ(api->get_ui_state(a), 3u);

  // The faulting handler is subscribed first, so the second is heard only if the host goes on
  // after the fault.
  subscribe(5, 1, faultOnEvent);
  subscribe(5, 2);
  addons::postBareEvent(5);
  step();
  EXPECT_EQ(a->faultTimes.size(), 1u);
  // rfind(text, 0) == 0 asks whether the string starts with text. The start names the stage that
  // faulted; the rest of the message is left open.
  EXPECT_EQ(a->lastError.rfind("event: ", 0), 0u) << a->lastError;
  ASSERT_EQ(g_heard.size(), 1u);  // the next subscription still heard it
  EXPECT_EQ(g_heard[0].tag, 2);
}

TEST_F(Exchange, AnAddonSwitchedOffLosesItsSubscriptionsAndHearsNothingQueued) {
  subscribe(6, 1);
  // The event is already queued when the addon goes off. Delivery must therefore go by the
  // subscriptions there are at the step, not by those at the time of the post.
  addons::postBareEvent(6);
  addons::switchOff(*a);
  step();
  EXPECT_TRUE(g_heard.empty());
  EXPECT_TRUE(a->subscriptions.empty());
  EXPECT_TRUE(addons::eventQueue().empty());
}

// --- data lists ---------------------------------------------------------------

TEST_F(Exchange, FileLinesAreRewrittenUnderTheAddonsOwnCategories) {
  // The name has to be set before the probe loads, and SetUp has already loaded one, so the host
  // is reset and the probe loaded again.
  addonfx::setEnv("ADDON_PROBE_NAME", "Pack");
  ASSERT_NE(probeAfterReset(), nullptr);
  // Line by line: the first keeps its category; " mycar " is trimmed and goes under Other; the
  // note and the empty line are skipped; the last has an empty category, so it also goes under
  // Other, and its fourth field is cut.
  writeFile(file(L"vehicles.txt"), "Sports|mycar|0x0123\n  mycar \n# a note\n\n|bare|0x5|extra\n");
  writeFile(file(L"locations.txt"),
            "7|1|2|3|Region|District||0|Spot|About it\n8|1|2|3|R|D|Beach|Eight\n9|1|2|3|R|D|Beach|0|Nine\n"
            " |1|2|3|R|D|C|0|N\n");
  writeFile(file(L"scenarios.txt"), "   # skipped\n  WORLD_HUMAN_SMOKE  \n");
  EXPECT_EQ(addons::dataLines(0), (std::vector<std::string>{"Pack: Sports|mycar|0x0123", "Pack: Other|mycar",
                                                             "Pack: Other|bare|0x5"}));
  EXPECT_EQ(addons::dataLines(3),
            (std::vector<std::string>{"probe:7|1|2|3|Region|District|Pack: Other|0|Spot|About it",
                                      "probe:9|1|2|3|R|D|Pack: Beach|0|Nine"}));
  EXPECT_EQ(addons::dataLines(2), (std::vector<std::string>{"WORLD_HUMAN_SMOKE"}));
  // Lists run from 0 to 3. A number outside them gives no lines, just as list 1 does here, where
  // nothing was added.
  EXPECT_TRUE(addons::dataLines(4).empty());
  EXPECT_TRUE(addons::dataLines(-1).empty());
  EXPECT_TRUE(addons::dataLines(1).empty());
  addons::switchOff(*a);
  EXPECT_TRUE(addons::dataLines(0).empty());
  EXPECT_TRUE(addons::dataChanged);
}

// An addon's list file held by another program while the catalogues load: it
// is told as a file the menu only reads (its entries left out), never as
// changes lost; once let go it is read again.
TEST_F(Exchange, AnAddonFileThatCannotBeReadIsToldAsOnlyRead) {
  addonfx::setEnv("ADDON_PROBE_NAME", "Pack");
  ASSERT_NE(probeAfterReset(), nullptr);
  const std::wstring path = file(L"vehicles.txt");
  writeFile(path, "Sports|mycar|0x0123\n");
  // A second entry that doesn't come from the file, to show that an unreadable file costs only its
  // own lines.
  ASSERT_EQ(api->add_data_entry(a, 0, "Cops", "officer", 0x77), 0);
  util::flushWrites();
  util::forgetInMemoryPaths();
  // The held file will not open however often it is tried, so few and short tries keep the test
  // quick. The retry numbers are global and are set again at the end.
  util::setReadRetries(2, 5);
  ui::clearNotices();
  ui::warningNotifications = false;
  // Share mode 0 makes each other open of the file fail with a sharing violation, the Windows
  // error 32 expected in the log.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(addons::dataLines(0), (std::vector<std::string>{"Pack: Cops|officer|0x0000000000000077"}));
  CloseHandle(held);
  int told = 0, lost = 0;
  // A notice carries a count, so the sums add the counts up: a message repeated within one notice
  // would show as 2, not as 1.
  for (const ui::Notice& n : ui::noticeList()) {
    told += n.text == "Couldn't read vehicles.txt: an addon's entries in it are left out" ? n.count : 0;
    lost += n.text.find("won't be saved") != std::string::npos ? n.count : 0;
  }
  EXPECT_EQ(told, 1) << "once, with the warnings off";
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(svcfx::hasLog("could not read " + util::toUtf8(path) +
                            " (Windows error 32): an addon's entries in it are left out"));
  EXPECT_FALSE(util::inMemoryOnly(path));
  EXPECT_EQ(addons::dataLines(0),
            (std::vector<std::string>{"Pack: Sports|mycar|0x0123", "Pack: Cops|officer|0x0000000000000077"}))
      << "read again once let go";
  util::setReadRetries(10, 100);
  util::forgetInMemoryPaths();
  ui::warningNotifications = true;
}

// A '|' in the display name would shift every field after the category.
TEST_F(Exchange, ABarInTheDisplayNameBecomesABlank) {
  addonfx::setEnv("ADDON_PROBE_NAME", "Pa|ck");
  ASSERT_NE(probeAfterReset(), nullptr);
  ASSERT_EQ(api->add_data_entry(a, 1, "Cops", "officer", 0x77), 0);
  ASSERT_EQ(api->add_location(a, "Here", 1, 2, 3, "R", "D", ""), 0);
  EXPECT_EQ(addons::dataLines(1), (std::vector<std::string>{"Pa ck: Cops|officer|0x0000000000000077"}));
  // Coordinates are written with two decimals. The empty category became Other behind the cleaned
  // name, and the empty field after it and the empty text at the end keep their bars, so the
  // fields stay in place.
  EXPECT_EQ(addons::dataLines(3), (std::vector<std::string>{"probe:1|1.00|2.00|3.00|R|D|Pa ck: Other||Here|"}));
}

TEST_F(Exchange, EntriesHandedInAreCheckedAndFormed) {
  char joaatHex[16];
  // A key of 0 asks the host to work it out from the name. For list 2 that is the 32-bit joaat,
  // printed without leading zeros; for list 0 it is nameHash, printed with 16 digits.
  snprintf(joaatHex, sizeof joaatHex, "%X", (unsigned)util::joaat("abc"));
  EXPECT_EQ(api->add_data_entry(a, 2, nullptr, "abc", 0), 0);
  EXPECT_EQ(api->add_data_entry(a, 0, "", "mycar", 0), 0);
  // List 2 keeps only the low 32 bits of a key: 0x123456789 is stored as 0x23456789.
  EXPECT_EQ(api->add_data_entry(a, 2, nullptr, "def", 0x123456789ull), 0);
  char keyHex[32];
  snprintf(keyHex, sizeof keyHex, "0x%016llX", (unsigned long long)util::nameHash("mycar"));
  EXPECT_EQ(a->dataLines[2], (std::vector<std::string>{std::string("abc|0x") + joaatHex, "def|0x23456789"}));
  EXPECT_EQ(a->dataLines[0], (std::vector<std::string>{std::string("Other|mycar|") + keyHex}));
  EXPECT_TRUE(a->hasData);
  // One bit for each list with new lines: bits 0 and 2, so 5. The shifts bind tighter than the |.
  EXPECT_EQ(addons::linesChanged, 1 << 0 | 1 << 2);

  // One character past the limits of 64 for a name and 48 for a category. Entries at exactly those
  // lengths are accepted further down.
  const std::string long65(65, 'n'), long49(49, 'c');
  struct Case {
    int list;
    // Places have a call of their own, so list 3 is refused here like -1. The other cases are a
    // missing name, a bar or control character, which would break the line format, and a text that
    // is too long.
    const char *category, *name;
  } refused[] = {{3, "", "x"},       {-1, "", "x"},        {0, "", nullptr},     {0, "", ""},
                 {0, "", "a|b"},     {0, "", "a\tb"},      {0, "", "a\x7F"},     {0, "", long65.c_str()},
                 {0, long49.c_str(), "x"}, {0, "c|d", "x"}};
  for (const Case& c : refused) EXPECT_EQ(api->add_data_entry(a, c.list, c.category, c.name, 1), 2) << c.list;
  EXPECT_EQ(api->add_data_entry(a, 0, std::string(48, 'c').c_str(), std::string(64, 'n').c_str(), 1), 0);
  const float inf = INFINITY;
  EXPECT_EQ(api->add_location(a, "P", inf, 0, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(api->add_location(a, "P", 0, NAN, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(api->add_location(a, "P|Q", 0, 0, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(api->add_location(a, "P", 0, 0, 0, "r\n", nullptr, nullptr), 2);
  EXPECT_EQ(api->add_location(a, "P", 0, 0, -5.5f, nullptr, nullptr, "Cat"), 0);
  EXPECT_EQ(api->add_location(a, "Q", 0, 0, 0, nullptr, nullptr, nullptr), 0);
  // Refused places use up no number, so the two accepted ones are 1 and 2. Null texts become empty
  // fields. Unlike in the other lists, an empty category stays empty here; dataLines fills in
  // Other.
  EXPECT_EQ(a->dataLines[3], (std::vector<std::string>{"1|0.00|0.00|-5.50|||Cat||P|", "2|0.00|0.00|0.00|||||Q|"}));
}

TEST_F(Exchange, LinesPastTheLimitAreCutAndTheNextAddonStillLoads) {
  addons::options().maxData = 100;
  std::string lines;
  for (int i = 0; i < 101; ++i) lines += "car" + std::to_string(i) + "\n";
  writeFile(file(L"vehicles.txt"), lines);
  addons::Addon* good = probe("addon_good");
  ASSERT_NE(good, nullptr);
  ASSERT_EQ(good->api.add_data_entry(good, 0, "Fast", "gcar", 5), 0);
  // The limit counts for each addon by itself: 100 of the probe's 101 lines plus the one of the
  // second addon make 101. Index 99 is the hundredth line, car99.
  const std::vector<std::string> out = addons::dataLines(0);
  ASSERT_EQ(out.size(), 101u);
  EXPECT_EQ(out[99], "Probe: Other|car99");
  EXPECT_EQ(out[100], "Good: Fast|gcar|0x0000000000000005");
  EXPECT_EQ(count("addon probe: more than 100 lines of vehicles.txt, the rest is ignored"), 1);
  // Entries handed in have a count of their own, so the full vehicles.txt doesn't use it up: 100
  // are taken and the next one gets 7.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(api->add_data_entry(a, 1, "", "p", 1), 0);
  EXPECT_EQ(api->add_data_entry(a, 1, "", "p", 1), 7);
  EXPECT_EQ(count("addon probe: the limit for vehicles, peds or scenarios added is reached"), 1);
}

TEST_F(Exchange, TheCataloguesReloadOnceInTheFrameStepAfterEntriesCame) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(api->add_data_entry(a, 0, "Fast", ("zoom" + std::to_string(i)).c_str(), 0x7000 + i), 0);
  // Adding an entry only marks the catalogue as changed. Nothing can be found until the step
  // reloads it, once for all three entries.
  EXPECT_EQ(models::find(models::kVehicles, 0x7001), nullptr);
  step();
  EXPECT_FALSE(addons::dataChanged);
  const models::Model* m = models::find(models::kVehicles, 0x7001);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "zoom1");
  EXPECT_EQ(m->category, "Probe: Fast");
  addons::switchOff(*a);
  step();
  EXPECT_EQ(models::find(models::kVehicles, 0x7001), nullptr);
}

// An addon adding a place every frame: the places reload at once, then at most
// once a second while lines keep coming, and the last line is never left out.
TEST_F(Exchange, ThePlacesReloadAtMostOnceASecondWhileLinesKeepComing) {
  // Each load of the places logs one line with this text, so counting such lines counts the
  // reloads.
  const int before = count(" regions, ");
  // 120 frames of 1/60 s are about 2 seconds. Reloads are due at the first frame and about a
  // second later; the bound of 3 below leaves room for one more.
  for (int frame = 0; frame < 120; ++frame) {
    ASSERT_EQ(api->add_location(a, ("Spot " + std::to_string(frame)).c_str(), 1, 2, 3, "R", "D", ""), 0);
    step();
    if (frame == 0) {
      EXPECT_EQ(count(" regions, "), before + 1);  // the first change at once
    }
    addonfx::clockNow += 1.0 / 60;
  }
  EXPECT_LE(count(" regions, "), before + 3);
  // Lets the second since the last reload run out, so the lines still waiting are loaded. Frames
  // count from 0 and place ids from 1, so the last place is probe:120 with the name Spot 119.
  addonfx::clockNow += 1.0;
  step();
  EXPECT_EQ(locations::places().back().id, "probe:120");
  EXPECT_EQ(locations::places().back().name, "Spot 119");
  const int reloads = count(" regions, ");
  step();
  EXPECT_EQ(count(" regions, "), reloads);  // nothing left to load
}

// Last Location and Recent name places by their ids across a reload; a place
// whose id went is dropped from them.
TEST_F(Exchange, LastLocationAndRecentOutliveAReloadByPlaceId) {
  writeFile(util::dataFolder() + L"locations.txt",
            "a1|1|1|0|R|D|C|0|One\nb2|2|2|0|R|D|C|0|Two\nc3|3|3|0|R|D|C|0|Three\n");
  locations::load();
  // Looks a place up by its id, as its index may differ from its position in the file and may
  // change with each load. UINT32_MAX means there is none.
  auto indexOf = [](const std::string& id) {
    for (size_t i = 0; i < locations::places().size(); ++i)
      if (locations::places()[i].id == id) return (uint32_t)i;
    return UINT32_MAX;
  };
  auto ids = [] {
    std::vector<std::string> out;
    for (uint32_t i : locations::recent()) out.push_back(locations::places().at(i).id);
    return out;
  };
  ASSERT_NE(indexOf("c3"), UINT32_MAX);
  // Both hold indexes into places(), not ids, so a reload has to translate them: old index to id,
  // id to new index.
  locations::lastPlace() = (int32_t)indexOf("b2");
  locations::recent() = {indexOf("b2"), indexOf("c3"), indexOf("a1")};
  ASSERT_EQ(api->add_location(a, "Added", 5, 5, 5, "", "", ""), 0);
  step();
  ASSERT_NE(indexOf("probe:1"), UINT32_MAX);
  ASSERT_GE(locations::lastPlace(), 0);
  EXPECT_EQ(locations::places().at(locations::lastPlace()).id, "b2");
  EXPECT_EQ(ids(), (std::vector<std::string>{"b2", "c3", "a1"}));

  // Drops b2 and swaps the other two, so an index carried over as it was would point at the wrong
  // place. Last Location was b2 and becomes -1; Recent loses b2 and keeps its order.
  writeFile(util::dataFolder() + L"locations.txt", "c3|3|3|0|R|D|C|0|Three\na1|1|1|0|R|D|C|0|One\n");
  locations::load();
  EXPECT_EQ(locations::lastPlace(), -1);
  EXPECT_EQ(ids(), (std::vector<std::string>{"c3", "a1"}));
  // The folder and the loaded places outlive the test, so the file is deleted and the list loaded
  // again without it.
  DeleteFileW((util::dataFolder() + L"locations.txt").c_str());
  locations::load();
}

// An addon's places are at the game's own coordinates: the calibration fitted
// to the built-in list's fixes moves neither them nor, by a fix of one of
// them, the built-in places.
TEST_F(Exchange, AddonPlacesStayAtTheirCoordinatesWhateverTheFixes) {
  writeFile(util::dataFolder() + L"locations.txt", "a1|100|100|0|R|D|C|0|One\nb2|2000|0|0|R|D|C|0|Two\n");
  writeFile(file(L"locations.txt"), "7|-300|400|12|R|D|C|0|From The File\n");
  ASSERT_EQ(api->add_location(a, "Added", 5000, 5000, 30, "", "", ""), 0);
  const struct {
    const char* what;
    const char* fixes;
    float builtInX, builtInY;  // b2's map spot
    // The first fix moves a1 from 100, 100 to 150, 80, a shift of +50 and -20 that takes b2 from
    // 2000, 0 to 2050, -20. The second moves only the added place, from 5000 to 5010, and b2
    // stays.
    float addedX;              // the added place's
  } cases[] = {
      {"a built-in place fixed", "a1|150|80|30\n", 2050, -20, 5000},
      {"only the addon's place fixed", "probe:1|5010|5000|30\n", 2000, 0, 5010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the fixes of the case before, so each case is loaded with its own fix alone.
    writeFile(util::dataFolder() + L"locations_fixes.txt", c.fixes);
    locations::load();
    // These point into places() and are looked up anew after each load, as the load builds the
    // list again.
    const locations::Loc *added = nullptr, *fromFile = nullptr, *builtIn = nullptr;
    for (const locations::Loc& p : locations::places()) {
      if (p.id == "probe:1") added = &p;
      if (p.id == "probe:7") fromFile = &p;
      if (p.id == "b2") builtIn = &p;
    }
    ASSERT_TRUE(added && fromFile && builtIn);
    const game::Vector3 b = locations::mapSpot(*builtIn), s = locations::mapSpot(*added),
                        f = locations::mapSpot(*fromFile);
    EXPECT_EQ(b.x, c.builtInX);
    EXPECT_EQ(b.y, c.builtInY);
    EXPECT_EQ(s.x, c.addedX);
    EXPECT_EQ(s.y, 5000.0f);
    EXPECT_EQ(s.z, 30.0f);
    EXPECT_EQ(f.x, -300.0f) << "a place of the addon's own file too";
    EXPECT_EQ(f.y, 400.0f);
  }
  // SetUp clears only the addons' folders, so these files would still be there in the next test
  // and move its places.
  DeleteFileW((util::dataFolder() + L"locations_fixes.txt").c_str());
  DeleteFileW((util::dataFolder() + L"locations.txt").c_str());
  DeleteFileW(file(L"locations.txt").c_str());
  locations::load();
}

TEST_F(Exchange, TheDataFolderIsMadeAndHandedOutWithItsTerminator) {
  const std::string path = util::toUtf8(addons::folderOf(*a));
  ASSERT_EQ(path.back(), '\\');
  // Filled with x, so the terminator found later must have been written by the call.
  std::vector<char> out(path.size() + 1, 'x');
  // One byte short, as the terminator needs room too. The call gives 7 and leaves an empty string,
  // not a cut path that could name another folder.
  EXPECT_EQ(api->get_data_folder(a, out.data(), (uint32_t)path.size()), 7);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(api->get_data_folder(a, out.data(), (uint32_t)out.size()), 0);
  EXPECT_EQ(std::string(out.data()), path);
  EXPECT_NE(GetFileAttributesW(addons::folderOf(*a).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(api->get_data_folder(a, nullptr, 10), 2);
  EXPECT_EQ(api->get_data_folder(a, out.data(), 0), 2);
}

// --- kept values ----------------------------------------------------------------

TEST_F(Exchange, KeptValuesAreStoredUnderPageAndLabelAndWrittenAtMostEvery2Seconds) {
  const uint32_t p = api->add_page(a, "Main");
  const uint32_t toggle = api->add_toggle(a, p, "God Mode", "", 0, nullptr, nullptr);
  const uint32_t eq = api->add_int(a, p, "a=b", "", 1, 0, 9, 1, nullptr, nullptr, nullptr);
  const uint32_t action = api->add_action(a, p, "Go", "", nullptr, nullptr);
  // An action row has no value to keep, so the request gets 3.
  EXPECT_EQ(api->keep_value(a, action, 1), 3);
  ASSERT_EQ(api->keep_value(a, toggle, 1), 0);
  ASSERT_EQ(api->keep_value(a, eq, 1), 0);
  api->set_toggle(a, toggle, 1);
  step();
  const std::wstring values = file(L"values.ini");
  EXPECT_EQ(readFile(values),
            "# Lumicade: values this addon asked to keep (page/label = value)\nMain/God Mode=1\n");
  // The first change was written at once, as no write came before it. This one is 1 second after
  // that write and has to wait; at 2 seconds it lands. The = in its label is stored as _, since =
  // parts key and value in the file.
  api->set_int(a, eq, 4);
  addonfx::clockNow += 1.0;
  step();
  EXPECT_EQ(readFile(values).find("Main/a_b"), std::string::npos);  // within 2 s of the last write
  addonfx::clockNow += 1.0;
  step();
  EXPECT_EQ(readFile(values), "# Lumicade: values this addon asked to keep (page/label = value)\nMain/God Mode=1\n"
                              "Main/a_b=4\n");
  api->set_toggle(a, toggle, 0);
  addons::switchOff(*a);  // writes at once
  EXPECT_NE(readFile(values).find("Main/God Mode=0"), std::string::npos);
}

// A write the disk refused is logged and tried again 2 s later, until it lands.
TEST_F(Exchange, KeptValuesARefusedWriteMissedAreWrittenAtTheNextTry) {
  const uint32_t p = api->add_page(a, "Main");
  const uint32_t toggle = api->add_toggle(a, p, "God Mode", "", 0, nullptr, nullptr);
  ASSERT_EQ(api->keep_value(a, toggle, 1), 0);
  const std::wstring values = file(L"values.ini");
  // Makes the move that puts the written file in place fail, so values.ini never appears, though
  // the rest of the write goes ahead.
  util::writeCalls().move = util::refusedMove;
  api->set_toggle(a, toggle, 1);
  step();
  EXPECT_EQ(GetFileAttributesW(values.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(hasLog("addon probe: could not write values.ini"));
  addonfx::clockNow += 2.0;
  step();
  // Puts the real calls back after the second refusal. The wait counts from that last try, so
  // nothing is written 1 second later and the value lands at 2 seconds.
  util::writeCalls() = util::WriteCalls{};
  EXPECT_EQ(GetFileAttributesW(values.c_str()), INVALID_FILE_ATTRIBUTES) << "refused again";
  addonfx::clockNow += 1.0;
  step();
  EXPECT_EQ(GetFileAttributesW(values.c_str()), INVALID_FILE_ATTRIBUTES) << "within 2 s of the last try";
  addonfx::clockNow += 1.0;
  step();
  EXPECT_NE(readFile(values).find("Main/God Mode=1"), std::string::npos);
}

TEST_F(Exchange, SavedValuesComeBackClampedThroughTheCallbackOnce) {
  // Level 250 is cut to its maximum of 100, Mode -4 to the first entry, 0. Speed is not a number
  // and is ignored. Same already has the saved value, so its callback has nothing to tell.
  writeFile(file(L"values.ini"),
            "# kept\nP/Level=250\nP/Speed=nan\nP/Same=3\n  P/ Spaced =7\nP/Mode=-4\n");
  const uint32_t p = api->add_page(a, "P");
  const uint32_t level = api->add_int(a, p, "Level", "", 1, 0, 100, 1, nullptr, keepInt, nullptr);
  const uint32_t speed = api->add_float(a, p, "Speed", "", 0.5f, 0, 1, 0.1f, nullptr, keepFloat, nullptr);
  const uint32_t same = api->add_int(a, p, "Same", "", 3, 0, 9, 1, nullptr, keepInt, nullptr);
  const uint32_t spaced = api->add_int(a, p, " Spaced ", "", 0, 0, 9, 1, nullptr, keepInt, nullptr);
  const char* modes[] = {"A", "B", "C"};
  const uint32_t mode = api->add_list(a, p, "Mode", "", modes, 3, 2, keepInt, nullptr);
  for (uint32_t h : {level, speed, same, spaced, mode}) ASSERT_EQ(api->keep_value(a, h, 1), 0);
  EXPECT_EQ(addons::findItem(*a, level)->value, 100);
  EXPECT_EQ(addons::findItem(*a, speed)->floatValue, 0.5f);
  EXPECT_EQ(addons::findItem(*a, spaced)->value, 7);  // blanks at the label's ends are trimmed from the key
  EXPECT_EQ(addons::findItem(*a, mode)->value, 0);
  EXPECT_TRUE(g_ints.empty());  // handed back at the next frame step, not inside keep_value
  step();
  // In the order the rows asked to be kept: Level, Spaced, Mode. The further step below adds
  // nothing, so each value is handed back once.
  EXPECT_EQ(g_ints, (std::vector<int>{100, 7, 0}));
  EXPECT_TRUE(g_floats.empty());
  step();
  EXPECT_EQ(g_ints.size(), 3u);
}

TEST_F(Exchange, NothingIsKeptWithSavingOffADamagedFileRestoresNothingARestoreFaultCounts) {
  const uint32_t p = api->add_page(a, "P");
  addons::options().saveValues = false;
  const uint32_t off = api->add_int(a, p, "Off", "", 1, 0, 9, 1, nullptr, keepInt, nullptr);
  EXPECT_EQ(api->keep_value(a, off, 1), 0);
  api->set_int(a, off, 5);
  // The request was accepted, but with saving off a changed value isn't even marked for writing.
  EXPECT_FALSE(a->valuesDirty);
  addons::options().saveValues = true;

  writeFile(file(L"values.ini"), "\x01\x02\xFF garbage without equals\n[P/Level]\n");
  const uint32_t level = api->add_int(a, p, "Level", "", 2, 0, 9, 1, nullptr, keepInt, nullptr);
  ASSERT_EQ(api->keep_value(a, level, 1), 0);
  EXPECT_EQ(addons::findItem(*a, level)->value, 2);
  EXPECT_TRUE(a->restoredItems.empty());

  writeFile(file(L"values.ini"), "P/Bad=4\n");
  // The file is read once and then remembered, so the new text is seen only after this flag is
  // cleared.
  a->valuesLoaded = false;
  const uint32_t bad = api->add_int(a, p, "Bad", "", 1, 0, 9, 1, nullptr, faultOnInt, nullptr);
  ASSERT_EQ(api->keep_value(a, bad, 1), 0);
  step();
  // A fault in a callback during the restore counts like one in an event handler, and its message
  // starts with the stage, "restore: ".
  EXPECT_EQ(a->faultTimes.size(), 1u);
  EXPECT_EQ(a->lastError.rfind("restore: ", 0), 0u) << a->lastError;
}

// Save Addon Values off at the start: an addon's request to keep a row is
// kept all the same; nothing is stored while the setting is off, and once it
// is switched on during play the row's changes reach values.ini beside what
// the file held, and come back at the next start.
TEST_F(Exchange, KeptRowsAskedForWithSavingOffAreStoredOnceItIsSwitchedOn) {
  const std::wstring values = file(L"values.ini");
  writeFile(values, "# kept\nP/Other=7\n");
  addons::options().saveValues = false;
  const uint32_t p = api->add_page(a, "P");
  const uint32_t level = api->add_int(a, p, "Level", "", 1, 0, 9, 1, nullptr, keepInt, nullptr);
  ASSERT_EQ(api->keep_value(a, level, 1), 0);
  EXPECT_EQ(addons::findItem(*a, level)->value, 1) << "nothing restored while off";
  api->set_int(a, level, 5);
  // Moves past the 2 second wait, so that an unchanged file shows the setting at work and not just
  // a write that isn't due yet.
  addonfx::clockNow += 2.0;
  step();
  EXPECT_FALSE(a->valuesDirty) << "nothing stored while off";
  EXPECT_EQ(readFile(values), "# kept\nP/Other=7\n");

  addons::options().saveValues = true;  // the row switched on during play
  api->set_int(a, level, 6);
  addonfx::clockNow += 2.0;
  step();
  // P/Other belongs to no row of this run and still survives the rewrite. The 5 set while saving
  // was off never reached the file, and the old comment line gave way to the header.
  EXPECT_EQ(readFile(values),
            "# Lumicade: values this addon asked to keep (page/label = value)\nP/Other=7\nP/Level=6\n");

  a->enabled = false;
  addons::setEnabled(*a, false);
  a->enabled = true;
  addons::setEnabled(*a, true);
  // Switching on again makes a new record at the end of the list. a and api still mean the old
  // one, so the rest goes through fresh.
  addons::Addon* fresh = addons::records().back().get();
  ASSERT_EQ(fresh->state, addons::kActive);
  // The row starts at 1 here, so a 6 can only have come from the file.
  const uint32_t again = fresh->api.add_int(fresh, fresh->api.add_page(fresh, "P"), "Level", "", 1, 0, 9, 1, nullptr,
                                            keepInt, nullptr);
  ASSERT_EQ(fresh->api.keep_value(fresh, again, 1), 0);
  EXPECT_EQ(addons::findItem(*fresh, again)->value, 6) << "the value back at the next start";
}

// The settings files' key rule (a leading "Lumicade settings" is dropped)
// is not the values file's: a page of that title keeps its values.
TEST_F(Exchange, AKeptValueOnALumicadeSettingsPageComesBackAfterARestart) {
  for (const char* title : {"Lumicade settings", "Lumicade settings extra", "Lumicade settingsLumicade settings"}) {
    SCOPED_TRACE(title);
    // Each title gets a fresh host and empty folders, so no value of the title before can pass for
    // a restored one. api isn't renewed here; the calls go through a->api.
    addons::resetHost();
    clearAddonFolders();
    a = probe("addon_probe");
    ASSERT_NE(a, nullptr);
    uint32_t toggle = a->api.add_toggle(a, a->api.add_page(a, title), "Flag", "", 0, nullptr, nullptr);
    ASSERT_EQ(a->api.keep_value(a, toggle, 1), 0);
    ASSERT_EQ(a->api.set_toggle(a, toggle, 1), 0);
    a->enabled = false;
    addons::setEnabled(*a, false);  // writes the file
    a->enabled = true;
    addons::setEnabled(*a, true);
    addons::Addon* fresh = addons::records().back().get();
    ASSERT_EQ(fresh->state, addons::kActive);
    toggle = fresh->api.add_toggle(fresh, fresh->api.add_page(fresh, title), "Flag", "", 0, nullptr, nullptr);
    ASSERT_EQ(fresh->api.keep_value(fresh, toggle, 1), 0);
    EXPECT_TRUE(addons::findItem(*fresh, toggle)->on);
    ASSERT_EQ(fresh->api.set_toggle(fresh, toggle, 0), 0);
    // Writes directly, without waiting for a step or the 2 seconds. The expected key holds the
    // whole title, with nothing dropped from its start.
    addons::writeValues(*fresh);
    EXPECT_EQ(readFile(addons::folderOf(*fresh) + L"values.ini"),
              std::string("# Lumicade: values this addon asked to keep (page/label = value)\n") + title + "/Flag=0\n");
  }
}

TEST_F(Exchange, TheKeyOfAKeptItemHasNoLineBreakEqualsOrCommentStart) {
  // An = or a line break becomes _ anywhere in the key, while #, ; and [ do so at its start, where
  // the line would be read as a comment or a section. Blanks at the ends are trimmed, but a line
  // break there is replaced: "[P" and "x\r" give "_P/x_".
  struct Case {
    const char *title, *label, *key;
  } cases[] = {{"Main", "God Mode", "Main/God Mode"}, {"a=b", "c\nd", "a_b/c_d"},  {"#P", "x", "_P/x"},
               {";P", "x", "_P/x"},                   {"[P", "x\r", "_P/x_"},     {" P", "x ", "P/x"}};
  for (const Case& c : cases) EXPECT_EQ(addons::keptKey(c.title, c.label), c.key) << c.title;
}
