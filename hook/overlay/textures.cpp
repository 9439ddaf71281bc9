// Texture table and exports, the decode thread, bitmaps and pixel caches.
#include "textures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include "core.h"
#include "drawlist.h"
#include "overlay.h"
#include "plugmem.h"
#include "previews.h"
#include "torvalen.h"
#include "widetext.h"

namespace overlay {
namespace {
// A slot of the table; its index is the id given to plugins. Slots are appended and never erased,
// so an id stays valid and a release only empties its slot. The pixels come from source, from the
// preview of previewKey or from the file called name, tried in that order.
struct Texture {
  std::wstring name;
  uint64_t previewKey = 0;
  bool previewIcon = false;
  ID2D1Bitmap* bitmap = nullptr;
  // Stops textureBitmap from trying a bad picture again at each paint. Cleared when the generation
  // moves on or a release is carried out.
  bool failed = false;
  uint64_t lastUsed = 0;
  // Pixels waiting for a bitmap, from decodeThread or texturePixels. textureBitmap frees them
  // unless keepDecoded is set, and softTexture moves them into its own cache.
  PixelBuffer decoded;
  int decodedWidth = 0, decodedHeight = 0;
  bool keepDecoded = false;
  // Set from queueing until decodeThread is done with the id; meanwhile textureHousekeeping leaves
  // a released slot alone.
  bool decoding = false;
  bool released = false;
  // A plugin's pixels. trim() neither counts nor drops them, as there is no file to decode them
  // from again.
  PixelBuffer source;
  int sourceWidth = 0, sourceHeight = 0;
  const void* owner = nullptr;  // module that made it from pixels
  // setTexturePixels raises generation; bitmapGeneration is the one the bitmap belongs to. After a
  // first change they are 1 and 0, so the next textureBitmap releases the old bitmap and sets both
  // to 1.
  uint32_t generation = 0, bitmapGeneration = 0;
};

// Guards the table, names, missingLogged, the queue, decoder and stopFlag. Decoding, bitmap
// creation and copies of plugin memory are done with it unlocked, so that neither a slow picture
// nor a fault happens under it.
std::mutex texMutex;
std::deque<Texture> table;
// File path or preview name to id, so that asking again gives the same id. Textures made from
// pixels are not entered.
std::map<std::wstring, int> names;
std::set<std::wstring> missingLogged;  // files createTexture did not find, logged once
std::deque<int> queue;
std::condition_variable queueCv;
HANDLE decoder = nullptr;
bool stopFlag = false;
std::atomic<uint64_t> paints{0};
IWICImagingFactory* painterWic = nullptr;

// The software painter's pixels of one texture, valid while generation equals the table's. A
// failure is kept as an entry too, so that it is not decoded again at each paint.
struct SoftEntry {
  PixelBuffer px;
  int w = 0, h = 0;
  bool failed = false;
  uint32_t generation = 0;
  uint64_t lastUse = 0;
};
std::map<int, SoftEntry> softCache;  // painter thread only

bool holdsData(const Texture& t) { return t.bitmap || t.decoded; }

void dropData(Texture& t) {
  if (t.bitmap) t.bitmap->Release();
  t.bitmap = nullptr;
  t.decoded.reset();
  t.decodedWidth = t.decodedHeight = 0;
}

// Under texMutex.
void trim() {
  // Data used in the current paint is spared, since the painter may still be drawing with it. When
  // everything held was used in this paint, the loop ends with the count above the limit.
  const uint64_t now = paints.load();
  size_t holding = 0;
  for (const Texture& t : table) holding += holdsData(t);
  while (holding > kTexturesWithData) {
    Texture* oldest = nullptr;
    for (Texture& t : table)
      if (holdsData(t) && t.lastUsed != now && (!oldest || t.lastUsed < oldest->lastUsed)) oldest = &t;
    if (!oldest) break;
    dropData(*oldest);
    --holding;
  }
}

// A copy of a plugin's pixels, or null when there is no memory for it. A
// fault while reading them is raised again in the export's frame once the
// copy is freed.
PixelBuffer copyPixels(const unsigned int* px, int w, int h) {
  const size_t n = (size_t)w * h;
  std::shared_ptr<std::vector<uint32_t>> copy;
  try {
    copy = std::make_shared<std::vector<uint32_t>>(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!plugmem::copy(copy->data(), px, n * sizeof(uint32_t))) {
    copy.reset();
    plugmem::raise();
  }
  return copy;
}

// Both bounds are inclusive. openPicture passes unsigned sizes cast to int: one above the int
// range turns negative and is refused as well.
bool sizeOk(int w, int h) { return w >= 1 && h >= 1 && w <= kMaxTextureSide && h <= kMaxTextureSide; }

template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Frame 0 of a picture file as 32bppPBGRA, or null.
IWICBitmapSource* openPicture(IWICImagingFactory* wic, const std::wstring& path, UINT& w, UINT& h) {
  IWICBitmapDecoder* dec = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* conv = nullptr;
  // Each step runs only if the one before succeeded, so no null interface is used. The size is
  // checked before a caller allocates for it.
  bool ok = wic && SUCCEEDED(wic->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                            WICDecodeMetadataCacheOnDemand, &dec)) &&
            SUCCEEDED(dec->GetFrame(0, &frame)) && SUCCEEDED(wic->CreateFormatConverter(&conv)) &&
            SUCCEEDED(conv->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                       0.0, WICBitmapPaletteTypeMedianCut)) &&
            SUCCEEDED(conv->GetSize(&w, &h)) && sizeOk((int)w, (int)h);
  // The converter holds its own references to what it reads from, so these can go now. On failure
  // release() also nulls conv, which makes the result null; otherwise the caller owns it.
  release(frame);
  release(dec);
  if (!ok) release(conv);
  return conv;
}

// Takes ids in queue order and leaves pixels in Texture::decoded. It makes no bitmap: that is left
// to textureBitmap, which has the render target.
DWORD WINAPI decodeThread(void*) {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  // The thread's own factory, apart from painterWic. Without one, files fail to decode, but
  // previews still work because they do not use it.
  IWICImagingFactory* wic = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              (void**)&wic)))
    wic = nullptr;
  std::unique_lock<std::mutex> lock(texMutex);
  for (;;) {
    queueCv.wait(lock, [] { return stopFlag || !queue.empty(); });
    // Checked before the queue, so a stop does not wait for the queued pictures. Their decoding
    // marks are cleared, or they could be neither released nor preloaded later.
    if (stopFlag) {
      for (int id : queue) table[id].decoding = false;
      queue.clear();
      break;
    }
    const int id = queue.front();
    queue.pop_front();
    // Copied because the slot may not be read once the lock is dropped for the decoding.
    const std::wstring name = table[id].name;
    const uint64_t key = table[id].previewKey;
    const bool icon = table[id].previewIcon;
    lock.unlock();
    Pixels p;
    const bool ok = decodePicture(wic, name, key, icon, p);
    lock.lock();
    Texture& t = table[id];
    t.decoding = false;
    if (!ok) {
      core::log("overlay: could not decode texture %d", id);
      t.failed = true;
    } else if (!t.released && !t.bitmap && !t.decoded) {
      // Stored only if still wanted: a texture released meanwhile, or one the painter has already
      // decoded itself, lets the result go.
      t.decoded = p.px;
      t.decodedWidth = p.w;
      t.decodedHeight = p.h;
    }
  }
  lock.unlock();
  // Before CoUninitialize, as the factory is a COM object.
  release(wic);
  if (com) CoUninitialize();
  return 0;
}

}  // namespace

uint64_t paintCounter() { return paints.load(); }
void nextPaint() { paints.fetch_add(1); }
// The pointer is kept without a reference, so the caller must keep the factory alive for as long
// as the painter may decode with it.
void setPainterImaging(IWICImagingFactory* wic) { painterWic = wic; }

// A nonzero previewKey decides the route and name is then ignored. Running out of memory counts as
// a failed decode. out.px is set only on success.
bool decodePicture(IWICImagingFactory* wic, const std::wstring& name, uint64_t previewKey, bool previewIcon,
                   Pixels& out) {
  if (previewKey) {
    try {
      auto px = std::make_shared<std::vector<uint32_t>>();
      if (!previews::decode(previewKey, previewIcon, px.get(), &out.w, &out.h)) return false;
      out.px = px;
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  UINT w = 0, h = 0;
  IWICBitmapSource* src = openPicture(wic, name, w, h);
  if (!src) return false;
  bool ok = false;
  try {
    auto px = std::make_shared<std::vector<uint32_t>>((size_t)w * h);
    // Stride and buffer size are in bytes at 4 per pixel: 64 x 32 gives 256 and 8192.
    if (SUCCEEDED(src->CopyPixels(nullptr, w * 4, w * h * 4, (BYTE*)px->data()))) {
      out.px = px;
      out.w = (int)w;
      out.h = (int)h;
      ok = true;
    }
  } catch (const std::bad_alloc&) {
  }
  src->Release();
  return ok;
}

// Works in three steps: copies the slot's state under the lock, makes the bitmap without it, then
// locks again to store the result. The table keeps ownership of the returned bitmap; the caller
// must not release it.
ID2D1Bitmap* textureBitmap(ID2D1RenderTarget* rt, int id) {
  Pixels src, dec;
  std::wstring name;
  uint64_t key = 0;
  bool icon = false;
  uint32_t gen = 0;
  {
    std::lock_guard<std::mutex> lock(texMutex);
    if (id < 0 || (size_t)id >= table.size()) return nullptr;
    Texture& t = table[id];
    t.lastUsed = paints.load();
    if (t.generation != t.bitmapGeneration) {
      release(t.bitmap);
      t.failed = false;
      t.bitmapGeneration = t.generation;
    }
    if (t.bitmap) return t.bitmap;
    if (t.failed) return nullptr;
    // These share the buffers, which therefore outlive a setTexturePixels or a release during the
    // bitmap's creation.
    src = {t.source, t.sourceWidth, t.sourceHeight};
    dec = {t.decoded, t.decodedWidth, t.decodedHeight};
    name = t.name;
    key = t.previewKey;
    icon = t.previewIcon;
    gen = t.generation;
  }
  ID2D1Bitmap* bmp = nullptr;
  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  const UINT32 maxSide = rt->GetMaximumBitmapSize();
  // A picture larger than the target allows leaves bmp null and ends up marked as failed.
  auto fromPixels = [&](const Pixels& p) {
    if (p.px && (UINT32)p.w <= maxSide && (UINT32)p.h <= maxSide &&
        FAILED(rt->CreateBitmap(D2D1::SizeU(p.w, p.h), p.px->data(), p.w * 4, props, &bmp)))
      bmp = nullptr;
  };
  if (src.px) {
    fromPixels(src);
  } else if (dec.px) {
    fromPixels(dec);
  } else if (key) {
    if (decodePicture(painterWic, name, key, icon, dec)) fromPixels(dec);
  } else {
    UINT w = 0, h = 0;
    if (IWICBitmapSource* pic = openPicture(painterWic, name, w, h)) {
      // A file goes from WIC straight into the bitmap, with no pixel copy kept in the table.
      if (w <= maxSide && h <= maxSide && FAILED(rt->CreateBitmapFromWicBitmap(pic, nullptr, &bmp))) bmp = nullptr;
      pic->Release();
    }
  }
  if (!bmp) core::log("overlay: could not decode texture %d", id);
  std::lock_guard<std::mutex> lock(texMutex);
  Texture& t = table[id];
  if (t.generation != gen || t.bitmap) {  // changed meanwhile: keep what is there
    release(bmp);
    // With the generation unchanged, the bitmap found here is as good as ours. Otherwise ours
    // shows old pixels: nothing is returned now and the next call starts from the new ones.
    return t.generation == gen ? t.bitmap : nullptr;
  }
  t.bitmap = bmp;
  t.failed = !bmp;
  if (!t.keepDecoded) {
    t.decoded.reset();
    t.decodedWidth = t.decodedHeight = 0;
  }
  // The new bitmap bears this paint's stamp, so trim() passes it over and it can be returned.
  trim();
  return t.bitmap;
}

bool texturePixels(int id, Pixels& out) {
  std::wstring name;
  uint64_t key = 0;
  bool icon = false;
  {
    std::lock_guard<std::mutex> lock(texMutex);
    if (id < 0 || (size_t)id >= table.size()) return false;
    Texture& t = table[id];
    t.lastUsed = paints.load();
    // Makes textureBitmap leave the decoded pixels in place for later calls. trim() may still drop
    // them, after which they are decoded again here.
    t.keepDecoded = true;
    if (t.source) return out = {t.source, t.sourceWidth, t.sourceHeight}, true;
    if (t.decoded) return out = {t.decoded, t.decodedWidth, t.decodedHeight}, true;
    if (t.failed) return false;
    name = t.name;
    key = t.previewKey;
    icon = t.previewIcon;
  }
  Pixels p;
  const bool ok = decodePicture(painterWic, name, key, icon, p);
  std::lock_guard<std::mutex> lock(texMutex);
  Texture& t = table[id];
  if (!ok) {
    core::log("overlay: could not decode texture %d", id);
    t.failed = true;
    return false;
  }
  t.decoded = p.px;
  t.decodedWidth = p.w;
  t.decodedHeight = p.h;
  out = p;
  trim();
  return true;
}

// Serves from softCache, then from pixels the table already has, and decodes only as a last
// resort, outside the lock.
bool softTexture(int id, Pixels& out) {
  const uint64_t now = paints.load();
  std::wstring name;
  uint64_t key = 0;
  bool icon = false;
  uint32_t gen = 0;
  {
    std::lock_guard<std::mutex> lock(texMutex);
    if (id < 0 || (size_t)id >= table.size()) return false;
    Texture& t = table[id];
    t.lastUsed = now;
    auto it = softCache.find(id);
    if (it != softCache.end()) {
      if (it->second.generation == t.generation) {
        it->second.lastUse = now;
        if (it->second.failed) return false;
        out = {it->second.px, it->second.w, it->second.h};
        return true;
      }
      softCache.erase(it);
    }
    // Makes room for one more entry. Entries used in this paint stay, so the cache can exceed the
    // limit until a later paint.
    while (softCache.size() >= kTexturesWithData) {
      auto oldest = softCache.end();
      for (auto e = softCache.begin(); e != softCache.end(); ++e)
        if (e->second.lastUse < now && (oldest == softCache.end() || e->second.lastUse < oldest->second.lastUse))
          oldest = e;
      if (oldest == softCache.end()) break;
      softCache.erase(oldest);
    }
    gen = t.generation;
    SoftEntry e;
    e.generation = gen;
    e.lastUse = now;
    if (t.source) {
      e.px = t.source;
      e.w = t.sourceWidth;
      e.h = t.sourceHeight;
    } else if (t.decoded) {
      // Moved, not shared: the slot then holds no data and no longer counts towards trim()'s
      // limit.
      e.px = std::move(t.decoded);
      e.w = t.decodedWidth;
      e.h = t.decodedHeight;
      t.decodedWidth = t.decodedHeight = 0;
    }
    if (e.px) {
      out = {e.px, e.w, e.h};
      softCache[id] = std::move(e);
      return true;
    }
    // A failed file is settled here. A failed preview gets one more decode below, whose outcome is
    // then cached.
    if (t.failed && !t.previewKey) {
      e.failed = true;
      softCache[id] = std::move(e);
      return false;
    }
    name = t.name;
    key = t.previewKey;
    icon = t.previewIcon;
  }
  Pixels p;
  const bool ok = decodePicture(painterWic, name, key, icon, p);
  if (!ok) core::log("overlay: could not decode texture %d", id);
  std::lock_guard<std::mutex> lock(texMutex);
  SoftEntry e;
  // The generation read before decoding: if the pixels changed since, the entry is already
  // outdated and the next call replaces it.
  e.generation = gen;
  e.lastUse = now;
  e.failed = !ok;
  if (ok) {
    e.px = p.px;
    e.w = p.w;
    e.h = p.h;
    out = p;
  } else {
    table[id].failed = true;
  }
  softCache[id] = std::move(e);
  return ok;
}

uint32_t textureGeneration(int id) {
  std::lock_guard<std::mutex> lock(texMutex);
  return id >= 0 && (size_t)id < table.size() ? table[id].generation : 0;
}

// Carries out the releases that releaseTexture and dropTexturesOf only mark. Clearing failed as
// well lets a released id be decoded afresh if it is drawn again.
void textureHousekeeping() {
  std::lock_guard<std::mutex> lock(texMutex);
  for (size_t id = 0; id < table.size(); ++id) {
    Texture& t = table[id];
    if (!t.released || t.decoding) continue;
    dropData(t);
    t.released = t.keepDecoded = t.failed = false;
    softCache.erase((int)id);
  }
  trim();
}

void stopDecoder() {
  HANDLE thread;
  {
    std::lock_guard<std::mutex> lock(texMutex);
    if (!decoder) return;
    stopFlag = true;
    thread = decoder;
  }
  queueCv.notify_all();
  // Waits without texMutex, which the thread needs to see stopFlag and leave. A picture being
  // decoded is finished first.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  std::lock_guard<std::mutex> lock(texMutex);
  // Lets a later preloadTextures start a new thread.
  decoder = nullptr;
  stopFlag = false;
}

void dropTexturesOf(const void* module) {
  // A null owner marks textures that belong to no module, so null must not be matched against the
  // table.
  if (!module) return;
  std::lock_guard<std::mutex> lock(texMutex);
  for (Texture& t : table) {
    if (t.owner != module) continue;
    t.owner = nullptr;
    t.source.reset();
    t.sourceWidth = t.sourceHeight = 0;
    t.released = true;  // bitmap and cache entry go at the painter's next turn
  }
}

size_t texturesHoldingData() {
  std::lock_guard<std::mutex> lock(texMutex);
  size_t n = 0;
  for (const Texture& t : table) n += holdsData(t);
  return n;
}

TextureState textureState(int id) {
  std::lock_guard<std::mutex> lock(texMutex);
  if (id < 0 || (size_t)id >= table.size()) return {};
  const Texture& t = table[id];
  return {true, t.failed, t.decoding, t.released, t.bitmap != nullptr, t.decoded != nullptr, t.source != nullptr};
}

size_t decodeQueueSize() {
  std::lock_guard<std::mutex> lock(texMutex);
  return queue.size();
}
}  // namespace overlay

using namespace overlay;

// Only reserves an id; the picture is decoded when first drawn or preloaded. The file's presence
// is checked on every call, even for a path that already has an id.
TORVALEN_API int createTexture(const char* given) {
  if (!given) return -1;
  const std::string s = plugmem::textIn(given);
  const char* utf8Name = s.c_str();
  // 13 is the length of the prefix.
  if (s.compare(0, 13, "game-preview:") == 0) {
    uint64_t key = 0;
    bool icon = false;
    if (!previews::parseName(utf8Name, &key, &icon)) return -1;
    // Any nonzero answer goes to the plugin as it is, and no slot is made.
    if (const int gate = previews::request(key)) return gate;
    const std::wstring name = toWide(utf8Name);
    std::lock_guard<std::mutex> lock(texMutex);
    auto it = names.find(name);
    if (it != names.end()) return table[it->second].failed ? -1 : it->second;
    const int id = (int)table.size();
    table.emplace_back();
    table.back().name = name;
    table.back().previewKey = key;
    table.back().previewIcon = icon;
    names[name] = id;
    return id;
  }
  std::wstring path = toWide(utf8Name);
  // A path with a colon second or a slash first is taken as it stands; "img\a.png" is looked up
  // under the hook's directory.
  if (path.size() < 2 || (path[1] != L':' && path[0] != L'\\' && path[0] != L'/'))
    path = core::hookDir() + L"\\" + path;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // A plugin may ask every frame: one line per path.
    bool first;
    {
      std::lock_guard<std::mutex> lock(texMutex);
      first = missingLogged.insert(path).second;
    }
    if (first) core::log("createTexture: no file %s", utf8Name);
    return -1;
  }
  std::lock_guard<std::mutex> lock(texMutex);
  auto it = names.find(path);
  if (it != names.end()) return it->second;
  const int id = (int)table.size();
  table.emplace_back();
  table.back().name = path;
  names[path] = id;
  return id;
}

TORVALEN_API int createTextureFromPixels(const unsigned int* pixels, int width, int height) {
  if (!pixels || !sizeOk(width, height)) return -1;
  HMODULE owner = nullptr;
  // The return address lies in the calling module, which becomes the owner. It has to be read in
  // the export itself. The reference count is left alone, so ownership does not keep the module
  // loaded.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)__builtin_return_address(0), &owner);
  PixelBuffer px = copyPixels(pixels, width, height);
  if (!px) return -1;
  std::lock_guard<std::mutex> lock(texMutex);
  const int id = (int)table.size();
  table.emplace_back();
  Texture& t = table.back();
  t.source = std::move(px);
  t.sourceWidth = width;
  t.sourceHeight = height;
  t.owner = owner;
  return id;
}

// Only for textures that have plugin pixels; files and previews give 0. The new size may differ
// from the old.
TORVALEN_API int setTexturePixels(int texture, const unsigned int* pixels, int width, int height) {
  if (!pixels || !sizeOk(width, height)) return 0;
  {
    std::lock_guard<std::mutex> lock(texMutex);
    if (texture < 0 || (size_t)texture >= table.size() || !table[texture].source) return 0;
  }
  // Copied between the two locks, since a fault raised under texMutex could leave it locked.
  PixelBuffer px = copyPixels(pixels, width, height);
  if (!px) return 0;
  {
    std::lock_guard<std::mutex> lock(texMutex);
    Texture& t = table[texture];
    t.source = std::move(px);
    t.sourceWidth = width;
    t.sourceHeight = height;
    ++t.generation;
  }
  // The frame's commands may be the same as before: the pixels are new all the same.
  showAgain();
  return 1;
}

TORVALEN_API void releaseTexture(int texture) {
  std::lock_guard<std::mutex> lock(texMutex);
  if (texture >= 0 && (size_t)texture < table.size()) table[texture].released = true;
}

TORVALEN_API void preloadTextures(const int* textures, int count) {
  if (!textures || count < 1) return;
  // The ids are copied a batch at a time, outside texMutex; a fault while
  // copying them is raised once what was queued is handed to the decoder.
  constexpr int kBatch = 64;
  int batch[kBatch];
  bool queued = false, full = false, faulted = false;
  // 64-bit, so that adding a batch cannot overflow when count is near the int limit. A count of
  // 150 is read as 64, 64 and 22.
  for (int64_t from = 0; from < count && !full; from += kBatch) {
    const int n = count - from < kBatch ? (int)(count - from) : kBatch;
    if (!plugmem::copy(batch, textures + from, sizeof(int) * (size_t)n)) {
      faulted = true;
      break;
    }
    std::lock_guard<std::mutex> lock(texMutex);
    if (stopFlag) return;
    for (int i = 0; i < n && queue.size() < 64; ++i) {
      const int id = batch[i];
      if (id < 0 || (size_t)id >= table.size()) continue;
      Texture& t = table[id];
      // Skips what already has pixels, has failed or is queued; an id repeated in the list is
      // caught by the mark its first occurrence set.
      if (t.bitmap || t.decoded || t.source || t.failed || t.decoding) continue;
      t.decoding = true;
      queue.push_back(id);
      queued = true;
    }
    // Ids beyond a full queue are not remembered; those textures are decoded when drawn.
    full = queue.size() >= 64;
  }
  if (queued) {
    std::lock_guard<std::mutex> lock(texMutex);
    // The thread is started by the first preload that queues something, then reused.
    if (!stopFlag && !decoder) decoder = CreateThread(nullptr, 0, decodeThread, nullptr, 0, nullptr);
    if (!decoder) {
      // No thread could be started: the marks are undone so that the textures can be preloaded or
      // released later.
      for (int id : queue) table[id].decoding = false;
      queue.clear();
    } else {
      queueCv.notify_all();
    }
  }
  if (faulted) plugmem::raise();
}
