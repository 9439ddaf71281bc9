// Hotkey resolution, trigger test, key and pad names.
#include "ui/hotkeys.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/hookapi.h"
#include "services/keybinds.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/layer.h"

namespace ui {

// Each array is indexed by hotkey id. A value that isHotkeyKeyUsable refuses is kept here but
// resolved as automatic, so a key the layer reserves comes back once that layer is gone.
int32_t hotkeyKeys[kHotkeyCount];
int32_t hotkeyPadCombos[kHotkeyCount];
int32_t padComboWindow = 150;

namespace {
// Virtual-key codes. The F keys count up from 112, so F12 is 123, and inserting a name among them
// would shift the rest.
enum : int {
  F1 = 112, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home = 36, End = 35, PgUp = 33, PgDn = 34, Del = 46, Pause = 19, Scroll = 145, Equals = 187,
};

struct Hotkey {
  const char* name;
  const char* key;
};
// The position is the hotkey id that the settings arrays, kAutoKeys, kReloadHotkey (11) and the
// special case for 14 in resolveAuto rely on, so reordering rows changes which hotkey each of them
// means.
const Hotkey kHotkeys[kHotkeyCount] = {
    {"Open / Close Menu", "menu_key"},
    {"Clean Recording Mode", "clean_key"},
    {"Ghost Observer", "ghost_key"},
    {"Noclip", "noclip_key"},
    {"First Person", "first_person_key"},
    {"Teleport to Waypoint", "waypoint_key"},
    {"Undo Last Teleport", "undo_teleport_key"},
    {"Auto Drive to Waypoint", "auto_drive_key"},
    {"Vehicle Jump", "vehicle_jump_key"},
    {"Restore Original Character", "restore_character_key"},
    {"Spooner Mode", "spooner_key"},
    {"Reload Plugins", "reload_plugins_key"},
    {"Search All", "search_key"},
    {"Favorites", "favorites_key"},
    {"Add / Remove Favorite", "favorite_row_key"},
};

struct KeyName {
  int vk;
  const char* name;
};
// The hotkey key table (66), then the nine the bindings add.
const KeyName kKeyNames[] = {
    {45, "Insert"}, {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"},
    {118, "F7"}, {119, "F8"}, {120, "F9"}, {121, "F10"}, {122, "F11"}, {123, "F12"}, {36, "Home"},
    {35, "End"}, {33, "Page Up"}, {34, "Page Down"}, {46, "Delete"}, {106, "Num *"}, {111, "Num /"},
    {109, "Num -"}, {107, "Num +"}, {145, "Scroll Lock"}, {19, "Pause"}, {105, "Num 9"}, {110, "Num ."},
    {66, "B"}, {67, "C"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"}, {74, "J"}, {75, "K"},
    {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"}, {84, "T"}, {85, "U"},
    {86, "V"}, {88, "X"}, {89, "Y"}, {90, "Z"}, {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"},
    {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"}, {186, ";"}, {222, "'"}, {188, ","}, {190, "."},
    {191, "/"}, {219, "["}, {221, "]"}, {187, "="},
    // key bindings only
    {9, "Tab"}, {32, "Space"}, {65, "A"}, {68, "D"}, {83, "S"}, {87, "W"}, {97, "Num 1"}, {99, "Num 3"},
    {103, "Num 7"},
};
constexpr size_t kBindKeyCount = sizeof kKeyNames / sizeof kKeyNames[0];
// Drops the last nine rows, which only bindings may use. A new hotkey key goes above them and a
// new binding key among them, with the 9 or the 66 changed to match.
constexpr size_t kHotkeyKeyCount = kBindKeyCount - 9;
static_assert(kHotkeyKeyCount == 66, "66 hotkey keys");

// Automatic keys: VIctory, darner, larp, larp-more-better, Vrel, MiniXS, Vodka, SHADDER.
struct AutoKeys {
  int id;
  int keys[8];
};
// The first number is the hotkey id, and the eight keys follow the columns autoColumn returns.
// Hotkeys without a row here have no automatic key.
const AutoKeys kAutoKeys[] = {
    {0, {F7, F6, F4, F4, F5, F4, F4, F4}},
    {1, {F8, F10, F3, F3, F8, F2, F3, F3}},
    {2, {F9, F9, F1, F1, Home, Home, F2, F2}},
    {3, {F11, F11, F11, F11, F11, F11, F11, Home}},
    {4, {F5, F5, F12, End, F12, End, F12, F12}},
    {10, {F6, F12, Home, Home, End, F9, F1, F1}},
    {14, {Equals, Equals, Equals, Equals, Equals, Equals, Equals, Equals}},
};
// Tried from left to right when a default key is taken, so the order is the order of preference.
// Every entry must be in the hotkey key table and nonzero.
const int kFallback[] = {F5, F4, F12, F11, F8, F3, F6, F9, F7, F10, F1, F2, Home, End, PgUp, PgDn, Del, Pause, Scroll};

struct Reserved {
  int vk;
  const char* who;
};
const Reserved kDarner[] = {{F1, "darner's settings menu"},
                            {F2, "darner's what-limits-fps line"},
                            {F3, "darner's stats panel"},
                            {F7, "darner's hard GPU flush"},
                            {F8, "darner's soft GPU flush"}};
const Reserved kLarp[] = {{F2, "the mouse release in Tavvik's larp"},
                          {F5, "larp's force on-foot toggle"},
                          {F6, "larp's mouse release"},
                          {F7, "larp's first-person view"},
                          {F8, "larp's vehicle camera auto-center"},
                          {F9, "larp's performance panel"},
                          {F10, "larp's settings menu"}};
const Reserved kVrel[] = {{F1, "Vrel's settings"},           {F2, "Vrel's FPS advisor"},
                          {F3, "Vrel's performance panel"},  {F4, "Vrel's pipeline panel"},
                          {F6, "larp's mouse release"},      {F7, "Vrel's trainer menu"},
                          {F9, "Vrel's mouse release"},      {F10, "larp's settings menu"}};
const Reserved kMiniXs[] = {{F1, "MiniXS's settings menu"},
                            {F3, "MiniXS's performance panel"},
                            {F5, "MiniXS's force on-foot toggle"},
                            {F6, "MiniXS's mouse capture"},
                            {F7, "MiniXS's first-person view"},
                            {F8, "MiniXS's vehicle camera auto-center"},
                            {F10, "MiniXS's settings menu"},
                            {F12, "MiniXS's screenshot"}};
const Reserved kVodka[] = {{F5, "Vodka's Force On-Foot toggle"},
                           {F6, "Vodka's cursor lock"},
                           {F7, "Vodka's first-person view"},
                           {F8, "Vodka's vehicle camera auto-center"},
                           {F9, "Vodka's performance HUD"},
                           {F10, "Vodka's settings menu"},
                           {219, "Vodka's aim sensitivity"},
                           {221, "Vodka's aim sensitivity"}};
const Reserved kShadder[] = {{F5, "SHADDER's on-foot mode"},
                             {F6, "SHADDER's cursor lock"},
                             {F7, "SHADDER's first-person view"},
                             {F8, "SHADDER's vehicle camera auto-center"},
                             {F9, "SHADDER's performance HUD"},
                             {F10, "SHADDER's settings menu"},
                             {F11, "SHADDER's borderless full screen"},
                             {219, "SHADDER's aim sensitivity"},
                             {221, "SHADDER's aim sensitivity"}};

struct PadButton {
  uint16_t bit;
  const char* names[4];  // settings, Xbox, PlayStation, Switch
};
// The first name is the spelling parsePadCombo reads and compact names use; the other three follow
// util::padFamily. Row order is also the order in which padComboName writes the two buttons.
const PadButton kPadButtons[16] = {
    {0x0100, {"LB", "LB", "L1", "L"}},          {0x0200, {"RB", "RB", "R1", "R"}},
    {0x0400, {"LT", "LT", "L2", "ZL"}},         {0x0800, {"RT", "RT", "R2", "ZR"}},
    {0x0040, {"LS", "LS", "L3", "L Stick"}},    {0x0080, {"RS", "RS", "R3", "R Stick"}},
    {0x0020, {"View", "View", "Share", "-"}},   {0x0010, {"Menu", "Menu", "Options", "+"}},
    {0x1000, {"A", "A", "Cross", "B"}},         {0x2000, {"B", "B", "Circle", "A"}},
    {0x4000, {"X", "X", "Square", "Y"}},        {0x8000, {"Y", "Y", "Triangle", "X"}},
    {0x0001, {"Up", "Up", "Up", "Up"}},         {0x0002, {"Down", "Down", "Down", "Down"}},
    {0x0004, {"Left", "Left", "Left", "Left"}}, {0x0008, {"Right", "Right", "Right", "Right"}},
};

// Clears the lowest set bit, then requires exactly one more. 0x0204 becomes 0x0200, which is a
// single bit, so it passes; one button leaves 0 and three leave two bits, so both fail.
bool twoButtons(int mask) {
  if (mask < 1 || mask > 0xFFFF) return false;
  unsigned v = unsigned(mask);
  v &= v - 1;
  return v != 0 && (v & (v - 1)) == 0;
}

// The column of the automatic key table for the layer.
int autoColumn() {
  const LayerInfo& l = layer();
  switch (l.kind) {
    case 1: return 1;
    // The flags are tested in this order, so miniXs decides even when vrel or larpMoreBetter is
    // set too. keyReservedBy tests miniXs and vrel in the same order, which keeps defaults and
    // reserved keys on the same layer.
    case 2: return l.miniXs ? 5 : l.vrel ? 4 : l.larpMoreBetter ? 3 : 2;
    case 3: return 6;
    case 4: return 7;
    default: return 0;
  }
}

template <size_t N>
bool findIn(const Reserved (&list)[N], int vk, std::string* who) {
  // The array's size comes from its type, so lists of different lengths share this. The text
  // behind who is written only on a match, and who may be null.
  for (const Reserved& r : list)
    if (r.vk == vk) {
      if (who) *who = r.who;
      return true;
    }
  return false;
}

// The keys the key bindings hold (in settings.ini too): an automatic key
// passes over them.
constexpr int kMostBound = 64;
// Entries from count on are never initialized, so comparisons must stop at count.
struct BoundKeys {
  int32_t keys[kMostBound];
  int count = 0;
};

void readBound(BoundKeys& b) { b.count = keybinds::boundKeys(b.keys, kMostBound); }

// A key is free when no other hotkey in taken, no binding in bound and neither the layer nor the
// hook holds it.
bool keyFree(int vk, const int* taken, int count, const BoundKeys& bound) {
  for (int i = 0; i < count; ++i)
    if (taken[i] == vk) return false;
  for (int i = 0; i < bound.count; ++i)
    if (bound.keys[i] == vk) return false;
  return !keyReservedBy(vk);
}

// Steps 4 to 7 with the keys already chosen for the hotkeys below id.
int resolveAuto(int id, const int* below, const BoundKeys& bound) {
  // Room for both loops: the first adds at most one key per hotkey and the second at most one per
  // lower id.
  int taken[2 * kHotkeyCount];
  int n = 0;
  // Keys the user chose count for every other hotkey, higher ids included, so an automatic key
  // gives way to them. With column 0 and hotkey 4 set to F7, hotkey 0 can't take its default F7
  // and gets F5, the first fallback, if no binding or hook key holds it.
  for (int i = 0; i < kHotkeyCount; ++i) {
    if (i == id || i == kReloadHotkey) continue;
    if (isHotkeyKeyUsable(hotkeyKeys[i])) taken[n++] = hotkeyKeys[i];
  }
  // Adds the resolved keys of lower ids that the first loop passed over. Higher automatic hotkeys
  // aren't looked at, so the lower id wins a clash. A 0 from a hotkey without a key does no harm,
  // since 0 is never tested as a candidate.
  for (int i = 0; i < id; ++i)
    if (i == kReloadHotkey || !isHotkeyKeyUsable(hotkeyKeys[i])) taken[n++] = below[i];
  const int d = layerDefaultKey(id);
  if (d == 0) return 0;
  // Add / Remove Favorite works in the open menu only: a binding may share it.
  const BoundKeys none{};
  const BoundKeys& avoid = id == 14 ? none : bound;
  if (keyFree(d, taken, n, avoid)) return d;
  for (int k : kFallback)
    if (keyFree(k, taken, n, avoid)) return k;
  // With every fallback held as well, the hotkey shares its default key rather than having none.
  return d;
}

// Steps 1 to 3; -1 when the automatic key is wanted.
int ownKey(int id) {
  // The reload key belongs to the hook, not to hotkeyKeys. hookKey never returns a negative
  // number, so this hotkey is never resolved automatically.
  if (id == kReloadHotkey) return hookKey(1);
  const int s = hotkeyKeys[id];
  if (s < 0) return 0;
  if (isHotkeyKeyUsable(s)) return s;
  // Reached for 0 and also for a key that is reserved or not in the hotkey table.
  return -1;
}

// Resolves every lower id again by recursion, and so does each of those calls, so the work grows
// quickly with the id. hotkeyKey gets the same answer from one pass in id order.
int direct(int id) {
  const int own = ownKey(id);
  if (own >= 0) return own;
  int below[kHotkeyCount];
  for (int i = 0; i < id; ++i) below[i] = direct(i);
  BoundKeys bound;
  readBound(bound);
  return resolveAuto(id, below, bound);
}

// Every key resolved in id order, kept while its inputs stay the same.
struct Memo {
  // Holds a copy of everything the resolution depends on next to its result. A new input to ownKey
  // or resolveAuto must be stored here and compared in hotkeyKey, or old keys stay in use.
  bool valid = false;
  int32_t settings[kHotkeyCount];
  int hook0, hook1;
  unsigned layerGen;
  BoundKeys bound;
  int keys[kHotkeyCount];
};
Memo g_memo;

std::string lowerTrim(const std::string& text) {
  size_t b = 0, e = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  // Text of blanks only ends with b equal to e and gives an empty string.
  std::string s = text.substr(b, e - b);
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only name is lowered here; the second argument must already be lower case, as lowerTrim returns
// it.
bool lowerEquals(const char* name, const std::string& lower) {
  size_t n = strlen(name);
  if (n != lower.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (char(tolower(static_cast<unsigned char>(name[i]))) != lower[i]) return false;
  return true;
}

// "0x" and hexadecimal digits to the end: the number, else -1.
int hexKey(const std::string& s) {
  // Expects text from lowerTrim, since an upper case X or digit A to F would be misread. "0x2d"
  // gives 2 * 16 + 13 = 45, and a bare "0x" is refused.
  if (s.size() < 3 || s[0] != '0' || s[1] != 'x') return -1;
  long v = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    if (!isxdigit(static_cast<unsigned char>(s[i]))) return -1;
    v = v * 16 + (isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : s[i] - 'a' + 10);
    // Stopping here keeps v from overflowing, however many digits follow.
    if (v > 0xFFFF) return -1;
  }
  return int(v);
}
}  // namespace

void resetHotkeySettings() {
  memset(hotkeyKeys, 0, sizeof hotkeyKeys);
  memset(hotkeyPadCombos, 0, sizeof hotkeyPadCombos);
  padComboWindow = 150;
  g_memo.valid = false;
}

std::string hotkeyName(int id) { return id >= 0 && id < kHotkeyCount ? kHotkeys[id].name : ""; }
std::string hotkeyIniKey(int id) { return id >= 0 && id < kHotkeyCount ? kHotkeys[id].key : ""; }
std::string hotkeyPadIniKey(int id) {
  std::string k = hotkeyIniKey(id);
  // Swaps the last four characters, so "menu_key" becomes "menu_pad". Every key in kHotkeys must
  // therefore end in "_key".
  if (k.size() > 4) k.replace(k.size() - 4, 4, "_pad");
  return k;
}

int layerDefaultKey(int id) {
  const int col = autoColumn();
  for (const AutoKeys& a : kAutoKeys)
    if (a.id == id) return a.keys[col];
  return 0;
}

int hotkeyKeyDirect(int id) {
  if (id < 0 || id >= kHotkeyCount) return 0;
  return direct(id);
}

int hotkeyKey(int id) {
  if (id < 0 || id >= kHotkeyCount) return 0;
  const int h0 = hookKey(0), h1 = hookKey(1);
  const unsigned gen = layerGeneration();
  BoundKeys bound;
  readBound(bound);
  // The counts are compared before the keys, so memcmp reads only entries that both lists have
  // filled.
  if (!g_memo.valid || g_memo.hook0 != h0 || g_memo.hook1 != h1 || g_memo.layerGen != gen ||
      memcmp(g_memo.settings, hotkeyKeys, sizeof hotkeyKeys) != 0 || g_memo.bound.count != bound.count ||
      memcmp(g_memo.bound.keys, bound.keys, sizeof(int32_t) * (size_t)bound.count) != 0) {
    memcpy(g_memo.settings, hotkeyKeys, sizeof hotkeyKeys);
    g_memo.hook0 = h0;
    g_memo.hook1 = h1;
    g_memo.layerGen = gen;
    g_memo.bound = bound;
    for (int i = 0; i < kHotkeyCount; ++i) {
      const int own = ownKey(i);
      // The table being filled doubles as the list of lower keys. This works because ids run
      // upwards and resolveAuto reads only entries below i.
      g_memo.keys[i] = own >= 0 ? own : resolveAuto(i, g_memo.keys, bound);
    }
    g_memo.valid = true;
  }
  return g_memo.keys[id];
}

int hotkeyPadCombo(int id) {
  if (id < 0 || id >= kHotkeyCount) return 0;
  // A stored value that isn't exactly two buttons counts as automatic.
  if (twoButtons(hotkeyPadCombos[id])) return hotkeyPadCombos[id];
  // The menu's automatic combo, unless a key binding holds it.
  return id == 0 && !keybinds::padComboBound(0x0204, nullptr) ? 0x0204 : 0;
}

bool padComboDone(int mask) {
  if (!twoButtons(mask)) return false;
  const PadButtons& p = padButtons();
  // Buttons in ignored count as released, so a combo that needs one of them can't fire.
  const int freeButtons = p.buttons & ~p.ignored;
  if ((freeButtons & mask) != mask) return false;
  // Fires only in the frame the pair becomes complete; holding it doesn't repeat.
  if ((p.prevButtons & mask) == mask) return false;
  // A window of 0 or less accepts any delay between the two buttons. Otherwise comboFormed
  // decides, and it says no until a callback is set.
  return padComboWindow <= 0 || comboFormed(mask);
}

bool padComboPressed(int mask) { return !isTyping() && !isCapturingKey() && padComboDone(mask); }

bool hotkeyPressed(int id) {
  if (id < 0 || id >= kHotkeyCount) return false;
  if (isTyping() || isCapturingKey()) return false;
  // The reload hotkey's key isn't tested here, but its pad combo is, below.
  if (id != kReloadHotkey) {
    const int k = hotkeyKey(id);
    // Under larp-more-better, F12 with modifier bit 1 set is passed over; the pad combo still gets
    // its turn.
    if (keyPressed(k) && !(k == F12 && (keyPressModifiers(k) & 1) && isLarpMoreBetter())) return true;
  }
  const int combo = hotkeyPadCombo(id);
  if (combo == 0) return false;
  // 0x300F covers A, B and the four directions. A combo with one of them can't fire while the menu
  // is open, and that includes the automatic 0x0204, which contains Left (0x0004).
  if (isOpen() && (combo & 0x300F)) return false;
  return padComboDone(combo);
}

// Searches the first 66 rows only. Code 9 gives an empty string here but "Tab" from bindKeyName,
// and isHotkeyKeyUsable relies on that to refuse binding-only keys.
std::string hotkeyKeyName(int vk) {
  for (size_t i = 0; i < kHotkeyKeyCount; ++i)
    if (kKeyNames[i].vk == vk) return kKeyNames[i].name;
  return "";
}

std::string bindKeyName(int vk) {
  for (const KeyName& k : kKeyNames)
    if (k.vk == vk) return k.name;
  return "";
}

int parseHotkeyKey(const std::string& text) {
  const std::string s = lowerTrim(text);
  const int hex = hexKey(s);
  // Text starting with 0x is never tried as a name. "0x70" is 112 and gives F1, while "0x09" gives
  // 0 because Tab isn't a hotkey key.
  if (s.size() >= 3 && s.compare(0, 2, "0x") == 0) return hex > 0 && !hotkeyKeyName(hex).empty() ? hex : 0;
  for (size_t i = 0; i < kHotkeyKeyCount; ++i)
    if (lowerEquals(kKeyNames[i].name, s)) return kKeyNames[i].vk;
  return 0;
}

int parseBindKey(const std::string& text) {
  const std::string s = lowerTrim(text);
  if (s.size() >= 3 && s.compare(0, 2, "0x") == 0) {
    const int hex = hexKey(s);
    return hex > 0 && !bindKeyName(hex).empty() ? hex : 0;
  }
  // Goes through bindKeyName so that the accepted names are just those shown for bindings. 0 means
  // the text names no key.
  for (int vk = 1; vk <= 255; ++vk) {
    const std::string n = bindKeyName(vk);
    if (!n.empty() && lowerEquals(n.c_str(), s)) return vk;
  }
  return 0;
}

// Reads the layer and hook keys at the time of the call, so the same key can be usable now and
// refused after the layer or a hook key changes.
bool isHotkeyKeyUsable(int vk) { return vk != 0 && !hotkeyKeyName(vk).empty() && !keyReservedBy(vk); }

bool keyReservedBy(int vk, std::string* who) {
  const LayerInfo& l = layer();
  switch (l.kind) {
    case 3:
      if (findIn(kVodka, vk, who)) return true;
      break;
    case 4:
      if (findIn(kShadder, vk, who)) return true;
      break;
    case 1:
      if (findIn(kDarner, vk, who)) return true;
      break;
    case 2:
      if (l.miniXs ? findIn(kMiniXs, vk, who) : l.vrel ? findIn(kVrel, vk, who) : findIn(kLarp, vk, who))
        return true;
      break;
    default: break;
  }
  // hookKey returns 0 for a hook function without a key; without this test vk 0 would match it and
  // be reported as reserved.
  if (vk >= 1) {
    if (vk == hookKey(0)) {
      if (who) *who = "Torvalen's console";
      return true;
    }
    if (vk == hookKey(1)) {
      if (who) *who = "Torvalen's plugin reload (Settings > Hotkeys > Reload Plugins)";
      return true;
    }
  }
  return false;
}

bool padComboReservedBy(int mask, std::string* who) {
  if (mask != 0x0208) return false;
  if (who) *who = "Quenmoor's menu";
  return true;
}

std::string padButtonName(int mask) {
  int family = util::padFamily();
  // An unknown pad family falls back to the Xbox names. The 1 added below skips the settings
  // names, so 0x1000 with family 1 is "Cross".
  if (family < 0 || family > 2) family = 0;
  for (const PadButton& b : kPadButtons)
    if (b.bit == mask) return b.names[1 + family];
  return "";
}

std::string padComboName(int mask, bool compact) {
  if (!twoButtons(mask)) return "";
  std::string s;
  for (const PadButton& b : kPadButtons) {
    if (!(mask & b.bit)) continue;
    if (!s.empty()) s += compact ? "+" : " + ";
    // Compact text such as "RB+Left" is the same for every pad family and parsePadCombo can read
    // it back; the long form uses the names of the pad in use.
    s += compact ? b.names[0] : padButtonName(b.bit);
  }
  return s;
}

int parsePadCombo(const std::string& text) {
  const std::string s = lowerTrim(text);
  int mask = 0;
  size_t start = 0;
  for (;;) {
    const size_t plus = s.find('+', start);
    const std::string part = lowerTrim(s.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    int bit = 0;
    for (const PadButton& b : kPadButtons)
      if (lowerEquals(b.names[0], part)) bit = b.bit;
    // Refuses an unknown name, a repeated button and an empty part, so "RB+" gives 0. "rb + left"
    // passes and gives 0x0200 | 0x0004 = 0x0204.
    if (bit == 0 || (mask & bit)) return 0;
    mask |= bit;
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return twoButtons(mask) ? mask : 0;
}

int hookKey(int index) {
  if (index != 0 && index != 1) return 0;
  // Without the hook's key functions these fixed codes stand for its console and reload keys, so
  // they still count as reserved.
  if (!hookapi::hookKeysBound()) return index == 0 ? 192 : 45;
  const int k = hookapi::getHookKey(index);
  // A code outside 1 to 255 is reported as 0, no key.
  return k >= 1 && k <= 255 ? k : 0;
}

bool hookCanSetKey() { return hookapi::hookKeysBound(); }

bool setHookKey(int index, int vk) {
  // vk 0 is let through to the hook, while negative values are refused before the cast to
  // unsigned.
  if (!hookapi::hookKeysBound() || index < 0 || index > 1 || vk < 0) return false;
  if (!hookapi::setHookKey(index, unsigned(vk))) return false;
  // Done only after the hook has accepted the key, so a refused change leaves swallowedRelease as
  // it was.
  if (vk >= 1 && vk <= 255 && vk == swallowedRelease) swallowedRelease = 0;
  return true;
}

bool hookCanReload() { return hookapi::canRequestPluginReload(); }
bool requestPluginReload() { return hookapi::requestPluginReload(); }

}  // namespace ui
