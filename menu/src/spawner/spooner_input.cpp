// Spooner Mode's input: the pad with its dead zones and curves, the bound
// keys, the left and right buttons, the wheel and its stand-ins, the
// shoulder taps and repeats, and the single-key actions.
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/log.h"
#include "core/world.h"
#include "spawner/spooner.h"
#include "spawner/spooner_natives.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/nav.h"
#include "ui/pads.h"

namespace spooner {

namespace {
// Turns the pad, mouse and keyboard into selections, drags, turns, speed changes and single
// actions on the shared mode state. readPad has to run once a frame before the rest, because press
// edges compare its new buttons with those of the frame before. pointerInput then handles
// grabbing, selecting and everything that steps, and actionKeys the actions that fire once per
// press. Each keeps its own held marks between frames, so calling one twice in a frame loses or
// distorts edges.
constexpr uint16_t kDpadUp = 0x0001, kDpadDown = 0x0002, kDpadLeft = 0x0004, kDpadRight = 0x0008;
constexpr uint16_t kStart = 0x0010, kView = 0x0020, kLeftThumb = 0x0040, kRightThumb = 0x0080;
constexpr uint16_t kLB = 0x0100, kRB = 0x0200, kA = 0x1000, kB = 0x2000, kX = 0x4000, kY = 0x8000;
constexpr int kSpoonerHotkey = 10;

ModeState& g = mode();

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Held now and not used up.
bool padHeld(uint16_t mask) { return (g.buttons & mask) && !(g.consumed & mask); }
bool padPressed(uint16_t mask) { return padHeld(mask) && !(g.lastButtons & mask); }
// While the browser is open or a hotkey combination is held, the pad's buttons belong to those,
// not to the selection.
bool padMayAct() { return g.padPresent && !browserOpen() && !padComboHeld(); }

bool comboHeld(int hotkey) {
  const int combo = ui::hotkeyPadCombo(hotkey);
  // Without the zero check an unset combination would count as held, since no buttons at all match
  // a mask of 0.
  return combo != 0 && (g.buttons & combo) == combo;
}

// The action's press edge against the frame before; the mark keeps the
// state between frames.
bool pressedEdge(int action) {
  // Updates the mark as it reads, so a second call in the same frame returns false.
  const bool now = actionHeld(action);
  bool& before = actionHeldMark(action);
  const bool edge = now && !before;
  before = now;
  return edge;
}

// A d-pad button: the press, then every 0.1 s after 0.35 s.
int dpadStep(uint16_t mask, bool& wasHeld, double& next, double now) {
  const bool down = padHeld(mask);
  int step = 0;
  if (down && !wasHeld) {
    step = 1;
    next = now + 0.35;
  } else if (down && now >= next) {
    step = 1;
    next = now + 0.1;
  }
  wasHeld = down;
  return step;
}

void setSelection(const Entity& e) {
  // Pages are marked for a rebuild only when the selection really changes.
  if (g.selection != e) g.pagesDirty = true;
  g.selection = e;
}

void scaleSpeed(float factor) { settings().speed = clampf(settings().speed * factor, 0.05f, 20.0f); }
}  // namespace

// One round dead zone for both axes together, which keeps the stick's direction. Half deflection
// along x gives t = (0.5 - 0.16) / 0.84 = 0.40 and an output of about 0.22; full deflection gives
// 1. Corners that reach beyond length 1 are capped.
void shapeLeftStick(int rawX, int rawY, float* outX, float* outY) {
  const float x = rawX / 32767.0f, y = rawY / 32767.0f;
  const float len = std::sqrt(x * x + y * y);
  const float m = std::min(1.0f, len);
  if (m <= 0.16f) {
    *outX = *outY = 0;
    return;
  }
  const float t = std::min(1.0f, (m - 0.16f) / 0.84f);
  const float c = (0.55f * t * t + 0.45f) * t;
  *outX = x / len * c;
  *outY = y / len * c;
}

// Each axis has its own dead zone, so a slight sideways drift does not bend a vertical look. Half
// deflection gives about 0.19.
float shapeRightAxis(int raw) {
  const float a = clampf(raw / 32767.0f, -1, 1);
  if (std::fabs(a) <= 0.14f) return 0;
  const float t = std::min(1.0f, (std::fabs(a) - 0.14f) / 0.86f);
  const float c = (0.65f * t * t + 0.35f) * t;
  return a < 0 ? -c : c;
}

float shapeTrigger(int raw) {
  const float v = raw / 255.0f;
  // Only cut off, not rescaled: 20 of 255 gives 0, and 21 gives 0.082 straight away.
  return v <= 0.08f ? 0 : v;
}

void readPad() {
  g.lastButtons = g.buttons;
  pads::PadState s{};
  // With no pad everything is zeroed, so a button held as the pad goes away does not stay held.
  if (!util::readPadState(s)) {
    g.padPresent = false;
    g.buttons = 0;
    g.consumed = 0;
    g.leftX = g.leftY = g.rightX = g.rightY = g.leftTrigger = g.rightTrigger = 0;
    return;
  }
  g.padPresent = true;
  // A used-up button stays ignored until it is let go; then its mark is dropped and the next press
  // counts.
  g.consumed &= s.buttons;
  g.buttons = s.buttons;
  shapeLeftStick(s.leftX, s.leftY, &g.leftX, &g.leftY);
  g.rightX = shapeRightAxis(s.rightX);
  g.rightY = shapeRightAxis(s.rightY);
  g.leftTrigger = shapeTrigger(s.leftTrigger);
  g.rightTrigger = shapeTrigger(s.rightTrigger);
  const float sticks = std::fabs(g.leftX) + std::fabs(g.leftY) + std::fabs(g.rightX) + std::fabs(g.rightY);
  if (g.buttons != g.lastButtons || sticks > 0.2f || g.leftTrigger + g.rightTrigger > 0.2f) g.padInUse = true;
}

// Uses up all buttons held now, so the press that led here does not trigger something else as
// well.
void consumePad() { g.consumed |= g.buttons; }

bool actionHeld(int action) {
  const int vk = actionKey(action);
  // An unbound action has key 0. While text is being typed, no action counts as held.
  if (vk == 0 || g.typing) return false;
  if (vk >= 16 && vk <= 18) {
    // Shift, Ctrl and Alt also have separate left and right codes, so 17 (Ctrl) checks 162 and 163
    // too.
    const int left = 160 + (vk - 16) * 2;
    return ui::keyDown(vk) || ui::keyDown(left) || ui::keyDown(left + 1);
  }
  // The mouse buttons other than 3 are read through the same keyDown that pointerInput uses for
  // left and right.
  if (vk >= 1 && vk <= 6 && vk != 3) return keyDown(vk);
  return ui::keyDown(vk);
}

bool actionHeld(const char* id) {
  const int i = actionIndex(id);
  return i >= 0 && actionHeld(i);
}

bool padComboHeld() { return comboHeld(0) || comboHeld(kSpoonerHotkey); }

bool padTurnMode() {
  return g.active && g.padPresent && !browserOpen() && !ui::isOpen() && (padHeld(kLB) || padHeld(kRB)) &&
         (g.dragging || selectedRecord() != nullptr);
}

bool padRepeatStep(PadRepeat& r, uint16_t mask, double now) {
  if (padHeld(mask)) {
    if (!r.held) {
      r.held = r.valid = true;
      r.fired = false;
      r.next = now + 0.3;
      return false;
    }
    // Another button or the right stick used meanwhile means the shoulder serves as a modifier, so
    // this hold gives no more steps. The other shoulder does not count.
    const uint16_t others = (uint16_t)(g.buttons & ~g.lastButtons & ~(kLB | kRB));
    if (others != 0 || std::fabs(g.rightX) + std::fabs(g.rightY) > 0.05f) r.valid = false;
    if (r.valid && now >= r.next) {
      r.fired = true;
      r.next = now + 0.1;
      return true;
    }
    return false;
  }
  if (!r.held) return false;
  r.held = false;
  return r.valid && !r.fired;
}

void pointerInput(double now) {
  const bool padActs = padMayAct();
  const bool mouseLeft = keyDown(1), mouseRight = keyDown(2);
  if (mouseLeft || mouseRight) g.padInUse = false;
  const bool left = mouseLeft || (!browserOpen() && actionHeld("grab")) || (padActs && padHeld(kA));
  const bool right = mouseRight || (padActs && padHeld(kB));
  // Edges must be taken before leftHeld and rightHeld are overwritten below.
  const bool leftPress = left && !g.leftHeld, leftRelease = !left && g.leftHeld;
  const bool rightPress = right && !g.rightHeld;
  g.leftHeld = left;
  g.rightHeld = right;

  int w = 0;
  // Both keys together cancel out to 0. A single one steps at once, again after 0.35 s, then every
  // 0.08 s.
  const int k = browserOpen() ? 0 : (actionHeld("nearer") ? 1 : 0) - (actionHeld("farther") ? 1 : 0);
  if (k != g.stepKeys && k != 0) {
    w += k;
    g.stepKeysNext = now + 0.35;
  } else if (k != 0 && now >= g.stepKeysNext) {
    w += k;
    g.stepKeysNext = now + 0.08;
  }
  g.stepKeys = k;
  // Takes the notches and clears the counter in one step, so none added in between are lost.
  const int wheel = g.wheel.exchange(0);
  if (wheel != 0) g.padInUse = false;
  if (browserOpen())
    browser().wheelRows += wheel;
  else
    w += wheel;

  int s = 0;
  if (padActs) {
    w += dpadStep(kDpadUp, g.dpadUpHeld, g.dpadUpNext, now) - dpadStep(kDpadDown, g.dpadDownHeld, g.dpadDownNext, now);
    s = (padRepeatStep(g.rb, kRB, now) ? 1 : 0) - (padRepeatStep(g.lb, kLB, now) ? 1 : 0);
  } else {
    // Forgets a half-finished shoulder press, so it cannot complete as a tap once the pad may act
    // again.
    g.lb = PadRepeat{};
    g.rb = PadRepeat{};
  }

  if (leftPress) {
    g.pressing = true;
    g.pressTime = now;
    if (!g.pointed.zero()) {
      g.pressCandidate = g.pointed;
    } else if (!g.recentPointed.zero() && now - g.recentPointedAt < 0.25 && game::entityExists(g.recentPointed)) {
      // Something pointed at less than 0.25 s ago still counts, which forgives a slight slip off a
      // small target.
      g.pressCandidate = g.recentPointed;
    } else {
      g.pressCandidate = Entity{};
    }
    g.pressYaw = g.yaw;
    g.pressPitch = g.pitch;
  }
  // A press becomes a drag after 0.2 s or once the camera has turned by more than 0.01 radians;
  // anything shorter is a click, handled on release.
  if (g.pressing && !g.dragging && left && !g.pressCandidate.zero() && game::entityExists(g.pressCandidate) &&
      (now - g.pressTime > 0.2 || std::fabs(g.pitch - g.pressPitch) + std::fabs(g.yaw - g.pressYaw) > 0.01f))
    grab(g.pressCandidate);
  if (leftRelease) {
    if (g.dragging) {
      drop();
    } else if (g.pressing) {
      if (!g.pressCandidate.zero() && game::entityExists(g.pressCandidate)) {
        track(g.pressCandidate, false, false);
        setSelection(g.pressCandidate);
      } else {
        // A click on nothing clears the selection.
        setSelection(Entity{});
      }
    }
    g.pressing = false;
  }
  if (rightPress && !g.dragging) setSelection(Entity{});

  const float turnStep = turnStepDegrees();
  if (s != 0) {
    // The shoulders turn what is selected or dragged, and change the flying speed only when there
    // is nothing to turn.
    if (!g.dragging && selectedRecord() == nullptr)
      scaleSpeed(std::pow(1.25f, (float)s));
    else
      turnSelection(2, -turnStep * s);
  }
  if (w != 0) {
    const bool yawKey = actionHeld("yaw"), pitchKey = actionHeld("pitch"), rollKey = actionHeld("roll");
    if (yawKey || pitchKey || rollKey) {
      // If several turn keys are held, yaw goes before pitch and pitch before roll.
      turnSelection(yawKey ? 2 : pitchKey ? 0 : 1, w * turnStep);
    } else if (g.dragging) {
      // Each notch changes the distance by 12 percent: from 10, two notches give about 12.5.
      g.dragDistance = clampf(g.dragDistance * std::pow(1.12f, (float)w), 0.5f, 400.0f);
    } else {
      scaleSpeed(std::pow(1.25f, (float)w));
    }
  }
}

void actionKeys(bool menuOpen, double now) {
  bool edge[kActionCount];
  // Edges are taken for all actions even when the menu is open, so a key held while it closes is
  // not seen as a new press.
  for (int i = 0; i < kActionCount; ++i) edge[i] = pressedEdge(i);
  if (menuOpen) return;
  const auto fired = [&](const char* id) {
    const int i = actionIndex(id);
    return i >= 0 && edge[i];
  };
  const int browserKey = actionKey(actionIndex("browser"));
  if (browserOpen()) {
    const bool types = browserKey == ' ' || (browserKey >= '0' && browserKey <= '9') ||
                       (browserKey >= 'A' && browserKey <= 'Z') || browserKey == 189 || browserKey == 190;
    // A key that also types a character belongs to the search, so it opens the browser but does
    // not close it.
    if (fired("browser") && !types) setBrowserOpen(false);
    return;
  }
  if (fired("browser") || (g.padPresent && !padComboHeld() && padPressed(kY))) {
    setBrowserOpen(true);
    // Other actions pressed in the same frame are dropped.
    return;
  }
  bool ground = fired("ground"), freeze = fired("freeze"), level = fired("level"), copy = fired("copy"),
       attach = fired("attach");
  if (g.padPresent && !padComboHeld()) {
    ground = ground || padPressed(kX);
    freeze = freeze || padPressed(kStart);
    level = level || padPressed(kRightThumb);
    copy = copy || padPressed(kDpadLeft);
    attach = attach || padPressed(kDpadRight);
    if (padPressed(kLeftThumb)) {
      g.fast = !g.fast;
      util::notify(g.fast ? "Spooner: fast (x4)" : "Spooner: normal speed");
    }
    if (padPressed(kView)) {
      if (selectedRecord() == nullptr) {
        // On the pad, deleting takes two presses within 1.5 s; the bound delete key further down
        // acts at once.
        util::notify("Select something first");
      } else if (g.lastDeletePress > 0 && now - g.lastDeletePress <= 1.5) {
        g.lastDeletePress = 0;
        deleteSelected();
      } else {
        g.lastDeletePress = now;
        util::notify("Press %s again to delete it", ui::padButtonName(kView).c_str());
      }
    }
  }
  if (ground) groundSelected();
  if (freeze) {
    if (Tracked* r = selectedRecord()) {
      r->frozen = !r->frozen;
      // For an attached record only the flag changes; the game is not told here.
      if (r->attachedTo.zero()) call::word(nid::kFreeze, r->entity, r->frozen);
      util::notify("%s: %s", r->name.c_str(), r->frozen ? "frozen" : "free (physics)");
    } else {
      util::notify("Select something first");
    }
  }
  if (level) levelSelected();
  if (fired("delete")) deleteSelected();
  if (copy) {
    if (const Tracked* r = selectedRecord())
      duplicate(*r);
    else
      util::notify("Select something to copy");
  }
  if (fired("again")) spawnAgain();
  if (attach) attachKey();
}

}  // namespace spooner
