// The scanner and the start-up resolution over small images mapped in memory.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>

#include "patterns.h"
#include "testlog.h"
#include "tests/hook/fake_pe.h"
#include "torvalen.h"

namespace {
constexpr uint32_t kExec = IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ;
constexpr uint32_t kData = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE;

// A PE image mapped as a loader would: headers, then sections at their RVAs.
struct Mapped {
  // base is the image that gets scanned; pe only builds the headers in a buffer of its own. Pages
  // from VirtualAlloc start zeroed and let a test change the protection of single pages.
  uint8_t* base = nullptr;
  uint32_t size;
  FakePe pe;
  explicit Mapped(uint32_t size = 0x10000) : size(size), pe(size) {
    base = (uint8_t*)VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  ~Mapped() { VirtualFree(base, 0, MEM_RELEASE); }
  void section(const char* name, uint32_t rva, uint32_t vsize, uint32_t flags) {
    // Taken before pe.section adds the entry, so it points at the new one. Entries are 40 bytes
    // long with their flags at offset 36; with one section present, the flags go 76 bytes past
    // kSections.
    const uint32_t at = FakePe::kSections + 40 * pe.sectionCount;
    pe.section(name, rva, vsize);
    pe.put32(at + 36, flags);
    // Only the header page is copied again, so bytes already put into sections survive when
    // another section is added.
    memcpy(base, pe.mem.data(), 0x1000);
  }
  void put(uint32_t rva, const std::vector<uint8_t>& b) { memcpy(base + rva, b.data(), b.size()); }
  // The displacement counts from the end of its four bytes: a field at 0x1203 aimed at 0x8010
  // holds 0x8010 - 0x1207 = 0x6E09.
  void rel32(uint32_t rva, int64_t target) {
    int32_t v = (int32_t)(target - (int64_t)(rva + 4));
    memcpy(base + rva, &v, 4);
  }
};

const std::vector<uint8_t> kPin = {0x41, 0x57, 0x41, 0x56, 0x41, 0x54, 0x56, 0x57, 0x53, 0x48, 0x83,
                                   0xEC, 0x38, 0x48, 0x89, 0xD7, 0x8B, 0x05, 1,    2,    3,    4};
// The two operands sit at offsets 3 and 39; tests fill them with rel32 so that one match yields
// two addresses.
const std::vector<uint8_t> kSpace = {0x48, 0x8B, 0x05, 0,    0,    0,    0,    0x48, 0x89, 0x1E, 0x48, 0x8D, 0x88, 0xFF,
                                     0xFF, 0x1F, 0x00, 0x48, 0x39, 0xD8, 0x0F, 0x96, 0xC0, 0x48, 0x39, 0xD9, 0x0F, 0x93,
                                     0xC1, 0x20, 0xC1, 0x80, 0xF9, 0x01, 0x75, 0x07, 0x48, 0x2B, 0x35, 0,    0,    0,
                                     0};
// Of its two operands, the one at offset 15 gives the resolved target.
const std::vector<uint8_t> kAutosave = {0x80, 0x3D, 0,    0,    0,    0,    0x00, 0x74, 0x03, 0x31,
                                        0xC0, 0xC3, 0x48, 0x8B, 0x0D, 0,    0,    0,    0,    0xB0,
                                        0x01, 0x83, 0x79, 0x08, 0x01, 0x74, 0xEE, 0xC3};

const char* pinText() { return patterns::def(patterns::kPin).text; }
}  // namespace

TEST(Scan, OnlyExecutableSectionsAreSearched) {
  Mapped m;
  m.section(".text", 0x1000, 0x1000, kExec);
  m.section(".data", 0x2000, 0x1000, kData);
  // The same bytes in .data must not count; only the copy put into .text below is found.
  m.put(0x2100, kPin);
  EXPECT_TRUE(patterns::scan(m.base, pinText()).empty());
  m.put(0x1234, kPin);
  std::vector<void*> found = patterns::scan(m.base, pinText());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], m.base + 0x1234);
  // A pattern running past its section's end is no match.
  m.put(0x1FEE, std::vector<uint8_t>(kPin.begin(), kPin.begin() + 18));
  // The 18 bytes at 0x1FEE end exactly at 0x2000. The pattern is 22 long, so its four operand
  // bytes would lie in the next section, and the count stays at 1.
  EXPECT_EQ(patterns::scan(m.base, pinText()).size(), 1u);
  // Text the scanner does not take finds nothing.
  EXPECT_TRUE(patterns::scan(m.base, "41 57 ?? 41").empty());
  EXPECT_TRUE(patterns::scan(nullptr, pinText()).empty());
}

// The limit covers the whole image, not each section: ten matches come from .text and six from
// .text2, which makes the last one 0x3000 + 0x500.
TEST(Scan, StopsAtSixteenAcrossSections) {
  Mapped m(0x20000);
  m.section(".text", 0x1000, 0x1000, kExec);
  m.section(".text2", 0x3000, 0x1000, kExec);
  for (int i = 0; i < 10; ++i) m.put(0x1000 + 0x100 * i, kPin);
  for (int i = 0; i < 10; ++i) m.put(0x3000 + 0x100 * i, kPin);
  std::vector<void*> found = patterns::scan(m.base, pinText());
  ASSERT_EQ(found.size(), 16u);
  EXPECT_EQ(found[0], m.base + 0x1000);
  EXPECT_EQ(found[9], m.base + 0x1900);
  EXPECT_EQ(found[15], m.base + 0x3500);

  // Taking the mark first limits the counts below to lines this resolveAll logs.
  const uint64_t mark = testlog::mark();
  patterns::resolveAll(m.base);
  EXPECT_EQ(patterns::entry(patterns::kPin).count, 16);
  // An ambiguous pattern keeps its count but gets no address, so nothing can use the wrong match.
  EXPECT_EQ(patterns::entry(patterns::kPin).address, nullptr);
  EXPECT_EQ(testlog::count(mark, "pattern pin: 16+ matches, not one; off: spawning, console pin"), 1)
      << testlog::joined(mark);
  EXPECT_EQ(testlog::count(mark, "pattern unpin: not found; off: spawning, console unpin"), 1);
  EXPECT_EQ(testlog::count(mark, "pattern "), 7);
}

TEST(Scan, UnreadableSectionIsSkippedAndLogged) {
  Mapped m(0x20000);
  m.section(".text", 0x1000, 0x2000, kExec);
  m.section(".late", 0x4000, 0x1000, kExec);
  m.put(0x1100, kPin);
  m.put(0x4100, kPin);
  DWORD old;
  // .text covers two pages and only the second is closed. The match at 0x1100 is in the readable
  // one, yet it is lost too, because a section is searched whole or not at all.
  ASSERT_TRUE(VirtualProtect(m.base + 0x2000, 0x1000, PAGE_NOACCESS, &old));
  const uint64_t mark = testlog::mark();
  std::vector<void*> found = patterns::scan(m.base, pinText());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], m.base + 0x4100);
  EXPECT_EQ(testlog::count(mark, "patterns: section .text is not readable, not searched"), 1);
  // A guard page is no better.
  ASSERT_TRUE(VirtualProtect(m.base + 0x2000, 0x1000, PAGE_READWRITE, &old));
  // Touching a guard page raises an exception and clears the guard, so the scan has to see the
  // flag before it reads. .text is open again by now and supplies the one match.
  ASSERT_TRUE(VirtualProtect(m.base + 0x4000, 0x1000, PAGE_EXECUTE_READ | PAGE_GUARD, &old));
  found = patterns::scan(m.base, pinText());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], m.base + 0x1100);
  EXPECT_EQ(testlog::count(mark, "patterns: section .late is not readable, not searched"), 1);
  VirtualProtect(m.base + 0x4000, 0x1000, PAGE_READWRITE, &old);
}

TEST(Scan, ResolvesOperandTargetsInsideTheImageOnly) {
  Mapped m(0x20000);
  m.section(".text", 0x1000, 0x2000, kExec);
  m.section(".data", 0x8000, 0x1000, kData);
  // young_space and old_space: one match, two operands.
  m.put(0x1200, kSpace);
  m.rel32(0x1200 + 3, 0x8010);
  m.rel32(0x1200 + 39, 0x8020);
  // autosave_job: its target lies past SizeOfImage.
  m.put(0x1400, kAutosave);
  // The image is 0x20000 bytes long, so this target lies 0x10 past its end.
  m.rel32(0x1400 + 15, 0x20000 + 0x10);
  // pin twice.
  m.put(0x1600, kPin);
  m.put(0x1700, kPin);

  const uint64_t mark = testlog::mark();
  patterns::resolveAll(m.base);
  EXPECT_EQ(patterns::entry(patterns::kYoungSpace).address, m.base + 0x8010);
  EXPECT_EQ(patterns::entry(patterns::kOldSpace).address, m.base + 0x8020);
  // Both entries come from the same single match, so each reports a count of 1.
  EXPECT_EQ(patterns::entry(patterns::kYoungSpace).count, 1);
  EXPECT_EQ(patterns::entry(patterns::kOldSpace).count, 1);
  EXPECT_STREQ(patterns::entry(patterns::kOldSpace).name, "old_space");
  EXPECT_EQ(testlog::count(mark, "pattern young_space: game+0x8010"), 1) << testlog::joined(mark);
  EXPECT_EQ(testlog::count(mark, "pattern old_space: game+0x8020"), 1);
  // A count of 1 with a null address tells a rejected target apart from a pattern that was not
  // found.
  EXPECT_EQ(patterns::entry(patterns::kAutosaveJob).address, nullptr);
  EXPECT_EQ(patterns::entry(patterns::kAutosaveJob).count, 1);
  EXPECT_EQ(testlog::count(mark,
                           "pattern autosave_job: its target is outside the game image; off: the save guard's check "
                           "for an autosave being taken (Change model waits for it)"),
            1);
  EXPECT_EQ(testlog::count(mark, "pattern pin: 2 matches, not one; off: spawning, console pin"), 1);

  EXPECT_EQ(patterns::missingText({patterns::kYoungSpace, patterns::kOldSpace}), "");
  // old_space resolved, so it is left out of the text although it was asked for.
  EXPECT_EQ(patterns::missingText({patterns::kPin, patterns::kOldSpace, patterns::kUnpin}),
            "off: engine pattern pin, unpin not found in this game (see Torvalen.log)");

  // getPatterns returns the full length whatever fits. Ten bytes hold nine characters and the
  // terminator; a null buffer or size 0 only asks for the length, and buf[0] must stay as it was.
  char buf[10];
  memset(buf, 'x', sizeof buf);
  const char* full = "2 of 7 engine patterns resolved; not found: pin, unpin, script_call, newobj, autosave_job";
  EXPECT_EQ(getPatterns(buf, sizeof buf), (int)strlen(full));
  EXPECT_EQ(std::string(buf), std::string(full, 9));
  EXPECT_EQ(getPatterns(nullptr, 100), (int)strlen(full));
  buf[0] = 'x';
  EXPECT_EQ(getPatterns(buf, 0), (int)strlen(full));
  EXPECT_EQ(buf[0], 'x');
}

TEST(Scan, PatternFindBeforeTheGameImageIsKnown) {
  // The rest holds only while no game base is set in this test process.
  ASSERT_EQ(getGameBase(), nullptr);
  // Starts at 5 to show that the count is reset to 0 even when no search can run.
  int count = 5;
  EXPECT_EQ(patternFind("41 57 41 56 41 54", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(patternFind("41 57 41 56 41 54", nullptr), nullptr);
}

TEST(Scan, MissingTextNamesBothSpaces) {
  Mapped m;
  m.section(".text", 0x1000, 0x1000, kExec);
  // An earlier test may have resolved both spaces, so this call must replace those entries.
  patterns::resolveAll(m.base);
  EXPECT_EQ(patterns::missingText({patterns::kYoungSpace, patterns::kOldSpace}),
            "off: engine pattern young_space, old_space not found in this game (see Torvalen.log)");
  // Indices on either side of the seven rows still give an entry, one with a null address.
  EXPECT_EQ(patterns::entry(7).address, nullptr);
  EXPECT_EQ(patterns::entry(-1).address, nullptr);
}
