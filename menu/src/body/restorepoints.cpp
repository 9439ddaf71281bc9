// Restore points: the record, its signature, the storing rules and
// restore_point.ini.
#include <algorithm>
#include <ctime>

#include "body/failsafe.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "wardrobe/pieces.h"

namespace failsafe {
namespace {
// Keeps, per character, the latest whole look and the first good one, and turns each into one line
// of text and back. load fills both from disk once and turns to outfits.ini for a character
// without a golden point; setPoint then changes them in memory, and save writes the whole text
// when it differs from the last one. Piece lists must pass isWhole before parsePoint or
// takeOriginalOutfit accepts them, and lookSignature tells one look from another. load has to come
// before setPoint, because the first load overwrites both slots.
RestorePoint g_latest[2], g_golden[2];
bool g_loaded = false;
bool g_repairAuto = true, g_holdSavesModel = true;
bool g_saved[2] = {};
std::string g_lastWritten;

const char* const kHeader =
    "# Lumicade: restore points for Jason and Lucia (Player > Model Changer > Restore Character (Failsafe)).\n"
    "# latest: the last whole look kept; golden: the first good one, kept until Save Current As Restore Point.\n";

// Index 1 is Jason and any other value Lucia, the reverse of the Body Shape records, where 0 is
// Jason: an index can't pass between the two unchanged.
const char* nameOf(int c) { return c == 1 ? "Jason" : "Lucia"; }
const char* keyOf(int c) { return c == 1 ? "jason" : "lucia"; }
int at(int c) { return c == 1 ? 1 : 0; }

bool isHead(uint32_t category) { return category == kHeads || category == kAltHeads || category == kProxyHeads; }

// Session and reason are free text inside a line split at '|' and ',', so a separator or line
// break in them would shift the fields after it. "a|b" is stored as "a_b".
std::string cleaned(std::string text) {
  for (char& ch : text)
    if (ch == '|' || ch == ',' || ch == '=' || ch == '\r' || ch == '\n') ch = '_';
  return text;
}
int64_t readInt64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Summed unsigned, so a number with too many digits wraps instead of overflowing a signed value.
  // Reading stops at the first other character: "12x" gives 12, and empty text gives 0.
  uint64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (uint64_t)(text[i] - '0');
  return negative ? -(int64_t)v : (int64_t)v;
}
bool hasBodyBase(const std::vector<metaped::Worn>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(), [](const metaped::Worn& w) {
    return !isHead(w.category) && w.category != kCostume && metaped::isBodyBaseCategory(w.category);
  });
}
}  // namespace

RestorePoint& latest(int c) { return g_latest[at(c)]; }
RestorePoint& golden(int c) { return g_golden[at(c)]; }
// The latest point wins over the golden one; null means a bad index or no point at all. The
// pointer leads into the shared slots, so a later setPoint or load changes what it shows.
const RestorePoint* characterPoint(int c) {
  if (c != 0 && c != 1) return nullptr;
  if (!latest(c).empty()) return &latest(c);
  if (!golden(c).empty()) return &golden(c);
  return nullptr;
}
bool* repairAutoOption() { return &g_repairAuto; }
bool* holdSavesModelOption() { return &g_holdSavesModel; }
bool savedThisSession(int c) { return (c == 0 || c == 1) && g_saved[c]; }
void markSaved(int c) { g_saved[at(c)] = true; }

LookSummary summaryOf(const std::vector<metaped::Worn>& pieces) {
  LookSummary s;
  s.readable = !pieces.empty();
  if (!s.readable) return s;
  for (const metaped::Worn& w : pieces) {
    // The order of the tests makes each piece count once: a head or a costume never adds to the
    // body counts, whatever the body tests would say of its category.
    if (isHead(w.category))
      s.head = true;
    else if (w.category == kCostume)
      s.costume = true;
    else if (metaped::isBodyBaseCategory(w.category))
      ++s.bodyBase;
    else if (metaped::isBodyLayerCategory(w.category))
      ++s.bodyLayers;
  }
  return s;
}

// A costume counts as a body here as in the head-and-body test, so that
// every point that test lets through reads back from the file.
bool isWhole(const std::vector<metaped::Worn>& pieces) {
  const LookSummary s = summaryOf(pieces);
  // A head with three body layers and neither base nor costume is not whole; a fourth layer makes
  // it so.
  return s.head && (s.costume || s.bodyBase > 0 || s.bodyLayers >= 4);
}

uint64_t lookSignature(const std::vector<metaped::Worn>& pieces, uint64_t model) {
  std::vector<uint32_t> items;
  for (const metaped::Worn& w : pieces)
    if (w.item) items.push_back(w.item);
  // Sorting makes the signature independent of the order in which the pieces were read. Duplicates
  // stay in and change the result.
  std::sort(items.begin(), items.end());
  uint64_t x = model ^ 0x14650FB0739D0383ull;
  for (uint32_t item : items) {
    x ^= item;
    x *= 0x100000001B3ull;
  }
  // 0 is never returned, so a computed signature can't be mistaken for an unset zero.
  return x ? x : 1;
}

bool readPieceToken(const std::string& token, std::vector<metaped::Worn>* out) {
  std::vector<metaped::Worn> one;
  const bool read = wardrobe::readPieceToken(token, &one);
  // Takes at most one piece per token and drops it without a word once the list holds kMostPieces;
  // the return value still tells only whether the token was read.
  if (!one.empty() && out->size() < kMostPieces) out->push_back(one.front());
  return read;
}

// Six fields joined by '|': model key in hex, time, session, reason, look items, pieces.
// parsePoint relies on this order, and the signature is left out because it can be computed again.
std::string pointText(const RestorePoint& p) {
  if (p.empty()) return std::string();
  std::string items, pieces;
  for (uint32_t item : p.lookItems) items += (items.empty() ? "" : ",") + util::format("%08X", (unsigned)item);
  pieces = wardrobe::piecesText(p.pieces);
  if (!pieces.empty()) pieces.erase(0, 1);
  return util::format("%016llX|%lld|", (unsigned long long)p.modelKey, (long long)p.time) + cleaned(p.session) + "|" +
         cleaned(p.reason) + "|" + items + "|" + pieces;
}

RestorePoint parsePoint(const std::string& text) {
  const std::vector<std::string> f = util::split(text, '|');
  RestorePoint p;
  if (f.size() < 6) return p;
  p.modelKey = wardrobe::readHex64(f[0]);
  p.time = readInt64(f[1]);
  p.session = f[2];
  p.reason = f[3];
  for (const std::string& part : util::split(f[4], ',')) {
    const std::string t = util::trim(part);
    if (t.empty()) continue;
    const uint32_t v = wardrobe::readHex32(t);
    if (v && p.lookItems.size() < kMostLookItems) p.lookItems.push_back(v);
  }
  for (const std::string& part : util::split(f[5], ',')) readPieceToken(util::trim(part), &p.pieces);
  p.signature = lookSignature(p.pieces, p.modelKey);
  // A line whose pieces no longer make up a whole look gives an empty point, so a damaged entry is
  // never offered for restoring.
  if (!isWhole(p.pieces)) return RestorePoint{};
  return p;
}

std::wstring filePath() { return util::dataFolder() + L"restore_point.ini"; }

std::string fileText() {
  std::string out = kHeader;
  for (int c : {1, 0}) {
    out += std::string(keyOf(c)) + "_latest=" + pointText(latest(c)) + "\n";
    const RestorePoint& g = golden(c);
    // A golden point equal to the latest in signature and time is written as "@latest", which load
    // turns back into a copy.
    const bool same = !g.empty() && g.signature == latest(c).signature && g.time == latest(c).time;
    out += std::string(keyOf(c)) + "_golden=" + (same ? std::string("@latest") : pointText(g)) + "\n";
  }
  out += std::string("repair_auto=") + (g_repairAuto ? "1" : "0") + "\n";
  out += std::string("hold_saves_model=") + (g_holdSavesModel ? "1" : "0") + "\n";
  return out;
}

void save() {
  const std::string text = fileText();
  // Compared with the last text handed over for writing, so repeated calls without a change cost
  // no disk write.
  if (text == g_lastWritten) return;
  g_lastWritten = text;
  util::writeFileAsync(filePath(), text);
}

void load() {
  if (g_loaded) return;
  g_loaded = true;
  util::Ini ini;
  util::readIni(ini, filePath());
  for (int c : {1, 0}) {
    latest(c) = parsePoint(util::iniGet(ini, std::string(keyOf(c)) + "_latest", ""));
    const std::string g = util::iniGet(ini, std::string(keyOf(c)) + "_golden", "");
    // "@latest" copies the point parsed just above, so the latest line has to be read first.
    golden(c) = g == "@latest" ? latest(c) : parsePoint(g);
    takeOriginalOutfit(c);
  }
  if (!util::iniGet(ini, "repair_auto", "").empty()) g_repairAuto = util::iniGetInt(ini, "repair_auto", 1) != 0;
  if (!util::iniGet(ini, "hold_saves_model", "").empty())
    g_holdSavesModel = util::iniGetInt(ini, "hold_saves_model", 1) != 0;
  // With a file present, the text rebuilt from the loaded state counts as written, and a save
  // without changes does nothing. Without one the empty text differs from any fileText, so the
  // first save creates the file.
  g_lastWritten = util::fileExists(filePath()) ? fileText() : std::string();
}

void takeOriginalOutfit(int c) {
  if (!golden(c).empty()) return;
  util::Ini ini;
  if (!util::readIni(ini, util::dataFolder() + L"outfits.ini")) return;
  const std::string value = util::iniGet(ini, c == 1 ? "jason_original" : "lucia_original", "");
  std::vector<metaped::Worn> pieces;
  for (const std::string& part : util::split(value, ',')) readPieceToken(util::trim(part), &pieces);
  // Only a whole look without a "wear:" entry may become the golden point.
  if (!isWhole(pieces) || value.find("wear:") != std::string::npos) return;
  RestorePoint p;
  p.reason = "original outfit";
  p.pieces = pieces;
  p.signature = lookSignature(pieces, 0);
  golden(c) = p;
  util::log("failsafe: %s's first good point taken from their Original Outfit (outfits.ini): %zu pieces", nameOf(c),
            pieces.size());
}

void setPoint(int c, const RestorePoint& point, bool force) {
  // The same signature means the same look: without force the older latest point stays, with its
  // time and reason, and the character is only marked as saved. With force both slots take the new
  // point.
  const bool unchanged = !latest(c).empty() && latest(c).signature == point.signature;
  if (!unchanged || force) latest(c) = point;
  const char* golden_note = "";
  if (golden(c).empty() || force) {
    // Copied from the slot and not from the argument: if the look was unchanged and no golden
    // point existed, the golden one gets the older time too.
    golden(c) = latest(c);
    golden_note = force ? ", and as the first good point" : ", kept as the first good point";
  }
  markSaved(c);
  util::log("failsafe: %s's restore point %s: %zu pieces (%s)%s", nameOf(c), unchanged && !force ? "unchanged" : "saved",
            point.pieces.size(), hasBodyBase(point.pieces) ? "head, body ok" : "head, body parts ok", golden_note);
  save();
}

bool hasPoint(int c) {
  if (c != 0 && c != 1) return false;
  load();
  return !latest(c).empty() || !golden(c).empty();
}

std::string pointTime(const RestorePoint& p) {
  // Time 0 marks a point taken from outfits.ini, which has no moment of saving to show.
  if (p.time == 0) return i18n::tr("Original Outfit");
  const time_t t = (time_t)p.time;
  struct tm local {};
  if (localtime_s(&local, &t) != 0) return std::string();
  char text[32];
  if (!strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local)) return std::string();
  return text;
}

std::string pointSummary(const RestorePoint& p) {
  if (p.empty()) return i18n::tr("none yet");
  return util::format(i18n::tr("%s, %d pieces").c_str(), pointTime(p).c_str(), (int)p.pieces.size());
}

void resetPoints() {
  for (int c = 0; c < 2; ++c) {
    g_latest[c] = g_golden[c] = RestorePoint{};
    g_saved[c] = false;
  }
  // Lets the next load read the file again.
  g_loaded = false;
  g_repairAuto = g_holdSavesModel = true;
  g_lastWritten.clear();
}

}  // namespace failsafe
