/*
 * Opens the texture store file, checks its headers and loads the chunk table and texture index
 * into memory, after which lookups need no file access. Opening happens once under a lock; the
 * opened flag is set last, so a reader that sees it also sees the finished table. The public
 * functions at the end all work on one module-wide store.
 */
#include "common/texstore/store.h"

#include <algorithm>

#include "common/texstore/texstore.h"

namespace texstore {

uint32_t maxReadLength = 0x40000000;

Store::~Store() { storefile::close(file); }

Store& moduleStore() {
  static Store store;
  return store;
}

// Resetting the handle keeps the destructor from closing the old one again, and lets a later
// openStore retry.
bool fail(Store& store, std::string* error, const char* text) {
  storefile::close(store.file);
  store.file = storefile::invalid;
  return setError(error, text);
}

// Continues after short reads and fails if the file ends first, when part of the buffer may
// already be written. It takes readMutex, not openMutex, because openStore calls it while holding
// the latter.
bool readAt(Store& store, uint64_t offset, void* buffer, uint64_t length) {
  std::lock_guard<std::mutex> lock(store.readMutex);
  auto* out = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    uint32_t ask = static_cast<uint32_t>(std::min<uint64_t>(length, maxReadLength));
    int64_t got = storefile::readSome(store.file, offset, out, ask);
    if (got <= 0) return false;
    out += got;
    offset += got;
    length -= got;
  }
  return true;
}

bool openStore(Store& store, const std::wstring& path, std::string* error) {
  std::lock_guard<std::mutex> lock(store.openMutex);
  if (store.opened.load(std::memory_order_acquire)) return true;

  storefile::Handle h = storefile::invalid;
  int64_t size = 0;
  if (!storefile::openRead(path, &h, &size)) return setError(error, "cannot open the texture store");
  store.file = h;
  const uint64_t fileSize = static_cast<uint64_t>(size);

  uint8_t header[24];
  if (fileSize < 24 || !readAt(store, 0, header, 24)) return fail(store, error, "texture store too short");
  if (readU32(header) != 0x35534452) return fail(store, error, "not an RDS5 texture store");
  const uint32_t n = readU32(header + 4);
  if (n < 2 || n > 0x400000) return fail(store, error, "bad RDS5 chunk count");
  if (24 + 8ull * n > fileSize) return fail(store, error, "RDS5 chunk table past the end of the file");

  // Filled locally and moved into the store only on success, so a failed open leaves store.table
  // untouched.
  ChunkTable table;
  std::vector<uint8_t> raw(8ull * n);
  if (!readAt(store, 24, raw.data(), raw.size())) return fail(store, error, "cannot read the RDS5 chunk table");
  table.words.resize(2ull * n);
  table.logicalStart.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    table.words[2 * i] = readU32(&raw[8ull * i]);
    table.words[2 * i + 1] = readU32(&raw[8ull * i + 4]);
    uint64_t e = readU64(&raw[8ull * i]);
    // Bits 30 to 51 of the entry count 4096-byte units: a field of 3 means logical address 12288.
    table.logicalStart[i] = ((e >> 30) & 0x3FFFFF) * 4096;
  }

  // The header gives the index position in 256-byte units.
  const uint64_t x = static_cast<uint64_t>(readU32(header + 16)) * 256;
  uint8_t ih[16];
  if (x + 16 > fileSize || !readAt(store, x, ih, 16) || readU32(ih) != 0x46505445)
    return fail(store, error, "no ETPF texture index");
  const uint32_t t = readU32(ih + 8);
  if (t < 1 || t > 0x200000 || x + 16 + 24ull * t > fileSize) return fail(store, error, "bad ETPF texture index");
  raw.assign(24ull * t, 0);
  if (!readAt(store, x + 16, raw.data(), raw.size()))
    return fail(store, error, "cannot read the ETPF texture index");
  table.index.resize(t);
  for (uint32_t i = 0; i < t; ++i) {
    // All 16-byte records come first, then all 8-byte keys. With 100 textures, record 5 is at byte
    // 80 and its key at 1640.
    const uint8_t* rec = &raw[16ull * i];
    table.index[i] = {readU64(&raw[16ull * t + 8ull * i]), readU32(rec), readU32(rec + 4), readU32(rec + 8)};
  }
  // Binary search needs this order. Stability makes findTexture return the entry that came first
  // in the file when keys repeat.
  std::stable_sort(table.index.begin(), table.index.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  table.fileSize = fileSize;

  store.table = std::move(table);
  store.opened.store(true, std::memory_order_release);
  return true;
}

// Takes no lock and does not check the opened flag, so call it only once the store is open. The
// pointer refers into the store's index.
const IndexEntry* findTexture(const Store& store, uint64_t key) {
  const auto& idx = store.table.index;
  auto it = std::lower_bound(idx.begin(), idx.end(), key,
                             [](const IndexEntry& e, uint64_t k) { return e.key < k; });
  return it != idx.end() && it->key == key ? &*it : nullptr;
}

bool hasTexture(const Store& store, uint64_t key) {
  return store.opened.load(std::memory_order_acquire) && findTexture(store, key) != nullptr;
}

bool open(const std::wstring& path, std::string* error) { return openStore(moduleStore(), path, error); }
bool isOpen() { return moduleStore().opened.load(std::memory_order_acquire); }
bool has(uint64_t key) { return hasTexture(moduleStore(), key); }
bool decode(uint64_t key, Picture* picture, int downscale, std::string* error) {
  return decodeTexture(moduleStore(), key, picture, downscale, error);
}

}  // namespace texstore
