// Bounded fuzz of the report parser: reports of every length in buffers of
// exactly that size (AddressSanitizer sees any read past them), mutated
// from real report forms.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ui/padreport.h"

TEST(PadReportFuzz, NoReadPastTheReportAndStatesStayInRange) {
  std::mt19937 rng(20261227);
  const uint8_t ids[] = {0x01, 0x11, 0x31, 0x30, 0x21, 0x3F, 0x05, 0x00};
  for (int round = 0; round < 200000; ++round) {
    size_t n = rng() % 80;
    std::vector<uint8_t> report(n);
    for (uint8_t& b : report) b = uint8_t(rng());
    if (n && rng() % 4) report[0] = ids[rng() % sizeof ids];
    int kind = int(rng() % 5);
    size_t bufferSize = (rng() % 2) ? 64 : n;
    pads::PadState s{0xABCD, 1, 2, 3, 4, 5, 6};
    bool ok = pads::parseReport(kind, bufferSize, n ? report.data() : nullptr, n, s);
    if (!ok) {
      ASSERT_EQ(s.buttons, 0xABCD);
      ASSERT_EQ(s.rightY, 6);
      continue;
    }
    ASSERT_TRUE(kind >= 1 && kind <= 3);
    if (kind == 3) {
      ASSERT_GE(n, 12u);
      ASSERT_TRUE(s.leftTrigger == 0 || s.leftTrigger == 255);
      ASSERT_TRUE(s.rightTrigger == 0 || s.rightTrigger == 255);
      ASSERT_EQ(s.buttons & 0x0C00, 0);
    } else {
      ASSERT_GE(n, 10u);
      // A stick byte b gives X = 257b - 32768 and Y = 32767 - 257b.
      for (int x : {int(s.leftX), int(s.rightX)}) ASSERT_EQ((x + 32768) % 257, 0);
      for (int y : {int(s.leftY), int(s.rightY)}) ASSERT_EQ((32767 - y) % 257, 0);
      ASSERT_EQ(s.buttons & 0x0C00, 0);
    }
  }
}
