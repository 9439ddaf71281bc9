/*
 * Tests opening a store, looking up textures, raw reads and the hash behind texture keys. Most
 * tests write a small file with the fixture writer and open it in a Store of their own, so they do
 * not depend on each other. The lifecycle test instead uses the module-wide store, which stays
 * open once opened; it therefore has to be the only one here that calls open(). The failure cases
 * start from a good file and change one field at a time, comparing exact error texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/texstore/store.h"
#include "common/texstore/texstore.h"
#include "tests/texstore/store_writer.h"

using namespace texstore;

namespace {

// A store of one stored chunk and the given textures.
fixture::File smallStore(std::vector<fixture::Texture> textures = {{0x1234, 0, 0, 0}}) {
  fixture::Chunk c;
  c.codec = 0;
  c.stored.assign(4096, 0xAB);
  c.logicalSize = 4096;
  return fixture::writeStore({c}, textures);
}

// Opens the bytes through a temporary file and returns the error text, or an empty string on
// success. The preset err shows whether openStore wrote to it: it must on failure and must not on
// success. The name becomes part of the path, so it has to suit a file name.
std::string openError(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string path = fixture::tempPath("store_" + name);
  EXPECT_TRUE(fixture::writeFile(path, bytes));
  Store s;
  std::string err = "untouched";
  const bool ok = openStore(s, fixture::widen(path), &err);
  EXPECT_EQ(ok, err == "untouched") << name;
  EXPECT_EQ(s.opened.load(), ok);
  if (!ok) {
    EXPECT_EQ(s.file, storefile::invalid) << name << ": a failed open keeps no file";
  }
  std::remove(path.c_str());
  return ok ? "" : err;
}

// Overwrites a little-endian field. A field that does not fit completely is left alone without any
// report, so a wrong offset leaves the file unchanged.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  if (at + 4 > v.size()) return;
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

}  // namespace

TEST(TexStore, ModuleStoreLifecycle) {
  // One store per module: these steps run in order in one test.
  EXPECT_FALSE(isOpen());
  EXPECT_FALSE(has(0x1234));
  Picture pic;
  std::string err;
  EXPECT_FALSE(decode(0x1234, &pic, 1, &err));
  EXPECT_EQ(err, "texture store not open");

  const std::string bad = fixture::tempPath("store_module_bad"), good = fixture::tempPath("store_module_good");
  ASSERT_TRUE(fixture::writeFile(bad, std::vector<uint8_t>(10, 0)));
  // A failed open must leave the module store closed and still usable, as the open of the good
  // file below relies on it.
  EXPECT_FALSE(open(fixture::widen(bad), &err));
  EXPECT_EQ(err, "texture store too short");
  EXPECT_FALSE(isOpen());

  ASSERT_TRUE(fixture::writeFile(good, smallStore().bytes));
  // A marker text: success must leave the caller's message untouched.
  err = "kept";
  EXPECT_TRUE(open(fixture::widen(good), &err));
  EXPECT_EQ(err, "kept");
  EXPECT_TRUE(isOpen());
  EXPECT_TRUE(has(0x1234));
  EXPECT_FALSE(has(0x1235));

  // A later open with any path succeeds at once and keeps the first file.
  EXPECT_TRUE(open(fixture::widen(bad), nullptr));
  // Even a path that does not exist reports success now, because an open store is kept without
  // looking at the path.
  EXPECT_TRUE(open(L"no such file", &err));
  EXPECT_TRUE(has(0x1234));
  std::remove(bad.c_str());
  std::remove(good.c_str());
}

TEST(TexStore, OpenFailureTexts) {
  const fixture::File good = smallStore();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* text;
  };
  std::vector<Case> cases;
  // Each case works on its own copy of the good bytes, so the changes cannot affect one another.
  auto with = [&](const char* name, const char* text, auto change) {
    std::vector<uint8_t> b = good.bytes;
    change(b);
    cases.push_back({name, b, text});
  };
  cases.push_back({"ten_bytes", std::vector<uint8_t>(10, 0), "texture store too short"});
  // 23 bytes are one short of the 24-byte header that precedes the chunk table.
  cases.push_back({"header_only", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 23),
                   "texture store too short"});
  with("magic", "not an RDS5 texture store", [](auto& b) { b[3] = '4'; });
  // The count includes a closing entry, so even a single chunk needs two entries.
  with("one_entry", "bad RDS5 chunk count", [](auto& b) { put32(b, 4, 1); });
  with("zero_entries", "bad RDS5 chunk count", [](auto& b) { put32(b, 4, 0); });
  with("too_many_entries", "bad RDS5 chunk count", [](auto& b) { put32(b, 4, 0x400001); });
  // The smallest count whose table overshoots: entries take 8 bytes after the 24-byte header, and
  // rounding down before adding 1 gives the first one that does not fit.
  with("table_past_end", "RDS5 chunk table past the end of the file",
       [](auto& b) { put32(b, 4, static_cast<uint32_t>((b.size() - 24) / 8 + 1)); });
  with("index_header_past_end", "no ETPF texture index",
       [](auto& b) {
         // The header stores the index position in units of 256 bytes, so the new position is
         // rounded up to a multiple: a size of 5000 would give 5120, stored as 20.
         const size_t x = (b.size() + 255) / 256 * 256;
         b.resize(x + 8, 0);  // the header would end 8 bytes past the end
         put32(b, 16, static_cast<uint32_t>(x / 256));
       });
  with("index_magic", "no ETPF texture index", [&](auto& b) { b[good.indexOffset] = 'X'; });
  with("zero_textures", "bad ETPF texture index", [&](auto& b) { put32(b, good.indexOffset + 8, 0); });
  with("too_many_textures", "bad ETPF texture index", [&](auto& b) { put32(b, good.indexOffset + 8, 0x200001); });
  // The file holds one texture entry, so a count of 2 makes the index run past the end.
  with("index_past_end", "bad ETPF texture index", [&](auto& b) { put32(b, good.indexOffset + 8, 2); });
  // The index is the last thing in the file, so losing one byte cuts its only entry.
  with("index_one_byte_short", "bad ETPF texture index", [](auto& b) { b.pop_back(); });
  // A control case: the unchanged file must open, or the failures above would prove nothing.
  cases.push_back({"good", good.bytes, ""});

  for (const Case& c : cases) EXPECT_EQ(openError(c.bytes, c.name), c.text) << c.name;

  Store s;
  std::string err;
  EXPECT_FALSE(openStore(s, fixture::widen(fixture::tempPath("store_missing_file")), &err));
  EXPECT_EQ(err, "cannot open the texture store");
}

// Uses one Store object for both attempts, so a failed open must not leave state behind that
// blocks or spoils the next.
TEST(TexStore, FailedOpenThenGoodOpen) {
  const std::string path = fixture::tempPath("store_retry");
  Store s;
  std::string err;
  ASSERT_TRUE(fixture::writeFile(path, std::vector<uint8_t>(10, 0)));
  EXPECT_FALSE(openStore(s, fixture::widen(path), &err));
  // The failed open released the file, so it can be rewritten and opened.
  ASSERT_TRUE(fixture::writeFile(path, smallStore().bytes));
  EXPECT_TRUE(openStore(s, fixture::widen(path), &err));
  EXPECT_TRUE(hasTexture(s, 0x1234));
  std::remove(path.c_str());
}

TEST(TexStore, IndexIsSortedStableAndSearched) {
  // Keys out of order, a duplicate key with different words, keys above 2^63.
  const std::vector<fixture::Texture> tex = {{0x9000000000000000ull, 1, 0, 0},
                                             {5, 2, 0, 0},
                                             {0x7FFFFFFFFFFFFFFFull, 3, 0, 0},
                                             {5, 4, 0, 0},
                                             {1, 5, 0, 0}};
  const std::string path = fixture::tempPath("store_index");
  ASSERT_TRUE(fixture::writeFile(path, smallStore(tex).bytes));
  Store s;
  EXPECT_FALSE(hasTexture(s, 5)) << "not open yet";
  ASSERT_TRUE(openStore(s, fixture::widen(path), nullptr));
  ASSERT_EQ(s.table.index.size(), 5u);
  // Keys must compare as unsigned: as a signed number 0x9000000000000000 would be negative and
  // sort before 1.
  for (size_t i = 1; i < s.table.index.size(); ++i) EXPECT_LE(s.table.index[i - 1].key, s.table.index[i].key);
  for (const auto& t : tex) EXPECT_TRUE(hasTexture(s, t.key));
  EXPECT_FALSE(hasTexture(s, 2));
  EXPECT_FALSE(hasTexture(s, 0xFFFFFFFFFFFFFFFFull));
  // The first word numbers the textures 1 to 5 in file order. Key 5 appears with 2 and 4, so an
  // unstable sort could return 4.
  EXPECT_EQ(findTexture(s, 5)->w0, 2u) << "the first of equal keys in file order";
  EXPECT_EQ(findTexture(s, 0x9000000000000000ull)->w0, 1u);
  // One chunk plus the closing entry, whose logical start is the chunk's size, 4096.
  EXPECT_EQ(s.table.entries(), 2u);
  EXPECT_EQ(s.table.logicalStart[1], 4096u);
  std::remove(path.c_str());
}

TEST(TexStore, ReadsInPieces) {
  std::vector<uint8_t> bytes(5000);
  // Adding i >> 8 keeps the pattern from repeating every 256 bytes, so a piece read from the wrong
  // place would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  fixture::File f = smallStore();
  f.bytes.insert(f.bytes.end(), bytes.begin(), bytes.end());
  const std::string path = fixture::tempPath("store_pieces");
  ASSERT_TRUE(fixture::writeFile(path, f.bytes));
  Store s;
  ASSERT_TRUE(openStore(s, fixture::widen(path), nullptr));
  // The limit is a global shared with other tests and has to be put back. The checks in between
  // are EXPECTs, which do not leave the test early, so the restore is reached even when one fails.
  const uint32_t saved = maxReadLength;
  // With this limit 5000 bytes take 714 full reads of 7 and a last one of 2, which covers both the
  // advance between pieces and the short tail.
  maxReadLength = 7;  // stands in for the 1 GiB limit
  std::vector<uint8_t> got(bytes.size());
  EXPECT_TRUE(readAt(s, f.bytes.size() - bytes.size(), got.data(), got.size()));
  EXPECT_EQ(got, bytes);
  // A read of zero bytes succeeds without needing any data.
  EXPECT_TRUE(readAt(s, 0, got.data(), 0));
  // Just three bytes remain from this offset, so a partly available range counts as a failure.
  EXPECT_FALSE(readAt(s, f.bytes.size() - 3, got.data(), 4)) << "past the end";
  maxReadLength = saved;
  std::remove(path.c_str());
}

TEST(TexStore, TextureKey) {
  // SMHasher's verification of MurmurHash3_x64_128: keys {}, {0}, {0,1}, ... with seeds 256 - n.
  std::vector<uint8_t> key(256), hashes(256 * 16);
  for (int i = 0; i < 256; ++i) {
    key[i] = static_cast<uint8_t>(i);
    uint64_t h[2];
    // The length is i, so the byte just stored at key[i] first takes part in the next round; round
    // 0 hashes no bytes.
    murmur3x64(key.data(), i, 256 - i, h);
    std::memcpy(&hashes[i * 16], h, 16);
  }
  uint64_t final[2];
  // Hashing the 256 results of 16 bytes together condenses all lengths and seeds into one value,
  // of which the low 32 bits are compared.
  murmur3x64(hashes.data(), hashes.size(), 0, final);
  EXPECT_EQ(static_cast<uint32_t>(final[0]), 0x6384BA69u);

  EXPECT_EQ(textureKey(""), 0u);
  EXPECT_EQ(textureKey("hello"), 0xCBD8A7B341BD9B02ull);
  EXPECT_EQ(textureKey("HeLLo"), textureKey("hello"));
  // At 42 characters the name spans two full 16-byte hash blocks and a tail of 10, while "hello"
  // has just a tail. All 26 letters are folded, including both ends of the range.
  EXPECT_EQ(textureKey("VEHICLE_Preview_ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
            textureKey("vehicle_preview_abcdefghijklmnopqrstuvwxyz"));
  // The two bytes differ by 0x20, just like an ASCII letter pair, so folding that ignored the
  // range would make them equal.
  EXPECT_NE(textureKey("\xC4"), textureKey("\xE4")) << "bytes above 0x7F are not folded";
  // '[' comes directly after 'Z' and lies 0x20 below '{', so this catches a range that ends one
  // character too late.
  EXPECT_NE(textureKey("a["), textureKey("a{"));
  const std::string name = "MiXeD";
  // Folding must work on a copy or on the fly, leaving the caller's string as it was.
  textureKey(name);
  EXPECT_EQ(name, "MiXeD");
}
