// The Key Bindings and Key Binding pages, the row pick and the capture.
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "services/keybinds.h"
#include "ui/keycapture.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace keybinds {

namespace {
int32_t g_listPage = -1;
int32_t g_bindingPage = -1;
// Index into list() of the binding that the Key Binding page edits. It is also -1 while a new
// binding, not yet in the list, is being captured.
int g_selected = -1;
// What the running capture was started for: 0 the key, 1 the pad combo, -1 no capture.
int g_target = -1;
// This and the next two are working copies that the page's widgets write to. buildBindingPage
// loads them from the selected binding, and the callbacks write them back to it.
int32_t g_when = 0;
bool g_keep = true;
int32_t g_modifier = 0;
// The record a capture for a new binding fills; it joins the list once it
// has a key or combo.
Binding g_pending;
// The binding and target of the running capture, kept for its callback.
int g_captureIndex = -1;
int g_captureTarget = -1;

// g_selected may have moved while the capture ran, for instance through a link on the list page.
// Putting both values back makes the code land in the binding the capture was started for.
void capturedForBinding(int code) {
  g_selected = g_captureIndex;
  g_target = g_captureTarget;
  onCaptured(code);
}

bool valid(int index) { return index >= 0 && index < int(list().size()); }

// The rows hold indexes into list(), so they are right only until the list changes; the page has
// to be built again after an add or a delete.
void buildListPage(ui::Menu& m) {
  m.rows.clear();
  m.addAction("Add Binding",
              "Put any menu row on a key, a combo like Alt+E, or two pad buttons. Press this, pick the row (Enter), "
              "then press the key. With the menu closed it does what Enter does there.",
              [] {
                // Tested before the pick, so the player isn't sent to find a row that could not be
                // added. load keeps to the same limit.
                if (list().size() >= size_t(kMaxBindings)) {
                  util::notify("At most %d key bindings: delete one first", kMaxBindings);
                  return;
                }
                util::notify("Go to the row you want, on any page, and press Enter (Right on a link binds its page)");
                // Starts the pick and then leaves this page, so the player can walk to the wanted
                // row. The choice arrives in onRowPicked.
                ui::pickRow(onRowPicked);
                ui::back();
              })
      .value([] {
        if (ui::isPickingRow()) return i18n::tr("Pick a row...");
        // A target without a selected binding is the capture for a new one; an existing binding
        // shows its prompt on its own page.
        if (g_target >= 0 && g_selected < 0) return i18n::tr("Key or 2 pad buttons...");
        return util::format("%zu / %d", list().size(), kMaxBindings);
      });
  static const char* const kWhen[] = {"Always", "On Foot", "In a Vehicle"};
  for (size_t i = 0; i < list().size(); ++i) {
    const Binding& b = list()[i];
    const int index = int(i);
    const int when = b.when >= 0 && b.when <= 2 ? b.when : 0;
    // The link's action selects the binding, and buildBindingPage then reads g_selected. The row
    // is keyed by its position ("binding 1" for index 0), because its label changes whenever the
    // key does.
    m.addLink(triggerText(b) + "  " + rowText(b), g_bindingPage,
              "Change its key or pad combo, when it works, whether the game still gets the key, or delete it.",
              [index] { g_selected = index; })
        .rowKey("binding " + std::to_string(i + 1))
        .value([when] { return i18n::tr(kWhen[when]); });
    // The label is made of the binding's own texts.
    m.rows.back().label = triggerText(b) + "  " + rowText(b);
  }
  if (list().empty()) m.addInfo("No key bindings yet", "Add Binding above.", nullptr);
  m.addInfo("How They Run",
            "Works with the menu closed: an action runs, a switch flips, a list or number steps on, a link opens its "
            "page. A key already used by a hotkey, the emulator or Torvalen can't be used.",
            nullptr);
}

void saveAndRefresh() {
  save();
  ui::refresh();
}

void buildBindingPage(ui::Menu& m) {
  m.rows.clear();
  // The selection can be empty, as after a delete, so the page must be able to stand without a
  // binding.
  if (!valid(g_selected)) {
    m.addInfo("No key binding", "Go back and pick one.", nullptr);
    return;
  }
  // This reference serves only while the page is built. The callbacks look the binding up again
  // through g_selected, since adding to or erasing from list() could leave a kept reference
  // dangling.
  const Binding& b = list()[size_t(g_selected)];
  g_when = b.when;
  g_keep = b.keepFromGame;
  // The mask keeps the value within 0 to 7, the eight entries of the Modifier list below.
  g_modifier = b.modifiers & 7;
  m.addInfo("Runs", "The row this binding runs, and its page.", [] {
    return valid(g_selected) ? rowText(list()[size_t(g_selected)]) : std::string();
  });
  m.addAction("Key",
              "Press this, then the key, holding Ctrl, Alt or Shift for a combination (Alt+E). Esc: no key. Right "
              "clears it.",
              [] {
                if (valid(g_selected)) startCapture(g_selected, 0, list()[size_t(g_selected)]);
              })
      .value([] {
        if (g_target == 0 && ui::isCapturingKey()) return i18n::tr("Key or 2 pad buttons...");
        if (!valid(g_selected)) return std::string("-");
        const std::string k = keyText(list()[size_t(g_selected)]);
        return k.empty() ? std::string("-") : k;
      })
      .onRight(
          [] {
            if (!valid(g_selected)) return;
            Binding& s = list()[size_t(g_selected)];
            // fileKey has to go too: lineValue writes it whenever key is 0, so the old key would
            // stay in settings.ini and come back as the binding's key at the next load.
            s.key = 0;
            s.modifiers = 0;
            s.fileKey = 0;
            if (save()) util::notify("%s: no key", rowText(s).c_str());
            ui::refresh();
          },
          "Clear Key");
  std::vector<std::string> mods{"None"};
  // The list index is the modifier mask itself, with Ctrl 1, Alt 2 and Shift 4, so entry 5 is Ctrl
  // with Shift. pop_back drops the separator that keyText needs before a key name.
  for (int bits = 1; bits < 8; ++bits) {
    std::string p = ui::modifierPrefix(bits);
    p.pop_back();
    mods.push_back(p);
  }
  m.addList("Modifier", &g_modifier, mods,
            "Keys held with it. E and Alt+E can run different rows; E alone still works while Shift is held to "
            "sprint.",
            [] {
              if (!valid(g_selected)) return;
              Binding& s = list()[size_t(g_selected)];
              std::string why;
              // g_modifier already holds the new choice here. A refused one is set back from the
              // binding, and without a key it returns to None, as modifiers mean nothing alone.
              // g_selected is passed so the binding doesn't clash with itself.
              if (s.key != 0 && checkKey(s.key, g_modifier, g_selected, &why)) {
                util::notify("%s: pick another", why.c_str());
                g_modifier = s.modifiers;
              } else if (s.key != 0) {
                s.modifiers = g_modifier;
              } else {
                g_modifier = 0;
              }
              saveAndRefresh();
            })
      .noWrap();
  m.addAction("Pad Combo",
              "Press this, then hold one pad button and press another (B alone cancels). Esc: no combo. Right clears "
              "it. The two buttons don't reach the game.",
              [] {
                if (valid(g_selected)) startCapture(g_selected, 1, list()[size_t(g_selected)]);
              })
      .value([] {
        if (g_target == 1 && ui::isCapturingKey())
          return i18n::tr(ui::captureWantsSecondButton() ? "Hold one, press another" : "Key or 2 pad buttons...");
        if (!valid(g_selected)) return std::string("-");
        const std::string p = padText(list()[size_t(g_selected)]);
        return p.empty() ? std::string("-") : p;
      })
      .onRight(
          [] {
            if (!valid(g_selected)) return;
            Binding& s = list()[size_t(g_selected)];
            // As with the key, the combo kept for the file must be cleared too, or lineValue would
            // write it again.
            s.padCombo = 0;
            s.filePadCombo = 0;
            if (save()) util::notify("%s: no pad combo", rowText(s).c_str());
            ui::refresh();
          },
          "Clear Pad Combo");
  m.addList("When", &g_when, {"Always", "On Foot", "In a Vehicle"},
            "Always, only on foot, or only in a vehicle. Lets one key do two things: E runs your row in a vehicle and "
            "stays the game's E on foot.",
            [] {
              if (!valid(g_selected)) return;
              // The list's index is the stored value: 0, 1 and 2 are what fits tests in the frame
              // step.
              list()[size_t(g_selected)].when = g_when;
              save();
            });
  m.addToggle("Keep From Game", &g_keep,
              "On: the game doesn't get the key while the binding can run, so it only runs your row. Needs the "
              "layer's keyboard filter; without one the game always gets it.",
              [] {
                if (!valid(g_selected)) return;
                list()[size_t(g_selected)].keepFromGame = g_keep;
                save();
              });
  m.addAction("Try It", "Runs the row now, as the binding would.", [] {
    if (!valid(g_selected)) return;
    // Works on a copy, because running the row can do anything that row does, a change to the
    // binding list included. findRow sets p and r in every case, so they need no start value.
    const Binding b = list()[size_t(g_selected)];
    int32_t p, r;
    bool gone = false;
    findRow(b, &p, &r, &gone);
    if (gone)
      util::notify("%s is gone: nothing done", rowText(b).c_str());
    else if (p < 0 || !ui::runRow(p, r))
      util::notify("%s isn't in the menu now", rowText(b).c_str());
  });
  m.addAction("Delete Binding", "Removes this key binding.", [] {
    if (!valid(g_selected)) return;
    // Copied before the erase, as the message still needs its texts.
    const Binding b = list()[size_t(g_selected)];
    list().erase(list().begin() + g_selected);
    // After the erase the old index names the next binding or none, so the selection is dropped
    // before the page can be built again.
    g_selected = -1;
    if (save()) util::notify("%s no longer bound (%s)", rowText(b).c_str(), triggerText(b).c_str());
    ui::back();
  });
}
}  // namespace

int selectedBinding() { return g_selected; }

// Makes both pages and gives them their builders. The id is compared as well as the number, since
// a remembered number alone could belong to a different page.
int32_t registerPages() {
  // A second call (the driver's own link) gets the same pages.
  if (g_listPage >= 0 && g_listPage < ui::pageCount() && ui::page(g_listPage).id == "key_bindings") return g_listPage;
  g_listPage = ui::addPage("Key Bindings", "key_bindings");
  g_bindingPage = ui::addPage("Key Binding", "key_binding");
  ui::Menu& l = ui::page(g_listPage);
  l.remember = false;
  l.sinceVersion = "0.11.0";
  l.builder = buildListPage;
  ui::Menu& b = ui::page(g_bindingPage);
  b.remember = false;
  b.builder = buildBindingPage;
  return g_listPage;
}

// Turns the picked row into a binding and starts its capture. The binding isn't in the list yet;
// onCaptured adds it once a key or combo passes the checks.
void onRowPicked(int32_t p, int32_t r) {
  if (p < 0 || p >= ui::pageCount() || r < 0 || r >= int32_t(ui::page(p).rows.size())) return;
  if (p == g_listPage || p == g_bindingPage) {
    util::notify("Key Bindings' own rows can't be bound");
    return;
  }
  const ui::Row& row = ui::page(p).rows[size_t(r)];
  // findRow looks for a row by its key, and parseLine drops a line whose row is empty, so a row
  // without a key can't be bound.
  if (row.type == ui::RowType::Info || row.key.empty()) {
    util::notify("%s can't be bound: it only shows something", row.label.c_str());
    return;
  }
  if (row.availability == 2) {
    util::notify("%s: not available in this game build", row.label.c_str());
    return;
  }
  Binding b;
  b.page = ui::pageKey(p);
  b.title = ui::page(p).title;
  b.row = row.key;
  b.item = ui::pageItem(p);
  // The thing is stored as "kind:key", and only if the page has no item, because on an item's page
  // the item already says what is meant.
  if (row.thing && b.item.empty()) b.thing = row.thing->kind + ":" + row.thing->key;
  // The binding holds copies of the row's texts by now, so it no longer matters if opening a page
  // rebuilds rows.
  if (g_listPage >= 0) ui::openPage(g_listPage);
  startCapture(-1, 0, b);
}

// An index of -1 means a new binding, passed in whole. All the state is set before captureBindKey,
// so the callback finds it ready.
void startCapture(int index, int target, const Binding& binding) {
  g_target = target;
  g_selected = index;
  util::notify(
      "Press the key for %s (Ctrl, Alt or Shift too), or hold one pad button and press another. Esc: no key, "
      "Backspace: cancel",
      rowText(binding).c_str());
  g_pending = binding;
  g_captureIndex = index;
  g_captureTarget = target;
  ui::captureBindKey(capturedForBinding);
  ui::refresh();
}

// Takes the same codes as applyCapturedHotkey. The changes go into a copy that is stored only
// after its check, so a refused key leaves the binding as it was.
void onCaptured(int code) {
  const int target = g_target;
  const int index = g_selected;
  g_target = -1;
  const bool isNew = index < 0;
  // The binding may have been deleted since the capture began.
  if (!isNew && !valid(index)) {
    ui::refresh();
    return;
  }
  if (code == 0) {
    util::notify(isNew ? "Key binding cancelled" : "Key binding unchanged");
    ui::refresh();
    return;
  }
  if (code == 0x20000) {
    // A new binding without a trigger is dropped, not added empty; an existing one may be left
    // without any.
    if (isNew) {
      util::notify("Key binding cancelled");
      ui::refresh();
      return;
    }
    Binding& b = list()[size_t(index)];
    // The target matters only here, where no key was pressed, to tell which of the two triggers to
    // clear.
    if (target == 1) {
      b.padCombo = 0;
      b.filePadCombo = 0;
    } else {
      b.key = 0;
      b.modifiers = 0;
      b.fileKey = 0;
    }
    const bool saved = save();
    if (saved && (b.key != 0 || b.padCombo != 0))
      util::notify("%s: now %s", rowText(b).c_str(), triggerText(b).c_str());
    else if (saved)
      util::notify("%s: no key or pad combo (it does nothing until you give it one)", rowText(b).c_str());
    ui::refresh();
    return;
  }
  Binding b = isNew ? g_pending : list()[size_t(index)];
  std::string why;
  // What was pressed decides, not the row it was started from: a pad combo caught from the Key row
  // sets the combo and leaves the key alone.
  if (code & 0x10000) {
    const int combo = code & 0xFFFF;
    if (checkPadCombo(combo, index, &why)) {
      util::notify("%s: pick another", why.c_str());
      ui::refresh();
      return;
    }
    b.padCombo = combo;
    b.filePadCombo = 0;
  } else {
    const int mods = ui::capturedModifiers();
    if (checkKey(code, mods, index, &why)) {
      util::notify("%s: pick another key", why.c_str());
      ui::refresh();
      return;
    }
    b.key = code;
    b.modifiers = mods;
    // The new key replaces the one that was kept only for the file.
    b.fileKey = 0;
  }
  if (isNew) {
    list().push_back(b);
    // Selects the added binding, which also ends the new-binding state that an index of -1 stands
    // for.
    g_selected = int(list().size()) - 1;
  } else {
    list()[size_t(index)] = b;
  }
  // The binding stays in the list even if saving fails; only the message that it now runs is left
  // out.
  const bool saved = save();
  util::log("keybinds: %s runs %s (%s|%s)", triggerText(b).c_str(), rowText(b).c_str(), b.page.c_str(), b.row.c_str());
  if (saved) util::notify("%s now runs %s", triggerText(b).c_str(), rowText(b).c_str());
  ui::refresh();
}

// With the page numbers at -1, registerPages makes new pages next time. The widget copies need no
// reset, as buildBindingPage loads them.
void resetPageState() {
  g_listPage = g_bindingPage = -1;
  g_selected = -1;
  g_target = -1;
  g_pending = Binding{};
  g_captureIndex = g_captureTarget = -1;
}

}  // namespace keybinds
