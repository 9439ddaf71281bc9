// The text forms over their edge cases: piece tokens, outfits and restore
// points, the look signature and the whole rule. No game needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "body/failsafe.h"
#include "core/format.h"
#include "core/hash.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pieces.h"
#include "worn_pieces.h"

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

struct Token {
  const char* text;
  // What readPieceToken returns: whether the text starts with '=', not whether a piece came out of
  // it. "=zz:10" counts as read, yet appends nothing because its item comes out as 0.
  bool read;
  int appended;
  uint32_t item, category;
  uint64_t key;
  uint32_t extra;
  // variant is -1 until a fifth field gives one. keySlot is 0 for a piece read with a key and -1
  // without, so a key of 0 in a five-field token keeps its extra and variant but still gets -1.
  int variant, keySlot;
};

TEST(PieceText, TokensOverTheEdgeCases) {
  // A key is taken once the token has five fields: with four,
  // "=1234ABCD:10:00000001234ABCD:FF000001", key and extra stay 0. Numbers stop at the first bad
  // character ("12xyz" is 0x12), wrap when negative ("-2" is 0xFFFFFFFE) and stick at the largest
  // value when too long ("123456789" is 0xFFFFFFFF). An empty fifth field still counts, as variant
  // 0.
  const Token cases[] = {
      {"", false, 0},
      {"12345678:9ABCDEF0", false, 0},
      {"=", true, 0},
      {"=1234ABCD", true, 0},
      {"=1234ABCD:00000010", true, 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"=1234abcd:0x10:", true, 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"=1234ABCD:10:00000001234ABCD:FF000001", true, 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"=1234ABCD:10:AB0000001234ABCD:FF000011:1", true, 1, 0x1234ABCD, 0x10, 0xAB0000001234ABCDull, 0xFF000011, 1, 0},
      {"=1234ABCD:10:AB0000001234ABCD:FF000011:1:anything", true, 1, 0x1234ABCD, 0x10, 0xAB0000001234ABCDull,
       0xFF000011, 1, 0},
      {"=1234ABCD:10:0:FF000011:1", true, 1, 0x1234ABCD, 0x10, 0, 0xFF000011, 1, -1},
      {"=0:10:AB0000001234ABCD:FF000011:1", true, 0},
      {"=zz:10", true, 0},
      {"= 0X1F:-1", true, 1, 0x1F, 0xFFFFFFFF, 0, 0, -1, -1},
      {"=-2:12xyz", true, 1, 0xFFFFFFFE, 0x12, 0, 0, -1, -1},
      {"=123456789:1", true, 1, 0xFFFFFFFF, 1, 0, 0, -1, -1},
      {"=1:2:1FFFFFFFFFFFFFFFF:3:-1", true, 1, 1, 2, ~0ull, 3, -1, 0},
      {"=1:2:3:4: -7x", true, 1, 1, 2, 3, 4, -7, 0},
      {"=1:2:3:4:", true, 1, 1, 2, 3, 4, 0, 0},
  };
  for (const Token& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<metaped::Worn> out;
    EXPECT_EQ(wardrobe::readPieceToken(c.text, &out), c.read);
    // Fatal on a mismatch, because the checks below index out[0], which must not be touched on an
    // empty vector.
    ASSERT_EQ((int)out.size(), c.appended);
    if (!c.appended) continue;
    EXPECT_EQ(out[0].item, c.item);
    EXPECT_EQ(out[0].category, c.category);
    EXPECT_EQ(out[0].key, c.key);
    EXPECT_EQ(out[0].keyExtra, c.extra);
    EXPECT_EQ(out[0].variant, c.variant);
    EXPECT_EQ(out[0].keySlot, c.keySlot);
    EXPECT_EQ(out[0].component, 0u);
  }
}

// The written form is lossy: it leaves out the slot number and the component. The round trip is
// therefore checked on the text, with the lost fields checked one by one.
TEST(PieceText, WritesAndReadsBack) {
  EXPECT_EQ(wardrobe::piecesText({}), "");
  metaped::Worn keyed;
  keyed.item = 0xA;
  keyed.category = 0xB;
  keyed.key = 0x12;
  keyed.keyExtra = 0xFF000010;
  keyed.variant = 1;
  // Which slot it is doesn't reach the text; having one is what makes the writer add key, extra
  // and variant. 12 goes out and 0 comes back.
  keyed.keySlot = 12;
  keyed.component = 0x1234;
  metaped::Worn plain;
  plain.item = 0xC;
  plain.category = 0xD;
  plain.key = 0x99;  // no key slot: written without it
  const std::string text = wardrobe::piecesText({keyed, plain, plain});
  EXPECT_EQ(text, ",=0000000A:0000000B:0000000000000012:FF000010:1,=0000000C:0000000D,=0000000C:0000000D");
  std::vector<metaped::Worn> back;
  for (const std::string& t : {std::string("=0000000A:0000000B:0000000000000012:FF000010:1"),
                               std::string("=0000000C:0000000D"), std::string("=0000000C:0000000D")})
    wardrobe::readPieceToken(t, &back);
  ASSERT_EQ(back.size(), 3u) << "a repeated item is read twice";
  EXPECT_EQ(back[0].keySlot, 0);
  EXPECT_EQ(back[0].component, 0u);
  EXPECT_EQ(back[1].keySlot, -1);
  EXPECT_EQ(back[1].variant, -1);
  EXPECT_EQ(wardrobe::piecesText(back), text);
}

TEST(PieceText, SmallListHelpers) {
  // The result is sorted as unsigned numbers with repeats dropped, so 0xFFFFFFFF comes last; a
  // signed order would put it first as -1.
  EXPECT_EQ(wardrobe::uniqueHashes({5, 1, 5, 0xFFFFFFFF, 1}), (std::vector<uint32_t>{1, 5, 0xFFFFFFFF}));
  // An item is the low 32 bits of its key: 0xAB00000012345678 gives 0x12345678, and 0x99, with
  // nothing in the high half, gives 0x99.
  EXPECT_EQ(wardrobe::itemKeysItems({{0xAB00000012345678ull, 0, 0}, {0x99ull, 0, 0}}),
            (std::vector<uint32_t>{0x12345678, 0x99}));
  EXPECT_EQ(wardrobe::piecesLogText({}), "none");
  metaped::Worn a, b;
  a.item = 1, a.category = 0x00C0FFEE, b.item = 2, b.category = 0x00C0FFEE;
  EXPECT_EQ(wardrobe::piecesLogText({a, b}), "00C0FFEE:00000001 00C0FFEE:00000002");
}

TEST(OutfitText, WritesAndReads) {
  wardrobe::Outfit o;
  o.look = 2;
  o.keyed = {{0xAB00000012345678ull, 0xFF000011, -1}};
  o.takenOff = {0x11};
  o.unsure = {0x22};
  metaped::Worn w;
  w.item = 0x33, w.category = 0x44;
  o.exact = {w};
  const std::string text = wardrobe::outfitText(o);
  EXPECT_EQ(text, "look:2,AB00000012345678:FF000011,-00000011,?00000022,=00000033:00000044");
  const wardrobe::Outfit back = wardrobe::parseOutfit(" look:2 ,, AB00000012345678:FF000011,-00000011,?00000022,"
                                                      "=00000033:00000044\r\n");
  EXPECT_EQ(wardrobe::outfitText(back), text);
  wardrobe::Outfit only;
  only.exact = {w};
  EXPECT_EQ(wardrobe::outfitText(only), "=00000033:00000044") << "no comma before the first token";
  EXPECT_EQ(wardrobe::outfitText(wardrobe::Outfit{}), "");
  EXPECT_EQ(wardrobe::parseOutfit("look:-1,-0,?zz").look, -1);
  // "-0" is marked as taken off but names no item, so it is dropped rather than kept as a 0 in the
  // list.
  EXPECT_TRUE(wardrobe::parseOutfit("-0,?zz,0:5").takenOff.empty());
}

// A keyed element is kept only when the item half (the key's low 32 bits) is set.
TEST(OutfitText, KeyedPiecesNeedAnItem) {
  struct Case {
    const char* text;
    size_t keyed;
  } cases[] = {
      {"AB00000012345678:FF000011", 1},
      {"12345678:0", 1},  // no pack half: still an item
      {"AB00000000000000:FF000011", 0},
      {"0:5", 0},
      {"zz:5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(wardrobe::parseOutfit(c.text).keyed.size(), c.keyed) << c.text;
}

// The story outfit text: items, live pieces, the last look, a worn look and
// exact pieces, element by element.
TEST(StoryOutfitText, Reads) {
  struct Case {
    const char* text;
    std::vector<uint32_t> items, live;
    int look;
    uint64_t model;
    int wornLook;
    size_t exact;
    bool worn;
  };
  // A repeated look takes the last one: "look:3,look:5" gives 5. No look gives -1, but an empty
  // "look:" gives 0, and so does a wear: without a look number. Items that read as 0 are dropped,
  // and "=00000033" adds no exact piece because it has no category.
  const Case cases[] = {
      {"", {}, {}, -1, 0, 0, 0, false},
      {" 0000ABCD , live:00000011,look:3,look:5\r\n", {0xABCD}, {0x11}, 5, 0, 0, 0, false},
      {"0,live:0,zz,00000012", {0x12}, {}, -1, 0, 0, 0, false},
      {"00000012,wear:FBF1DAE41545B75D:2,=00000033:00000044", {0x12}, {}, -1, 0xFBF1DAE41545B75Dull, 2, 1, true},
      {"wear:1111", {}, {}, -1, 0x1111, 0, 0, true},
      {"look:,=00000033", {}, {}, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const wardrobe::StoryOutfit o = wardrobe::readStoryOutfit(c.text);
    EXPECT_EQ(o.items, c.items) << c.text;
    EXPECT_EQ(o.live, c.live) << c.text;
    EXPECT_EQ(o.look, c.look) << c.text;
    EXPECT_EQ(o.wornModel, c.model) << c.text;
    EXPECT_EQ(o.wornLook, c.wornLook) << c.text;
    EXPECT_EQ(o.exact.size(), c.exact) << c.text;
    EXPECT_EQ(wardrobe::hasWornLook(c.text), c.worn) << c.text;
  }
  // "nowear:1" contains "wear:", so a plain substring search would find a worn look here; the
  // match has to begin at the start of an element.
  EXPECT_FALSE(wardrobe::hasWornLook("00000012,nowear:1"));
}

// A set is whole with a head of one of three kinds plus a body: either one body base piece or at
// least 4 body layers, the head not counted. So a head with 3 eyes pieces fails and one with 4
// passes, while 5 shirts add nothing.
TEST(RestorePoints, WholeRule) {
  const struct {
    const char* name;
    std::vector<metaped::Worn> pieces;
    bool whole;
  } cases[] = {
      {"head and a body base", look("heads", "basetops", 1), true},
      {"alt head and a full body", look("altheads", "fullbody", 1), true},
      {"proxy head and a body base", look("proxyheads", "bodyuppers", 1), true},
      {"head and a costume", look("heads", "costume", 1), true},
      {"head and 3 body layers", look("heads", "eyes", 3), false},
      {"head and 4 body layers", look("heads", "eyes", 4), true},
      {"two heads count as no body", plus(look("heads", "eyes", 0), look("altheads", "eyes", 0)), false},
      {"a body base without a head", look(nullptr, "basetops", 2), false},
      {"head and clothing only", look("heads", "shirts", 5), false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(failsafe::isWhole(c.pieces), c.whole) << c.name;
}

// The signature goes by the model and the items, repeats included: 3, 1, 2 and 2, 3, 1 match, but
// 3, 1, 2, 2 is a different look.
TEST(RestorePoints, Signature) {
  const std::vector<metaped::Worn> a = {piece(3, "heads"), piece(1, "basetops", 0x99), piece(2, "shirts")};
  const std::vector<metaped::Worn> b = {piece(2, "pants"), piece(3, "heads", 0x77), piece(1, "basetops")};
  EXPECT_EQ(failsafe::lookSignature(a, 5), failsafe::lookSignature(b, 5)) << "order, categories and keys don't count";
  EXPECT_NE(failsafe::lookSignature(a, 5), failsafe::lookSignature(a, 6)) << "the model does";
  EXPECT_NE(failsafe::lookSignature(a, 5), failsafe::lookSignature(plus(a, {piece(2, "shirts")}), 5))
      << "a repeated item stays";
  EXPECT_EQ(failsafe::lookSignature({}, 0x14650FB0739D0383ull), 1u) << "never 0";
  EXPECT_EQ(failsafe::lookSignature({piece(0, "heads")}, 0x14650FB0739D0383ull), 1u) << "item 0 left out";
}

TEST(RestorePoints, LineForm) {
  failsafe::RestorePoint p;
  p.modelKey = 0xFBF1DAE41545B75Dull;
  p.time = 1767000000;
  // '|', ',' and '=' separate parts of the line and a line break would end it, so each such
  // character is written as '_'. The original text can't be got back from the line.
  p.session = "s|1,2=3\r\n";
  p.reason = "a|b,c";
  p.lookItems = {0xAB, 0x28B9713F};
  p.pieces = {piece(0x50, "heads"), piece(0x60, "basetops", 0xAB00000000000060ull), piece(0x70, "shirts")};
  // The signature has no field in the line. parsePoint works it out from the pieces and the model,
  // so it must equal the value computed here.
  p.signature = failsafe::lookSignature(p.pieces, p.modelKey);
  const std::string text = failsafe::pointText(p);
  EXPECT_EQ(text, "FBF1DAE41545B75D|1767000000|s_1_2_3__|a_b_c|000000AB,28B9713F|=00000050:378AD10C,"
                  "=00000060:" + util::format("%08X", h("basetops")) + ":AB00000000000060:FF000010:1,=00000070:" +
                      util::format("%08X", h("shirts")));
  const failsafe::RestorePoint back = failsafe::parsePoint(text);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.modelKey, p.modelKey);
  EXPECT_EQ(back.time, p.time);
  EXPECT_EQ(back.session, "s_1_2_3__");
  EXPECT_EQ(back.reason, "a_b_c");
  EXPECT_EQ(back.lookItems, p.lookItems);
  EXPECT_EQ(back.signature, p.signature);
  EXPECT_EQ(failsafe::pointText(back), text);
  EXPECT_EQ(failsafe::pointText(failsafe::RestorePoint{}), "");

  // 100 pieces and 70 items are written in full and read back as 96 and 64.
  failsafe::RestorePoint big = p;
  // 1 head, 1 body base and 98 shirts make 100 pieces.
  big.pieces = plus(look("heads", "basetops", 1), look(nullptr, "shirts", 98, 0x1000));
  big.lookItems.clear();
  for (uint32_t i = 1; i <= 70; ++i) big.lookItems.push_back(i);
  const std::string bigText = failsafe::pointText(big);
  // Counting '=' counts pieces, because the one in the session text was turned into '_'.
  EXPECT_EQ(std::count(bigText.begin(), bigText.end(), '='), 100);
  const failsafe::RestorePoint bigBack = failsafe::parsePoint(bigText);
  EXPECT_EQ(bigBack.pieces.size(), 96u);
  EXPECT_EQ(bigBack.lookItems.size(), 64u);

  const struct {
    const char* text;
    // parsePoint reports a line it can't use by giving back an empty point. A missing pieces field
    // does that; an extra field after the pieces, short hex and spaces around a token don't.
    bool empty;
  } lines[] = {
      {"0|0|s|r||=00000050:378AD10C,=00000060:" "0B1B0000", true},  // the second piece's category isn't a body
      {"1|2|s|r|0,,zz,AB|=00000050:378AD10C, =00000060:596DBAB8 ", false},
      {"1|2|s|r|AB", true},
      {"garbage", true},
      {"", true},
      {"1|2|s|r||=50:378AD10C,=60:596DBAB8|extra", false},
  };
  for (const auto& l : lines) EXPECT_EQ(failsafe::parsePoint(l.text).empty(), l.empty) << l.text;
  EXPECT_EQ(failsafe::parsePoint("1|2|s|r|0,,zz,AB|=00000050:378AD10C,=00000060:596DBAB8").lookItems,
            (std::vector<uint32_t>{0xAB})) << "0 and garbage skipped";
}

TEST(RestorePoints, Texts) {
  failsafe::RestorePoint p;
  EXPECT_EQ(failsafe::pointSummary(p), "none yet");
  p.pieces = look("heads", "basetops", 2);
  EXPECT_EQ(failsafe::pointTime(p), "Original Outfit");
  EXPECT_EQ(failsafe::pointSummary(p), "Original Outfit, 3 pieces");
  p.time = 1767000000;
  const std::string when = failsafe::pointTime(p);
  // Length first, since when[13] is indexed below. Day and hour are left open because they can
  // depend on the time zone; the moment lies far enough inside December to stay in that month in
  // any of them.
  ASSERT_EQ(when.size(), 16u) << when;
  EXPECT_EQ(when.substr(0, 8), "2025-12-");
  EXPECT_EQ(when[13], ':');
}

}  // namespace
