// Fonts and text: the font table, DirectWrite formats and layouts, GDI fonts.
#include "fonts.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "log.h"

namespace overlay {
namespace {
// Maps font numbers to installed families and keeps the formats, layouts and GDI fonts built from
// them. The painter calls setTextFactory first, then gets its layouts from textLayout, which
// reuses them by text, size, alignment, font and window width. advanceLayoutCounter stamps their
// age, and trimLayouts releases old ones, so a layout pointer must not be kept across a trim.
// Measuring has its own factory, DC and fonts behind measureMutex, and shares only the family
// table, which has its own lock.
const FontSpec kFonts[kFontCount] = {
    {L"Segoe UI", 600, 5, L"Segoe UI", 600},
    {L"Impact", 400, 5, L"Impact", 400},
    {L"Bahnschrift", 700, 3, L"Bahnschrift Condensed", 700},
    {L"Bahnschrift", 600, 4, L"Bahnschrift SemiBold SemiConden", 600},
    {L"Bahnschrift", 300, 5, L"Bahnschrift Light", 300},
    {L"Georgia", 400, 5, L"Georgia", 400},
};

std::atomic<bool> software{false};

// ---- families ----
std::mutex familyMutex;
std::map<std::wstring, std::wstring> families;

bool hasFamily(IDWriteFontCollection* c, const wchar_t* name) {
  UINT32 index = 0;
  BOOL exists = FALSE;
  return SUCCEEDED(c->FindFamilyName(name, &index, &exists)) && exists;
}

// Returns the family itself when it is installed, or when the system collection can't be read.
// Otherwise it takes the first installed spare, then the collection's first family, and at last
// the original name.
std::wstring substitute(IDWriteFactory* factory, const wchar_t* family) {
  IDWriteFontCollection* c = nullptr;
  if (FAILED(factory->GetSystemFontCollection(&c, FALSE)) || !c) return family;
  std::wstring out = family;
  if (!hasFamily(c, family)) {
    static const wchar_t* const spares[] = {L"Segoe UI", L"Tahoma", L"Arial", L"Liberation Sans", L"DejaVu Sans"};
    out.clear();
    for (const wchar_t* s : spares)
      if (hasFamily(c, s)) {
        out = s;
        break;
      }
    if (out.empty() && c->GetFontFamilyCount() > 0) {
      IDWriteFontFamily* f = nullptr;
      IDWriteLocalizedStrings* names = nullptr;
      wchar_t name[128] = {};
      if (SUCCEEDED(c->GetFontFamily(0, &f)) && SUCCEEDED(f->GetFamilyNames(&names)) &&
          SUCCEEDED(names->GetString(0, name, 128)))
        out = name;
      if (names) names->Release();
      if (f) f->Release();
    }
    if (out.empty()) out = family;
    core::log("overlay: font %ls is not installed: its text is drawn in %ls", family, out.c_str());
  }
  c->Release();
  return out;
}

// ---- formats and layouts (painter thread) ----
struct FormatEntry {
  float px;
  int align;
  int font;
  IDWriteTextFormat* format;
};
std::vector<FormatEntry> formats;

// One shape of a text; W is part of the match because the layout box depends on it. b holds left,
// top, right and bottom relative to the layout's origin, so a text that only moves needs no new
// layout.
struct LayoutEntry {
  float px;
  int align;
  int font;
  float W;
  IDWriteTextLayout* layout;
  float b[4];
  uint64_t lastUse;
};
// FNV-1a over the bytes of the text.
struct TextHash {
  size_t operator()(const std::wstring& s) const {
    uint64_t h = 14695981039346656037ull;
    const unsigned char* p = (const unsigned char*)s.data();
    for (size_t i = 0; i < s.size() * sizeof(wchar_t); ++i) h = (h ^ p[i]) * 1099511628211ull;
    return (size_t)h;
  }
};
std::unordered_map<std::wstring, std::vector<LayoutEntry>, TextHash> layouts;
// Counts the layouts over all texts, so it must change with each insertion and release.
size_t layoutsKept = 0;
uint64_t layoutCounter = 0;
IDWriteFactory* painterFactory = nullptr;

// Folds unknown alignments into 0, so that they share cache entries with it.
int normalAlign(int a) { return a == 1 || a == 2 ? a : 0; }

IDWriteTextFormat* cachedFormat(float px, int align, int font) {
  for (const FormatEntry& f : formats)
    if (f.px == px && f.align == align && f.font == font) return f.format;
  IDWriteTextFormat* tf = textFormat(painterFactory, px, font);
  if (!tf) return nullptr;
  tf->SetTextAlignment(align == 1   ? DWRITE_TEXT_ALIGNMENT_CENTER
                       : align == 2 ? DWRITE_TEXT_ALIGNMENT_TRAILING
                                    : DWRITE_TEXT_ALIGNMENT_LEADING);
  // Empties the whole list at 64 formats. Layouts took their settings when they were created, so
  // the cached ones stay usable.
  if (formats.size() >= 64) {
    for (FormatEntry& f : formats) f.format->Release();
    formats.clear();
  }
  formats.push_back({px, align, font, tf});
  return tf;
}

// ---- GDI fonts (painter thread) ----
constexpr size_t kFontsKept = 32;
std::map<int, HFONT> gdiFonts;
HFONT lastGdiFont = nullptr;

// The kept font for key; when the cache is full it is emptied first, but for
// the font handed out last, which its caller's DC may still hold selected.
HFONT keptFont(std::map<int, HFONT>& cache, HFONT& last, int key, int px, int font) {
  auto it = cache.find(key);
  if (it == cache.end() && cache.size() >= kFontsKept) {
    for (auto i = cache.begin(); i != cache.end();) {
      if (i->second == last) {
        ++i;
        continue;
      }
      if (i->second) DeleteObject(i->second);
      i = cache.erase(i);
    }
  }
  // Creates a null slot for a new key. If the font can't be made the slot stays null, and the next
  // call tries again.
  HFONT& slot = cache[key];
  if (!slot) slot = makeGdiFont(px, font);
  last = slot;
  return slot;
}

// ---- measuring (any thread, own state) ----
std::mutex measureMutex;
IDWriteFactory* measureFactory = nullptr;
HDC measureDc = nullptr;
std::map<int, HFONT> measureFonts;
HFONT lastMeasureFont = nullptr;
}  // namespace

const FontSpec& fontSpec(int index) { return kFonts[index >= 0 && index < kFontCount ? index : 0]; }

float textPx(float size, float H) {
  const float px = H * size;
  // Any comparison with NaN is false, so NaN falls to 6. A size of 0.05 at height 1080 gives 54.
  return px >= 6.0f ? std::min(px, kMaxTextPx) : 6.0f;  // NaN too
}

const wchar_t* localeName() {
  static const std::wstring name = [] {
    wchar_t buf[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(buf, LOCALE_NAME_MAX_LENGTH) == 0) return std::wstring(L"en-us");
    return std::wstring(buf);
  }();
  return name.c_str();
}

std::wstring installedFamily(IDWriteFactory* factory, const wchar_t* family) {
  // Held during the lookup as well, so painter and measuring threads can't both search for, and
  // log, the same family.
  std::lock_guard<std::mutex> lock(familyMutex);
  auto it = families.find(family);
  if (it != families.end()) return it->second;
  std::wstring out = substitute(factory, family);
  families[family] = out;
  return out;
}

// The caller owns the format returned: cachedFormat keeps it, measureText releases it.
IDWriteTextFormat* textFormat(IDWriteFactory* factory, float px, int font) {
  if (!factory) return nullptr;
  const FontSpec& f = fontSpec(font);
  const std::wstring family = installedFamily(factory, f.family);
  IDWriteTextFormat* tf = nullptr;
  if (FAILED(factory->CreateTextFormat(family.c_str(), nullptr, (DWRITE_FONT_WEIGHT)f.weight,
                                       DWRITE_FONT_STYLE_NORMAL, (DWRITE_FONT_STRETCH)f.stretch, px, localeName(),
                                       &tf)) ||
      !tf)
    return nullptr;
  tf->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  return tf;
}

void setTextFactory(IDWriteFactory* factory) { painterFactory = factory; }
IDWriteFactory* textFactory() { return painterFactory; }

// The layout returned stays owned by the cache. ox and oy are set once the text and factory are
// known to be present, even if the layout then fails.
IDWriteTextLayout* textLayout(const DrawCommand& c, float W, float H, float& ox, float& oy, RectF* bounds) {
  if (c.text.empty() || !painterFactory) return nullptr;
  const float px = textPx(c.h, H);
  const int align = normalAlign(c.param), font = c.param2 >= 0 && c.param2 < kFontCount ? c.param2 : 0;
  // The box is placed so that its alignment point falls on W x c.x. With W 1920 and x 0.5, centred
  // text gets a box from -960 to 2880, whose middle is 960; trailing text gets one from -960 to
  // 960, whose right edge is 960.
  ox = align == 0 ? W * c.x : W * c.x - W;
  oy = H * c.y;
  std::vector<LayoutEntry>& list = layouts[c.text];
  LayoutEntry* hit = nullptr;
  for (LayoutEntry& e : list)
    if (e.px == px && e.align == align && e.font == font && e.W == W) {
      hit = &e;
      break;
    }
  if (!hit) {
    IDWriteTextFormat* tf = cachedFormat(px, align, font);
    IDWriteTextLayout* layout = nullptr;
    const float maxW = align == 1 ? 2 * W : W;
    if (!tf || FAILED(painterFactory->CreateTextLayout(c.text.c_str(), (UINT32)c.text.size(), tf, maxW, 2 * px,
                                                       &layout)) ||
        !layout) {
      // The lookup above made an entry for this text; without the erase, failed texts would leave
      // empty lists behind.
      if (list.empty()) layouts.erase(c.text);
      return nullptr;
    }
    LayoutEntry e{px, align, font, W, layout, {}, layoutCounter};
    DWRITE_OVERHANG_METRICS om;
    // A margin around the ink, 4 pixels at 40 px.
    const float m = 0.05f * px + 2;
    if (SUCCEEDED(layout->GetOverhangMetrics(&om))) {
      // Overhangs are positive outside the layout box and negative inside it. Ink starting 100
      // pixels inside has left -100, so b[0] is 100 less the margin.
      e.b[0] = -om.left - m;
      e.b[1] = -om.top - m;
      e.b[2] = maxW + om.right + m;
      e.b[3] = 2 * px + om.bottom + m;
    } else {
      e.b[0] = -px;
      e.b[1] = -px;
      e.b[2] = maxW + px;
      e.b[3] = 3 * px;
    }
    list.push_back(e);
    ++layoutsKept;
    // Taken after push_back, which may move the entries.
    hit = &list.back();
  }
  hit->lastUse = layoutCounter;
  if (bounds) *bounds = {ox + hit->b[0], oy + hit->b[1], ox + hit->b[2], oy + hit->b[3]};
  return hit->layout;
}

void advanceLayoutCounter() { ++layoutCounter; }

void trimLayouts() {
  // Up to 1500 layouts are kept whatever their age.
  if (layoutsKept <= 1500) return;
  const uint64_t oldest = layoutCounter > 8 ? layoutCounter - 8 : 0;
  for (auto it = layouts.begin(); it != layouts.end();) {
    auto& list = it->second;
    for (size_t i = 0; i < list.size();) {
      // Drops layouts unused for more than 8 counter steps: at counter 100, one last used at 91
      // goes and one at 92 stays. Above 6000 even fresh ones go, until the count is back at 6000.
      if (list[i].lastUse < oldest || layoutsKept > 6000) {
        list[i].layout->Release();
        list.erase(list.begin() + i);
        --layoutsKept;
      } else {
        ++i;
      }
    }
    it = list.empty() ? layouts.erase(it) : std::next(it);
  }
}

size_t layoutCount() { return layoutsKept; }
size_t formatCount() { return formats.size(); }

HFONT makeGdiFont(int px, int font) {
  const FontSpec& f = fontSpec(font);
  // A negative height asks for the character height rather than the cell height, which includes
  // internal leading.
  return CreateFontW(-px, 0, 0, 0, f.gdiWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, f.gdiFace);
}

HFONT gdiFont(int px, int font) {
  font = font >= 0 && font < kFontCount ? font : 0;
  // Six keys per pixel size, so no two pairs collide: 20 px in font 3 is 123.
  return keptFont(gdiFonts, lastGdiFont, px * 6 + font, px, font);
}

size_t gdiFontCount() {
  std::lock_guard<std::mutex> lock(measureMutex);
  return gdiFonts.size() + measureFonts.size();
}

bool softwarePainter() { return software.load(); }
void setSoftwarePainter(bool on) { software.store(on); }

float measureText(const std::wstring& text, float size, float clientHeight, bool soft) {
  if (text.empty()) return 0;
  const float px = textPx(size, clientHeight);
  std::lock_guard<std::mutex> lock(measureMutex);
  if (!soft) {
    if (!measureFactory && FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                                      (IUnknown**)&measureFactory)))
      measureFactory = nullptr;
    if (!measureFactory) return 0;
    IDWriteTextFormat* tf = textFormat(measureFactory, px, 0);
    if (!tf) return 0;
    float width = 0;
    IDWriteTextLayout* layout = nullptr;
    // The box is far larger than the text, so only the text itself decides the width.
    if (SUCCEEDED(measureFactory->CreateTextLayout(text.c_str(), (UINT32)text.size(), tf, 1000000, 1000000,
                                                   &layout)) &&
        layout) {
      DWRITE_TEXT_METRICS m;
      // Counts trailing spaces, so that a text ending in one measures wider than without it.
      if (SUCCEEDED(layout->GetMetrics(&m))) width = m.widthIncludingTrailingWhitespace;
      layout->Release();
    }
    tf->Release();
    return width;
  }
  if (!measureDc) measureDc = CreateCompatibleDC(nullptr);
  if (!measureDc) return 0;
  const int ipx = (int)(px + 0.5f);
  // The font stays selected in measureDc after the call, which is why keptFont spares the last one
  // when it empties the cache.
  SelectObject(measureDc, keptFont(measureFonts, lastMeasureFont, ipx * 6, ipx, 0));
  SIZE s{};
  if (!GetTextExtentPoint32W(measureDc, text.c_str(), (int)text.size(), &s)) return 0;
  return (float)s.cx;
}
}  // namespace overlay
