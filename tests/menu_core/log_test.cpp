/*
 * Sends messages through the log, notify and toast calls and checks both ends: the lines the hook
 * double records and the list of on-screen notices. Later tests take that list further, through
 * ageing and expiry to the layout of the boxes and the recorded draw calls. The notice list, the
 * two switches and the translation table are shared by the whole process, so the fixture sets them
 * around each test.
 */
#include <gtest/gtest.h>

#include "core/process.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/notices.h"
#include "hook_double.h"

namespace {
// Gives each test an empty hook record and notice list, with warnings shown and Clean Recording
// off. A test that needs other settings changes them itself.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hookdouble::reset();
    ui::clearNotices();
    ui::warningNotifications = true;
    app::cleanRecording = false;
  }
  // Runs after a failed ASSERT too, so a German table or a switch set by one test doesn't reach
  // the next.
  void TearDown() override {
    i18n::setTable("en-US", {});
    app::cleanRecording = false;
    ui::warningNotifications = false;
  }
};
}  // namespace

TEST_F(LogTest, LogIsPrefixedAndNotTranslated) {
  i18n::setTable("de-DE", {{i18n::textKey("value %d"), "Wert %d"}});
  util::log("value %d", 5);
  util::log(nullptr);
  // A null format still writes a line, the prefix alone. The first line stays English although the
  // table has a German text for it.
  EXPECT_EQ(hookdouble::logLines(), (std::vector<std::string>{"[Lumicade] value 5", "[Lumicade] "}));
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(LogTest, NotifyLogsTranslatedAndShows) {
  i18n::setTable("de-DE", {{i18n::textKey("Saved %s"), "Gespeichert: %s"}});
  util::notify("Saved %s", "x");
  // Log and notice get the same translated text; plain util::log above skips the table.
  EXPECT_EQ(hookdouble::logLines(), std::vector<std::string>{"[Lumicade] Gespeichert: x"});
  auto list = ui::noticeList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "Gespeichert: x");
  EXPECT_FALSE(list[0].warning);
}

TEST_F(LogTest, ToastShowsWithoutLogging) {
  util::toast("Hi %d", 1);
  EXPECT_TRUE(hookdouble::logLines().empty());
  ASSERT_EQ(ui::noticeList().size(), 1u);
  EXPECT_EQ(ui::noticeList()[0].text, "Hi 1");
}

TEST_F(LogTest, CleanRecordingLogsOnly) {
  app::cleanRecording = true;
  util::notify("one");
  util::toast("two");
  // "two" is missing from the log because a toast has no log line, with or without Clean
  // Recording.
  EXPECT_EQ(hookdouble::logLines(), std::vector<std::string>{"[Lumicade] one"});
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(LogTest, WarningFromEnglishFormatOnly) {
  // The translation hides the phrase; the English format decides.
  i18n::setTable("de-DE", {{i18n::textKey("Couldn't save %s"), "Speichern von %s misslungen"}});
  util::notify("Couldn't save %s", "a");
  util::notify("Loaded %s", "error.txt");  // a phrase in an argument is no warning
  auto list = ui::noticeList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].warning);
  EXPECT_FALSE(list[1].warning);

  ui::clearNotices();
  ui::warningNotifications = false;
  util::notify("Couldn't save %s", "b");
  EXPECT_TRUE(ui::noticeList().empty());
  // With warnings off the notice is dropped, but its log line is still written.
  EXPECT_EQ(hookdouble::logLines().back(), "[Lumicade] Speichern von b misslungen");
}

// Work that was not kept is told whatever the warnings setting; Clean
// Recording still shows nothing.
TEST_F(LogTest, UnsavedWorkIsShownWithTheWarningsOff) {
  ui::warningNotifications = false;
  util::notifyUnsaved("Couldn't save %s", "a.ini");
  util::toastUnsaved("Couldn't read %s", "b.ini");
  util::notify("Couldn't save %s", "c.ini");
  // b.ini came from a toast, so it has no log line; c.ini is logged but, as an ordinary warning,
  // not shown.
  EXPECT_EQ(hookdouble::logLines(),
            (std::vector<std::string>{"[Lumicade] Couldn't save a.ini", "[Lumicade] Couldn't save c.ini"}));
  auto list = ui::noticeList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "Couldn't save a.ini");
  EXPECT_TRUE(list[0].warning);
  EXPECT_EQ(list[1].text, "Couldn't read b.ini");
  EXPECT_TRUE(list[1].warning);

  ui::clearNotices();
  app::cleanRecording = true;
  util::notifyUnsaved("Couldn't save %s", "d.ini");
  util::toastUnsaved("Couldn't read %s", "e.ini");
  EXPECT_TRUE(ui::noticeList().empty());
  EXPECT_EQ(hookdouble::logLines().back(), "[Lumicade] Couldn't save d.ini");
}

// A result or advice that holds a failure phrase shows with the warnings off
// (the default), in every language, with a warning's bar; a failure still
// doesn't; each reaches the log the same.
TEST_F(LogTest, ResultsAndAdviceShowWithTheWarningsOff) {
  ui::warningNotifications = false;
  i18n::setTable("de-DE", {{i18n::textKey("%d passed, %d failed (Torvalen.log)"), "%d bestanden, %d nicht"},
                           {i18n::textKey("Couldn't spawn %s"), "%s nicht erschienen"}});
  // The count of failures is 0, yet the English format holds "failed", so this is a warning by its
  // words. The result call shows it all the same, where notify would drop it.
  util::notifyResult("%d passed, %d failed (Torvalen.log)", 3, 0);
  util::toastResult("Press it again: it can't be undone");
  util::notify("Couldn't spawn %s", "a");
  util::toast("Couldn't spawn %s", "b");
  util::notifyResult("Spawned %s", "c");
  EXPECT_EQ(hookdouble::logLines(), (std::vector<std::string>{"[Lumicade] 3 bestanden, 0 nicht",
                                                              "[Lumicade] a nicht erschienen",
                                                              "[Lumicade] Spawned c"}));
  // Three of the five calls get here: the two "Couldn't spawn" messages are held back.
  auto list = ui::noticeList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].text, "3 bestanden, 0 nicht");
  EXPECT_TRUE(list[0].warning);
  EXPECT_EQ(list[1].text, "Press it again: it can't be undone");
  EXPECT_TRUE(list[1].warning);
  EXPECT_EQ(list[2].text, "Spawned c");
  EXPECT_FALSE(list[2].warning);

  ui::clearNotices();
  app::cleanRecording = true;
  util::notifyResult("%d passed, %d failed (Torvalen.log)", 1, 1);
  util::toastResult("Press it again: it can't be undone");
  EXPECT_TRUE(ui::noticeList().empty());
  EXPECT_EQ(hookdouble::logLines().back(), "[Lumicade] 1 bestanden, 1 nicht");
}

TEST_F(LogTest, FailurePhrases) {
  // Case doesn't matter, and a phrase may stand anywhere in the text. "first:" and "is off:" count
  // with a blank after the colon, not with a letter there. Null and empty texts are no failure.
  struct Case {
    const char* text;
    bool failure;
  } cases[] = {
      {"COULDN'T do it", true},      {"It Failed", true},           {"see (Torvalen.log)", true},
      {"Open the menu first: ", true}, {"first:x", false},          {"Radar is off: no map", true},
      {"is off:x", false},           {"All good", false},           {"", false},
      {nullptr, false},              {"No longer supported here", true}, {"Paused: waiting", true},
  };
  for (const Case& c : cases) EXPECT_EQ(util::isFailureText(c.text), c.failure) << (c.text ? c.text : "null");
}

TEST_F(LogTest, CutsKeepCharactersWhole) {
  std::string text = std::string(509, 'a') + "\xE2\x82\xAC";  // the euro sign crosses byte 511
  util::notify("%s", text.c_str());
  // 509 + 3 makes 512 bytes, one too many, so the whole euro sign goes and 509 bytes stay. The log
  // line of notify carries the same shortened text.
  EXPECT_EQ(ui::noticeList().at(0).text, std::string(509, 'a'));
  EXPECT_EQ(hookdouble::logLines().at(0), "[Lumicade] " + std::string(509, 'a'));

  std::string longText = std::string(1021, 'b') + "\xF0\x9F\x98\x80";
  // A plain log line has more room than a notice. 1021 + 4 makes 1025 bytes, and the emoji is
  // dropped whole. The 11 bytes of the prefix come on top and take nothing from the text.
  util::log("%s", longText.c_str());
  EXPECT_EQ(hookdouble::logLines().at(1), "[Lumicade] " + std::string(1021, 'b'));
}

TEST_F(LogTest, NoticeListRepeatsAndLimits) {
  // Longer texts stay longer: 20 characters give 5.2 seconds, 200 give 10.
  EXPECT_DOUBLE_EQ(ui::noticeLife(std::string(20, 'x')), 5.2);
  EXPECT_DOUBLE_EQ(ui::noticeLife(std::string(200, 'x')), 10.0);
  ui::pushNotice("", false);
  EXPECT_TRUE(ui::noticeList().empty());

  // The thirteenth notice pushes out the oldest, n0, so n1 stands at index 0 and n12 at index 11.
  for (int i = 0; i < 13; ++i) ui::pushNotice("n" + std::to_string(i), false);
  auto list = ui::noticeList();
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list.front().text, "n1");
  EXPECT_EQ(list.back().text, "n12");

  // n2 waits behind the newest four: its repeat resets its age, keeps its place.
  ui::ageNotices(1.0, true);
  ui::pushNotice("n2", true);
  list = ui::noticeList();
  EXPECT_EQ(list[1].text, "n2");
  EXPECT_EQ(list[1].count, 2);
  EXPECT_FALSE(list[1].warning);  // the flag stays as it was
  EXPECT_DOUBLE_EQ(list[1].age, 0.0);
  // The newest four are n9 to n12 at indexes 8 to 11; index 7, n8, is the first one still waiting.
  EXPECT_DOUBLE_EQ(list[11].age, 1.0);
  EXPECT_DOUBLE_EQ(list[7].age, 0.0);  // only the newest four age
}

TEST_F(LogTest, AgingOnlyInViewAndExpiry) {
  ui::pushNotice(std::string(20, 'a'), false);  // lives 5.2 s
  // Time out of view doesn't count, however long it is. The next two steps add up to 5.0 and 5.25
  // seconds, just below and just above the life of 5.2.
  ui::ageNotices(100.0, false);
  ASSERT_EQ(ui::noticeList().size(), 1u);
  ui::ageNotices(5.0, true);
  ASSERT_EQ(ui::noticeList().size(), 1u);
  ui::ageNotices(0.25, true);
  EXPECT_TRUE(ui::noticeList().empty());
}

// A look with round numbers that the layout tests can calculate with. Fields not set here keep
// their defaults; the tests below count on a menu at x 0.03 with width 0.25.
static ui::NoticeLook look() {
  ui::NoticeLook l;
  l.textDescription = 0.02f;
  l.padding = 0.01f;
  l.description = 0x10203080;
  l.badgeExp = 0xFF8000FF;
  l.accent = 0x00FF00FF;
  l.text = 0xFFFFFFFF;
  l.pxX = 0.001f;
  l.pxY = 0.001f;
  // Cuts every ten bytes and ignores the width, so the number of lines follows from the text
  // length alone: the 12 characters of "repeat  (x3)" give lines of 10 and 2. It does keep to
  // maxLines.
  l.wrap = [](const std::string& t, float, float, unsigned maxLines) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < t.size() && lines.size() < maxLines; i += 10) lines.push_back(t.substr(i, 10));
    return lines;
  };
  return l;
}

TEST_F(LogTest, LayoutStacksNewestLowest) {
  ui::pushNotice("old", false);
  ui::pushNotice("warn", true);
  ui::pushNotice("repeat", false);
  ui::pushNotice("repeat", false);
  ui::pushNotice("repeat", false);
  // Needed before the layout: at age 0 a notice is still fading in and has no text lines to check.
  ui::ageNotices(1.0, true);
  auto boxes = ui::layoutNotices(look());
  // Five pushes but three boxes, since the repeats are counted on one notice.
  ASSERT_EQ(boxes.size(), 3u);
  // S is the text size, L the line height and M the margin above and below: 0.0212, 0.0301 and
  // 0.0117. Two lines make a box about 0.0835 high.
  const float S = 0.02f * 1.06f, L = S * 1.42f, M = S * 0.55f;
  // Newest first: "repeat  (x3)" wraps into two lines.
  ASSERT_EQ(boxes[0].lines.size(), 2u);
  EXPECT_EQ(boxes[0].lines[0].text + boxes[0].lines[1].text, "repeat  (x3)");
  EXPECT_NEAR(boxes[0].h, 2 * L + 2 * M, 1e-6);
  // The lowest box ends at 0.955 and the others stack upwards from it with gaps of 0.006, so a
  // taller new notice moves the older ones up.
  EXPECT_NEAR(boxes[0].top + boxes[0].h, 0.955f, 1e-6);
  EXPECT_NEAR(boxes[1].top + boxes[1].h, boxes[0].top - 0.006f, 1e-6);
  EXPECT_EQ(boxes[1].barRgba, 0xFF8000FFu);  // warning bar
  EXPECT_EQ(boxes[0].barRgba, 0x00FF00FFu);
  EXPECT_NEAR(boxes[0].w, 0.3f, 1e-6);  // 0.25 * 1.2
  EXPECT_NEAR(boxes[0].x, 0.03f, 1e-6);
  // The text is placed by the middle of its line and lifted by 0.74 of its size, as drawText does
  // without a nudge.
  EXPECT_NEAR(boxes[0].lines[0].y, boxes[0].top + M + L / 2 - 0.74f * S, 1e-6);
}

TEST_F(LogTest, LayoutMovesBesideATallMenuAndFades) {
  ui::pushNotice("x", false);
  ui::NoticeLook l = look();
  l.menuFade = 1.0f;
  // A menu reaching down to 0.9 would cover the stack, which therefore moves to its right.
  l.menuBottom = 0.9f;
  auto boxes = ui::layoutNotices(l);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].x, 0.03f + 0.25f + 0.014f, 1e-6);
  // Age 0: fade-in has barely begun, so the text is not drawn yet.
  EXPECT_TRUE(boxes[0].lines.empty());
  // The lowest byte of an RGBA colour is its alpha.
  EXPECT_EQ(boxes[0].boxRgba & 0xFF, 0u);
  l.menuFade = 0.0f;
  // With the menu faded out its bottom no longer matters, although it is still 0.9.
  EXPECT_NEAR(ui::layoutNotices(l)[0].x, 0.03f, 1e-6);
}

// The stack stays on the screen wherever the menu stands: beside a tall
// menu on its right when that fits, else on its left, else on the side with
// more room; with the menu closed at menu_x, held inside the right edge.
TEST_F(LogTest, TheStackStaysOnTheScreenBesideTheMenu) {
  ui::pushNotice("x", false);
  // A box is 0.3 wide for the 0.25 menu and 0.34 for the 0.34 one. In the fourth case the menu
  // covers 0.32 to 0.66, which leaves 0.326 on the right and 0.306 on the left after the gap.
  // Neither holds 0.34, so the right side wins and x is pulled back to 0.66. In the sixth, 0.75 +
  // 0.3 would pass the right edge, hence 0.7.
  const struct {
    float menuX, menuWidth, fade, x;
  } cases[] = {
      {0.3f, 0.34f, 1.0f, 0.3f + 0.34f + 0.014f},   // right of it
      {0.75f, 0.25f, 1.0f, 0.75f - 0.014f - 0.3f},  // no room on the right: left of it
      {0.66f, 0.34f, 1.0f, 0.66f - 0.014f - 0.34f},
      {0.32f, 0.34f, 1.0f, 1.0f - 0.34f},           // room on neither side: the wider one, held on the screen
      {0.0f, 0.34f, 1.0f, 0.34f + 0.014f},
      {0.75f, 0.25f, 0.0f, 0.7f},                   // closed: at menu_x, held inside
      {0.03f, 0.25f, 0.0f, 0.03f},
  };
  for (const auto& c : cases) {
    ui::NoticeLook l = look();
    l.menuX = c.menuX;
    l.menuWidth = c.menuWidth;
    l.menuFade = c.fade;
    l.menuBottom = 0.9f;
    const auto boxes = ui::layoutNotices(l);
    ASSERT_EQ(boxes.size(), 1u);
    // Names the case in the message of each check below that fails.
    SCOPED_TRACE(testing::Message() << c.menuX << " + " << c.menuWidth << " fade " << c.fade);
    EXPECT_NEAR(boxes[0].x, c.x, 1e-5);
    EXPECT_GE(boxes[0].x, 0.0f);
    EXPECT_LE(boxes[0].x + boxes[0].w, 1.0f + 1e-6f);
  }
}

TEST_F(LogTest, DrawIssuesRectsAndTexts) {
  ui::pushNotice("hello", false);
  // Ages the notices by the given time first, so 0.1 s is enough for the text to be drawn.
  EXPECT_TRUE(ui::drawNotices(0.1, look()));
  EXPECT_EQ(hookdouble::rects().size(), 2u);
  ASSERT_EQ(hookdouble::texts().size(), 1u);
  EXPECT_EQ(hookdouble::texts()[0].text, "hello");
  EXPECT_EQ(hookdouble::texts()[0].align, 0);
  // Empties the recorded calls but not the notice list, so "hello" keeps its age of 0.1.
  hookdouble::reset();
  app::cleanRecording = true;
  EXPECT_FALSE(ui::drawNotices(0.1, look()));
  EXPECT_TRUE(hookdouble::rects().empty());
  // 0.1 from each of the two calls: Clean Recording stops the drawing, not the clock.
  EXPECT_NEAR(ui::noticeList().at(0).age, 0.2, 1e-9);  // still ages
}
