// The hook's core as the overlay uses it, for tests: a captured log, a hook
// folder, the perf flag and the clock.
#include "testkit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
// Provides the core functions the overlay calls, backed by plain globals the tests can control,
// and adds helpers around them. Log lines collect in memory behind a mutex, and tests read, count
// or clear them. The other helpers set up a hook folder, write and read pictures through WIC,
// compare colours, and run a piece of drawing through one full frame to get back its command list.
std::mutex logMutex;
std::vector<std::string> lines;
std::wstring folder = L".";
}  // namespace

namespace core {
void log(const char* fmt, ...) {
  // vsnprintf cuts a longer message to 4095 characters. Formatting happens before the lock is
  // taken, so threads wait only for the append.
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (getenv("OVERLAY_TEST_LOG")) fprintf(stderr, "log: %s\n", buf);
  std::lock_guard<std::mutex> lock(logMutex);
  lines.push_back(buf);
}
const std::wstring& hookDir() { return folder; }
void setHookDir(const std::wstring& dir) { folder = dir; }
bool perfOn() { return false; }
double nowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  // Converts to double before multiplying, so a large counter cannot overflow. Only the difference
  // between two readings means anything.
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}
}  // namespace core

namespace testkit {
// Returns a copy made under the lock, so a test can walk through it while other threads go on
// logging.
std::vector<std::string> logLines() {
  std::lock_guard<std::mutex> lock(logMutex);
  return lines;
}
void clearLog() {
  std::lock_guard<std::mutex> lock(logMutex);
  lines.clear();
}
// Counts matching lines, not matches: a line that contains part twice adds 1.
int logCount(const std::string& part) {
  int n = 0;
  for (const std::string& l : logLines()) n += l.find(part) != std::string::npos;
  return n;
}

// The path depends only on the temp folder, the name and the process id, so tests that must not
// share files need different names. It also becomes the hook folder from here on.
std::wstring freshDir(const wchar_t* name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"torv-overlay-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  core::setHookDir(dir);
  return dir;
}

std::string narrow(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  // Passing -1 makes the length include the ending zero, which is dropped here; an empty input
  // gives n = 1 and so an empty string.
  s.resize((size_t)n - 1);
  return s;
}

// Created on the first call and kept for the rest of the process. It is null if creation failed,
// which is why the callers test it first.
IWICImagingFactory* wic() {
  static IWICImagingFactory* f = [] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* p = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory, (void**)&p);
    return p;
  }();
  return f;
}

bool writePicture(const std::wstring& path, const GUID& container, int w, int h,
                  const std::function<uint32_t(int, int)>& pixel) {
  std::vector<uint32_t> px((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[(size_t)y * w + x] = pixel(x, y);
  IWICImagingFactory* f = wic();
  IWICBitmap* bmp = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* enc = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  WICPixelFormatGUID fmt = GUID_WICPixelFormat32bppPBGRA;
  // The chain stops at the first failure, so the pointers after it are still null and the cleanup
  // releases only what was made. The frame has to be committed before the encoder.
  bool ok = f &&
            SUCCEEDED(f->CreateBitmapFromMemory(w, h, GUID_WICPixelFormat32bppPBGRA, w * 4, w * h * 4,
                                                (BYTE*)px.data(), &bmp)) &&
            SUCCEEDED(f->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(f->CreateEncoder(container, nullptr, &enc)) &&
            SUCCEEDED(enc->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(enc->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(w, h)) && SUCCEEDED(frame->SetPixelFormat(&fmt)) &&
            SUCCEEDED(frame->WriteSource(bmp, nullptr)) && SUCCEEDED(frame->Commit()) && SUCCEEDED(enc->Commit());
  if (frame) frame->Release();
  if (enc) enc->Release();
  if (stream) stream->Release();
  if (bmp) bmp->Release();
  return ok;
}

// Converts whatever format the file has to premultiplied 32-bit pixels, so they can be compared
// with painted ones. out keeps its old content if decoding fails before the size is known.
bool readPicture(const std::wstring& path, Picture& out) {
  IWICImagingFactory* f = wic();
  IWICBitmapDecoder* dec = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* conv = nullptr;
  UINT w = 0, h = 0;
  bool ok = f &&
            SUCCEEDED(f->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                   &dec)) &&
            SUCCEEDED(dec->GetFrame(0, &frame)) && SUCCEEDED(f->CreateFormatConverter(&conv)) &&
            SUCCEEDED(conv->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                       WICBitmapPaletteTypeMedianCut)) &&
            SUCCEEDED(conv->GetSize(&w, &h));
  if (ok) {
    out.w = (int)w;
    out.h = (int)h;
    out.px.assign((size_t)w * h, 0);
    ok = SUCCEEDED(conv->CopyPixels(nullptr, w * 4, w * h * 4, (BYTE*)out.px.data()));
  }
  if (conv) conv->Release();
  if (frame) frame->Release();
  if (dec) dec->Release();
  return ok;
}

// The largest difference in any one channel, alpha included: 0xFF102030 against 0xFF122830 differs
// by 0, 2, 8 and 0, so 8.
int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)));
  return d;
}

// Runs fn between beginFrame and submitFrame, then collects the submitted list. The sentinel must
// be pushed last, since pop_back removes the final command and the caller should get only what fn
// queued.
overlay::DrawList queued(const std::function<void()>& fn) {
  overlay::beginFrame();
  fn();
  overlay::DrawCommand sentinel;  // makes every frame differ from the one before
  sentinel.kind = overlay::MaskEnd;
  sentinel.param = rand();
  overlay::pushCommand(std::move(sentinel));
  overlay::submitFrame();
  overlay::DrawList out;
  overlay::takeShown(out);
  out.pop_back();
  return out;
}
}  // namespace testkit
