// The self test's trigger: not before 8 s and the end of the model check, on
// the first frame with a player ped, and the file looked for once.
#include <windows.h>

#include "core/folders.h"
#include "core/format.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "services/featurecalls.h"
#include "services/selftest.h"
#include "services_fixture.h"

namespace {

std::wstring runFile() { return util::dataFolder() + L"selftest.run"; }
void putRunFile() {
  HANDLE h = CreateFileW(runFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
}
std::wstring doneFile() { return util::dataFolder() + L"selftest.done"; }
bool g_checked = false;

struct SelfTestTrigger : svcfx::Services {
  void SetUp() override {
    svcfx::Services::SetUp();
    selftest::resetState();
    settings::resetFeatureCalls();
    g_checked = false;
    settings::featureCalls().allChecked = [] { return g_checked; };
    DeleteFileW(runFile().c_str());
  }
  void TearDown() override {
    // A queued run goes through against the double (nothing there to test).
    while (jobs::runNext()) {
    }
    DeleteFileW(runFile().c_str());
    DeleteFileW(doneFile().c_str());
    selftest::resetState();
    settings::resetFeatureCalls();
    svcfx::Services::TearDown();
  }
};

TEST_F(SelfTestTrigger, WaitsForEightSecondsTheModelCheckAndAPlayer) {
  putRunFile();
  svcfx::pedExists = true;
  struct Step {
    double now;
    bool checked, ped, decided;
  } steps[] = {
      {100.0, true, true, false},   // the first call starts the 8 s
      {107.9, true, true, false},   // not yet 8 s
      {108.5, false, true, false},  // the model check still runs
      {109.0, true, false, false},  // no player ped yet
      {120.0, true, true, true},    // the first frame with everything
  };
  for (const Step& s : steps) {
    g_checked = s.checked;
    svcfx::pedExists = s.ped;
    selftest::tick(s.now);
    EXPECT_EQ(selftest::decided(), s.decided) << s.now;
    EXPECT_EQ(jobs::queued(), s.decided ? 1u : 0u) << s.now;
  }
  selftest::tick(121.0);
  EXPECT_EQ(jobs::queued(), 1u) << "queued once";

  // The run, with an old selftest.done in the way: the file takes its place.
  HANDLE old = CreateFileW(doneFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(old);
  ui::warningNotifications = false;  // the default: the summary shows all the same
  ASSERT_TRUE(jobs::runNext());
  EXPECT_TRUE(svcfx::hasLog("selftest: start (v0.13.1-alpha)"));
  EXPECT_TRUE(svcfx::hasLog(util::format("selftest: done, %d passed, %d failed", selftest::passed(),
                                         selftest::failed())));
  EXPECT_GT(selftest::failed(), 0) << "no game behind the double";
  EXPECT_TRUE(svcfx::hasNotice(util::format("Lumicade self test: %d passed, %d failed (Torvalen.log)",
                                            selftest::passed(), selftest::failed())));
  EXPECT_EQ(GetFileAttributesW(runFile().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(doneFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SelfTestTrigger, WithoutTheFileNothingIsQueuedAndItIsNotLookedForAgain) {
  svcfx::pedExists = true;
  g_checked = true;
  selftest::tick(0.0);
  selftest::tick(9.0);
  EXPECT_TRUE(selftest::decided());
  EXPECT_EQ(jobs::queued(), 0u);
  putRunFile();
  for (double t = 10; t < 20; t += 1) selftest::tick(t);
  EXPECT_EQ(jobs::queued(), 0u) << "a file put there later is seen at the next start";
}

TEST_F(SelfTestTrigger, UnsetModelCheckCountsAsDone) {
  settings::resetFeatureCalls();
  putRunFile();
  svcfx::pedExists = true;
  selftest::tick(0.0);
  selftest::tick(8.0);
  EXPECT_EQ(jobs::queued(), 1u);
}

}  // namespace
