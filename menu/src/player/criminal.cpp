/*
 * Reads and sets two characters' profile, score and condition through game natives, and can hold
 * them in place. The menu rows edit a Character through pointers, then call applyProfile,
 * applyScore or lockChanged. Both apply functions write to the game and then refresh the held
 * values of a locked character, so tick, which compares the game with those values about once a
 * second, doesn't undo the player's own change. The page, the edits and the tick share one state
 * object and ask hasNatives before they call a native.
 */
#include "player/criminal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/native.h"
#include "ui/menu.h"

namespace criminal {

namespace {
constexpr uint64_t kCondition = 0x8E7E5529D775CC9Full, kSetCondition = 0xB99BA0E3611EFFBBull,
                   kScore = 0xDBC5FD94E329B1B7ull, kSetScore = 0x4FA3A918D3A62600ull,
                   kCode = 0x6FD083FFCF8D1155ull;
constexpr uint32_t kHash[2] = {0x257E5BACu, 0x2FE5AF54u};
const char* const kNames[2] = {"Jason", "Lucia"};
const char* const kProfiles[5] = {"Professional", "Hardened", "Violent", "Psycho", "Irredeemable"};
// Each score lies inside the band profile() uses for that index: -26 falls between -41 and -11, so
// it reads back as 1. Index 4 has no score because it is set through the condition.
constexpr float kPickScore[4] = {0.0f, -26.0f, -56.0f, -85.0f};

struct State {
  int natives = -1;  // -1 not decided
  Character chars[2];
  double nextCheck = 0.0;
  std::string text[2];
  double textUntil[2] = {0.0, 0.0};
};
State g;

// The lookups run once and the answer, 0 or 1, is kept until resetState.
bool hasNatives() {
  if (g.natives < 0)
    g.natives = game::hasNative(kCondition) && game::hasNative(kSetCondition) && game::hasNative(kScore) &&
                game::hasNative(kSetScore) && game::hasNative(kCode);
  return g.natives == 1;
}

// The result is cut to 32 bits before it is read as signed, so a negative number survives whatever
// the upper half holds.
int condition(int c) { return (int32_t)(uint32_t)game::invokeNative(kCondition, kHash[c]); }
void setCondition(int c, int v) { game::invokeNative(kSetCondition, kHash[c], (int32_t)v); }
float score(int c) {
  game::begin(kScore);
  game::push(kHash[c]);
  return game::readFloat(game::call());
}
void setScore(int c, float v) { game::invokeNative(kSetScore, kHash[c], std::max(-100.0f, std::min(10.0f, v))); }

// Moves the lock's target to what the game holds now. It must follow every write made for the
// player, or the next tick would put the old values back.
void snapshot(int c) {
  Character& ch = g.chars[c];
  if (!ch.locked) return;
  ch.heldScore = score(c);
  ch.heldCondition = condition(c);
}

std::string fill(const char* templ, const std::string& a) {
  char text[256];
  snprintf(text, sizeof text, i18n::tr(templ).c_str(), a.c_str());
  return text;
}

std::string nowText(int c) {
  const double now = util::now();
  // The text is kept for half a second, so a row drawn each frame doesn't call the natives each
  // time. Setting textUntil to 0 forces a fresh read.
  if (now < g.textUntil[c] && !g.text[c].empty()) return g.text[c];
  g.textUntil[c] = now + 0.5;
  if (!hasNatives()) return g.text[c] = "";
  const float s = score(c);
  if (!std::isfinite(s)) return g.text[c] = "?";
  char text[128];
  snprintf(text, sizeof text, "%s (%.0f)", i18n::tr(kProfiles[profile(c)]).c_str(), s);
  return g.text[c] = text;
}
}  // namespace

Character& character(int c) { return g.chars[c]; }

int profile(int c) {
  // Condition 3 outranks both the code and the score.
  if (condition(c) == 3) return 4;
  switch ((int32_t)(uint32_t)game::invokeNative(kCode, kHash[c])) {
    case 7: return 0;
    case 5: return 1;
    case 4: return 2;
    case 2: return 3;
    default: break;
  }
  // Reached only for a code not listed above. The limits belong to the lower grade: -11 exactly is
  // Hardened, -41 is Violent and -71 is Psycho.
  const float s = score(c);
  if (s > -11.0f) return 0;
  if (s > -41.0f) return 1;
  if (s > -71.0f) return 2;
  return 3;
}

void applyProfile(int c, int index) {
  if (!hasNatives()) {
    util::notify("Criminal Profile needs natives this game build doesn't have");
    return;
  }
  if (index < 0 || index > 4) return;
  if (index == 4) {
    setCondition(c, 3);
  } else {
    // The condition goes first: while it is 3, profile() answers 4 whatever the score is.
    if (condition(c) != 0) setCondition(c, 0);
    setScore(c, kPickScore[index]);
  }
  snapshot(c);
  // Read back from the game, so the message reports what took effect and not what was asked for.
  const int got = profile(c);
  const float s = score(c);
  g.chars[c].score = s;
  g.textUntil[c] = 0.0;
  util::log("criminal: %s -> %s: reads %s, score %.1f, condition %d", kNames[c], kProfiles[index], kProfiles[got],
            s, condition(c));
  const std::string name = i18n::tr(kNames[c]);
  if (got == index)
    util::notify("%s is now %s", name.c_str(), i18n::tr(kProfiles[index]).c_str());
  else
    util::notify("%s's profile didn't change (the game reports %s)", name.c_str(), i18n::tr(kProfiles[got]).c_str());
}

void applyScore(int c) {
  if (!hasNatives()) return;
  // A picked score also ends Irredeemable, but other conditions are left alone here, while
  // applyProfile clears any that isn't 0.
  if (condition(c) == 3) setCondition(c, 0);
  setScore(c, g.chars[c].score);
  snapshot(c);
  g.chars[c].profileIndex = profile(c);
  g.textUntil[c] = 0.0;
}

void lockChanged(int c) {
  Character& ch = g.chars[c];
  if (!ch.locked) return;
  // The row has already set the flag when this runs, so without the natives it is put back to off.
  if (!hasNatives()) {
    ch.locked = false;
    return;
  }
  ch.heldScore = score(c);
  ch.heldCondition = condition(c);
  util::notify("%s's profile locked on %s", i18n::tr(kNames[c]).c_str(), i18n::tr(kProfiles[profile(c)]).c_str());
}

void tick(double now) {
  // With no lock on, nextCheck isn't moved, so a new lock needn't wait a full second for its first
  // check.
  if (now < g.nextCheck || (!g.chars[0].locked && !g.chars[1].locked)) return;
  g.nextCheck = now + 1.0;
  if (!hasNatives()) return;
  for (int c = 0; c < 2; ++c) {
    Character& ch = g.chars[c];
    if (!ch.locked) continue;
    const int cond = condition(c);
    // The condition is put back before the score is read, so a score that moves with it is
    // corrected in the same pass.
    if (cond != ch.heldCondition) {
      util::log("criminal: %s's condition went %d while locked: back to %d", kNames[c], cond, ch.heldCondition);
      setCondition(c, ch.heldCondition);
    }
    const float s = score(c);
    // Small drift is tolerated: with -26 held, -26.4 stays and -26.5 is put back.
    if (std::isfinite(s) && std::fabs(s - ch.heldScore) >= 0.5f) {
      util::log("criminal: %s's score went %.1f while locked: back to %.1f", kNames[c], s, ch.heldScore);
      setScore(c, ch.heldScore);
    }
  }
}

int32_t registerPage() {
  const int32_t index = ui::addPage("Criminal Profile", "criminal_profile");
  ui::page(index).builder = [](ui::Menu& m) {
    m.rows.clear();
    const bool ok = hasNatives();
    for (int c = 0; c < 2; ++c) {
      Character& ch = g.chars[c];
      if (ok) {
        // Each rebuild takes the game's values, so the rows don't show an old pick. The score is
        // rounded to fit the row's step of 1.
        ch.profileIndex = profile(c);
        const float s = score(c);
        if (std::isfinite(s)) ch.score = std::max(-100.0f, std::min(10.0f, std::round(s)));
      }
      const std::string name = i18n::tr(kNames[c]);
      m.addInfo(fill("%s Now", name),
                "This character's profile right now and its score (-100 Psycho to +10 Professional).",
                [c] { return nowText(c); })
          .rowKey(util::formatEnglish("%s Now", kNames[c]));
      if (!ok) m.notInThisBuild();
      // The order of the names must match kProfiles, since the picked position goes to
      // applyProfile as the index.
      m.addList(fill("%s's Profile", name), &ch.profileIndex,
                {"Professional", "Hardened", "Violent", "Psycho", "Irredeemable"},
                fill("Pick a profile and press Enter: %s gets it at once, in the pause menu too. Irredeemable is set "
                     "the same way, and picking another removes it.",
                     name),
                nullptr)
          .rowKey(util::formatEnglish("%s's Profile", kNames[c]))
          .noWrap()
          .noRemember()
          .onEnter([c] { applyProfile(c, g.chars[c].profileIndex); });
      if (!ok) m.notInThisBuild();
      m.addFloat(fill("%s's Score", name), &ch.score, -100.0f, 10.0f, 1.0f, "%.0f",
                 "The exact score: above -11 Professional, -41 to -11 Hardened, -71 to -41 Violent, below -71 "
                 "Psycho.",
                 [c] { applyScore(c); })
          .rowKey(util::formatEnglish("%s's Score", kNames[c]))
          .noRemember();
      if (!ok) m.notInThisBuild();
      m.addToggle(fill("Lock %s's Profile", name), &ch.locked,
                  fill("Keeps %s's profile and score where they are, undoing the game's changes within a second. "
                       "Off: it changes as you play.",
                       name),
                  [c] { lockChanged(c); })
          .rowKey(std::string("Lock ") + kNames[c] + "'s Profile");
      if (!ok) m.notInThisBuild();
    }
  };
  return index;
}

void turnOff() {
  // Only the flags are cleared; the game keeps the profile it has at that moment.
  for (Character& ch : g.chars) ch.locked = false;
}

void resetState() { g = State{}; }

}  // namespace criminal
