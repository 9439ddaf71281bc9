#pragma once
// The start of a bench laid out as the peds tests are (peds_image.ld): the
// story fixture and the world's natives bound, a frame counter that moves, the
// known build's image size from a header copy. False, with a line, when the
// stand-in's clothing routines are not placed in this image.
#include <cstdio>

#include "build_image.h"
#include "story_fixture.h"
#include "testgame/clothing.h"
#include "testgame/world.h"
#include "world_natives.h"

namespace bench {
inline bool startPedsBench(const char* name) {
  fixture::setUp();
  worldfx::bind();
  fixture::onFrame = [] { ::world::setFrame(::world::frame() + 1); };
  fixture::useBuildsImageSize();
  if (tgclothing::placed()) return true;
  printf("%s: the clothing routines are not placed in this image\n", name);
  return false;
}
}  // namespace bench
