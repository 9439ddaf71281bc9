// A clean key table, hotkey settings and layer for each test; events sent as
// the hook sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/inputcontext.h"
#include "ui/layer.h"
#include "ui/tick.h"

namespace keysfx {

extern uint32_t ticks;  // the fake GetTickCount
extern bool visible;    // what gameVisible answers
extern ui::PadReading pad;
extern bool padAnswers;  // the own reading succeeds

void press(int vk, bool alt = false);
void release(int vk);
int countLog(const std::string& text);

ui::LayerInfo layerOf(int kind, bool miniXs = false, bool vrel = false, bool lmb = false, bool bandaid = false);

struct Keys : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
};

// Keys with the menu's tick run frame by frame on a clock of its own.
struct Ticking : Keys {
  double now = 100.0;
  // One menu tick dt seconds on (the fake tick count moves along).
  void frame(double dt = 1.0 / 60) {
    now += dt;
    ticks += (uint32_t)(dt * 1000);
    ui::tick(now, (float)dt);
  }
  // Pressed for a frame, released for a frame.
  void tap(int vk) {
    press(vk);
    frame();
    release(vk);
    frame();
  }
};

}  // namespace keysfx
