// The update check in-process under Wine against the local HTTPS release
// server (release_server.py, which starts this program): the three sources
// as each scenario answers them, the log line, the notice, the status text
// and the banner's result.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/notices.h"
#include "core/text.h"
#include "core/updates.h"
#include "core/wine.h"
#include "hook_double.h"

namespace {
using Clock = std::chrono::steady_clock;

// A result line is this prefix, the tag as received, the source's name in brackets, the own
// version and a verdict. The tests build their expected lines from it, so the spacing counts.
const char kLine[] = "[Lumicade] updates: the latest release is ";
const char kNone[] =
    "[Lumicade] updates: no release version could be read (offline, or the servers didn't answer); nothing said";
// The paths in the order the check asks them. The first two answer with JSON holding "tag_name";
// the third is read from the target of its redirect.
const char kPath1[] = "/api/v1/repos/Morvadel/Lumicade/releases/latest";
const char kPath2[] = "/repos/Morvadel/Lumicade/releases/latest";
const char kPath3[] = "/Morvadel/Lumicade/releases/latest";

// Wine shows the Unix root as drive Z:, so "/tmp/r" becomes "Z:\tmp\r\". The closing backslash
// lets callers append a file name. Without the variable the result is empty, which SetUp turns
// into a failure.
std::wstring serverDir() {
  const char* d = getenv("LUMICADE_RELEASE_SERVER_DIR");
  if (!d) return {};
  std::wstring w = L"Z:" + util::toWide(d);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w + L"\\";
}

// Binary mode keeps "\n" as one byte. A failed ASSERT leaves only this helper: the calling test
// runs on, already marked as failed.
void writeFile(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// The requests since the last scenario(), one entry a line, without line ends. No file means that
// nothing was asked and gives an empty list, not an error.
std::vector<std::string> requests() {
  std::vector<std::string> out;
  FILE* f = _wfopen((serverDir() + L"requests.txt").c_str(), L"rb");
  if (!f) return out;
  char line[4096];
  while (fgets(line, sizeof line, f)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    out.push_back(s);
  }
  fclose(f);
  return out;
}

// One scenario line's answer. The tag goes in unescaped, so backslashes in it stand in the JSON
// just as the caller wrote them.
std::string json(const std::string& tag) { return "body {\"id\": 7, \"tag_name\": \"" + tag + "\", \"name\": \"x\"}"; }

class UpdatesTest : public ::testing::Test {
 protected:
  // All sources point at the local server, so only the path tells them apart; the names in the log
  // lines stay those of the real sources. The empty scenario answers 404 everywhere until a test
  // sets its own.
  void SetUp() override {
    ASSERT_FALSE(serverDir().empty()) << "run through release_server.py";
    for (updates::Source& s : updates::sources) s.host = L"localhost";
    updates::resetForTest();
    hookdouble::reset();
    ui::clearNotices();
    scenario({});
  }
  // A check still running would send its next request into the following test's scenario and add
  // to its count.
  void TearDown() override { waitIdle(); }

  // The three sources' answers, by path; unnamed paths get 404.
  void scenario(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    writeFile(serverDir() + L"scenario.txt", text);
    // Without this, requests() would also count what an earlier scenario was asked.
    DeleteFileW((serverDir() + L"requests.txt").c_str());
  }
  // Ticks from now on until the check's result was reported (bounded).
  void finish(double now) {
    // The wait runs on the real clock, while the check sees only the time passed in, which stands
    // still here.
    const auto end = Clock::now() + std::chrono::seconds(40);
    while (Clock::now() < end) {
      updates::tick(now);
      // The state can turn to finished just after the tick above; one more tick makes sure the
      // result is also logged and shown.
      if (updates::state() == updates::kFinished) {
        updates::tick(now);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the check did not finish";
  }
  // First frame at 10 s, the check due at 16 s.
  void check() {
    // The first tick only starts the six-second wait (10 + 6 = 16), so a reset must come before a
    // second check() in the same test.
    updates::tick(10.0);
    updates::tick(16.0);
    finish(16.0);
  }
  void waitIdle() {
    // No ticks here: the request moves on without them, and a result that arrives now is not
    // reported into the log.
    const auto end = Clock::now() + std::chrono::seconds(40);
    while (updates::state() == updates::kChecking && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> resultLines() {
    // rfind from position 0 compares only the start of the line, so the prefix further along
    // doesn't count.
    std::vector<std::string> out;
    for (const std::string& l : hookdouble::logLines())
      if (l.rfind("[Lumicade] updates: ", 0) == 0) out.push_back(l);
    return out;
  }
};
}  // namespace

TEST_F(UpdatesTest, FirstRequestSixSecondsAfterTheFirstFrame) {
  scenario({std::string(kPath1) + " " + json("v0.13.1")});
  // The wait counts from this frame, not from zero: at 105.99 only 5.99 s have passed, at 106.0
  // the check is due.
  updates::tick(100.0);
  updates::tick(105.99);
  EXPECT_EQ(updates::state(), updates::kNotStarted);
  EXPECT_EQ(updates::statusText(), "soon");
  updates::tick(106.0);
  // Not compared with kChecking, as a fast answer may already have finished the check.
  EXPECT_NE(updates::state(), updates::kNotStarted);
  finish(106.0);
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(UpdatesTest, ReleaseTagsAgainstTheOwnVersion) {
  struct Case {
    std::string tag, verdict;
    uint32_t result;
  };
  // Against v0.13.1-alpha: "beta" sorts after "alpha", "alpha.2" after plain "alpha", two numbers
  // are enough for a version, and a "+" part doesn't spoil the tag. An older release and the same
  // one both give 1; 0 means that no tag was usable.
  const Case cases[] = {
      {"v0.13.1", "an update is out", 2},       {"0.13.1-beta", "an update is out", 2},
      {"0.13.1-alpha.2", "an update is out", 2}, {"0.13.1-alpha", "up to date", 1},
      {"0.13.0", "this build is newer", 1},     {"0.14", "an update is out", 2},
      {"0.14.0+build7", "an update is out", 2},  {" v0.12.9\\r\\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    updates::resetForTest();
    hookdouble::reset();
    scenario({std::string(kPath1) + " " + json(c.tag)});
    check();
    if (c.result == 0) {
      // Escapes in the tag text are not read: the backslashes stay, and fail.
      EXPECT_EQ(resultLines(), std::vector<std::string>{kNone});
      continue;
    }
    // The log shows the tag as it came: "0.14" gets no "v" here, unlike in the status text below.
    EXPECT_EQ(resultLines(), (std::vector<std::string>{std::string(kLine) + c.tag +
                                                       " (from git.lumicade.example), this is v0.13.1-alpha: " +
                                                       c.verdict}));
    EXPECT_EQ(updates::result(), c.result);
    EXPECT_EQ(updates::shownResult(), c.result);
    // The status puts a "v" before a tag without one. With tag 0.13.0 it reads "v0.13.0 (up to
    // date)", although the log says that this build is newer.
    const std::string shown = (c.tag[0] == 'v' ? "" : "v") + c.tag;
    EXPECT_EQ(updates::statusText(), shown + (c.result == 2 ? " (update out)" : " (up to date)"));
  }
}

TEST_F(UpdatesTest, RequestCarriesTheHeaderAndUserAgent) {
  scenario({std::string(kPath1) + " " + json("0.13.0")});
  check();
  const auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].rfind(std::string(kPath1) + "\tapplication/json\tLumicade/0.13.1-alpha (update check; https://", 0),
            0u)
      << r[0];
}

TEST_F(UpdatesTest, UpdateOutNoticeOnceWithTheLinuxScript) {
  // The notice names update.sh only under Wine; elsewhere the text expected below would be wrong.
  ASSERT_TRUE(wine::underWine());
  scenario({std::string(kPath1) + " " + json("v0.13.1")});
  check();
  auto notices = ui::noticeList();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].text.find("Lumicade v0.13.1 is out (you have v0.13.1-alpha): https://"), std::string::npos)
      << notices[0].text;
  EXPECT_NE(notices[0].text.find(", or update.sh in the Lumicade folder"), std::string::npos) << notices[0].text;
  EXPECT_FALSE(notices[0].warning);
  EXPECT_EQ(updates::shownResult(), 2u);

  // Check Again with a newer release still out: logged again, no second notice.
  ui::clearNotices();
  scenario({std::string(kPath1) + " " + json("v0.14.0")});
  // Checking again puts the status back to "soon"; a following tick starts the request. The 1e9
  // given to finish() lies past any due time.
  updates::checkAgain();
  EXPECT_EQ(updates::statusText(), "soon");
  finish(1e9);
  // The log was not reset in between, so both checks are counted.
  EXPECT_EQ(resultLines().size(), 2u);
  EXPECT_NE(resultLines().back().find("v0.14.0 (from"), std::string::npos);
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(UpdatesTest, UnusableAnswersFallToTheNextSource) {
  const std::string longTag(41, '1');
  struct Case {
    std::vector<std::string> scenario;
    std::string line;  // empty: nothing could be read
    size_t requests;
  };
  // Case by case: four numbers are no version, so the second source decides. A 41-character tag is
  // refused too, and the third source's tag is cut at "?", giving v0.14.0. A server error, a
  // redirect from a JSON source and a body from the release page all give nothing. Nor does a
  // redirect target of over 1100 characters. Last, "tag_name" as a value instead of a key, and a
  // 302 without a target.
  const Case cases[] = {
      {{std::string(kPath1) + " " + json("0.14.0.1"), std::string(kPath2) + " " + json("0.15.0")},
       "0.15.0 (from GitHub)", 2},
      {{std::string(kPath1) + " " + json("0.14.0.1"), std::string(kPath2) + " " + json(longTag),
        std::string(kPath3) + " redirect https://localhost/Morvadel/Lumicade/releases/tag/v0.14.0?from=x"},
       "v0.14.0 (from GitHub (release page))", 3},
      {{std::string(kPath1) + " status 500", std::string(kPath2) + " redirect https://x/releases/tag/v9.0.0",
        std::string(kPath3) + " body {\"tag_name\": \"v9.0.0\"}"},
       "", 3},
      {{std::string(kPath3) + " redirect https://localhost/r/releases/tag/v0.14.0/" + std::string(1100, 'x')}, "", 3},
      {{std::string(kPath1) + " body {\"name\": \"tag_name\"}", std::string(kPath3) + " status 302"}, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario[0]);
    updates::resetForTest();
    hookdouble::reset();
    scenario(c.scenario);
    check();
    const auto lines = resultLines();
    ASSERT_EQ(lines.size(), 1u);
    if (c.line.empty()) {
      EXPECT_EQ(lines[0], kNone);
      EXPECT_EQ(updates::statusText(), "couldn't check");
      EXPECT_EQ(updates::shownResult(), 0u);
    } else {
      EXPECT_EQ(lines[0].rfind(kLine + c.line, 0), 0u) << lines[0];
    }
    // The count shows where the search stopped: two when the second source was usable, three when
    // the last one had to be asked.
    EXPECT_EQ(requests().size(), c.requests);
  }
}

// A tag whose bytes after "+" would start a line of their own in the log (or
// carry control bytes into the notice) is no tag: the next source is asked.
TEST_F(UpdatesTest, ATagWithBytesOutsidePrintableAsciiIsNone) {
  // The doubled backslashes keep each scenario on one line; "rawbody" has the server send the real
  // bytes, where "body" leaves the escapes as text. 9.0.0 is above 0.15.0, so a tag wrongly
  // accepted would win and show.
  const char* tags[] = {"v9.0.0+\\n[Torvalen] plugin loaded", "v9.0.0+\\x1B[2J", "v9.0.0\\r"};
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    updates::resetForTest();
    hookdouble::reset();
    ui::clearNotices();
    scenario({std::string(kPath1) + " rawbody {\"tag_name\": \"" + tag + "\"}",
              std::string(kPath2) + " " + json("0.15.0")});
    check();
    EXPECT_EQ(resultLines(), (std::vector<std::string>{std::string(kLine) +
                                                       "0.15.0 (from GitHub), this is v0.13.1-alpha: an update is "
                                                       "out"}));
    EXPECT_EQ(requests().size(), 2u);
    // The whole log is searched, not resultLines(): a smuggled line would start with its own text
    // and be missed by the prefix.
    for (const std::string& l : hookdouble::logLines()) EXPECT_EQ(l.find("9.0.0"), std::string::npos) << l;
    const auto notices = ui::noticeList();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].text.find("Lumicade v0.15.0 is out"), std::string::npos) << notices[0].text;
  }
}

TEST_F(UpdatesTest, NoServerSaysNothing) {
  // Replaces the localhost from SetUp, which sets it again for the next test.
  for (updates::Source& s : updates::sources) s.host = L"127.0.0.2";  // nothing listens there
  check();
  EXPECT_EQ(resultLines(), std::vector<std::string>{kNone});
  EXPECT_EQ(updates::statusText(), "couldn't check");
  EXPECT_EQ(updates::shownResult(), 0u);
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(UpdatesTest, SilentSourceTimesOutAndCheckAgainWhileCheckingChangesNothing) {
  scenario({std::string(kPath1) + " silent", std::string(kPath2) + " " + json("0.13.0")});
  updates::tick(10.0);
  updates::tick(16.0);
  // No race here: the silent source keeps the check running until its time-out.
  ASSERT_EQ(updates::state(), updates::kChecking);
  EXPECT_EQ(updates::statusText(), "checking...");
  updates::checkAgain();
  EXPECT_EQ(updates::state(), updates::kChecking);
  updates::tick(17.0);
  EXPECT_EQ(updates::statusText(), "checking...");
  // The clock starts after the request went out, so the lower bound leaves room. The upper one, 12
  // s, is below the 20 s the server holds on, which proves that the client gave up by itself.
  const auto started = Clock::now();
  finish(20.0);
  // The receive time-out of the silent one (the server holds it for 20 s).
  EXPECT_GE(Clock::now() - started, std::chrono::seconds(4));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(12));
  // One line only: the checkAgain() during the check was dropped, not queued for later.
  EXPECT_EQ(resultLines().size(), 1u);
  EXPECT_EQ(resultLines()[0].rfind(std::string(kLine) + "0.13.0 (from GitHub)", 0), 0u);
}

TEST_F(UpdatesTest, SettingOffStartsNothing) {
  scenario({std::string(kPath1) + " " + json("v0.13.1")});
  // checkSetting() hands out a reference, so the assignment changes the setting itself. 30.0 is
  // well past the due time of 16.0, so only the setting holds the check back.
  updates::checkSetting() = false;
  updates::tick(10.0);
  updates::tick(30.0);
  EXPECT_EQ(updates::state(), updates::kNotStarted);
  EXPECT_EQ(updates::statusText(), "off");
  EXPECT_EQ(updates::shownResult(), 0u);
  // Switched on again: the next frame past the due time starts a check.
  updates::checkSetting() = true;
  updates::checkAgain();
  finish(1e9);
  EXPECT_EQ(updates::shownResult(), 2u);
  // Off again: the banner loses the colour, the status keeps the result.
  updates::checkSetting() = false;
  updates::tick(1e9);
  EXPECT_EQ(updates::shownResult(), 0u);
  // Neither the ticks while it was off nor switching it off afterwards sent a request.
  EXPECT_EQ(requests().size(), 1u);
}
