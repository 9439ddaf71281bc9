// A clean key table, hotkey settings and layer for each test; events sent as
// the hook sends them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/inputcontext.h"
#include "ui/layer.h"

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

}  // namespace keysfx
