// The binding list, its settings.ini lines, the checks and the frame step.
#include "services/keybinds.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "services/favorites.h"
#include "services/hotkeyrows.h"
#include "services/itemkeys.h"
#include "services/settings.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/inputkeep.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace keybinds {

namespace {
// The order counts: on a clash at load, and when two bindings match in one frame, the earlier one
// wins. The position also gives the number in settings.ini.
std::vector<Binding> g_list;
bool g_filterWarned = false;
// Optional; while it returns true, tick runs nothing and keeps no key from the game.
bool (*g_keysTaken)() = nullptr;

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string lower(std::string s) {
  // The cast is needed because tolower is undefined for negative values, which bytes of UTF-8 text
  // can be where char is signed.
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Blanks out the characters that would break a settings line: "A|B" is written as "A B", so it
// can't be read back as two fields.
std::string field(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '|' || c == '=' || c == '\r' || c == '\n') c = ' ';
  return out;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int32_t g_thingPage = -1;

std::string thingText(const ui::Thing& t) { return t.kind + ":" + t.key; }

// The row of the binding's thing, made by its kind on a page of its own.
bool thingRow(const Binding& b, int32_t* pageOut) {
  // Splits at the first colon, so a key may contain colons itself: "x:a:b" is kind "x" and key
  // "a:b".
  const size_t colon = b.thing.find(':');
  if (colon == std::string::npos) return false;
  const favorites::Kind* kind = favorites::findKind(b.thing.substr(0, colon));
  if (!kind || !kind->addRow) return false;
  // The page is made once and reused. Checking its id as well as its number guards against the
  // number having passed to another page.
  if (g_thingPage < 0 || g_thingPage >= ui::pageCount() || ui::page(g_thingPage).id != "keybind_thing") {
    g_thingPage = ui::addPage("Bound Thing", "keybind_thing");
    ui::page(g_thingPage).generated = true;
    ui::page(g_thingPage).remember = false;
    ui::page(g_thingPage).notSearched = true;
  }
  ui::Menu& m = ui::page(g_thingPage);
  m.rows.clear();
  // Exactly one row is required, since findRow reports row 0 of this page as the binding's row.
  if (!kind->addRow(m, b.thing.substr(colon + 1)) || m.rows.size() != 1) {
    m.rows.clear();
    return false;
  }
  *pageOut = g_thingPage;
  return true;
}

// 0 fits everywhere, 1 on foot, 2 in a vehicle. Any other value would never fit, which is why
// parseLine limits what it reads.
bool fits(const Binding& b, bool inVehicle) {
  return b.when == 0 || (b.when == 1 && !inVehicle) || (b.when == 2 && inVehicle);
}
}  // namespace

std::vector<Binding>& list() { return g_list; }

// With an item the text is "item > row", otherwise "page > row". Labels from itemkeys go before
// the stored keys, and the page key stands in for a missing title.
std::string rowText(const Binding& b) {
  if (!b.item.empty()) {
    const std::string item = itemkeys::label(b.page, b.item);
    return (item.empty() ? b.item : item) + " > " + i18n::tr(b.row);
  }
  const std::string row = itemkeys::label(b.page, b.row);
  return i18n::tr(b.title.empty() ? b.page : b.title) + " > " + (row.empty() ? i18n::tr(b.row) : row);
}

std::string keyText(const Binding& b) {
  if (b.key == 0) return "";
  return ui::modifierPrefix(b.modifiers) + ui::bindKeyName(b.key);
}

std::string padText(const Binding& b) { return b.padCombo ? ui::padComboName(b.padCombo, false) : ""; }

std::string triggerText(const Binding& b) {
  const std::string k = keyText(b), p = padText(b);
  if (!k.empty() && !p.empty()) return k + " / " + p;
  if (!k.empty()) return k;
  if (!p.empty()) return p;
  return "-";
}

// Takes the modifiers in any order and case: "Shift+Ctrl+E" gives 4 and 1, so 5, and leaves "E"
// for the key name. An unknown name gives the same result as "none".
void parseKey(const std::string& text, int32_t* key, int32_t* modifiers) {
  *key = 0;
  *modifiers = 0;
  std::string s = trim(text);
  if (s.empty() || lower(s) == "none") return;
  static const struct {
    const char* prefix;
    int bit;
  } kPrefixes[] = {{"ctrl+", 1}, {"alt+", 2}, {"shift+", 4}};
  int mods = 0;
  for (bool cut = true; cut;) {
    cut = false;
    for (const auto& p : kPrefixes) {
      const size_t n = strlen(p.prefix);
      // The size test leaves at least one character after a prefix, so "ctrl+" alone isn't cut
      // down to nothing.
      if (s.size() > n && lower(s.substr(0, n)) == p.prefix) {
        s = s.substr(n);
        mods |= p.bit;
        cut = true;
        break;
      }
    }
  }
  const int vk = ui::parseBindKey(s);
  // Returns before the modifiers are written, so a binding without a key has none.
  if (vk == 0) return;
  *key = vk;
  *modifiers = mods;
}

// Reads key|pad|when|keep|page|row|title|item|thing|gone. A false with tooFewFields set is a line
// too short to be a binding; a false without it is an empty page or row. The binding is written
// only on success.
bool parseLine(const std::string& value, Binding* out, bool* tooFewFields) {
  *tooFewFields = false;
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t bar = value.find('|', start);
    // Empty fields are kept, because the later ones are found by position.
    f.push_back(trim(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (f.size() < 5) {
    *tooFewFields = true;
    return false;
  }
  Binding b;
  parseKey(f[0], &b.key, &b.modifiers);
  size_t i = 1;
  // A line of five fields has no pad combo, so "when" is field 1 and the row field 4. From six
  // fields on, everything after the key moves up by one.
  if (f.size() >= 6) {
    const std::string pad = lower(f[1]);
    b.padCombo = pad.empty() || pad == "none" ? 0 : ui::parsePadCombo(pad);
    i = 2;
  }
  const long when = strtol(f[i].c_str(), nullptr, 10);
  // Text that isn't a number reads as 0, Always, and 7 becomes 2.
  b.when = when < 0 ? 0 : when > 2 ? 2 : int32_t(when);
  b.keepFromGame = f[i + 1] != "0";
  b.page = f[i + 2];
  b.row = f[i + 3];
  b.title = f.size() >= 7 ? f[6] : b.page;
  if (f.size() >= 8) b.item = f[7];
  if (f.size() >= 9) b.thing = f[8];
  if (f.size() >= 10) b.gone = f[9] == "gone";
  if (b.page.empty() || b.row.empty()) return false;
  *out = b;
  return true;
}

// The counterpart of parseLine. Where the binding runs without its key or combo because of a
// clash, the one kept for the file is written, so saving doesn't lose it.
std::string lineValue(const Binding& shown) {
  Binding b = shown;
  if (b.key == 0 && b.fileKey != 0) {
    b.key = b.fileKey;
    b.modifiers = b.fileModifiers;
  }
  if (b.padCombo == 0) b.padCombo = b.filePadCombo;
  const std::string k = keyText(b);
  const std::string p = b.padCombo ? ui::padComboName(b.padCombo, true) : "";
  // The last fields are left out when empty, but one that is written needs those before it to hold
  // its place: a gone binding without item or thing ends in "title|||gone".
  return (k.empty() ? std::string("none") : k) + "|" + (p.empty() ? std::string("none") : p) + "|" +
         std::to_string(b.when) + "|" + (b.keepFromGame ? "1" : "0") + "|" + field(b.page) + "|" + field(b.row) +
         "|" + field(b.title) + (b.item.empty() && b.thing.empty() && !b.gone ? std::string() : "|" + field(b.item)) +
         (b.thing.empty() && !b.gone ? std::string() : "|" + field(b.thing)) + (b.gone ? "|gone" : "");
}

namespace {
// The checks over the bindings below `count` (all of them for -1).
bool checkKeyAmong(int key, int modifiers, int ownIndex, int count, std::string* text) {
  std::string who;
  const std::string name = ui::bindKeyName(key);
  // Reserved keys and hotkeys refuse the key whatever modifiers go with it.
  if (ui::keyReservedBy(key, &who)) {
    if (text) *text = util::format("%s is %s", name.c_str(), i18n::tr(who).c_str());
    return true;
  }
  std::string t;
  if (settings::hotkeyUsingKey(key, &t)) {
    if (text) *text = t;
    return true;
  }
  for (size_t i = 0; i < g_list.size() && (count < 0 || int(i) < count); ++i) {
    if (int(i) == ownIndex) continue;
    const Binding& b = g_list[i];
    // Modifiers must be equal to clash, so E and Alt+E can both be bound. When isn't compared: one
    // key can't have an on-foot binding and a vehicle one.
    if (b.key == key && b.modifiers == modifiers) {
      if (text) *text = util::format("%s already runs %s", keyText(b).c_str(), rowText(b).c_str());
      return true;
    }
  }
  if (modifiers == 0 && (key == 0x41 || key == 0x44 || key == 0x53 || key == 0x57)) {
    if (text) *text = util::format("%s alone walks and drives: hold Ctrl, Alt or Shift with it", name.c_str());
    return true;
  }
  return false;
}

// The combo should not be 0, which would match bindings that have none; load tests for that before
// calling.
bool checkPadComboAmong(int padCombo, int ownIndex, int count, std::string* text) {
  std::string t;
  if (settings::hotkeyUsingPadCombo(padCombo, &t)) {
    if (text) *text = t;
    return true;
  }
  for (size_t i = 0; i < g_list.size() && (count < 0 || int(i) < count); ++i) {
    if (int(i) == ownIndex) continue;
    const Binding& b = g_list[i];
    if (b.padCombo == padCombo) {
      if (text) *text = util::format("%s already runs %s", padText(b).c_str(), rowText(b).c_str());
      return true;
    }
  }
  return false;
}
}  // namespace

bool checkKey(int key, int modifiers, int ownIndex, std::string* text) {
  return checkKeyAmong(key, modifiers, ownIndex, -1, text);
}

bool checkPadCombo(int padCombo, int ownIndex, std::string* text) {
  return checkPadComboAmong(padCombo, ownIndex, -1, text);
}

// A negative modifiers value matches any. A key kept only for the file doesn't count, as it runs
// nothing.
bool keyBound(int key, int modifiers, std::string* text) {
  if (key <= 0) return false;
  for (const Binding& b : g_list) {
    if (b.key != key || (modifiers >= 0 && b.modifiers != modifiers)) continue;
    if (text) *text = util::format("%s runs %s", keyText(b).c_str(), rowText(b).c_str());
    return true;
  }
  return false;
}

bool padComboBound(int padCombo, std::string* text) {
  // 0 is how a binding says it has no combo, so it must not find one.
  if (padCombo <= 0) return false;
  for (const Binding& b : g_list) {
    if (b.padCombo != padCombo) continue;
    if (text) *text = util::format("%s runs %s", padText(b).c_str(), rowText(b).c_str());
    return true;
  }
  return false;
}

// Also lists keys kept only for the file, so such a key still counts as wanted. A key can appear
// twice, and whatever exceeds the capacity is left out.
int boundKeys(int32_t* out, int capacity) {
  int n = 0;
  for (const Binding& b : g_list) {
    if (b.key != 0 && n < capacity) out[n++] = b.key;
    if (b.fileKey != 0 && n < capacity) out[n++] = b.fileKey;
  }
  return n;
}

int padCombos(int32_t* out, int capacity) {
  int n = 0;
  for (const Binding& b : g_list)
    if (b.padCombo != 0 && n < capacity) out[n++] = b.padCombo;
  return n;
}

// Leaves both numbers at -1 when there is no row. gone then tells a deleted item or thing from a
// row that just isn't in the menu now.
void findRow(const Binding& binding, int32_t* pageOut, int32_t* rowOut, bool* gone) {
  *pageOut = -1;
  *rowOut = -1;
  if (gone) *gone = binding.gone;
  // Not searched at all, or a new item saved under the old key would be taken for the deleted one.
  if (binding.gone) return;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t p = 0; p < ui::pageCount(); ++p) {
      ui::Menu& m = ui::page(p);
      // The first pass takes pages with fixed rows, the second those with a builder, so pages are
      // rebuilt only when no fixed row matched.
      if ((bool)m.builder != (pass == 1)) continue;
      if (!ui::keyEquals(ui::pageKey(p), binding.page) && !ui::keyEquals(m.title, binding.page)) continue;
      if (m.showItem) {
        // A page of one item: the binding's own item (a line from before
        // items were kept names it by its title), never the one shown.
        const std::string& item = binding.item.empty() ? binding.title : binding.item;
        // Stops the whole search if the item can't be shown; going on could find a row of the same
        // name that acts on something else.
        if (item.empty() || !m.showItem(item, true)) {
          if (gone) *gone = true;
          return;
        }
      }
      if (pass == 1) ui::rebuildPage(p);
      const ui::Menu& built = ui::page(p);
      // A row of a thing is that thing's row, whatever its label now; other
      // rows by key, then by the label shown (a key saved as translated text).
      for (int byLabel = 0; byLabel < 2; ++byLabel)
        for (size_t r = 0; r < built.rows.size(); ++r) {
          const ui::Row& row = built.rows[r];
          // When both binding and row have a thing, only the things are compared, and only in the
          // first round. A changed label can't lose the row, and an equal label can't bring in the
          // wrong one.
          const bool match = !binding.thing.empty() && row.thing
                                 ? !byLabel && thingText(*row.thing) == binding.thing
                                 : ui::keyEquals(byLabel ? row.label : row.key, binding.row);
          if (match) {
            *pageOut = p;
            *rowOut = int32_t(r);
            return;
          }
        }
    }
  }
  // Its page shows other things now (another list, another language).
  if (!binding.thing.empty()) {
    // No page has the thing's row, so one is made for it. If its kind is known but can't make the
    // row, the thing is gone; with an unknown kind it merely isn't in the menu.
    if (thingRow(binding, pageOut))
      *rowOut = 0;
    else if (gone && favorites::findKind(binding.thing.substr(0, binding.thing.find(':'))))
      *gone = true;
  }
}

// Works in two steps: first all lines are read, then each binding is checked against reserved
// keys, hotkeys and the bindings before it.
void load() {
  util::Ini ini;
  util::readIni(ini, settings::iniPath());
  g_list.clear();
  std::vector<std::string> names;
  for (const auto& [key, value] : ini.pairs) {
    if (!startsWith(key, "keybind.")) continue;
    Binding b;
    bool tooFew = false;
    if (!parseLine(value, &b, &tooFew)) {
      if (tooFew) util::log("keybinds: %s = %s isn't a key binding; skipped", key.c_str(), value.c_str());
      continue;
    }
    if (g_list.size() >= size_t(kMaxBindings)) {
      util::log("keybinds: more than %d bindings in settings.ini; the rest are skipped", kMaxBindings);
      break;
    }
    g_list.push_back(b);
    // Runs parallel to g_list, so the second step can name the settings line in its messages.
    names.push_back(key);
  }
  // Checked once all are in: an automatic hotkey passes over every binding's
  // key, and of two bindings on one key the later one gives way. A key or
  // combo kept off stays in settings.ini.
  for (size_t i = 0; i < g_list.size(); ++i) {
    Binding& b = g_list[i];
    const int at = int(i);
    std::string why;
    // Passing the position as count compares with earlier bindings only. If bindings 0 and 2 both
    // have E, 0 passes and 2 loses its key.
    if (b.key != 0 && checkKeyAmong(b.key, b.modifiers, at, at, &why)) {
      util::log("keybinds: %s: %s; the binding keeps no key (settings.ini keeps it)", names[i].c_str(), why.c_str());
      util::toast("Key binding %s: %s", rowText(b).c_str(), why.c_str());
      // The key moves to the file fields: nothing runs on it now, but lineValue still writes it.
      b.fileKey = b.key;
      b.fileModifiers = b.modifiers;
      b.key = 0;
      b.modifiers = 0;
    }
    if (b.padCombo != 0 && checkPadComboAmong(b.padCombo, at, at, &why)) {
      util::log("keybinds: %s: %s; the binding keeps no pad combo (settings.ini keeps it)", names[i].c_str(),
                why.c_str());
      util::toast("Key binding %s: %s", rowText(b).c_str(), why.c_str());
      b.filePadCombo = b.padCombo;
      b.padCombo = 0;
    }
  }
  if (!g_list.empty()) util::log("keybinds: %zu binding(s) loaded", g_list.size());
}

bool save() {
  const std::wstring path = settings::iniPath();
  // Starts from the settings lines without the old bindings and numbers the list afresh from 1, so
  // deleting the second of three turns keybind.3 into keybind.2.
  util::Ini out = settings::linesWithout({"keybind."});
  for (size_t i = 0; i < g_list.size(); ++i)
    out.pairs.emplace_back("keybind." + std::to_string(i + 1), lineValue(g_list[i]));
  // A refused text stays settings.ini's text, so the settings written next
  // carry the bindings.
  const bool saved = util::saveIni(out, path, settings::kShortHeader);
  settings::save();
  return saved;
}

void resetKeybinds() {
  g_list.clear();
  g_thingPage = -1;
  g_filterWarned = false;
  resetPageState();
}

void setKeysTakenBy(bool (*taken)()) { g_keysTaken = taken; }

// Logs every firing, also those that find no row, and tells the player why nothing happened.
void fire(const Binding& fired) {
  int32_t p, r;
  bool gone = false;
  findRow(fired, &p, &r, &gone);
  const std::string trigger = triggerText(fired), row = rowText(fired);
  util::log("keybinds: %s -> %s%s", trigger.c_str(), row.c_str(),
            p >= 0 ? "" : gone ? " (its item is gone)" : " (not in the menu now)");
  if (p >= 0)
    ui::runRow(p, r);
  else if (gone)
    util::notify("%s: %s is gone: nothing done", trigger.c_str(), row.c_str());
  else
    util::notify("%s: %s isn't in the menu now", trigger.c_str(), row.c_str());
}

// Runs at most one binding a call, and none while the menu is open or something else is reading
// keys.
void tick(double) {
  if (g_list.empty() || ui::isOpen() || ui::isTyping() || ui::isCapturingKey() || ui::isPickingRow() ||
      (g_keysTaken && g_keysTaken()))
    return;
  bool anyWhen = false;
  // The vehicle is looked up only if some binding depends on it. Otherwise inVehicle stays false,
  // which changes nothing for bindings set to Always.
  for (const Binding& b : g_list)
    if (b.when != 0) anyWhen = true;
  const bool inVehicle = anyWhen && !game::playerVehicle().zero();
  const int held = ui::modifiersNow();

  for (const Binding& b : g_list) {
    if (b.key == 0 || !b.keepFromGame || !fits(b, inVehicle)) continue;
    // Alt+E keeps E from the game only while exactly Alt is held, so plain E still gets through. A
    // binding without modifiers keeps its key whatever is held.
    if (b.modifiers != 0 && b.modifiers != held) continue;
    // The call must stay on the left of the test: it does the keeping, and has to run for every
    // such key even after the warning was given.
    if (!pads::keepKeyFromGame(b.key) && !g_filterWarned) {
      g_filterWarned = true;
      util::log("keybinds: no keyboard filter in this layer: Keep From Game can't keep %s from the game",
                ui::bindKeyName(b.key).c_str());
    }
  }

  const Binding* match = nullptr;
  for (const Binding& b : g_list) {
    if (!fits(b, inVehicle)) continue;
    // The first round wants the exact modifiers, so Ctrl+Alt+E doesn't set off Alt+E.
    if (b.key != 0 && ui::keyPressed(b.key) && ui::keyPressModifiers(b.key) == b.modifiers) {
      match = &b;
      break;
    }
    if (b.padCombo != 0 && ui::padComboPressed(b.padCombo)) {
      match = &b;
      break;
    }
  }
  if (!match) {
    // The second round lets a plain key run with extra modifiers: Shift+E runs the binding on E if
    // none is on Shift+E. It comes second so that an exact match goes first.
    for (const Binding& b : g_list) {
      if (!fits(b, inVehicle) || b.key == 0 || b.modifiers != 0 || !ui::keyPressed(b.key)) continue;
      const int d = ui::keyPressModifiers(b.key);
      bool own = false;
      // Looks at every binding, whether it fits now or not. If Shift+E is bound for vehicles only,
      // pressing it on foot doesn't fall back to plain E.
      for (const Binding& o : g_list)
        if (o.key == b.key && o.modifiers == d) own = true;
      if (own) continue;
      match = &b;
      break;
    }
  }
  if (!match) return;
  // A copy, because the row that runs may change g_list and leave the pointer dangling.
  const Binding fired = *match;
  fire(fired);
}

}  // namespace keybinds
