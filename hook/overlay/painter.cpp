// The painter thread: follows the game window and paints each handed-over
// list into a transparent, click-through layered window over it.
#include "painter.h"

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <vector>

#include "core.h"
#include "d2dpaint.h"
#include "drawlist.h"
#include "fonts.h"
#include "gamewindow.h"
#include "hostinfo.h"
#include "overlay.h"
#include "previews.h"
#include "shot.h"
#include "softtext.h"
#include "textpics.h"
#include "textures.h"

namespace overlay {
namespace {
// Runs one thread that owns the overlay window, its devices and its picture, and loops through
// Painter::turn. A turn waits for a wake or a timeout, takes the newest list, chooses the game
// window, works out where the overlay belongs, repaints what changed into a memory bitmap and
// hands that to Windows as a layered window. Direct2D can repaint part of the picture; the
// software route repaints its whole box. Painter's fields are used by this thread alone, and other
// threads see the atomics below. startThread must create the event before the thread that waits on
// it.
constexpr int kMaxSide = 16384;

HANDLE wakeEvent = nullptr;
// Read in Painter::start alone, so it has an effect only if set before the thread gets there.
std::atomic<bool> forceSoftware{false};
std::atomic<HWND> overlayHwnd{nullptr};
// Mirrors Painter::shown for other threads; hide, destroyWindow and the end of a successful turn
// change both together.
std::atomic<bool> shownFlag{false};
std::atomic<unsigned long long> updates{0}, turns{0};
std::atomic<bool> ready{false};

template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The codes are those chooseTarget sets and must change along with it.
const char* reasonText(int r) {
  switch (r) {
    case 2: return "no window is in front";
    case 3: return "another program's window is in front and covers the game";
    case 4: return "Torvalen's own console or overlay window is in front";
    case 5: return "the window in front is not visible";
    case 6: return "the window in front is minimized";
    case 7: return "the window in front is too small to be the game";
    default: return "";
  }
}

struct Painter {
  // devices
  ID2D1Factory* d2d = nullptr;
  IDWriteFactory* dw = nullptr;
  IWICImagingFactory* wic = nullptr;
  ID2D1DCRenderTarget* rt = nullptr;
  bool software = false;
  HINSTANCE instance = nullptr;
  // lists
  DrawList working, lastPainted;
  // Both run parallel to their lists: entry i is the area of command i in lastPainted or working.
  std::vector<RectF> lastBounds, workBounds;
  // Per texture of the last painted list: the pixel generation painted.
  std::map<int, uint32_t> paintedGens, workGens;
  // window
  HWND window = nullptr, madeFor = nullptr;
  // repaintAgain shortens the next wait and forces one whole repaint. retryWhole does the same for
  // the repaint but lasts until Direct2D succeeds.
  bool shown = false, repaintAgain = false, retryWhole = false;
  // picture
  HDC picDc = nullptr;
  HBITMAP picBmp = nullptr;
  // Points into picBmp's own memory and is valid just as long as that bitmap.
  uint32_t* picPx = nullptr;
  int picW = 0, picH = 0;
  GdiSource soft;
  // tracking
  POINT lastOrigin{-100000, -100000};
  SIZE lastSize{0, 0};
  uint64_t lastTopmost = 0, lastScaler = 0;
  HWND scaler = nullptr;
  // excludedByUs records that the capture exclusion was set here, so one set by other code isn't
  // removed. partWindow turns false for good once Windows refuses a part update that it accepts as
  // a whole one.
  bool excludedByUs = false, refusalLogged = false, partWindow = true;
  int loggedReason = -1;
  HWND loggedFront = nullptr;
  // These cap the log lines, so a lasting fault can't flood the log from a loop that runs several
  // times a second.
  int logs23 = 0, logsOther = 0, d2dFailures = 0, placements = 0, failRun = 0;
  HWND placedTarget = nullptr;
  POINT placedOrigin{0, 0};
  SIZE placedSize{0, 0};
  // perf
  bool statsOn = false;
  double statsStart = 0;
  long repaints = 0, partial = 0, wholes = 0, unchanged = 0;
  double paintSum = 0, paintMax = 0, handSum = 0, handMax = 0, pxPainted = 0, pxWhole = 0;
  // Text pictures drawn and rendered before this window.
  uint64_t pictureHits = 0, pictureMisses = 0;

  void start();
  void turn();
  void perfWindow();
  void hide() {
    if (shown) ShowWindow(window, SW_HIDE);
    shown = false;
    shownFlag = false;
  }
  // Must run on the painter thread, as Windows lets only the creating thread destroy a window.
  // Clearing madeFor makes the next turn with a target build a new one.
  void destroyWindow() {
    if (window) DestroyWindow(window);
    window = nullptr;
    overlayHwnd = nullptr;
    madeFor = nullptr;
    shown = false;
    shownFlag = false;
  }
  bool makeWindow(HWND target);
  RectF newPixels();
  // Makes the working list the base for the next comparison. workGens receives the old map, which
  // newPixels clears before use.
  void painted() {
    lastPainted = working;
    lastBounds = workBounds;
    paintedGens.swap(workGens);
  }
  void scalerCheck(HWND target);
  bool picture(int w, int h);
};

// Sets the thread's DPI context before any window is created, because a window keeps the context
// its thread had at that moment. Missing imaging only turns pictures off, and missing Direct2D
// leads to the software route, so the thread reaches ready either way.
void Painter::start() {
  const char* dpi = "off";
  const std::wstring legacy = core::hookDir() + L"\\overlay-legacy-dpi.txt";
  // The file's presence is enough; its contents aren't read.
  if (GetFileAttributesW(legacy.c_str()) != INVALID_FILE_ATTRIBUTES) {
    core::log("overlay: overlay-legacy-dpi.txt found, the overlay keeps the old DPI handling");
  } else if (DpiSetter set = dpiContextSetter()) {
    if (set((DPI_AWARENESS_CONTEXT)-4)) dpi = "on";
  }
  instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"TorvalenOverlay";
  RegisterClassW(&wc);

  bool factories =
      SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, (void**)&d2d)) &&
      SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), (IUnknown**)&dw));
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) ||
      FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              (void**)&wic))) {
    wic = nullptr;
    core::log("overlay: no Windows Imaging Component, images are off");
  }
  setPainterImaging(wic);

  if (factories && !forceSoftware) {
    if (wineWithoutD3D10Dxgi()) {
      software = true;
      core::log("overlay: dxgi.dll has no DXGID3D10CreateDevice (DXVK's?), which Direct2D's DC target needs: "
                "drawing in software, text with GDI");
    } else {
      // 96 DPI makes one Direct2D unit one pixel, and premultiplied BGRA is the format
      // UpdateLayeredWindow expects for per-pixel alpha.
      D2D1_RENDER_TARGET_PROPERTIES p = D2D1::RenderTargetProperties(
          D2D1_RENDER_TARGET_TYPE_SOFTWARE,
          D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96,
          D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
      // The software target type is tried first and the default type second; if both fail, drawing
      // goes through GDI.
      if (FAILED(d2d->CreateDCRenderTarget(&p, &rt))) {
        rt = nullptr;
        p.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
        if (FAILED(d2d->CreateDCRenderTarget(&p, &rt))) rt = nullptr;
      }
      if (rt) {
        // ClearType needs an opaque background, which this transparent picture lacks.
        rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
      } else {
        software = true;
        core::log("overlay: no Direct2D DC target here (Wine?): drawing in software, text with GDI");
      }
    }
  } else {
    software = true;
    if (!forceSoftware) core::log("overlay: no Direct2D DC target here (Wine?): drawing in software, text with GDI");
  }
  setSoftwarePainter(software);
  setTextFactory(dw);
  picDc = CreateCompatibleDC(nullptr);
  core::log("overlay: ready, covering the game window in front or in plain view (per-monitor DPI %s, %s)", dpi,
            software ? "drawn in software" : "Direct2D");
  ready = true;
}

bool Painter::makeWindow(HWND target) {
  destroyWindow();
  // Created hidden at 1x1; the first UpdateLayeredWindow gives it size and position. Under Wine's
  // X11 driver the game window becomes its owner, which keeps the overlay above it.
  window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST,
                           L"TorvalenOverlay", L"Torvalen", WS_POPUP, 0, 0, 1, 1, wineX11() ? target : nullptr,
                           nullptr, instance, nullptr);
  if (!window) {
    core::log("overlay: could not create the window (error %lu)", GetLastError());
    return false;
  }
  overlayHwnd = window;
  madeFor = target;
  // A new window starts without capture exclusion, so the flag must not carry over from the old
  // one.
  excludedByUs = false;
  return true;
}

// While a scaler shows the game, excludes the overlay from screen capture so that the scaler
// doesn't show it a second time, and lifts that when the scaler is gone. The affinity is read back
// from the window each time, so an exclusion lost in between is set again.
void Painter::scalerCheck(HWND target) {
  HWND s = scalerOverGame(target);
  if (s != scaler) {
    if (s) {
      char d[320];
      describeWindow(s, d, sizeof d);
      core::log("overlay: a scaler shows the game (%s): the overlay is kept out of its capture and drawn over its "
                "picture",
                d);
    } else {
      core::log("overlay: no scaler shows the game any more");
    }
    scaler = s;
  }
  DWORD affinity = 0;
  GetWindowDisplayAffinity(window, &affinity);
  if (scaler) {
    if (affinity != WDA_EXCLUDEFROMCAPTURE && captureExclusionSupported()) {
      if (SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE)) {
        excludedByUs = true;
      } else if (!refusalLogged) {
        refusalLogged = true;
        core::log("overlay: Windows refused to keep the overlay out of capture (error %lu): the scaler can show the "
                  "menu twice (said once)",
                  GetLastError());
      }
    }
  } else if (excludedByUs) {
    // Lifted only if the exclusion is still in place, so a different setting made meanwhile stays.
    if (affinity == WDA_EXCLUDEFROMCAPTURE) SetWindowDisplayAffinity(window, WDA_NONE);
    excludedByUs = false;
  }
}

// The pictures of the working list whose pixels changed since they were
// painted (its commands may all be the same); fills workGens.
RectF Painter::newPixels() {
  workGens.clear();
  RectF region;
  for (size_t i = 0; i < working.size(); ++i) {
    const DrawCommand& c = working[i];
    if (c.kind != Image && c.kind != ImageAdd) continue;
    // A texture drawn by several commands has its generation read once, so one list never records
    // two different values for it.
    auto known = workGens.find(c.param);
    const uint32_t gen = known != workGens.end() ? known->second : textureGeneration(c.param);
    workGens[c.param] = gen;
    auto was = paintedGens.find(c.param);
    // A texture that wasn't in the last painted list adds nothing here, as there is no painted
    // generation to compare.
    if (was != paintedGens.end() && was->second != gen && i < workBounds.size())
      region = unite(region, workBounds[i]);
  }
  return region;
}

// Keeps the bitmap while the size stays the same, so earlier pixels remain for part repaints. For
// Direct2D a new size also counts as moved in turn, which forces a whole repaint of the fresh
// bitmap.
bool Painter::picture(int w, int h) {
  if (w == picW && h == picH && picBmp) return true;
  BITMAPINFO bi{};
  // The negative height stores rows from the top down, so picPx[0] is the top left pixel.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(picDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!b) {
    core::log("overlay: could not make a %dx%d picture (error %lu)", w, h, GetLastError());
    // The new list has already been taken, so without this the next turn might find nothing to do.
    retryWhole = true;
    return false;
  }
  // The new bitmap is selected before the old one is deleted, since GDI can't delete a bitmap that
  // is selected into a DC.
  SelectObject(picDc, b);
  if (picBmp) DeleteObject(picBmp);
  picBmp = b;
  picPx = (uint32_t*)bits;
  picW = w;
  picH = h;
  if (rt) {
    RECT r{0, 0, w, h};
    rt->BindDC(picDc, &r);
  }
  return true;
}

// Logs the counters about every 10 seconds of painting and starts them again. Switching the
// measurement off clears them, so a later start doesn't mix in old numbers.
void Painter::perfWindow() {
  if (!core::perfOn()) {
    statsOn = false;
    repaints = partial = wholes = unchanged = 0;
    paintSum = paintMax = handSum = handMax = pxPainted = pxWhole = 0;
    return;
  }
  if (!statsOn) return;
  const double now = core::nowMs();
  if (now - statsStart < 10000) return;
  if (repaints || unchanged)
    core::log("perf: overlay, %.0f s: %ld repaints (%ld of a part, %ld whole), %ld new lists that changed nothing on "
              "screen; painting avg %.2f ms, max %.2f; handing it to Windows avg %.2f ms, max %.2f; %.1f Mpx painted, "
              "%.0f%% of whole repaints; %zu text layouts kept",
              (now - statsStart) / 1000, repaints, partial, wholes, unchanged, repaints ? paintSum / repaints : 0.0,
              paintMax, repaints ? handSum / repaints : 0.0, handMax, pxPainted / 1e6,
              pxWhole > 0 ? pxPainted * 100 / pxWhole : 0.0, layoutCount());
  const TextPictureStats pics = textPictureStats();
  if (!software && (repaints || unchanged)) {
    // The text picture totals keep running, so the window's share is the difference from the
    // values saved at its start.
    const unsigned long long hits = pics.hits - pictureHits, misses = pics.misses - pictureMisses;
    core::log("perf: overlay text pictures: %zu kept, %.1f of %.0f MB; %llu texts drawn from one, %llu rendered (%.0f%% "
              "reused)",
              pics.kept, pics.bytes / 1048576.0, kMaxTextPictureBytes / 1048576.0, hits, misses,
              hits + misses ? hits * 100.0 / (hits + misses) : 0.0);
  }
  pictureHits = pics.hits;
  pictureMisses = pics.misses;
  repaints = partial = wholes = unchanged = 0;
  paintSum = paintMax = handSum = handMax = pxPainted = pxWhole = 0;
  statsStart = now;
}

void Painter::turn() {
  // The timeout lets the overlay follow a moved or covered game even when no new list arrives.
  WaitForSingleObject(wakeEvent, repaintAgain ? 30 : 250);
  previews::openStore();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  const bool gotNew = takeShown(working);
  textureHousekeeping();
  const uint64_t now = GetTickCount64();
  perfWindow();

  // An empty list ends the case, so the next menu that can't be shown is logged afresh.
  if (working.empty()) loggedReason = -1;
  int reason = 1;
  HWND target = nullptr;
  if (!working.empty()) {
    target = chooseTarget(madeFor, reason);
    if (target) setGameWindow(target);
  }
  if (!target) {
    HWND g = gameWindow();
    // With no target the known window is kept as long as it exists; otherwise the weak search also
    // accepts a minimized or small one.
    if (!g || !IsWindow(g)) setGameWindow(findAnyGameWindow());
  }
  // With nothing to draw, the request stays pending for a later turn.
  const bool shot = shotRequested() && !working.empty();
  HWND paintFor = target;
  if (!target) {
    if (shot) {
      HWND g = gameWindow();
      // A shot can be painted from the game's size even though the overlay itself stays hidden.
      if (g && IsWindow(g) && !IsIconic(g)) paintFor = g;
    }
    hide();
    HWND front = GetForegroundWindow();
    // Logged again only when the reason or the front window changes, with 5 lines for reasons 2
    // and 3 together and 10 for the others.
    if (!working.empty() && (reason != loggedReason || front != loggedFront)) {
      int& count = reason == 2 || reason == 3 ? logs23 : logsOther;
      if (count < (reason == 2 || reason == 3 ? 5 : 10)) {
        char inFront[320], over[320] = "";
        describeWindow(front, inFront, sizeof inFront);
        HWND cover = coveringWindow();
        const bool named = reason == 3 && cover && cover != front;
        if (named) describeWindow(cover, over, sizeof over);
        core::log("overlay: a menu is drawn but not shown: %s (in front: %s%s%s)", reasonText(reason), inFront,
                  named ? "; over the game: " : "", over);
        loggedReason = reason;
        loggedFront = front;
        ++count;
      }
    }
    if (!paintFor) return;
  } else {
    if (target != madeFor || !window || !IsWindow(window)) {
      if (!makeWindow(target)) return;
      // Forces scalerCheck right away, because the new window has no capture exclusion yet.
      lastScaler = 0;
    }
    if (now - lastScaler >= 1000) {
      lastScaler = now;
      scalerCheck(target);
    }
  }

  RECT cr;
  if (!GetClientRect(paintFor, &cr)) return;
  int W = std::min<int>(cr.right - cr.left, kMaxSide), H = std::min<int>(cr.bottom - cr.top, kMaxSide);
  POINT origin{0, 0};
  ClientToScreen(paintFor, &origin);
  RECT sr;
  if (target && scaler && IsWindow(scaler) && GetClientRect(scaler, &sr) && sr.right > 0 && sr.bottom > 0 && W > 0 &&
      H > 0) {
    // Places the overlay on the scaler's picture, assumed centred with its proportions kept. A
    // 1280x720 game in a 2560x1600 scaler gets scale 2, a size of 2560x1440 and a top offset of
    // (1600 - 1440) / 2 = 80.
    const double scale = std::min((double)sr.right / W, (double)sr.bottom / H);
    const int pw = std::max(1, (int)(W * scale + 0.5)), ph = std::max(1, (int)(H * scale + 0.5));
    POINT so{0, 0};
    ClientToScreen(scaler, &so);
    origin = {so.x + (sr.right - pw) / 2, so.y + (sr.bottom - ph) / 2};
    W = std::min(pw, kMaxSide);
    H = std::min(ph, kMaxSide);
  }
  if (W < 1 || H < 1) return;
  const bool moved = origin.x != lastOrigin.x || origin.y != lastOrigin.y || W != lastSize.cx || H != lastSize.cy;
  lastOrigin = origin;
  lastSize = {W, H};

  // The idle path: nothing needs painting, so at most twice a second the overlay is raised if
  // another program's window has come above it.
  if (shown && !gotNew && !moved && !repaintAgain && !shot && !retryWhole) {
    if (now - lastTopmost >= 500) {
      lastTopmost = now;
      if (isCovered(window)) SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return;
  }
  // Read before repaintAgain is cleared, so the second paint after the first showing is a whole
  // one.
  bool whole = !shown || moved || repaintAgain || shot || retryWhole;
  repaintAgain = false;
  if (core::perfOn() && !statsOn) {
    statsOn = true;
    statsStart = core::nowMs();
    const TextPictureStats pics = textPictureStats();
    pictureHits = pics.hits;
    pictureMisses = pics.misses;
  }

  IntRect box{0, 0, W, H};
  if (software) {
    nextPaint();
    // The software route paints just the box it gets here; box.l and box.t later shift the window
    // by the same amount.
    box = softBox(working, W, H, soft);
    if (box.empty()) {
      hide();
      soft.clear();
      return;
    }
  }
  const int bw = box.r - box.l, bh = box.b - box.t;
  if (!picture(bw, bh)) {
    soft.clear();
    return;
  }
  RectF region{0, 0, (float)W, (float)H};
  const double t0 = core::nowMs();
  if (software) {
    // The bitmap is reused, so the old pixels must be cleared to transparent first.
    std::fill(picPx, picPx + (size_t)bw * bh, 0u);
    SoftCanvas cv{picPx, bw, bh, box.l, box.t, W, H};
    paintSoftware(working, cv, soft);
    // GDI may batch its drawing; the flush makes it reach the pixels before they are read
    // directly.
    GdiFlush();
    soft.clear();
  } else {
    nextPaint();
    D2DBoundsSource src(rt);
    bool part = false;
    if (!whole) {
      RectF changed = changedRegion(lastPainted, lastBounds, working, workBounds, (float)W, (float)H, src);
      changed = unite(changed, newPixels());
      if (changed.empty()) {
        // The list is new but looks the same: it becomes the base for the next comparison and the
        // window isn't touched.
        painted();
        if (statsOn) ++unchanged;
        return;
      }
      const RectF tiles = expandTiles(changed, (float)W, (float)H);
      // Part painting is used below 60% of the window: at 1920x1080, under 1244160 of 2073600
      // pixels.
      if ((tiles.r - tiles.l) * (tiles.b - tiles.t) < 0.6f * W * H) {
        part = true;
        region = tiles;
      }
    }
    if (!part) {
      whole = true;
      workBounds.resize(working.size());
      for (size_t i = 0; i < working.size(); ++i)
        workBounds[i] = commandBounds(working[i], (float)W, (float)H, src);
      // Called to fill workGens; the region it returns doesn't matter when all is painted.
      newPixels();
    }
    RECT rr{(LONG)region.l, (LONG)region.t, (LONG)region.r, (LONG)region.b};
    rt->BindDC(picDc, &rr);
    rt->BeginDraw();
    HRESULT hr = paintDirect2D(rt, working, workBounds, (float)W, (float)H, region, picPx, W);
    // EndDraw has to follow BeginDraw even after a failed paint; the first error is the one kept.
    const HRESULT end = rt->EndDraw();
    if (SUCCEEDED(hr)) hr = end;
    GdiFlush();
    trimLayouts();
    trimTextPictures();
    if (FAILED(hr)) {
      if (d2dFailures++ < 5)
        core::log("overlay: Direct2D couldn't paint (0x%08lX): the whole window again shortly", (unsigned long)hr);
      retryWhole = true;
    } else {
      retryWhole = false;
    }
  }
  const double t1 = core::nowMs();

  // The bitmap still holds the unchanged areas, so the saved picture is complete even after a part
  // repaint.
  if (takeShotRequest()) saveShot(wic, picPx, bw, bh, box.l, box.t);
  // Without a target the turn existed just for the shot. hide has cleared shown, so the next
  // appearance is painted whole.
  if (!target) return;

  POINT dst{origin.x + box.l, origin.y + box.t}, srcPt{0, 0};
  SIZE size{bw, bh};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (!shown) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    lastTopmost = now;
    // The first showing is followed by one more whole repaint after at most 30 ms.
    repaintAgain = true;
  }
  const bool partialUpdate = !software && !whole;
  BOOL ok = FALSE;
  if (partialUpdate && partWindow) {
    RECT dirty{(LONG)region.l, (LONG)region.t, (LONG)region.r, (LONG)region.b};
    UPDATELAYEREDWINDOWINFO info{sizeof info, nullptr, &dst, &size, picDc, &srcPt, 0, &blend, ULW_ALPHA, &dirty};
    ok = UpdateLayeredWindowIndirect(window, &info);
    if (!ok) {
      const DWORD err = GetLastError();
      ok = UpdateLayeredWindow(window, nullptr, &dst, &size, picDc, &srcPt, 0, &blend, ULW_ALPHA);
      // The part update is blamed only if the whole one works. If both fail, the window itself is
      // the problem and the code below replaces it.
      if (ok) {
        partWindow = false;
        core::log("overlay: Windows refused a part-window update (error %lu): whole-window updates from now on", err);
      }
    }
  }
  if (!ok) ok = UpdateLayeredWindow(window, nullptr, &dst, &size, picDc, &srcPt, 0, &blend, ULW_ALPHA);
  if (!ok) {
    ++failRun;
    if (failRun <= 10)
      core::log("overlay: UpdateLayeredWindow failed (error %lu, %d in a row), making the window again", GetLastError(),
                failRun);
    destroyWindow();
    // Keeps the longer wait, so repeated failures don't rebuild the window at the fast rate.
    repaintAgain = false;
    return;
  }
  failRun = 0;
  shown = true;
  shownFlag = true;
  ++updates;
  loggedReason = -1;
  // Comes after Windows has accepted the picture; a failed hand-over leaves the old base in place.
  painted();
  if (statsOn) {
    const double t2 = core::nowMs();
    ++repaints;
    (partialUpdate ? partial : wholes)++;
    paintSum += t1 - t0;
    paintMax = std::max(paintMax, t1 - t0);
    handSum += t2 - t1;
    handMax = std::max(handMax, t2 - t1);
    pxPainted += software ? (double)bw * bh : (double)(region.r - region.l) * (region.b - region.t);
    pxWhole += (double)W * H;
  }
  if (target != placedTarget || dst.x != placedOrigin.x || dst.y != placedOrigin.y || bw != placedSize.cx ||
      bh != placedSize.cy) {
    // Logs a changed target, position or size, up to 20 times in the life of the process.
    if (placements < 20) {
      ++placements;
      logPlacement("covering", target, window, dst.x, dst.y, bw, bh);
    }
    placedTarget = target;
    placedOrigin = dst;
    placedSize = {bw, bh};
  }
}

Painter* painter = nullptr;
}  // namespace

void wakePainter() {
  // The event resets itself, so several wakes before the painter runs lead to one turn.
  if (wakeEvent) SetEvent(wakeEvent);
}

DWORD WINAPI painterThread(void*) {
  // Created on the thread that uses it and kept until the process ends, as the loop has no exit.
  painter = new Painter();
  painter->start();
  for (;;) {
    painter->turn();
    ++turns;
  }
  return 0;
}

void startThread() {
  wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  setWake(wakePainter);
  HANDLE t = CreateThread(nullptr, 0, painterThread, nullptr, 0, nullptr);
  // Closing the handle doesn't stop the thread.
  if (t) CloseHandle(t);
}

void forceSoftwarePainter(bool on) { forceSoftware = on; }
HWND overlayWindow() { return overlayHwnd.load(); }
bool overlayShown() { return shownFlag.load(); }
unsigned long long painterUpdates() { return updates.load(); }
unsigned long long painterTurns() { return turns.load(); }
bool painterReady() { return ready.load(); }
}  // namespace overlay
