// Overlay shot.
#include "shot.h"

#include <string>

#include "core.h"

namespace overlay {
namespace {
template <class T>
void release(T* p) {
  if (p) p->Release();
}

bool writePng(IWICImagingFactory* wic, const std::wstring& path, const uint32_t* px, int w, int h) {
  IWICBitmap* bmp = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* enc = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
  const UINT stride = (UINT)w * 4;
  bool ok = SUCCEEDED(wic->CreateBitmapFromMemory(w, h, GUID_WICPixelFormat32bppPBGRA, stride, stride * (UINT)h,
                                                  (BYTE*)px, &bmp)) &&
            SUCCEEDED(wic->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &enc)) &&
            SUCCEEDED(enc->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(enc->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(w, h)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
            SUCCEEDED(frame->WriteSource(bmp, nullptr)) && SUCCEEDED(frame->Commit()) && SUCCEEDED(enc->Commit());
  release(frame);
  release(enc);
  release(stream);
  release(bmp);
  return ok;
}
}  // namespace

bool saveShot(IWICImagingFactory* wic, const uint32_t* pixels, int width, int height, long boxX, long boxY) {
  const std::wstring path = core::hookDir() + L"\\TorvOverlay.png";
  const bool ok = wic && pixels && width > 0 && height > 0 && writePng(wic, path, pixels, width, height);
  if (ok)
    core::log("overlay: saved TorvOverlay.png, %dx%d at %ld,%ld in the game window", width, height, boxX, boxY);
  else
    core::log("overlay: TorvOverlay.png not saved");
  return ok;
}
}  // namespace overlay
