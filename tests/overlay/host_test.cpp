// Host and layer detection.
#include <gtest/gtest.h>
#include <windows.h>

#include "hostinfo.h"

using namespace overlay;

TEST(HostInfo, CaptureExclusionByVersion) {
  struct {
    unsigned major, build;
    bool want;
  } cases[] = {{10, 19041, true}, {10, 22631, true}, {11, 0, true}, {10, 19040, false}, {10, 17763, false},
               {6, 9600, false}};
  for (auto& c : cases) EXPECT_EQ(exclusionForVersion(c.major, c.build), c.want) << c.major << "." << c.build;
}

TEST(HostInfo, WineX11FollowsProtonWaylandVariable) {
  ASSERT_TRUE(winePresent()) << "these tests run under Wine";
  struct {
    const char* value;
    bool want;
  } cases[] = {{nullptr, true}, {"1", false}, {"11", true}, {"0", true}, {"", true}};
  for (auto& c : cases) {
    SetEnvironmentVariableA("PROTON_ENABLE_WAYLAND", c.value);
    EXPECT_EQ(wineX11Now(), c.want) << (c.value ? c.value : "(unset)");
  }
  SetEnvironmentVariableA("PROTON_ENABLE_WAYLAND", nullptr);
  EXPECT_TRUE(wineX11());
  // Wine's dxgi.dll has the export that Direct2D's DC target needs.
  EXPECT_FALSE(wineWithoutD3D10Dxgi());
}

TEST(HostInfo, WineReportsItsVersionToTheRule) {
  // Wine 8 reports Windows 10 build 19043 by default: exclusion counts as
  // supported, although Wine's SetWindowDisplayAffinity does nothing visible.
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  using Fn = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto fn = (Fn)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  ASSERT_NE(fn, nullptr);
  ASSERT_EQ(fn(&v), 0);
  EXPECT_EQ(captureExclusionSupported(), exclusionForVersion(v.dwMajorVersion, v.dwBuildNumber));
}
