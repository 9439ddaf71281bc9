// Hotkey rows and the capture results.
#include "services/hotkeyrows.h"

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "services/keybinds.h"
#include "services/settings.h"
#include "ui/keycapture.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace settings {

namespace {
constexpr int kInsert = 45;
constexpr int kMenuButtons = 0x300F;
// Set before a capture starts, because the callback gets only a code and must read the hotkey's id
// from here. -1 means that no hotkey capture is recorded.
int g_captured = -1;

std::string trName(int id) { return i18n::tr(ui::hotkeyName(id)); }
std::string keyName(int vk) { return ui::bindKeyName(vk); }
std::string comboWords(int mask) { return ui::padComboName(mask, false); }

// The capture's callback: the result for the hotkey whose capture ran.
void onHotkeyCaptured(int code) { applyCapturedHotkey(g_captured, code); }
}  // namespace

int capturedHotkey() { return g_captured; }

void addHotkeyRow(int32_t page, int id, const std::string& label) {
  // A page number outside the menu adds no row, so the ui::page call below has a valid index.
  if (page < 0 || page >= ui::pageCount()) return;
  const std::string help = util::format(
      "The %s hotkey. Press this, then a key, or hold one pad button and press another. Esc: no key. Right: back "
      "to automatic.",
      trName(id).c_str());
  // The help text is made once, here, while the value is worked out again by hotkeyText on demand.
  // The lambdas hold the id by value and so don't depend on this call's arguments.
  ui::page(page)
      .addAction(label, help, [id] { startHotkeyCapture(id); })
      .value([id] { return hotkeyText(id); })
      .onRight([id] { clearHotkey(id); }, "Clear Hotkey")
      .noRemember();
}

void addHotkeyRowFor(int32_t page, int id, const char* label) { addHotkeyRow(page, id, label ? label : ""); }

// The result comes back through onHotkeyCaptured to applyCapturedHotkey, which does the checks and
// the saving. Nothing about the hotkey changes before that.
void startHotkeyCapture(int id) {
  g_captured = id;
  ui::refresh();
  ui::captureHotkey(onHotkeyCaptured);
}

// Puts together the key part and the pad part, as in "F5 (auto) / A+B". Both tests of the first
// line are needed: a key binding's capture also makes isCapturingKey true, but leaves g_captured
// alone.
std::string hotkeyText(int id) {
  if (ui::isCapturingKey() && g_captured == id)
    return i18n::tr(ui::captureWantsSecondButton() ? "Hold one, press another" : "Key or 2 pad buttons...");
  std::string text;
  const std::string name = ui::hotkeyKeyName(ui::hotkeyKey(id));
  // A stored value above 0 is a key the player chose and shows plainly; otherwise the key in use
  // was picked automatically and is marked so. The reload hotkey's key lives in the hook, not in
  // hotkeyKeys, so it never gets the mark. clearHotkey relies on the leading "-" for no key.
  if (name.empty())
    text = "-";
  else if (id == ui::kReloadHotkey || (id >= 0 && id < ui::kHotkeyCount && ui::hotkeyKeys[id] > 0))
    text = name;
  else
    text = util::format("%s (auto)", name.c_str());
  const int combo = ui::hotkeyPadCombo(id);
  if (combo != 0) {
    std::string words = comboWords(combo);
    // Each pass takes two spaces out, "A + B" to "A+B", so the search runs out and the loop ends.
    for (size_t at; (at = words.find(" + ")) != std::string::npos;) words.replace(at, 3, "+");
    text += " / " + words;
  }
  return text;
}

// Compares the keys in use, automatic ones included. The loop stops one short of kHotkeyCount, so
// the last hotkey isn't looked at here, unlike in the pad check below. The text is written only on
// a match and may be null.
bool hotkeyUsingKey(int vk, std::string* text) {
  if (vk <= 0) return false;
  for (int i = 0; i < ui::kHotkeyCount - 1; ++i) {
    if (ui::hotkeyKey(i) != vk) continue;
    if (text) *text = util::format("%s is the %s hotkey", keyName(vk).c_str(), trName(i).c_str());
    return true;
  }
  return false;
}

// Pass a mask other than 0: a hotkey without a combo has 0, and would count as using it.
bool hotkeyUsingPadCombo(int mask, std::string* text) {
  std::string who;
  if (ui::padComboReservedBy(mask, &who)) {
    if (text) *text = util::format("%s is %s", comboWords(mask).c_str(), i18n::tr(who).c_str());
    return true;
  }
  for (int i = 0; i < ui::kHotkeyCount; ++i) {
    if (ui::hotkeyPadCombo(i) != mask) continue;
    if (text) *text = util::format("%s is the %s hotkey", comboWords(mask).c_str(), trName(i).c_str());
    return true;
  }
  return false;
}

// The code says what was captured: 0 is a cancel, 0x20000 is no key, and with bit 0x10000 set the
// low 16 bits are a pad mask, so 0x10003 gives mask 0x0003. Anything else is a key code.
void applyCapturedHotkey(int id, int code) {
  // Cleared before the first return, so no way out leaves the row showing its capture text.
  g_captured = -1;
  if (id < 0 || id >= ui::kHotkeyCount) return;
  const std::string name = trName(id);
  if (code == 0) {
    util::notify("%s unchanged", name.c_str());
    ui::refresh();
    return;
  }
  if (code & 0x10000) {
    applyHotkeyPadCombo(id, code & 0xFFFF);
    return;
  }
  // Comes before the no-key case because applyReloadKey handles 0x20000 itself and stores the key
  // in the hook.
  if (id == ui::kReloadHotkey) {
    applyReloadKey(code);
    return;
  }
  if (code == 0x20000) {
    // In hotkeyKeys, 0 means automatic and -1 means no key at all. Hotkey 0 opens the menu, so it
    // falls back to automatic and can't end up without a key.
    ui::hotkeyKeys[id] = id == 0 ? 0 : -1;
    save();
    if (id == 0)
      util::notify("%s: back to %s (the menu always has a key)", name.c_str(),
                   ui::hotkeyKeyName(ui::hotkeyKey(0)).c_str());
    else
      util::notify("%s: no key", name.c_str());
    ui::refresh();
    return;
  }
  const int vk = code;
  const std::string kn = keyName(vk);
  std::string text;
  if (ui::keyReservedBy(vk, &text)) {
    util::notify("%s is %s: pick another key", kn.c_str(), i18n::tr(text).c_str());
    ui::refresh();
    return;
  }
  // The -1 stands for any modifiers: a binding on Alt+E is enough to refuse E as a hotkey.
  if (keybinds::keyBound(vk, -1, &text)) {
    util::notify("%s: change that key binding first", text.c_str());
    ui::refresh();
    return;
  }
  // Remembers the first hotkey that has this key only as its automatic pick. That one doesn't
  // block the choice, it gives way; a chosen key, or the reload key, does block it.
  int moves = -1;
  for (int i = 0; i < ui::kHotkeyCount; ++i) {
    if (i == id || ui::hotkeyKey(i) != vk) continue;
    if (i == ui::kReloadHotkey || ui::hotkeyKeys[i] > 0) {
      util::notify("%s is already %s: change that one first", kn.c_str(), trName(i).c_str());
      ui::refresh();
      return;
    }
    if (moves < 0) moves = i;
  }
  ui::hotkeyKeys[id] = vk;
  save();
  if (moves >= 0) {
    // Must be read after the new key is stored, since only then does hotkeyKey give the key the
    // other hotkey moved to. An empty name means it found none.
    std::string now = ui::hotkeyKeyName(ui::hotkeyKey(moves));
    if (now.empty()) now = i18n::tr("no key");
    util::notify("%s: %s (%s moves to %s)", name.c_str(), kn.c_str(), trName(moves).c_str(), now.c_str());
  } else {
    util::notify("%s: %s", name.c_str(), kn.c_str());
  }
  ui::refresh();
}

// Has the same shape as the key path, but a combo held by another hotkey always refuses, as
// nothing moves here. The id must be in range, which applyCapturedHotkey has tested; the hotkey's
// key is left as it is.
void applyHotkeyPadCombo(int id, int mask) {
  const std::string combo = comboWords(mask);
  std::string who;
  if (ui::padComboReservedBy(mask, &who)) {
    util::notify("%s is %s: pick another pair", combo.c_str(), i18n::tr(who).c_str());
    ui::refresh();
    return;
  }
  for (int i = 0; i < ui::kHotkeyCount; ++i) {
    if (i == id || ui::hotkeyPadCombo(i) != mask) continue;
    util::notify("%s is already %s: change that one first", combo.c_str(), trName(i).c_str());
    ui::refresh();
    return;
  }
  std::string text;
  if (keybinds::padComboBound(mask, &text)) {
    util::notify("%s: change that key binding first", text.c_str());
    ui::refresh();
    return;
  }
  ui::hotkeyPadCombos[id] = mask;
  save();
  if ((mask & kMenuButtons) && id != 0)
    util::notify("%s: %s on a pad (with the menu closed)", trName(id).c_str(), combo.c_str());
  else
    util::notify("%s: %s on a pad", trName(id).c_str(), combo.c_str());
  ui::refresh();
}

// Goes through setHookKey instead of hotkeyKeys and save, so the checks must all pass before that
// call.
void applyReloadKey(int code) {
  const std::string name = trName(ui::kReloadHotkey);
  if (!ui::hookCanSetKey()) {
    util::notify("This Torvalen.dll keeps Insert for Reload Plugins: install Lumicade 0.11.0's Torvalen.dll (update.bat)");
    ui::refresh();
    return;
  }
  // For the hook, no key is 0, so clearing a key that is already 0 ends as "unchanged" below.
  const int vk = code == 0x20000 ? 0 : code;
  const int old = ui::hookKey(1);
  if (vk == old) {
    util::notify("%s unchanged", name.c_str());
    ui::refresh();
    return;
  }
  const std::string kn = keyName(vk);
  if (vk != 0) {
    std::string text;
    if (ui::keyReservedBy(vk, &text)) {
      util::notify("%s is %s: pick another key", kn.c_str(), i18n::tr(text).c_str());
      ui::refresh();
      return;
    }
    for (int i = 0; i < ui::kHotkeyCount; ++i) {
      // Looks at the stored keys, so a hotkey that has this key automatically doesn't refuse it.
      if (i == ui::kReloadHotkey || ui::hotkeyKeys[i] != vk) continue;
      util::notify("%s is already %s: change that one first", kn.c_str(), trName(i).c_str());
      ui::refresh();
      return;
    }
    if (keybinds::keyBound(vk, -1, &text)) {
      util::notify("%s: change that key binding first", text.c_str());
      ui::refresh();
      return;
    }
  }
  if (ui::setHookKey(1, vk)) {
    const std::string oldName = old > 0 ? keyName(old) : std::string("none");
    const std::string newName = vk > 0 ? kn : std::string("none");
    util::log("hotkeys: Torvalen's plugin reload: %s -> %s", oldName.c_str(), newName.c_str());
    if (vk > 0)
      util::notify("%s: %s (kept in Torvalen.ini)", name.c_str(), kn.c_str());
    else
      util::notify("%s: no key (the console's reload command and a pad combo still work)", name.c_str());
  } else {
    util::notify("Torvalen didn't take %s for Reload Plugins", vk > 0 ? kn.c_str() : i18n::tr("no key").c_str());
  }
  ui::refresh();
}

void clearHotkey(int id) {
  if (id < 0 || id >= ui::kHotkeyCount) return;
  const std::string name = trName(id);
  // For the reload hotkey, clearing means going back to Insert, and only if no binding or other
  // hotkey uses Insert. If one does, the hook's key stays, but the pad combo below is still
  // cleared.
  if (id == ui::kReloadHotkey && ui::hookCanSetKey() && ui::hookKey(1) != kInsert) {
    std::string text;
    bool taken = keybinds::keyBound(kInsert, -1, &text);
    for (int i = 0; !taken && i < ui::kHotkeyCount; ++i) {
      if (i == ui::kReloadHotkey || ui::hotkeyKey(i) != kInsert) continue;
      text = util::format("Insert is the %s hotkey", trName(i).c_str());
      taken = true;
    }
    if (taken) {
      util::notify("%s: Reload Plugins keeps its key", text.c_str());
    } else {
      const int old = ui::hookKey(1);
      if (ui::setHookKey(1, kInsert))
        util::log("hotkeys: Torvalen's plugin reload: %s -> %s", old > 0 ? keyName(old).c_str() : "none",
                  keyName(kInsert).c_str());
    }
  }
  if (id != ui::kReloadHotkey) ui::hotkeyKeys[id] = 0;
  ui::hotkeyPadCombos[id] = 0;
  save();
  std::string text = hotkeyText(id);
  // Swaps just the leading dash for words and keeps what follows: "- / A+B" becomes "no key /
  // A+B".
  if (text.compare(0, 1, "-") == 0) text = i18n::tr("no key") + text.substr(1);
  util::notify("%s cleared: %s", name.c_str(), text.c_str());
  ui::refresh();
}

}  // namespace settings
