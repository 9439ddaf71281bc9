// The aim assist's circle in an overlay shot of the stand-in game: the menu
// driver turns aim assist on with a gun in the player's hands, the hook's
// console saves the overlay's next frame, and the circle's dots are counted
// in the picture.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "picture.h"

using e2e::find;
using e2e::writeText;

namespace {
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  std::vector<std::string> log;
};

// Aim assist on (Bullet), the circle at radius percent, the menu closed, and
// the overlay's next frame.
Shot shoot(const std::string& name, int radius) {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  std::string actions = "open\ngo Weapons > Aim Assist\nright\ndown 3\n";
  if (radius < 12) actions += "left " + std::to_string(12 - radius) + "\n";
  if (radius > 12) actions += "right " + std::to_string(radius - 12) + "\n";
  actions += "close\nwait-gun\nwait-faded\nwait 100000\n";
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  std::atomic<bool> stop{false}, asked{false};
  std::thread shooter([&] { e2e::shootOnceFaded(g, stop, asked); });
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --fps 60 --frames 100000 --story guards-player-weapon 1B06D571",
                        120000, L"", "overlay: saved TorvOverlay.png");
  stop = true;
  shooter.join();
  Shot s;
  s.log = e2e::hookLog(g);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", s.w, s.h, s.px)) << e2e::joined(s.log);
  return s;
}

// The separate spots (8-connected pixels with any cover) within 4 pixels of
// the circle of radius r (in screen heights) around the picture's centre.
int dotsOnCircle(const Shot& s, float r) {
  const float cx = s.w * 0.5f, cy = s.h * 0.5f, rp = r * s.h;
  std::vector<char> on((size_t)s.w * s.h, 0), seen(on.size(), 0);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      on[(size_t)y * s.w + x] = std::fabs(d - rp) <= 4 && (s.px[(size_t)y * s.w + x] >> 24) != 0;
    }
  int spots = 0;
  std::vector<int> stack;
  for (size_t i = 0; i < on.size(); ++i) {
    if (!on[i] || seen[i]) continue;
    ++spots;
    seen[i] = 1;
    stack.assign(1, (int)i);
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int x = at % s.w, y = at / s.w;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= s.w || ny >= s.h) continue;
          const size_t n = (size_t)ny * s.w + nx;
          if (on[n] && !seen[n]) seen[n] = 1, stack.push_back((int)n);
        }
    }
  }
  return spots;
}
}  // namespace

// The stand-in's window is 720 pixels high: a 12% circle has the most dots
// (96), and a 3% one the fewest (32), each 1.5 pixels wide.
TEST(AimCircleShot, TheCirclesDotsAreInThePicture) {
  struct Case {
    int radius, dots;
  };
  for (const Case c : {Case{12, 96}, Case{3, 32}}) {
    const Shot s = shoot("aim-circle-" + std::to_string(c.radius), c.radius);
    ASSERT_EQ(s.h, 720) << c.radius;
    EXPECT_EQ(dotsOnCircle(s, c.radius * 0.01f), c.dots) << c.radius;
    // Nothing of the circle at the other radius.
    EXPECT_EQ(dotsOnCircle(s, (c.radius == 12 ? 3 : 12) * 0.01f), 0) << c.radius;
    if (HasFailure()) ADD_FAILURE() << e2e::joined(s.log);
  }
}
