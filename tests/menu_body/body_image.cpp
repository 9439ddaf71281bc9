#include "body_image.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "testgame/bodyshape.h"
#include "testgame/skeleton.h"

namespace bodytest {
uint8_t* image = nullptr;

namespace {
void commit(uint32_t rva, uint32_t n) {
  ASSERT_TRUE(VirtualAlloc(image + (rva & ~0xFFFu), n, MEM_COMMIT, PAGE_EXECUTE_READWRITE));
}
}  // namespace

void header(uint32_t stamp, uint32_t size, int32_t lfanew) {
  memset(image, 0, 0x1000);
  image[0] = 'M', image[1] = 'Z';
  memcpy(image + 0x3C, &lfanew, 4);
  memcpy(image + 0x80, "PE\0\0", 4);
  memcpy(image + 0x80 + 8, &stamp, 4);
  memcpy(image + 0x80 + 0x50, &size, 4);
}

void makeImage() {
  if (!image) {
    image = (uint8_t*)VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_TRUE(image);
    commit(0, 0x1000);
    commit(tgbody::kUnwindRva, 0x1000);
    commit(tgbody::kPedVtableRva, 0x1000);
    for (uint32_t rva : {tgbody::kT1Rva, tgbody::kT2Rva, tgbody::kT3Rva}) commit(rva, 0x1000);
    // Two pages, because commit rounds down to a page start and a routine may cross into the next.
    for (int i = 0; i < tgbody::kRoutines; ++i) commit(tgbody::routines()[i].rva, 0x2000);
  }
  header();
  ASSERT_TRUE(tgbody::place(image));
}

uint8_t* routine(int index) { return image + tgbody::routines()[index].rva; }
}  // namespace bodytest
