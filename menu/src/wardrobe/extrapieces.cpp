// The synthetic extra-pieces set: a few fixed rows the tests name, the rest
// generated in the same layout, built once on first use.
#include "wardrobe/extrapieces.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/hash.h"

namespace wardrobe {
namespace {
constexpr size_t kRows = 11379, kAliases = 3893, kKits = 13145, kNames = 6956;
constexpr size_t kStoryEnd = 45, kKitEnd = 1334, kCaseEnd = 1378;
constexpr uint32_t kSharedItem = 0x0003458D, kSharedAlias = 0x74FD6A36;
constexpr uint32_t kSharedPackA = 0x6FA34840, kSharedPackB = 0xB8CCC339;
constexpr uint64_t kSharedModel = 0x2D34ABA2A214D70Cull;
const uint32_t kPacks[] = {0, 0x5C65B9F9, 0x80D6DE59, 0x1B7E33C2, 0xA4D1E60F};

struct Tables {
  std::vector<ExtraRow> rows;
  std::vector<AliasRow> aliases;
  std::vector<KitRow> kits;
  std::vector<std::string> names;
  std::map<std::string, uint16_t> interned;

  uint16_t intern(const std::string& s) {
    if (s.empty()) return 0;
    auto it = interned.find(s);
    if (it != interned.end()) return it->second;
    names.push_back(s);
    return interned[s] = (uint16_t)(names.size() - 1);
  }
};

std::string text(const char* fmt, unsigned a) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, a);
  return buf;
}
// A generated item hash, kept above the fixed shared item so that it sorts first.
uint32_t itemOf(size_t row) {
  std::string name = text("tg_extra_%u", (unsigned)row);
  uint32_t h = util::joaat(name.c_str());
  while (h <= kSharedItem) h = util::joaat((name += "_").c_str());
  return h;
}

Tables build() {
  Tables t;
  t.names.push_back("");
  t.rows.reserve(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    ExtraRow r{itemOf(i), 0, -1, 0, 0, (uint8_t)(1 + (i & 1)), 4};
    if (i < kStoryEnd) {
      r.kind = 1;
      r.gender = i < kStoryEnd / 2 + 1 ? 1 : 2;
      r.name = t.intern(text(r.gender == 1 ? "Jason Story Piece %u" : "Lucia Story Piece %u", (unsigned)i + 1));
      r.note = t.intern("from a story outfit set");
    } else if (i < kKitEnd) {
      r.kind = 2;
      r.pack = kPacks[1 + i % 4];
      r.name = t.intern(text("Kit Piece %u", (unsigned)(i - kStoryEnd + 1)));
      r.note = t.intern(text("pack %08X", r.pack));
    } else if (i < kCaseEnd) {
      r.kind = 3;
      r.name = t.intern("Branded Phone Case");
      static const char* const brands[] = {"Brewski", "Vinewood", "Leonida", "Vice"};
      r.note = t.intern(brands[(i - kKitEnd) % 4]);
    } else {
      const size_t n = i - kCaseEnd;
      r.pack = kPacks[n % 5];
      r.category = (int16_t)(n % 31);
      r.name = t.intern(text("Casual Tank Top %u", (unsigned)(n / 4 + 1)));
      if (n % 3) r.note = t.intern(text("style %u", (unsigned)(n % 2000 + 1)));
    }
    t.rows.push_back(r);
  }
  // The rows the tests name.
  t.rows[0] = {0x04FE4273, kDefaultPack, -1, t.intern("Jason Story Piece 1"), t.intern("from a story outfit set"), 1, 1};
  t.rows[45] = {0x37AFC76E, 0x80D6DE59, -1, t.intern("Kit Piece 1"), t.intern("pack 80D6DE59"), 1, 2};
  t.rows[1334] = {0x88C2A130, 0, -1, t.intern("Branded Phone Case"), t.intern("Brewski"), 2, 3};
  t.rows[1378] = {0x00EAF759, 0x5C65B9F9, 0, t.intern("Casual Tank Top 1"), t.intern("style 1"), 2, 4};
  // One item held by two packs, both known under one alias.
  t.rows[1379] = {kSharedItem, kSharedPackA, 10, t.intern("Cargo Pants"), 0, 1, 4};
  t.rows[1380] = {kSharedItem, kSharedPackB, 10, t.intern("Cargo Pants"), t.intern("style 2"), 2, 4};
  // A catalogue piece that is an extra piece too, under the same item.
  t.rows[2000] = {util::joaat("tg_shirts_a"), 0x5C65B9F9, 1, t.intern("Test Shirt"), t.intern("extra copy"), 1, 4};
  // The costumes that come with a head of their own, and their heads.
  const struct {
    size_t at;
    uint32_t item, pack;
    const char* name;
  } costumes[] = {
      {3001, 0x1A63CD8E, kDefaultPack, "Mascot Suit A"},      {3002, 0x408405AA, kDefaultPack, "Mascot Suit B"},
      {3005, 0x83350801, kDefaultPack, "Mascot Suit C"},      {3006, 0xAE55C064, kDefaultPack, "Mascot Suit D"},
      {3008, 0xF253EF95, kDefaultPack, "Mascot Head A"}, {3009, 0xC69879C5, 0xD9E5EE46, "Mascot Head B"},
      {3012, 0xF6ECD8E2, kDefaultPack, "Mascot Head C"}, {3013, 0x45C56B41, kDefaultPack, "Mascot Head D"},
  };
  for (const auto& c : costumes) t.rows[c.at] = {c.item, c.pack, -1, t.intern(c.name), 0, 1, 4};
  for (unsigned n = 1; t.names.size() < kNames; ++n) t.intern(text("Spare Note %u", n));

  // Aliases: the shared pair first, then rows of kinds 1, 2 and 4 in turn.
  t.aliases.push_back({kSharedItem, kSharedPackA, kSharedAlias});
  t.aliases.push_back({kSharedItem, kSharedPackB, kSharedAlias});
  // An alias that is also another row's own item: the own row wins.
  t.aliases.push_back({t.rows[1378].item, t.rows[1378].pack, t.rows[1381].item});
  for (size_t i = 1; t.aliases.size() < kAliases; i = (i + 7) % kRows) {
    const ExtraRow& r = t.rows[i];
    if (r.kind == 3 || r.item == kSharedItem) continue;
    t.aliases.push_back({r.item, r.pack, util::joaat(text("tg_alias_%u", (unsigned)t.aliases.size()).c_str())});
  }
  std::stable_sort(t.aliases.begin(), t.aliases.end(), [](const AliasRow& a, const AliasRow& b) {
    return a.item != b.item ? a.item < b.item : a.pack < b.pack;
  });
  // NPC kits: the shared item first, then one or two models a kit piece.
  t.kits.push_back({kSharedItem, kSharedModel});
  for (size_t i = kStoryEnd; t.kits.size() < kKits; i = i + 1 < kRows ? i + 1 : kStoryEnd) {
    const ExtraRow& r = t.rows[i];
    if (r.kind == 3 || r.item == kSharedItem) continue;
    const unsigned m = (unsigned)(t.kits.size() % 97);
    const uint64_t model = ((uint64_t)util::joaat(text("tg_kit_%u", m).c_str()) << 32) | 0x5A5A0000u | m;
    t.kits.push_back({r.item, model});
  }
  std::stable_sort(t.kits.begin(), t.kits.end(), [](const KitRow& a, const KitRow& b) { return a.item < b.item; });
  return t;
}

const Tables& tables() {
  static const Tables t = build();
  return t;
}
}  // namespace

size_t extraRowCount() { return tables().rows.size(); }
const ExtraRow& extraRow(size_t index) { return tables().rows[index]; }
size_t aliasRowCount() { return tables().aliases.size(); }
const AliasRow& aliasRow(size_t index) { return tables().aliases[index]; }
size_t kitRowCount() { return tables().kits.size(); }
const KitRow& kitRow(size_t index) { return tables().kits[index]; }
size_t nameStringCount() { return tables().names.size(); }
const char* nameString(uint16_t index) {
  const auto& n = tables().names;
  return index < n.size() ? n[index].c_str() : "";
}

}  // namespace wardrobe
