// Body Shape on the game's threads and on the script fiber, beside the
// 16.7 ms frame of a 60 fps game: the stand-in's render work on a posed ped
// (pose job, copy job, pose job of the hair) with the pose hook's handler
// running full plans (40 face edits, 4 springs, 147 garment bones, standing
// straight) against the same work with the handlers cleared (pose alone), and
// the quiet tick (nothing set for Jason or Lucia) once a frame.
// Measured under Wine: the render work 37 to 43 us with the handlers, 8 to
// 10 us alone (the handlers add some 30 us, 0.2 % of a frame; standing's
// stack walk and the world recomputes are most of it); the quiet tick some
// 130 to 160 ns.
// Targets: the handlers add at most 0.5 % of a frame and at most 8 times the
// pose alone; the quiet tick costs at most 0.01 % of a frame.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench/bench.h"
#include "body/bodyshape.h"
#include "body/pose.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "story_fixture.h"
#include "testgame/bodyshape.h"
#include "testgame/skeleton.h"
#include "weapons/gameimage.h"
#include "world_natives.h"

namespace {
constexpr uint32_t kSize = 0x0B06D000, kStamp = 0x6AF783D4;

uint8_t* reservedImage() {
  auto* image = (uint8_t*)VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS);
  if (!image) return nullptr;
  auto commit = [&](uint32_t rva, uint32_t n) {
    return VirtualAlloc(image + (rva & ~0xFFFu), n, MEM_COMMIT, PAGE_EXECUTE_READWRITE) != nullptr;
  };
  bool ok = commit(0, 0x1000) && commit(tgbody::kUnwindRva, 0x1000) && commit(tgbody::kPedVtableRva, 0x1000);
  for (uint32_t rva : {tgbody::kT1Rva, tgbody::kT2Rva, tgbody::kT3Rva}) ok = ok && commit(rva, 0x1000);
  for (int i = 0; i < tgbody::kRoutines; ++i) ok = ok && commit(tgbody::routines()[i].rva, 0x2000);
  if (!ok) return nullptr;
  image[0] = 'M', image[1] = 'Z';
  const int32_t lfanew = 0x80;
  memcpy(image + 0x3C, &lfanew, 4);
  memcpy(image + 0x80, "PE\0\0", 4);
  memcpy(image + 0x88, &kStamp, 4);
  memcpy(image + 0xD0, &kSize, 4);
  return tgbody::place(image) ? image : nullptr;
}

void setHandlers(bool on) {
  void (*const fns[3])(void*) = {bodyshape::onPose, bodyshape::onCopyJob, bodyshape::onPoseJob};
  for (int i = 0; i < bodyshape::kHookCount; ++i)
    if (uint8_t* page = bodyshape::hookRecord(i).stub)
      InterlockedExchange64((volatile LONG64*)(page + bodyshape::stub::kHandler), on ? (LONG64)(uintptr_t)fns[i] : 0);
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  uint8_t* image = reservedImage();
  if (!image) {
    printf("bench_bodyshape: no image for the routines\n");
    return 1;
  }
  gameimage::setImageForTests(image, nullptr);
  tgbody::PosedPed* p = tgbody::makePosedPed(0x5150, 0.2f);
  bodyshape::Character r;
  for (float& v : r.face) v = 30;
  for (float& v : r.fit) v = 5;
  r.bounce[0] = r.bounce[1] = 100;
  r.ownSize = 1;
  bool ready = false;
  tgbody::renderFrame(p);  // posed once: the face's axes come from it
  fixture::runJob([&] {
    if (!bodyshape::bind()) return;
    bodyshape::runPose(tgbody::pedObject(p), r, 10, true);
    ready = bodyshape::facePlan() && bodyshape::bouncePlan() && bodyshape::fitPlan() &&
            bodyshape::standingAmount() > 0;
  });
  if (!ready) {
    printf("bench_bodyshape: the plans weren't built (bound %d, lock '%s', pose '%s', %d %d %d %g)\n",
           bodyshape::isBound(), bodyshape::lockReason().c_str(), bodyshape::poseReason().c_str(),
           bodyshape::facePlan() != nullptr, bodyshape::bouncePlan() != nullptr, bodyshape::fitPlan() != nullptr,
           bodyshape::standingAmount());
    return 1;
  }
  // The face plan filled to 40 edits with more of the skeleton's bones.
  bodyshape::FacePlan face = *bodyshape::facePlan();
  bodyshape::Skeleton sk;
  bodyshape::readSkeleton(tgbody::pedObject(p), &sk);
  for (int slot = 0; face.count < bodyshape::kMostFace && slot < sk.n; ++slot) {
    bool there = false;
    for (int i = 0; i < face.count; ++i) there = there || face.e[i].slot == slot;
    if (there) continue;
    bodyshape::FaceEntry& e = face.e[face.count++];
    e = bodyshape::FaceEntry{};
    e.slot = slot, e.id = tgbody::idOfSlot(slot);
    e.offset[1] = 0.001f;
    e.factor[0] = 1.05f;
  }
  bodyshape::publishFacePlanForTests(face);
  const int springs = bodyshape::bouncePlan()->count, garments = bodyshape::fitPlan()->count;
  printf("plans: %d face edits, %d springs, %d garment bones\n", bodyshape::facePlan()->count, springs, garments);
  if (bodyshape::facePlan()->count != 40 || springs != 4 || garments != 147) {
    printf("bench_bodyshape: the plans aren't full\n");
    return 1;
  }
  for (int i = 0; i < 60; ++i) tgbody::renderFrame(p);  // the hips up
  auto full = [&](uint64_t n) {
    setHandlers(true);
    for (uint64_t i = 0; i < n; ++i) tgbody::renderFrame(p);
  };
  auto alone = [&](uint64_t n) {
    setHandlers(false);
    for (uint64_t i = 0; i < n; ++i) tgbody::renderFrame(p);
  };
  double withHandlers = 1e300, poseAlone = 1e300;
  for (int run = 0; run < 7; ++run) {
    const double a = bench::timeNs(full, 200), b = bench::timeNs(alone, 200);
    withHandlers = a < withHandlers ? a : withHandlers;
    poseAlone = b < poseAlone ? b : poseAlone;
  }
  setHandlers(true);
  printf("render work on a posed ped: %.1f us with full plans, %.1f us pose alone (raise %.3f m)\n",
         withHandlers / 1e3, poseAlone / 1e3, bodyshape::lastRaise());
  bench::report("onPose's handlers with full plans (added) vs the 16.7 ms frame", withHandlers - poseAlone, 16.7e6,
                0.005);
  bench::report("render work with full plans vs pose alone", withHandlers, poseAlone, 8.0);

  // The quiet tick: nothing set for either character.
  bodyshape::shutdown(true);
  bodyshape::resetPoseForTests();
  bodyshape::resetControlsForTests();
  double quiet = 1e300;
  fixture::runJob([&] {
    bodyshape::tick(20);
    for (int run = 0; run < 7; ++run) {
      const double a = bench::nowNs();
      for (int i = 0; i < 10000; ++i) bodyshape::tick(20 + i * 0.0167);
      const double t = (bench::nowNs() - a) / 10000;
      quiet = t < quiet ? t : quiet;
    }
  });
  printf("quiet tick: %.1f ns a frame\n", quiet);
  bench::report("the quiet tick vs the 16.7 ms frame", quiet, 16.7e6, 0.0001);
  return bench::finish();
}
