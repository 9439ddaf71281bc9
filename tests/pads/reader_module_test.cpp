// The HID reader thread holds a reference on the module it runs in and gives
// it back when it ends, so a plugin freed while its reader runs stays mapped
// until then, and goes once the reader has idled out.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::wstring beside(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + name;
}

TEST(PadReaderModule, TheThreadGivesItsModuleReferenceBack) {
  HMODULE m = LoadLibraryW(beside(L"pads_reader_probe.dll").c_str());
  ASSERT_NE(m, nullptr);
  auto start = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "probeStartReader")));
  ASSERT_NE(start, nullptr);
  const ULONGLONG t0 = GetTickCount64();
  ASSERT_EQ(start(), 1);
  FreeLibrary(m);
  EXPECT_EQ(GetModuleHandleW(L"pads_reader_probe.dll"), m);  // the reader's reference keeps it
  ULONGLONG gone = 0;
  while (GetTickCount64() - t0 < 20000) {
    if (!GetModuleHandleW(L"pads_reader_probe.dll")) {
      gone = GetTickCount64() - t0;
      break;
    }
    Sleep(20);
  }
  EXPECT_GT(gone, 0u) << "the module stayed loaded 20 s after the last request";
  EXPECT_GE(gone, 2900u) << "the reader ends 3 s after the last request, not earlier";
}

}  // namespace
