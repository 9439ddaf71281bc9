// The saved vehicle line: fields, their defaults, the skipped pieces and the
// hex readings, and what writing cleans.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vehicles/partsfile.h"
#include "vehicles/savedveh.h"

namespace {
using savedveh::SavedVehicle;
using savedveh::SlotPart;

// Prints slots in decimal, with a blank after each pair, while the line holds hex. The piece 10:20
// therefore shows as "16:32 ", and 5A:G as "90:0 ", because G reads as 0.
std::string slotsText(const SavedVehicle& r) {
  std::string out;
  for (const SlotPart& p : r.slots) out += std::to_string(p.slot) + ":" + std::to_string(p.part) + " ";
  return out;
}

TEST(SavedLine, ReadsFieldsPresentAndKeepsDefaultsForTheRest) {
  // One line and what it must parse to. A dirt of -1 is the default when the field is absent, and
  // the model has no column here, so it gets its own check after the loop.
  struct Case {
    const char* line;
    const char* name;
    uint64_t key;
    uint32_t kit, preset;
    float dirt;
    const char* slots;
    std::vector<uint32_t> parts;
  } cases[] = {
      {"", "", 0, 0, 0, -1, "", {}},
      {"Car|emerus", "", 0, 0, 0, -1, "", {}},  // under three fields: nothing
      {" My Car |  emerus | 00000000000022AB ", "My Car", 0x22AB, 0, 0, -1, "", {}},
      {"A|m|1|1A|2B", "A", 1, 0x1A, 0x2B, -1, "", {}},
      {"A|m|0x10|  0x1A|zz|0.50", "A", 0x10, 0x1A, 0, 0.5f, "", {}},
      {"A|m|1|123456789|FFFFFFFFF|-1.00|", "A", 1, 0xFFFFFFFF, 0xFFFFFFFF, -1, "", {}},  // overflow
      // Slot 0 and pieces without ':' skipped, part 0 an empty slot, empty pieces skipped.
      {"A|m|1|0|0|-1.00|10:20,0:5,,30,40:0,5A:G|", "A", 1, 0, 0, -1, "16:32 64:0 90:0 ", {}},
      {"A|m|1|0|0|-1.00||1A,0,,2B,zz|extra|fields", "A", 1, 0, 0, -1, "", {0x1A, 0x2B}},
      {"A|m|FFFFFFFFFFFFFFFFF", "A", ~0ull, 0, 0, -1, "", {}},
  };
  for (const Case& c : cases) {
    const SavedVehicle r = savedveh::parseLine(c.line);
    EXPECT_EQ(r.name, c.name) << c.line;
    EXPECT_EQ(r.modelKey, c.key) << c.line;
    EXPECT_EQ(r.kit, c.kit) << c.line;
    EXPECT_EQ(r.preset, c.preset) << c.line;
    EXPECT_FLOAT_EQ(r.dirt, c.dirt) << c.line;
    EXPECT_EQ(slotsText(r), c.slots) << c.line;
    EXPECT_EQ(r.parts, c.parts) << c.line;
  }
  // Blanks around the model are trimmed as they are around the name.
  EXPECT_EQ(savedveh::parseLine("A| emerus |1").model, "emerus");
  // The head alone: name, model and key as the whole line gives them, nothing more.
  for (const Case& c : cases) {
    // Both parsers get the same lines, so the head must agree with the whole parse even on broken
    // or overflowing input. The kit, dirt and lists must stay at their defaults although several
    // of these lines set them.
    const SavedVehicle whole = savedveh::parseLine(c.line), head = savedveh::parseHead(c.line);
    EXPECT_EQ(head.name, whole.name) << c.line;
    EXPECT_EQ(head.model, whole.model) << c.line;
    EXPECT_EQ(head.modelKey, whole.modelKey) << c.line;
    EXPECT_EQ(head.kit, 0u) << c.line;
    EXPECT_FLOAT_EQ(head.dirt, -1) << c.line;
    EXPECT_TRUE(head.slots.empty() && head.parts.empty()) << c.line;
  }
}

// The line's hex fields read as the parts files' hex reader reads the same
// text, in every field that holds one.
TEST(SavedLine, HexFieldsReadAsThePartsFilesReaderDoes) {
  // The texts cover blanks, 0x with and without digits, signs, a tab, leading zeros, trailing text
  // and values past 32 bits.
  const char* const texts[] = {"", " ", "1A", "  0x1A", "0X1f", "0x", "0xG", "G", "-1", "+5", "+-5", "- 5", "- -5",
                               "-0", "FFFFFFFF", "100000000", "FFFFFFFFFFFFFFFFF", "\t7", "00000000000000001", "12 34"};
  for (const char* t : texts) {
    // The expected value comes from the other reader and not from a table, so a change in one of
    // the two shows up here.
    const uint32_t want = modshop::hexField(t);
    const std::string v(t);
    // The same text goes into the kit, the preset, both halves of a slot pair and the first loose
    // part. The fixed ",2" after it shows whether a dropped piece takes its neighbour with it.
    const SavedVehicle r = savedveh::parseLine("A|m|1|" + v + "|" + v + "|-1.00|" + v + ":" + v + "|" + v + ",2");
    EXPECT_EQ(r.kit, want) << '"' << t << '"';
    EXPECT_EQ(r.preset, want) << '"' << t << '"';
    // A slot or loose part that reads as 0 is dropped, so the record has either one slot and two
    // parts, or no slot and just the part 2.
    if (want) {
      ASSERT_EQ(r.slots.size(), 1u) << '"' << t << '"';
      EXPECT_EQ(r.slots[0].slot, want) << '"' << t << '"';
      EXPECT_EQ(r.slots[0].part, want) << '"' << t << '"';
      EXPECT_EQ(r.parts, (std::vector<uint32_t>{want, 2})) << '"' << t << '"';
    } else {
      EXPECT_TRUE(r.slots.empty()) << '"' << t << '"';
      EXPECT_EQ(r.parts, std::vector<uint32_t>{2}) << '"' << t << '"';
    }
  }
  // The model key: strtoull in base 16 of the field alone.
  for (const char* t : {"22AB", " 0x22ab", "0x", "-1", "FFFFFFFFFFFFFFFFF", "12 34", ""})
    EXPECT_EQ(savedveh::parseLine(std::string("A|m|") + t + "|5").modelKey, strtoull(t, nullptr, 16)) << t;
}

TEST(SavedLine, WritesTheFormatWithACleanNameAndReadsItBack) {
  SavedVehicle r;
  // The bar would split the line into another field, and a line break would end it. Each such
  // character becomes one blank and the ends are trimmed, so \r\n leaves two blanks in "Car  Two".
  r.name = " Red|Car\r\nTwo ";
  r.model = "emerus";
  r.modelKey = 0x22AB;
  r.kit = 0x789E41BA;
  r.preset = 0x1A;
  // The second slot has part 0, which must be written as 32841134:0 and not left out, so that an
  // emptied slot survives the round trip.
  r.slots = {{0xD1A50459, 0x29FAC7A7}, {0x32841134, 0}};
  r.parts = {0x2E849D1, 0xD4F4F125};
  const std::string line = savedveh::formatLine(r);
  // The key is padded to 16 digits and the kit and preset to 8, while a loose part such as 2E849D1
  // is written without padding. The unset dirt goes out as -1.00.
  EXPECT_EQ(line, "Red Car  Two|emerus|00000000000022AB|789E41BA|0000001A|-1.00|D1A50459:29FAC7A7,32841134:0|"
                  "2E849D1,D4F4F125");
  const SavedVehicle back = savedveh::parseLine(line);
  EXPECT_EQ(back.name, "Red Car  Two");
  EXPECT_EQ(back.modelKey, r.modelKey);
  EXPECT_EQ(back.kit, r.kit);
  EXPECT_EQ(back.preset, r.preset);
  EXPECT_EQ(slotsText(back), slotsText(r));
  EXPECT_EQ(back.parts, r.parts);
  // Empty lists still write their separators, so the fields keep their places and the line ends in
  // "||".
  SavedVehicle bare;
  bare.name = "B";
  bare.model = "m";
  bare.modelKey = 1;
  bare.dirt = 0.5f;
  EXPECT_EQ(savedveh::formatLine(bare), "B|m|0000000000000001|00000000|00000000|0.50||");
}
}  // namespace
