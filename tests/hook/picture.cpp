/*
 * Decodes the first frame of an image file with the Windows Imaging Component and converts it to
 * 32-bit premultiplied pixels for the caller.
 */
#include "picture.h"

#include <windows.h>
#include <wincodec.h>

namespace e2e {
bool readPicture(const std::wstring& path, int& w, int& h, std::vector<uint32_t>& px) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* f = nullptr;
  IWICBitmapDecoder* dec = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* conv = nullptr;
  UINT uw = 0, uh = 0;
  // The chain stops at the first failure, which leaves the later pointers null for the cleanup
  // below and w, h and px untouched.
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory, (void**)&f)) &&
            SUCCEEDED(f->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, &dec)) &&
            SUCCEEDED(dec->GetFrame(0, &frame)) && SUCCEEDED(f->CreateFormatConverter(&conv)) &&
            SUCCEEDED(conv->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                       WICBitmapPaletteTypeMedianCut)) &&
            SUCCEEDED(conv->GetSize(&uw, &uh));
  if (ok) {
    w = (int)uw;
    h = (int)uh;
    px.assign((size_t)uw * uh, 0);
    // Rows are packed at 4 bytes a pixel. Bytes lie as B, G, R, A, so 10 20 30 FF reads as the
    // word 0xFF302010.
    ok = SUCCEEDED(conv->CopyPixels(nullptr, uw * 4, uw * uh * 4, (BYTE*)px.data()));
  }
  if (conv) conv->Release();
  if (frame) frame->Release();
  if (dec) dec->Release();
  if (f) f->Release();
  return ok;
}
}  // namespace e2e
