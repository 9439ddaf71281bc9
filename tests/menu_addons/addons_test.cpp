// Admission, lifecycle, faults of every phase and kind, the fault and rate
// rules, the host's settings and the unload of an addon's module.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "addons_fixture.h"
#include "app/wiring.h"
#include "core/listeners.h"
#include "core/ini.h"
#include "core/notices.h"
#include "core/process.h"
#include "hook_double.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

using addonfx::Addons;
using addonfx::setEnv;
using svcfx::hasLog;

namespace {
const char kRejectedId[] = "addon addon_probe.asi: rejected (lumicade_addon_info failed or gave no valid id)";
}

TEST_F(Addons, IdsAreAdmittedOrRejectedByTheirBytes) {
  struct Case {
    const char* id;
    bool in;
  } cases[] = {{"a.b", true},  {"A-1_x", true}, {"", false},    {".a", false},
               {"a.", false},  {"a..b", false}, {"a b", false}, {"a/b", false},
               {"caf\xC3\xA9", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    addons::resetHost();
    hookdouble::reset();
    setEnv("ADDON_PROBE_ID", c.id);
    addons::Addon* a = probe("addon_probe");
    EXPECT_EQ(a != nullptr, c.in);
    EXPECT_EQ(hasLog(kRejectedId), !c.in);
    if (c.in) {
      EXPECT_TRUE(hasLog(std::string("addon ") + c.id + " 1.0 (addon_probe.asi): loaded, 0 page(s)"));
      EXPECT_EQ(a->state, addons::kActive);
    }
  }
}

TEST_F(Addons, ApiVersionsUpTo12AreAdmittedAndGetTheWholeTable) {
  struct Case {
    const char* api;
    bool in;
  } cases[] = {{"1.0", true}, {"1.1", true}, {"1.2", true}, {"0.9", false}, {"1.3", false}, {"2.0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.api);
    addons::resetHost();
    hookdouble::reset();
    setEnv("ADDON_PROBE_API", c.api);
    addons::Addon* a = probe("addon_probe");
    ASSERT_EQ(a != nullptr, c.in);
    if (!c.in) {
      EXPECT_TRUE(hasLog(std::string("addon probe: rejected (built for addon API ") + c.api +
                         ", this Lumicade has 1.2)"));
      continue;
    }
    EXPECT_EQ(a->api.size, 376u);
    EXPECT_EQ(a->api.api_major, 1u);
    EXPECT_EQ(a->api.api_minor, 2u);
    EXPECT_EQ(a->api.ctx, (void*)a);
    EXPECT_STREQ(a->api.menu_version, "0.13.1-alpha");
    void* slots[41];
    memcpy(slots, reinterpret_cast<const char*>(&a->api) + 48, sizeof slots);
    for (int n = 0; n < 41; ++n) EXPECT_NE(slots[n], nullptr) << "slot " << n;
    EXPECT_TRUE(hasLog("addon probe: init, start reason 0, api 1.2, 376 bytes"));
  }
}

TEST_F(Addons, AModuleWithOnlyInitIsLoggedOneWithOnlyInfoIsIgnoredSilently) {
  EXPECT_EQ(probe("addon_initonly"), nullptr);
  EXPECT_TRUE(hasLog("addon addon_initonly.asi: exports lumicade_addon_init but not lumicade_addon_info, so it is "
                     "ignored"));
  hookdouble::reset();
  EXPECT_EQ(probe("addon_infoonly"), nullptr);
  EXPECT_EQ(count("addon"), 0);
}

TEST_F(Addons, ATakenIdIsRefusedUnlessItsHolderIsGone) {
  struct Case {
    int holder;
    bool in;
  } cases[] = {{addons::kActive, false}, {addons::kFailed, false}, {addons::kOff, false},
               {addons::kFaulted, false}, {addons::kGone, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    addons::resetHost();
    hookdouble::reset();
    addons::Addon* good = probe("addon_good");
    ASSERT_NE(good, nullptr);
    good->state = c.holder;
    setEnv("ADDON_PROBE_ID", "good");
    EXPECT_EQ(probe("addon_probe") != nullptr, c.in);
    EXPECT_EQ(hasLog("addon good (addon_probe.asi): rejected, another loaded addon already uses this id"), !c.in);
  }
}

// The hook loaded the addon's file again while its old module stays (it kept
// a hook): both show the same path. The new module replaces the old record,
// which is told as at an unload when it runs; another file with the id is
// still refused, and so is the same module seen again.
TEST_F(Addons, ANewModuleOfTheSameFileReplacesTheOldRecord) {
  const std::wstring shown = L"C:\\game\\mods\\Good.asi";
  struct Case {
    const char* what;
    int holder;         // the old record's state
    bool disabled;      // its id in addon_disabled (its own switch off)
    const wchar_t* as;  // the path the new module shows
    bool sameModule;    // the old record's module seen again
    bool admitted;
    int newState;
  } cases[] = {
      {"running", addons::kActive, false, shown.c_str(), false, true, addons::kActive},
      {"failed", addons::kFailed, false, shown.c_str(), false, true, addons::kActive},
      {"switched off by its own switch", addons::kOff, true, shown.c_str(), false, true, addons::kOff},
      {"faulted", addons::kFaulted, true, shown.c_str(), false, true, addons::kOff},
      {"another file", addons::kActive, false, L"C:\\game\\mods\\Other.asi", false, false, 0},
      {"the same module", addons::kActive, false, shown.c_str(), true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addons::resetHost();
    hookdouble::reset();
    setEnv("ADDON_PROBE_ID", nullptr);
    setEnv("ADDON_PROBE_PAGES", nullptr);
    addons::probeModule(addonfx::load("addon_good"), shown);
    ASSERT_EQ(addons::records().size(), 1u);
    addons::Addon* old = addons::records().front().get();
    old->spawned.push_back({7, 8});
    const int32_t oldPage = old->pages.at(0)->menuPage;
    old->state = c.holder;
    if (c.disabled) addons::options().disabled = {"good"};
    const char kReplacedLine[] = "addon good (Good.asi): loaded again, the copy loaded before is replaced";
    const int shutdowns = count("addon good: shutdown"), inits = count("addon good: init");
    const int rejected = count("rejected"), replaced = count(kReplacedLine);
    setEnv("ADDON_PROBE_ID", "good");
    setEnv("ADDON_PROBE_PAGES", "1");
    addons::probeModule(addonfx::load(c.sameModule ? "addon_good" : "addon_probe"), c.as);
    if (!c.admitted) {
      EXPECT_EQ(addons::records().size(), 1u);
      EXPECT_EQ(old->state, c.holder);
      EXPECT_EQ(count("rejected, another loaded addon already uses this id") - rejected, 1);
      EXPECT_EQ(count("addon good: shutdown"), shutdowns);
      EXPECT_EQ(count(kReplacedLine), replaced);
      continue;
    }
    ASSERT_EQ(addons::records().size(), 2u);
    addons::Addon* fresh = addons::records().back().get();
    EXPECT_EQ(old->state, addons::kReplaced);
    EXPECT_EQ(fresh->state, c.newState);
    EXPECT_EQ(fresh->entry.module, (void*)addonfx::load("addon_probe"));
    EXPECT_EQ(fresh->entry.fileName, "Good.asi");
    EXPECT_EQ(count(kReplacedLine) - replaced, 1);
    EXPECT_EQ(count("addon good: shutdown") - shutdowns, c.holder == addons::kActive ? 1 : 0)
        << "only a running copy is told, as at an unload";
    EXPECT_EQ(count("addon good: init") - inits, c.newState == addons::kActive ? 1 : 0);
    EXPECT_EQ(count("rejected"), rejected);
    // What the old record held is the new one's: its entities and menu pages.
    EXPECT_TRUE(old->spawned.empty());
    EXPECT_EQ(fresh->spawned.size(), 1u);
    EXPECT_TRUE(old->pages.empty());
    if (c.newState == addons::kActive) {
      ASSERT_EQ(fresh->pages.size(), 1u);
      EXPECT_EQ(fresh->pages.at(0)->menuPage, oldPage);
    }
    EXPECT_EQ(addons::loadedCount(), 1);
    addons::options().disabled.clear();
  }
}

// "data\addons\<id>\" is on a case-blind file system: ids that differ only
// in ASCII case are one id, for admission and for addon_disabled.
TEST_F(Addons, IdsThatDifferOnlyInCaseAreOneId) {
  struct Case {
    const char *first, *second;
  } cases[] = {{"Foo", "foo"}, {"foo", "FOO"}, {"a.B-c_D", "A.b-C_d"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    addons::resetHost();
    hookdouble::reset();
    setEnv("ADDON_PROBE_ID", c.first);
    ASSERT_NE(probe("addon_probe"), nullptr);
    setEnv("ADDON_PROBE_ID", c.second);
    EXPECT_EQ(probe("addon_probe"), nullptr);
    EXPECT_TRUE(hasLog(std::string("addon ") + c.second +
                       " (addon_probe.asi): rejected, another loaded addon already uses this id"));
    EXPECT_EQ(addons::records().size(), 1u);
  }
  // addon_disabled names the id in any case; switching it on takes that entry out.
  addons::resetHost();
  addons::options().disabled = {"FOO"};
  setEnv("ADDON_PROBE_ID", "foo");
  addons::Addon* a = probe("addon_probe");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->enabled);
  EXPECT_EQ(a->state, addons::kOff);
  a->enabled = true;
  addons::setEnabled(*a, true);
  EXPECT_TRUE(addons::options().disabled.empty());
  EXPECT_EQ(addons::records().back()->state, addons::kActive);
}

// The version is shown and logged: its control characters go as the name's do.
TEST_F(Addons, TheVersionIsCleanedAsTheNameIs) {
  addons::registerPages();
  setEnv("ADDON_PROBE_VERSION", "1\n[Torvalen] forged\r\x7F");
  addons::Addon* a = probe("addon_probe");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->info.version, "1[Torvalen] forged");
  EXPECT_TRUE(hasLog("addon probe 1[Torvalen] forged (addon_probe.asi): loaded, 0 page(s)"));
  for (const std::string& line : hookdouble::logLines()) {
    EXPECT_EQ(line.find_first_of("\r\n\x7F"), std::string::npos) << line;
    EXPECT_NE(line.rfind("[Torvalen] forged", 0), 0u) << line;
  }
  ui::buildPage(addons::addonsPageId());
  EXPECT_EQ(ui::Row::valueText(ui::page(addons::addonsPageId()).rows.at(0)), "1[Torvalen] forged");
}

TEST_F(Addons, AnEmptyOrControlOnlyNameShowsTheId) {
  for (const char* name : {"", "\x01\x02\x1F"}) {
    addons::resetHost();
    setEnv("ADDON_PROBE_NAME", name);
    addons::Addon* a = probe("addon_probe");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->info.name, "probe");
  }
}

TEST_F(Addons, InitReturning5LeavesItFailedWithItsResult) {
  setEnv("ADDON_PROBE_INIT", "5");
  addons::Addon* a = probe("addon_probe");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->state, addons::kFailed);
  EXPECT_EQ(a->lastError, "init returned 5");
  EXPECT_TRUE(hasLog("addon probe: lumicade_addon_init returned 5, so it is switched off"));
  EXPECT_EQ(addons::loadedCount(), 1);
}

TEST_F(Addons, NoAddonIsAdmittedWhileTheMenuIsUnloaded) {
  app::unloaded = true;
  EXPECT_EQ(probe("addon_good"), nullptr);
  app::unloaded = false;
  EXPECT_TRUE(addons::records().empty());
}

// Each phase faults once in its own way: counted against the phase, logged
// with the fault's text, the addon kept (below the limit) and the game on.
TEST_F(Addons, AFaultInEveryPhaseIsCaughtCountedAndLogged) {
  struct Case {
    const char* dll;
    const char* env;
    const char* phase;
    const char* kind;
    const char* text;
  } cases[] = {
      {"addon_faulty", "ADDON_FAULTY_FAULT", "init", "av", "access violation"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "tick", "ill", "exception 0xC000001D"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "shutdown", "div", "exception 0xC0000094"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "action", "brk", "exception 0x80000003"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "toggle", "badptr", "access violation"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "int", "av", "access violation"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "float", "ill", "exception 0xC000001D"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "list", "div", "exception 0xC0000094"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "text", "brk", "exception 0x80000003"},
      {"addon_faulty", "ADDON_FAULTY_FAULT", "info", "av", "access violation"},
      {"addon_thrower", "ADDON_THROWER_FAULT", "tick", "throw", "exception 0x20474343"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phase) + ":" + c.kind);
    addons::resetHost();
    hookdouble::reset();
    ui::resetPages();
    setEnv(c.env, (std::string(c.phase) + ":" + c.kind).c_str());
    const bool inInit = strcmp(c.phase, "init") == 0;
    if (!inInit) setEnv(c.env, nullptr);
    addons::Addon* a = probe(c.dll);
    ASSERT_NE(a, nullptr);
    setEnv(c.env, (std::string(c.phase) + ":" + c.kind).c_str());
    const std::string id = a->id();
    const std::string phase = c.phase;
    if (phase == "tick") {
      step();
    } else if (phase == "shutdown") {
      a->enabled = false;
      addons::setEnabled(*a, false);
    } else if (!inInit) {
      ui::Menu& m = built(*a);
      const char* label = phase == "action" ? "Good Action" : phase == "toggle" ? "Good Toggle"
                          : phase == "int"  ? "Good Int"    : phase == "float"  ? "Good Float"
                          : phase == "list" ? "Good List"   : phase == "text"   ? "Good Input"
                                                                                : "Good Info";
      ui::Row* r = row(m, label);
      ASSERT_NE(r, nullptr);
      if (phase == "action") {
        ui::Row::activate(*r);
      } else if (phase == "info") {
        EXPECT_EQ(ui::Row::valueText(*r), "");
      } else if (phase == "text") {
        ui::Row::activate(*r);
        ASSERT_TRUE(ui::isTyping());
        ui::insertTypedText("Bob", false);
        tap(VK_RETURN);
      } else {
        ui::Row::adjust(*r, +1);
      }
    }
    EXPECT_TRUE(hasLog("addon " + id + " faulted in " + phase + " (" + c.text + "), 1 in the last 30 s"));
    EXPECT_EQ(a->lastError, phase + ": " + c.text);
    EXPECT_EQ(a->faultTimes.size(), 1u);
    const int expected = inInit ? addons::kFailed : phase == "shutdown" ? addons::kOff : addons::kActive;
    EXPECT_EQ(a->state, expected);
  }
}

TEST_F(Addons, AFaultInItsInfoRejectsTheModuleWithoutCountingIt) {
  setEnv("ADDON_PROBE_FAULT", "addon_info:av");
  EXPECT_EQ(probe("addon_probe"), nullptr);
  EXPECT_TRUE(hasLog(kRejectedId));
  EXPECT_EQ(count("faulted"), 0);
}

TEST_F(Addons, AnInitFaultAtLimitOneLeavesItFaultedAndDisabled) {
  addons::options().faultLimit = 1;
  setEnv("ADDON_FAULTY_FAULT", "init:av");
  addons::Addon* a = probe("addon_faulty");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->state, addons::kFaulted);
  EXPECT_EQ(addons::options().disabled, std::vector<std::string>{"faulty"});
  EXPECT_TRUE(hasLog("addon faulty: lumicade_addon_init faulted, so it is switched off"));
}

TEST_F(Addons, TheThirdFaultSwitchesItOffForGoodAndTheSettingIsKept) {
  addons::Addon* a = probe("addon_faulty");
  ASSERT_NE(a, nullptr);
  setEnv("ADDON_FAULTY_FAULT", "tick:av");
  for (int i = 0; i < 3; ++i) {
    addonfx::clockNow += 1;
    step();
  }
  EXPECT_EQ(a->state, addons::kFaulted);
  EXPECT_FALSE(a->enabled);
  EXPECT_TRUE(hasLog("addon faulty faulted in tick (access violation), 3 in the last 30 s"));
  EXPECT_TRUE(svcfx::hasNotice("Addon Faulty switched off after 3 faults (Settings > Advanced > Addon Settings)"));
  EXPECT_EQ(built(*a).rows.at(0).label, "This addon was switched off after repeated faults");
  // Not called again.
  step();
  EXPECT_EQ(count("faulted in tick"), 3);
  // Kept in settings.ini, read back by a fresh load.
  EXPECT_NE(svcfx::readSettings().find("addon_disabled=faulty\n"), std::string::npos);
  addons::options() = addons::Options{};
  util::Ini ini;
  util::iniParseLines(ini, {"addon_disabled=faulty"});
  addons::loadSettings(ini);
  EXPECT_EQ(addons::options().disabled, std::vector<std::string>{"faulty"});
  // Found again while disabled: switched off.
  addons::resetHost();
  addons::loadSettings(ini);
  hookdouble::reset();
  addons::Addon* again = probe("addon_faulty");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->state, addons::kOff);
  EXPECT_TRUE(hasLog("addon faulty 1.0 (addon_faulty.asi): found, switched off"));
}

TEST_F(Addons, FaultsSlideOutOfTheirWindow) {
  addons::Addon* a = probe("addon_faulty");
  ASSERT_NE(a, nullptr);
  setEnv("ADDON_FAULTY_FAULT", "tick:div");
  const double t0 = addonfx::clockNow;
  struct Case {
    double at;
    int state;
    size_t inWindow;
  } cases[] = {{0, addons::kActive, 1}, {20, addons::kActive, 2}, {45, addons::kActive, 2}, {50, addons::kFaulted, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    addonfx::clockNow = t0 + c.at;
    step();
    EXPECT_EQ(a->state, c.state);
    EXPECT_EQ(a->faultTimes.size(), c.inWindow);
  }
}

TEST_F(Addons, ASlowTickIsLoggedOncePer10Seconds) {
  struct Case {
    int slowMs;
    int lines;
  } cases[] = {{5, 2}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slowMs);
    addons::resetHost();
    hookdouble::reset();
    addons::options().slowMs = c.slowMs;
    setEnv("ADDON_PROBE_TICK_MS", "7");
    ASSERT_NE(probe("addon_probe"), nullptr);
    addonfx::realTime(true);
    step();
    addonfx::clockNow += 5;
    step();
    addonfx::clockNow += 6;
    step();
    addonfx::realTime(false);
    EXPECT_EQ(count("addon probe: tick took"), c.lines);
    if (c.lines) EXPECT_EQ(count(" ms (limit 5 ms)"), c.lines);
  }
}

TEST_F(Addons, LogLinesAndNoticesAreRateLimited) {
  addons::Addon* a = probe("addon_probe");
  ASSERT_NE(a, nullptr);
  hookdouble::reset();
  // Its init wrote the window's first line.
  for (int i = 2; i <= 41; ++i) a->api.write_log(a, 0, ("line " + std::to_string(i)).c_str());
  EXPECT_TRUE(hasLog("addon probe: line 40"));
  EXPECT_FALSE(hasLog("addon probe: line 41"));
  addonfx::clockNow += 10;
  a->api.write_log(a, 1, "later\nline");
  a->api.write_log(a, 7, "worst");
  a->api.write_log(a, -3, nullptr);
  const std::vector<std::string> logs = svcfx::logs();
  ASSERT_GE(logs.size(), 3u);
  EXPECT_EQ(logs[logs.size() - 3], "addon probe: 1 log lines dropped");
  EXPECT_EQ(logs[logs.size() - 2], "addon probe warning: laterline");
  EXPECT_EQ(logs[logs.size() - 1], "addon probe error: worst");

  struct Case {
    int notifyMs;
    int shown;
  } cases[] = {{400, 1}, {0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notifyMs);
    ui::clearNotices();
    addons::options().notifyMs = c.notifyMs;
    addonfx::clockNow += 10;
    a->api.notify_user(a, "first %s notice");
    addonfx::clockNow += 0.1;
    a->api.notify_user(a, "second notice");
    EXPECT_TRUE(svcfx::hasNotice("first %s notice"));
    EXPECT_EQ(svcfx::hasNotice("second notice"), c.shown == 2);
  }
}

TEST_F(Addons, FormatsWithOneAllowedConversionAreKept) {
  struct Case {
    const char* format;
    bool floatRow;
    const char* used;
  } cases[] = {
      {"%5.1f", true, "%5.1f"},         {"Speed %.1f km/h", true, "Speed %.1f km/h"},
      {"%d%%", false, "%d%%"},          {"%-+ 0#2.2i", false, "%-+ 0#2.2i"},
      {"%d and %d", false, "%d"},       {"%ld", false, "%d"},
      {"%100d", false, "%d"},           {"%s", false, "%d"},
      {"", false, "%d"},                {nullptr, true, "%.2f"},
      {"%f", false, "%d"},              {"text", true, "%.2f"},
      {"%e\x01", true, "%.2f"},         {"%123456789012345678901234567890%d", false, "%d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "(null)");
    const std::string got = c.floatRow ? addons::checkFormat(c.format, "fFgGeE", "%.2f")
                                       : addons::checkFormat(c.format, "di", "%d");
    EXPECT_EQ(got, c.used);
  }
}

TEST_F(Addons, SettingsAreClampedOnLoadAndWrittenInTheirOrder) {
  util::Ini ini;
  util::iniParseLines(ini, {"addon_max_items=3", "addon_fault_window=1000", "addon_disabled= a , ,b ,",
                            "addons_enabled=7", "addon_slow_ms=x"});
  addons::loadSettings(ini);
  const addons::Options& o = addons::options();
  EXPECT_EQ(o.maxItems, 8);
  EXPECT_EQ(o.faultWindow, 120);
  EXPECT_EQ(o.slowMs, 5);
  EXPECT_TRUE(o.enabled);
  EXPECT_EQ(o.disabled, (std::vector<std::string>{"a", "b"}));
  util::Ini out;
  addons::saveSettings(out);
  std::string keys;
  for (const auto& [k, v] : out.pairs) keys += k + "=" + v + ";";
  EXPECT_EQ(keys,
            "addons_enabled=1;addon_job_cap=8;addon_fault_limit=3;addon_fault_window=120;addon_slow_ms=5;"
            "addon_max_items=8;addon_max_pages=32;addon_max_subscriptions=32;addon_max_events=64;"
            "addon_notify_ms=400;addon_log_lines=40;addon_max_data=2000;addon_max_spawns=64;addon_save_values=1;"
            "addon_disabled=a,b;");
}

TEST_F(Addons, GuardedCallCountsAnExceptionWhoseCodeReadsZeroAsOne) {
  struct Case {
    void (*fn)(void*);
    uint32_t code;
  } cases[] = {
      {[](void*) {}, 0},
      {[](void*) { RaiseException(0, EXCEPTION_NONCONTINUABLE, 0, nullptr); }, 1},
      {[](void*) { RaiseException(0xE0001234, EXCEPTION_NONCONTINUABLE, 0, nullptr); }, 0xE0001234},
  };
  for (const Case& c : cases) EXPECT_EQ(addons::guardedCall(c.fn, nullptr), c.code);
}

// Switching off, on, the master switch and the unload of the menu.
TEST_F(Addons, SwitchingOffAndOnRestartsItAsANewRecord) {
  addons::Addon* a = probe("addon_good");
  ASSERT_NE(a, nullptr);
  a->spawned.push_back({7, 8});
  a->enabled = false;
  addons::setEnabled(*a, false);
  EXPECT_EQ(a->state, addons::kOff);
  EXPECT_TRUE(hasLog("addon good: shutdown"));
  EXPECT_TRUE(hasLog("addon good: switched off"));
  EXPECT_EQ(addons::options().disabled, std::vector<std::string>{"good"});
  EXPECT_EQ(built(*a).rows.at(0).label, "This addon is switched off");
  const int32_t oldPage = a->pages.at(0)->menuPage;
  a->enabled = true;
  addons::setEnabled(*a, true);
  EXPECT_EQ(a->state, addons::kReplaced);
  addons::Addon* fresh = addons::records().back().get();
  EXPECT_EQ(fresh->state, addons::kActive);
  EXPECT_EQ(fresh->api.start_reason, 3u);
  EXPECT_TRUE(hasLog("addon good: init, start reason 3, api 1.2, 376 bytes"));
  ASSERT_EQ(fresh->spawned.size(), 1u);
  EXPECT_TRUE(addons::options().disabled.empty());
  // The old record's pages went; its menu pages are the new record's.
  EXPECT_TRUE(a->pages.empty());
  EXPECT_EQ(fresh->pages.at(0)->menuPage, oldPage);
  EXPECT_EQ(built(*fresh).rows.at(0).label, "Good Action");
  EXPECT_EQ(addons::loadedCount(), 1);
}

// The restarted record takes over its predecessor's menu pages: switching an
// addon off and on again makes no new ones, and the old pages and items go.
TEST_F(Addons, OffAndOnAgainLeavesTheMenusPageCountWhereItWas) {
  setEnv("ADDON_PROBE_PAGES", "10");
  addons::Addon* a = probe("addon_probe");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->pages.size(), 10u);
  auto cycle = [] {
    addons::Addon* r = addons::records().back().get();
    r->enabled = false;
    addons::setEnabled(*r, false);
    r->enabled = true;
    addons::setEnabled(*r, true);
    addons::tick(addonfx::clockNow, 1.0f / 60);
  };
  cycle();
  const int32_t pages = ui::pageCount();
  const int32_t first = addons::records().back()->pages.at(0)->menuPage;
  for (int i = 0; i < 100; ++i) cycle();
  EXPECT_EQ(ui::pageCount(), pages);
  addons::Addon* now = addons::records().back().get();
  ASSERT_EQ(now->state, addons::kActive);
  ASSERT_EQ(now->pages.size(), 10u);
  EXPECT_EQ(now->pages[0]->menuPage, first);
  EXPECT_EQ(built(*now, 9).rows.at(0).label, "Probe Action");
  EXPECT_EQ(ui::page(now->pages[9]->menuPage).title, "Probe 10");
  for (const auto& r : addons::records()) {
    if (r->state == addons::kReplaced) {
      EXPECT_TRUE(r->pages.empty());
    }
  }

  // A start that makes fewer pages leaves the rest as the notice, for a
  // later start to take again.
  const int32_t last = now->pages[9]->menuPage;
  setEnv("ADDON_PROBE_PAGES", "3");
  cycle();
  ASSERT_EQ(addons::records().back()->pages.size(), 3u);
  ui::buildPage(last);
  EXPECT_EQ(ui::page(last).rows.at(0).label, "This addon is no longer loaded");
  setEnv("ADDON_PROBE_PAGES", "10");
  cycle();
  EXPECT_EQ(addons::records().back()->pages.at(9)->menuPage, last);
  EXPECT_EQ(ui::pageCount(), pages);
}

// The table may be used only on the host's thread, inside its calls into the
// addon: from anywhere else every slot answers as for an addon not running.
TEST_F(Addons, CallsFromAnotherThreadAreRefusedAndLoggedOnce) {
  addons::Addon* a = probe("addon_good");
  ASSERT_NE(a, nullptr);
  const AddonApi* api = &a->api;
  const uint32_t first = (1u << 25) | 1u;
  std::atomic<int> taken{0};
  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int i = 0; i < 10000; ++i) {
      // Each slot's answer for an addon that is not running.
      if (api->set_label(a, first, "From a thread") != 3) ++taken;
      api->notify_user(a, "From a thread");
      if (api->add_action(a, 1, "From a thread", "", nullptr, nullptr) != 0) ++taken;
      if (api->unsubscribe_event(a, 12345) != 8) ++taken;
    }
    done = true;
  });
  while (!done) step();
  other.join();
  step();
  EXPECT_EQ(taken.load(), 0);
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
  EXPECT_EQ(a->state, addons::kActive);
  EXPECT_TRUE(a->faultTimes.empty());
  ASSERT_EQ(a->pages.at(0)->items.size(), 9u);
  EXPECT_EQ(a->pages[0]->items[0]->label, "Good Action");
  EXPECT_FALSE(svcfx::hasNotice("From a thread"));
  EXPECT_EQ(count("addon good: first tick"), 1) << testing::PrintToString(hookdouble::logLines());
  EXPECT_EQ(count("addon good: refused a call of its table made outside Lumicade's calls into it"), 1);

  // On the host's own thread outside every call into addon code (another
  // fiber, a thread of the game) as well, logged at once.
  addons::Addon* probed = probe("addon_probe");
  ASSERT_NE(probed, nullptr);
  addons::leaveCall(addons::CallSite{});
  EXPECT_EQ(probed->api.add_page(probed, "Stray"), 0u);
  EXPECT_EQ(probed->api.set_tick(probed, nullptr, nullptr), 8);
  addons::enterCall();
  EXPECT_TRUE(probed->pages.empty());
  EXPECT_NE(probed->tick, nullptr);
  EXPECT_EQ(count("addon probe: refused a call of its table"), 1);
}

TEST_F(Addons, TheMasterSwitchStopsEveryAddonAndStartsThoseSwitchedOn) {
  addons::options().enabled = false;
  addons::Addon* good = probe("addon_good");
  addons::Addon* faulty = probe("addon_faulty");
  ASSERT_TRUE(good && faulty);
  EXPECT_EQ(good->state, addons::kOff);
  EXPECT_TRUE(hasLog("addon good 1.0 (addon_good.asi): found, switched off"));
  faulty->enabled = false;
  addons::options().enabled = true;
  addons::applyMasterSwitch();
  EXPECT_EQ(good->state, addons::kReplaced);
  EXPECT_EQ(faulty->state, addons::kOff);
  addons::Addon* running = addons::records().back().get();
  EXPECT_EQ(running->id(), "good");
  EXPECT_EQ(running->api.start_reason, 3u);
  addons::options().enabled = false;
  hookdouble::reset();
  addons::applyMasterSwitch();
  EXPECT_EQ(running->state, addons::kOff);
  EXPECT_TRUE(hasLog("addon good: shutdown"));
}

TEST_F(Addons, UnloadingTheMenuShutsDownTheRunningAddons) {
  addons::Addon* good = probe("addon_good");
  setEnv("ADDON_PROBE_INIT", "2");
  addons::Addon* failed = probe("addon_probe");
  ASSERT_TRUE(good && failed);
  hookdouble::reset();
  addons::shutdownAll();
  EXPECT_TRUE(hasLog("addon good: shutdown"));
  EXPECT_EQ(good->state, addons::kGone);
  EXPECT_EQ(failed->state, addons::kFailed);
}

TEST_F(Addons, UnregisteringInsideTheHostLeavesItGoneWithoutShutdown) {
  addons::Addon* a = probe("addon_good");
  ASSERT_NE(a, nullptr);
  hookdouble::reset();
  EXPECT_EQ(a->api.unregister_addon(a), 0);
  EXPECT_EQ(a->state, addons::kGone);
  EXPECT_TRUE(hasLog("addon good: unregistered"));
  EXPECT_EQ(a->api.unregister_addon(a), 8);
  EXPECT_EQ(count("shutdown"), 0);
}

// The module of the probe fixture is unloaded (and loaded again after).
TEST_F(Addons, AnUnloadedModuleIsNoticedWithinASecondAndItsCallsCountNothing) {
  for (bool beforeCheck : {false, true}) {
    SCOPED_TRACE(beforeCheck);
    addons::resetHost();
    addons::Addon* a = probe("addon_probe");
    ASSERT_NE(a, nullptr);
    step();  // the first module check
    const HMODULE m = static_cast<HMODULE>(a->entry.module);
    while (GetModuleHandleW(addonfx::pathOf("addon_probe").c_str())) FreeLibrary(m);
    hookdouble::reset();
    addonfx::clockNow += beforeCheck ? 0.5 : 1.0;
    step();  // before the check: the tick faults into the unloaded module
    EXPECT_EQ(a->state, addons::kGone);
    EXPECT_TRUE(hasLog("addon probe: its module was unloaded"));
    EXPECT_EQ(count("faulted"), 0);
    EXPECT_TRUE(a->faultTimes.empty());
    EXPECT_TRUE(addons::options().disabled.empty());
    addonfx::clockNow += 2;
    step();
    EXPECT_EQ(count("its module was unloaded"), 1);
  }
}

TEST_F(Addons, TheScanDropsRecordsWhoseModuleIsNoLongerLoaded) {
  addons::Addon* good = probe("addon_good");
  addons::Addon* probeRecord = probe("addon_probe");
  ASSERT_TRUE(good && probeRecord);
  hookdouble::reset();
  addons::dropGoneModules({good->entry.module});
  EXPECT_EQ(good->state, addons::kActive);
  EXPECT_EQ(probeRecord->state, addons::kGone);
  EXPECT_TRUE(hasLog("addon probe: its module is gone"));
  addons::dropGoneModules({});
  EXPECT_EQ(count("its module is gone"), 2);
  // Gone, its id no longer blocks a new record of it.
  EXPECT_NE(probe("addon_probe"), nullptr);
}

TEST_F(Addons, TheAppWiresTheScanAndTheSettingsKeysToTheHost) {
  settings::keyKeepers() = settings::KeyKeepers{};
  game::clearListeners();
  app::wire();
  svcfx::writeSettings("addon_fault_limit=7\naddons_enabled=0\n");
  settings::load();
  EXPECT_EQ(addons::options().faultLimit, 7);
  EXPECT_FALSE(addons::options().enabled);
  settings::save();
  EXPECT_NE(svcfx::readSettings().find("addon_max_items=128\n"), std::string::npos);
  const HMODULE m = addonfx::load("addon_good");
  game::listeners().moduleFound.tell(static_cast<void*>(m), addonfx::pathOf("addon_good"));
  ASSERT_EQ(addons::records().size(), 1u);
  EXPECT_EQ(addons::records()[0]->state, addons::kOff);
  game::listeners().modulesScanned.tell(std::vector<void*>{});
  EXPECT_EQ(addons::records()[0]->state, addons::kGone);
  game::clearListeners();
}

// The teardown at process end leaves the calls' slot alone: FlsFree takes the
// process's fiber-local lock, which a thread the exit killed may hold.
TEST(AddonCallSlot, IsKeptAtProcessEnd) {
  const addons::CallSite outer = addons::enterCall();
  addons::endCallSlot(true);
  const addons::CallSite inner = addons::enterCall();
  EXPECT_EQ(inner.depth, outer.depth + 1) << "the slot was given back";
  addons::leaveCall(inner);
  addons::leaveCall(outer);
}
