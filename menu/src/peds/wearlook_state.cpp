// Wear Their Look's records per story character, its options and
// wear_look.ini, and the small operations on lists of pieces.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "core/folders.h"
#include "core/format.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"

namespace wearlook {
namespace {
// The four arrays are indexed by character number, in the same order as kPrefix. Code outside this
// namespace reaches them through the accessors, which keep the index in range.
WornLook g_worn[2];
LookChanges g_changes[2];
WayBackState g_wayBack[2];
LookWatch g_watch[2];
Session g_session;
bool g_keepItOn = true, g_matchBody = true;
int32_t g_mode = 0;
bool g_loaded = false;

// These names begin the keys in the file, such as lucia_model. Changing a name or the order would
// lose the saved looks or give them to the other lead.
const char* const kPrefix[2] = {"lucia", "jason"};

// Every number but kJason lands on Lucia's record, including the -1 for a ped that is neither
// lead. That keeps the arrays in bounds but hides the mistake, so callers test for a negative
// number first.
int index(int c) { return c == kJason ? kJason : kLucia; }
std::string key(int c, const char* name) { return std::string(kPrefix[c]) + "_" + name; }

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Hexadecimal as far as its leading characters read as one, an optional
// "0x" first; past the width gives all ones.
uint64_t readHex(std::string_view text, int bits) {
  // The prefix is removed when something follows it. A bare "0x" is left in place, reads its 0,
  // stops at the x and gives 0.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  // Shifting a 64-bit number by 64 is undefined, so the full width has its own case.
  const uint64_t most = bits == 64 ? ~0ull : (1ull << bits) - 1;
  uint64_t v = 0;
  for (char ch : text) {
    const int d = hexDigit(ch);
    if (d < 0) break;
    // Tested before the shift, so no digit is lost unseen. For 32 bits the limit is 0FFFFFFF: with
    // v at 10000000 one more digit would need 36 bits, and FFFFFFFF is returned.
    if (v > (most >> 4)) return most;
    v = (v << 4) | (uint64_t)d;
  }
  return v;
}

// Text that doesn't start with a number gives 0. Values beyond 32 bits are held at the nearest
// end, so 99999999999 becomes 2147483647.
int32_t readDecimal(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  return (int32_t)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v));
}

// Zero becomes empty text, which readHex turns back into 0.
std::string hex64OrEmpty(uint64_t v) { return v ? util::format("%016llX", (unsigned long long)v) : std::string(); }
bool flag(const util::Ini& ini, const std::string& k, bool def) { return util::iniGetInt(ini, k, def ? 1 : 0) != 0; }
void setFlag(util::Ini& ini, const std::string& k, bool v) { util::iniSetInt(ini, k, v ? 1 : 0); }

// g_worn must already be read, because the guard's default depends on the model there.
void readWayBack(const util::Ini& ini, int c) {
  WayBackState& w = g_wayBack[c];
  // When the file has no guard entry, a recorded model arms it and no model leaves it off.
  w.guard = flag(ini, key(c, "guard"), g_worn[c].model != 0);
  w.donorModel = readHex(util::iniGet(ini, key(c, "donor_model"), ""), 64);
  w.donorLook = util::iniGetInt(ini, key(c, "donor_look"), -1);
  // The list is usable only along with the model and look it was read from. If one of the three is
  // missing, all are reset, and learnLookPieces then reads the look again.
  w.donorItems = w.donorModel != 0 && w.donorLook >= 0 ? readItemList(ini, key(c, "donor")) : std::vector<uint32_t>();
  if (w.donorItems.empty()) {
    w.donorModel = 0;
    w.donorLook = -1;
  }
  w.baseItems = readItemList(ini, key(c, "base"));
  w.beforeLook = readPieceList(ini, key(c, "before"));
  w.restored = flag(ini, key(c, "restored"), false);
  w.paused = flag(ini, key(c, "paused"), false);
  w.lastSeenClean = readPieceList(ini, key(c, "self"));
  w.ownItems = readItemList(ini, key(c, "chosen"));
  w.settledItems = readItemList(ini, key(c, "settled"));
  g_changes[c].keptOn = readPieceList(ini, key(c, "add"));
  g_changes[c].keptOff = readItemList(ini, key(c, "off"));
}

// Read times, counters and the cached wardrobe list aren't written, so they start from their
// defaults in a new session. A field that must last has to be added both here and in readWayBack.
void writeWayBack(util::Ini& ini, int c) {
  const WayBackState& w = g_wayBack[c];
  setFlag(ini, key(c, "guard"), w.guard);
  util::iniSet(ini, key(c, "donor"), itemListText(w.donorItems));
  util::iniSet(ini, key(c, "donor_model"), hex64OrEmpty(w.donorModel));
  util::iniSetInt(ini, key(c, "donor_look"), w.donorLook);
  util::iniSet(ini, key(c, "base"), itemListText(w.baseItems));
  util::iniSet(ini, key(c, "before"), pieceListText(w.beforeLook));
  setFlag(ini, key(c, "restored"), w.restored);
  setFlag(ini, key(c, "paused"), w.paused);
  util::iniSet(ini, key(c, "self"), pieceListText(w.lastSeenClean));
  util::iniSet(ini, key(c, "chosen"), itemListText(w.ownItems));
  util::iniSet(ini, key(c, "settled"), itemListText(w.settledItems));
  util::iniSet(ini, key(c, "add"), pieceListText(g_changes[c].keptOn));
  util::iniSet(ini, key(c, "off"), itemListText(g_changes[c].keptOff));
}
}  // namespace

const char* const kFileHeader =
    "# Lumicade: Wear Their Look (Model Changer). Jason and Lucia each wear a character's look and stay themselves.\n";

const char* characterName(int c) { return c == kLucia ? "Lucia" : c == kJason ? "Jason" : ""; }

WornLook& wornLook(int c) { return g_worn[index(c)]; }
LookChanges& lookChanges(int c) { return g_changes[index(c)]; }
WayBackState& wayBack(int c) { return g_wayBack[index(c)]; }
LookWatch& lookWatch(int c) { return g_watch[index(c)]; }
Session& session() { return g_session; }

std::wstring filePath() { return util::dataFolder() + L"wear_look.ini"; }

std::string itemListText(const std::vector<uint32_t>& items) {
  std::string out;
  for (uint32_t item : items) out += util::format(out.empty() ? "%08X" : ",%08X", (unsigned)item);
  return out;
}

// Zero and unreadable fields are dropped, since 0 stands for no item. Order and repeats are kept
// as written.
std::vector<uint32_t> readItemList(const util::Ini& ini, std::string_view k) {
  std::vector<uint32_t> out;
  const std::string value = util::iniGet(ini, k, "");
  if (value.empty()) return out;
  for (const std::string& field : util::split(value, ',')) {
    const uint32_t item = (uint32_t)readHex(util::trim(field), 32);
    if (item) out.push_back(item);
  }
  return out;
}

// An entry is item:category, and three more fields follow when the key is known: key, keyExtra and
// variant. The slot number itself isn't written.
std::string pieceListText(const std::vector<metaped::Worn>& pieces) {
  std::string out;
  for (const metaped::Worn& p : pieces) {
    if (!out.empty()) out += ',';
    out += util::format("%08X:%08X", (unsigned)p.item, (unsigned)p.category);
    if (p.keySlot >= 0)
      out += util::format(":%016llX:%08X:%d", (unsigned long long)p.key, (unsigned)p.keyExtra, (int)p.variant);
  }
  return out;
}

std::vector<metaped::Worn> readPieceList(const util::Ini& ini, std::string_view k) {
  std::vector<metaped::Worn> out;
  const std::string value = util::iniGet(ini, k, "");
  if (value.empty()) return out;
  for (const std::string& entry : util::split(value, ',')) {
    const std::vector<std::string> f = util::split(util::trim(entry), ':');
    // Without a category the entry can't be sorted into clothing or body, so it is skipped. Three
    // or four fields are read as an entry without a key.
    if (f.size() < 2) continue;
    metaped::Worn w;
    w.item = (uint32_t)readHex(f[0], 32);
    w.category = (uint32_t)readHex(f[1], 32);
    if (f.size() >= 5) {
      w.key = readHex(f[2], 64);
      w.keyExtra = (uint32_t)readHex(f[3], 32);
      w.variant = readDecimal(f[4]);
      // The slot comes back as 0 whatever it was, which is enough where only its sign is tested. A
      // zero key gives -1, and dressAgainst then looks the key up on the ped.
      w.keySlot = w.key ? 0 : -1;
    }
    if (w.item) out.push_back(w);
  }
  return out;
}

void readState(const util::Ini& ini) {
  for (int c = 0; c < 2; ++c) {
    WornLook& w = g_worn[c];
    w.model = readHex(util::iniGet(ini, key(c, "model"), ""), 64);
    w.look = util::iniGetInt(ini, key(c, "look"), 0);
    // A look can't be on without a model, whatever the file says.
    w.on = w.model != 0 && flag(ini, key(c, "on"), false);
  }
  g_keepItOn = flag(ini, "keep", true);
  g_matchBody = flag(ini, "match", true);
  // Any number but 1 falls back to mode 0.
  g_mode = util::iniGetInt(ini, "mode", 0) == 1 ? 1 : 0;
  // A loop of its own after the worn looks, as readWayBack takes the guard's default from them.
  for (int c = 0; c < 2; ++c) readWayBack(ini, c);
}

util::Ini stateIni() {
  util::Ini ini;
  for (int c = 0; c < 2; ++c) {
    util::iniSet(ini, key(c, "model"), hex64OrEmpty(g_worn[c].model));
    util::iniSetInt(ini, key(c, "look"), g_worn[c].look);
    setFlag(ini, key(c, "on"), g_worn[c].on);
  }
  setFlag(ini, "keep", g_keepItOn);
  setFlag(ini, "match", g_matchBody);
  util::iniSetInt(ini, "mode", g_mode);
  for (int c = 0; c < 2; ++c) writeWayBack(ini, c);
  return ini;
}

// The flag is set before reading, so a missing file isn't tried again on each call. An empty ini
// then gives the defaults: no looks, with keep and match on.
void load() {
  if (g_loaded) return;
  g_loaded = true;
  util::Ini ini;
  util::readIni(ini, filePath());
  readState(ini);
}

// Writes the whole file from memory. Without an earlier load() it would replace the saved looks
// with defaults, which is why the functions that change records call load() first.
void save() {
  if (!util::writeIni(stateIni(), filePath(), kFileHeader)) util::log("wear look: couldn't write wear_look.ini");
}

// Memory only. The file stays, and since g_loaded is false again, the next load() brings its
// contents back.
void resetState() {
  for (int c = 0; c < 2; ++c) {
    g_worn[c] = WornLook();
    g_changes[c] = LookChanges();
    g_wayBack[c] = WayBackState();
    g_watch[c] = LookWatch();
  }
  g_session = Session();
  g_keepItOn = g_matchBody = true;
  g_mode = 0;
  g_loaded = false;
}

// Keeps the order in which items are first met, so two lists with the same items can still compare
// as unequal.
std::vector<uint32_t> uniqueItems(const std::vector<metaped::Worn>& pieces, bool bodyLayersOnly) {
  std::vector<uint32_t> out;
  for (const metaped::Worn& p : pieces) {
    if (bodyLayersOnly && !metaped::isBodyLayerCategory(p.category)) continue;
    if (std::find(out.begin(), out.end(), p.item) == out.end()) out.push_back(p.item);
  }
  return out;
}

// Sorting after removing repeats makes order and duplicates irrelevant: A, B, B equals B, A.
// Categories and keys aren't compared.
bool sameItems(const std::vector<metaped::Worn>& a, const std::vector<metaped::Worn>& b) {
  std::vector<uint32_t> x = uniqueItems(a, false), y = uniqueItems(b, false);
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

std::string describePieces(const std::vector<metaped::Worn>& pieces) {
  if (pieces.empty()) return "none";
  std::string out;
  for (const metaped::Worn& p : pieces) {
    if (!out.empty()) out += ' ';
    out += metaped::categoryName(p.category) + util::format(":%08X", (unsigned)p.item);
  }
  return out;
}

// The three option functions hand out the address of the live value. A write through it changes
// memory at once and reaches the file with the next save.
bool* matchBodyOption() {
  load();
  return &g_matchBody;
}
bool* keepItOnOption() {
  load();
  return &g_keepItOn;
}
int32_t* modeOption() {
  load();
  return &g_mode;
}
// The options are the player's choice: a refused write is kept as the file's
// text and told.
void saveOptions() {
  if (!util::saveIni(stateIni(), filePath(), kFileHeader)) util::log("wear look: couldn't write wear_look.ini");
}

}  // namespace wearlook
