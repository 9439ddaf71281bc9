// Face shape, clothes fit, bounce and standing straight: the maths as
// tables, then on the reserved image with the stand-in's posed ped (a body
// and a hair skeleton, the pose, copy and pose jobs run as the game's render
// work): the skeleton and bone lookups, the plans applied by the pose hook's
// handler, the hook's retries while a thread sits in the routine, a changed
// skeleton routine, a faulting handler, and the hips raised on a taller body.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "body/bodyshape.h"
#include "body/pose.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "body_image.h"
#include "core/notices.h"
#include "hook/runtime/codewrite.h"
#include "peds_fixture.h"
#include "testgame/bodyshape.h"
#include "testgame/skeleton.h"
#include "weapons/gameimage.h"

using namespace pedstest;

namespace {
// Rows are found by key, so the tests don't depend on the table's order. An unknown key gives -1,
// which the callers use as an index unchecked, so a key passed here must exist in kFaceSliders.
int faceRow(const char* key) {
  for (int i = 0; i < bodyshape::kFaceRows; ++i)
    if (std::string(bodyshape::kFaceSliders[i].key) == key) return i;
  return -1;
}
float dist(const tgbody::Vec& a, const tgbody::Vec& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
// A failed lookup is recorded with the bone's name but does not stop the test, so a misspelt bone
// shows up as its own failure next to the wrong position that follows from it.
tgbody::Vec world(const uint8_t* s, const char* bone) {
  tgbody::Vec v{};
  EXPECT_TRUE(tgbody::boneWorld(s, bone, &v, nullptr)) << bone;
  return v;
}
tgbody::Vec localT(const uint8_t* s, const char* bone) {
  tgbody::Vec v{};
  EXPECT_TRUE(tgbody::boneLocal(s, bone, &v, nullptr, nullptr)) << bone;
  return v;
}
tgbody::Vec localS(const uint8_t* s, const char* bone) {
  tgbody::Vec v{};
  EXPECT_TRUE(tgbody::boneLocal(s, bone, nullptr, nullptr, &v)) << bone;
  return v;
}
// rfind with position 0 can match only at the very start, which makes it a prefix test. The sum
// takes each notice's own count, so a notice shown twice under one entry still counts as two.
int notices(const std::string& start) {
  int n = 0;
  for (const ui::Notice& x : ui::noticeList()) n += x.text.rfind(start, 0) == 0 ? x.count : 0;
  return n;
}
// Environment variables last as long as the process. One left by an earlier test would name that
// test's stub, and installHook could take it over instead of building a new one.
void clearVariables() {
  for (int i = 0; i < bodyshape::kHookCount; ++i) SetEnvironmentVariableA(bodyshape::hookRecord(i).variable, nullptr);
}

TEST(PoseMaths, FaceAmountsFitPushesRaisesAndRotations) {
  const bodyshape::FaceSlider& pupil = bodyshape::kFaceSliders[faceRow("pupil_s")];
  // An amount is what is added to a scale of 1, and the two directions have ranges of their own:
  // -100 gives -0.5 and +100 gives 0.8, of which 50 takes half.
  EXPECT_FLOAT_EQ(1 + bodyshape::faceAmount(pupil, -100), 0.5f);
  EXPECT_FLOAT_EQ(1 + bodyshape::faceAmount(pupil, 100), 1.8f);
  EXPECT_FLOAT_EQ(bodyshape::faceAmount(pupil, 50), 0.4f);
  EXPECT_FLOAT_EQ(bodyshape::faceAmount(pupil, 300), 0.8f);  // clamped to the +100 amount
  const bodyshape::FaceSlider& ears = bodyshape::kFaceSliders[faceRow("ear_o")];
  // For a row that moves a bone the amount is a distance in metres: 8 mm, which
  // FaceRowsScaleAndMoveTheirBones finds again on the ear bones.
  EXPECT_FLOAT_EQ(bodyshape::faceAmount(ears, 100), 0.008f);

  struct Push {
    float r, amount, want;
  };
  // Only an inward push is limited, to 80 % of the distance from the axis. At 10 cm the limit is 8
  // cm, so 6 cm pass whole; the outward 3 cm pass as they are.
  for (const Push& p : {Push{0.05f, -0.06f, -0.04f},  // -6 cm 5 cm off the axis: 80 %, 4 cm
                        Push{0.10f, -0.06f, -0.06f}, Push{0.05f, 0.03f, 0.03f},
                        Push{0.005f, -0.06f, 0.0f}})  // too close to the axis: no push
    EXPECT_FLOAT_EQ(bodyshape::fitPush(p.r, p.amount), p.want) << p.r << " " << p.amount;

  // Hips low against the reach (crouching): nothing; from 0.76 of the reach up: all.
  EXPECT_FLOAT_EQ(bodyshape::wantedRaise(0.4f, 1.0f, 0.2f), 0.0f);
  EXPECT_FLOAT_EQ(bodyshape::wantedRaise(0.8f, 1.0f, 0.2f), 0.8f * 0.2f);
  EXPECT_GT(bodyshape::wantedRaise(0.6f, 1.0f, 0.2f), 0.0f);
  EXPECT_LT(bodyshape::wantedRaise(0.6f, 1.0f, 0.2f), 0.6f * 0.2f);
  // The ratio here is 0.8, which would earn the full raise, so it is the tiny reach itself that
  // gives NaN. A caller has to test for NaN before it adds the result to a position.
  EXPECT_TRUE(std::isnan(bodyshape::wantedRaise(0.04f, 0.05f, 0.2f)));  // no reach: nothing applied

  struct Turn {
    const char* what;
    bodyshape::Vec3 a, b;
    bool identity;
  };
  for (const Turn& t : {Turn{"opposite", {0, 0, 1}, {0, 0, -2}, true}, Turn{"a zero vector", {0, 0, 0}, {1, 0, 0}, true},
                        Turn{"to a zero vector", {1, 0, 0}, {0, 0, 0.000001f}, true},
                        Turn{"a right angle", {1, 0, 0}, {0, 3, 0}, false},
                        Turn{"the same way", {0, 2, 0}, {0, 1, 0}, true}}) {
    // Opposite vectors have no single axis to turn about and a zero vector has no direction, so
    // each of these gives the identity instead of a division by zero.
    const bodyshape::Quat q = bodyshape::rotationBetween(t.a, t.b);
    if (t.identity) {
      EXPECT_NEAR(q.w, 1, 1e-6) << t.what;
      EXPECT_NEAR(std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z), 0, 1e-6) << t.what;
    } else {
      // Only directions count: b is 3 long, yet a, of length 1, must land on (0, 1, 0). The unit
      // length of the quaternion is checked too, as another length would scale what it turns.
      const bodyshape::Vec3 r = bodyshape::rotate(q, t.a);
      EXPECT_NEAR(r.x, 0, 1e-6) << t.what;
      EXPECT_NEAR(r.y, 1, 1e-6) << t.what;
      EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-6) << t.what;
    }
  }
}

TEST(PoseMaths, GarmentFollowSlots) {
  struct Case {
    const char* name;
    int slot;
    float weight;
  };
  // Slots 0 and 1 are the left and right breast, 2 and 3 the left and right buttock. Bones made
  // for that part follow it fully, neighbours on the same side by 0.6, and a bone that follows
  // nothing has slot -1 and weight 0.
  for (const Case& c : {Case{"gm_bra_l_breast02_c", 0, 1}, Case{"gm_bra_r_strap01_c", 1, 1},
                        Case{"gm_l01_l_thighbutt_cb", 2, 1}, Case{"gm_l01_r_thighbutt_cb", 3, 1},
                        Case{"gm_u01_c_spine4_lf", 0, 0.6f}, Case{"gm_u01_c_spine5_rf", 1, 0.6f},
                        Case{"gm_l01_c_pelvis_lb", 2, 0.6f}, Case{"gm_u01_r_thigh01_cb", 3, 0.6f},
                        Case{"gm_l01_l_thigh01_cb", 2, 0.6f}, Case{"gm_u01_c_spine3_cb", -1, 0},
                        Case{"skel_l_forearm", -1, 0}}) {
    const bodyshape::Follow f = bodyshape::garmentFollowSlot(c.name);
    EXPECT_EQ(f.slot, c.slot) << c.name;
    EXPECT_FLOAT_EQ(f.weight, c.weight) << c.name;
  }
  // Pins both ends of the table, so a changed first or last row is noticed here; rows in between
  // are looked up by name in TheSkeletonHasEveryBoneTheFeaturesName.
  EXPECT_EQ(bodyshape::kGarmentBones[0].region, 5);
  EXPECT_STREQ(bodyshape::kGarmentBones[bodyshape::kGarmentRows - 1].name, "skel_r_hand");
}

TEST(PoseMaths, TheRaiseRingUpdatesABufferInPlaceAndReplacesTheOldest) {
  bodyshape::resetStandingForTests();
  bodyshape::rememberRaise(0x100000, 1.0f, 0.01f);
  bodyshape::rememberRaise(0x100000, 1.5f, 0.02f);  // the same buffer: updated in place
  float r = 0;
  // A lookup must match both the buffer's address and the value stored with it. The pair with 1.0
  // was overwritten, so a raise meant for an earlier pose in the same buffer is not handed out.
  EXPECT_FALSE(bodyshape::ringRaise(0x100000, 1.0f, &r));
  ASSERT_TRUE(bodyshape::ringRaise(0x100000, 1.5f, &r));
  EXPECT_FLOAT_EQ(r, 0.02f);
  // Fills the other places. Had the second call for 0x100000 taken a place of its own, the last
  // buffer added here would already push out the oldest entry.
  for (int i = 1; i < bodyshape::kRingSize; ++i) bodyshape::rememberRaise(0x100000 + 0x100 * i, 2.0f, 0.03f);
  EXPECT_TRUE(bodyshape::ringRaise(0x100000, 1.5f, &r));  // sixteen buffers: all held
  bodyshape::rememberRaise(0x900000, 2.0f, 0.04f);         // a seventeenth replaces the oldest
  EXPECT_FALSE(bodyshape::ringRaise(0x100000, 1.5f, &r));
  EXPECT_TRUE(bodyshape::ringRaise(0x900000, 2.0f, &r));
  EXPECT_TRUE(bodyshape::ringRaise(0x100100, 2.0f, &r));
  bodyshape::resetStandingForTests();
}

// Fixture for the tests on the image: a posed ped without a running game. Control goes through
// frames(), where the render work calls the hooked routines and the tick then builds or drops the
// plans which the next render applies.
struct Pose : Fixture {
  uintptr_t savedHeader = 0;
  // Seconds handed to tick(). Only the tests move it, so waits of several seconds, such as those
  // between hook tries, take no real time.
  double now = 10;
  tgbody::PosedPed* p = nullptr;
  // The bounce clock, used only after setPoseClockForTests gets its address. At a frequency of
  // 1000000 one tick is a microsecond.
  int64_t ticks = 1000000;
  void SetUp() override {
    Fixture::SetUp();
    // Must be read before setImageForTests replaces the header; TearDown gives it back so that
    // tests outside this fixture see the header they started with.
    savedHeader = gameimage::header();
    bodytest::makeImage();
    gameimage::setImageForTests(bodytest::image, nullptr);
    clearVariables();
    bodyshape::resetState();
    bodyshape::resetHooksForTests();
    bodyshape::resetControlsForTests();
    bodyshape::resetPoseForTests();
    dataFile(L"bodyshape.ini", "");
    bodyshape::loadIni();
    ui::clearNotices();
    p = tgbody::makePosedPed(0x5150, 0);
    // Makes Body Shape work on this ped's object in place of asking the game for one.
    bodyshape::setPedObjectForTests(tgbody::pedObject(p));
  }
  void TearDown() override {
    // The render thread goes first: it runs the routines on this ped and would otherwise meet the
    // handler, the plans and the image while they are being taken away.
    tgbody::stopRender();
    // The clock points at a member of this fixture, so it is detached before the fixture is
    // destroyed.
    bodyshape::setPoseClockForTests(nullptr, 0);
    // With true the handlers are cleared without the wait of up to 2 s for calls in flight, which
    // is not needed once the render thread has stopped.
    bodyshape::shutdown(true);
    bodyshape::setPedObjectForTests(nullptr);
    bodyshape::resetControlsForTests();
    bodyshape::resetPoseForTests();
    bodyshape::resetState();
    bodyshape::resetHooksForTests();
    clearVariables();
    gameimage::setImageForTests(nullptr, (const void*)savedHeader);
    dataFile(L"bodyshape.ini", "");
    Fixture::TearDown();
  }
  // A frame: the game's render work on the ped, then the tick.
  void frames(int n, double step = 0.2) {
    for (int i = 0; i < n; ++i) {
      // The render comes before the tick, so a plan made by this tick reaches the bones only in
      // the next frame. A test that changes a setting and reads a bone therefore needs two frames
      // at the least.
      tgbody::renderFrame(p);
      now += step;
      onGameLong([&] { bodyshape::tick(now); });
    }
  }
  // Tests that write into a Character once its plans are built call this, so that the next tick
  // builds the plans again from the new values.
  void edited() { bodyshape::changes().face = bodyshape::changes().fit = bodyshape::changes().bounce = true; }
  uint8_t* S() { return tgbody::bodySkeleton(p); }
};

TEST_F(Pose, TheSkeletonHasEveryBoneTheFeaturesName) {
  ASSERT_TRUE(bodyshape::bind());
  bodyshape::Skeleton sk;
  ASSERT_TRUE(bodyshape::readSkeleton(tgbody::pedObject(p), &sk));
  EXPECT_EQ(sk.object, (uintptr_t)S());
  EXPECT_EQ(sk.n, tgbody::boneCount());
  std::vector<std::string> names = {"skel_root", "skel_l_thigh", "skel_l_calf", "skel_l_foot", "skel_r_thigh",
                                    "skel_r_calf", "skel_r_foot", "skel_head", "skel_neck1", "sec_l_full_breast",
                                    "sec_r_full_breast", "bm_l_butt", "bm_r_butt"};
  for (const bodyshape::FaceSlider& f : bodyshape::kFaceSliders) {
    names.push_back(f.bone);
    // A slider for a single bone has a null second name.
    if (f.second) names.push_back(f.second);
  }
  for (const bodyshape::GarmentBone& g : bodyshape::kGarmentBones) names.push_back(g.name);
  for (const std::string& name : names) {
    // A name gives an id, and the id gives a slot in the pose arrays. The two numberings differ,
    // so both steps are held against the test game's own tables.
    const int id = bodyshape::boneIndex(sk, name.c_str());
    ASSERT_GE(id, 0) << name;
    const int slot = bodyshape::boneSlot(sk, id);
    ASSERT_GE(slot, 0) << name;
    EXPECT_STREQ(tgbody::boneName(slot), name.c_str());
    EXPECT_EQ(tgbody::idOfSlot(slot), id);
  }
  EXPECT_EQ(bodyshape::boneIndex(sk, "no_such_bone"), -1);
  // Ids run from 0 to m - 1, which makes m the first one out of range.
  EXPECT_EQ(bodyshape::boneSlot(sk, sk.m), -1);
  // Parents through both tables: ids below L and from L up.
  int low = 0, high = 0;
  // Slot 0 is the root, which has no parent and is checked after the loop.
  for (int slot = 1; slot < sk.n; ++slot) {
    const int id = tgbody::idOfSlot(slot);
    const int parent = bodyshape::boneParent(sk, id);
    ASSERT_GE(parent, 0) << tgbody::boneName(slot);
    (id < sk.l ? low : high)++;
    const int parentSlot = bodyshape::boneSlot(sk, parent);
    ASSERT_GE(parentSlot, 0);
    tgbody::Vec a{}, b{};
    bodyshape::Vec3 at;
    ASSERT_TRUE(bodyshape::boneWorldPosition(sk, id, &at));
    tgbody::boneWorld(S(), tgbody::boneName(slot), &a, nullptr);
    EXPECT_FLOAT_EQ(at.z, a.z);
    (void)b;
  }
  // Without enough ids on each side of L the loop above could pass while one of the two parent
  // tables was never read.
  EXPECT_GT(low, 10);
  EXPECT_GT(high, 10);
  EXPECT_EQ(bodyshape::boneParent(sk, tgbody::idOfSlot(0)), -1);  // the root
  bodyshape::Quat q;
  EXPECT_TRUE(bodyshape::boneWorldRotation(sk, tgbody::idOfSlot(0), &q));

  // The checks: a vtable outside the image, counts out of range.
  uint8_t* s = S();
  struct Spoil {
    const char* what;
    size_t at;
    uint32_t value;
  };
  for (const Spoil& c : {Spoil{"no bones", 0x1D8, 0}, Spoil{"2049 bones", 0x1D8, 2049}, Spoil{"4097 ids", 0x1D4, 4097},
                         Spoil{"L above M", 0x1D0, 5000}, Spoil{"49 at 0x14", 0x14, 49}, Spoil{"0 at 0x14", 0x14, 0}}) {
    // One field is spoiled at a time and put back before the next case, so each refusal comes from
    // that field alone.
    uint32_t old;
    memcpy(&old, s + c.at, 4);
    memcpy(s + c.at, &c.value, 4);
    EXPECT_FALSE(bodyshape::readSkeleton(tgbody::pedObject(p), &sk)) << c.what;
    memcpy(s + c.at, &old, 4);
  }
  uint8_t* ped = tgbody::pedObject(p);
  // The replacement below is an address on the test's stack: perfectly readable, so the refusal
  // has to come from the check against the image's range and not from a fault.
  uint8_t* vtable = *(uint8_t**)ped;
  *(uint8_t**)ped = (uint8_t*)&names;  // not in the image
  EXPECT_FALSE(bodyshape::readSkeleton(ped, &sk));
  *(uint8_t**)ped = vtable;
  // The same object is accepted again, which shows that the refusals came from the spoiled fields
  // and left nothing behind.
  EXPECT_TRUE(bodyshape::readSkeleton(ped, &sk));
}

TEST_F(Pose, FaceRowsScaleAndMoveTheirBones) {
  bodyshape::Character& j = bodyshape::character(0);
  j.face[faceRow("pupil_s")] = -100;
  j.face[faceRow("ear_o")] = 100;
  frames(3);
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
  ASSERT_TRUE(bodyshape::facePlan());
  // The plan above was only known to exist after a tick; this render poses the ped with it.
  frames(1);
  // -100 gives 1 - 0.5 = 0.5 on both pupils. Different axes are read left and right because the
  // row scales all three alike.
  EXPECT_NEAR(localS(S(), "fb_l_pupil").x, 0.5f, 1e-6);
  EXPECT_NEAR(localS(S(), "fb_r_pupil").z, 0.5f, 1e-6);
  EXPECT_NEAR(localT(S(), "earrig_l_canal").x, 0.07f + 0.008f, 1e-6);
  // The second bone of the pair moves the mirrored way, so both ears go outward: 7 cm become 7.8
  // cm on either side.
  EXPECT_NEAR(localT(S(), "earrig_r_canal").x, -0.07f - 0.008f, 1e-6);
  EXPECT_NEAR(localS(S(), "fb_l_iris").x, 1.0f, 1e-6);  // untouched
  j.face[faceRow("pupil_s")] = 100;
  edited();
  frames(2);
  EXPECT_NEAR(localS(S(), "fb_l_pupil").y, 1.8f, 1e-5);
  EXPECT_NEAR(localS(S(), "fb_r_pupil").x, 1.8f, 1e-5);
  // Head width: of the head's axes the one along the eyes.
  j.face[faceRow("head_w")] = 100;
  edited();
  frames(2);
  const tgbody::Vec head = localS(S(), "bm_head");
  EXPECT_NEAR(head.x, 1.1f, 1e-6);
  EXPECT_NEAR(head.y, 1.0f, 1e-6);
  // All back to 0: the plan goes, the game's pose stays.
  for (float& v : j.face) v = 0;
  edited();
  // The first of the two frames is still rendered with the old plan, whose removal its tick brings
  // about; the second shows the bones without it.
  frames(2);
  EXPECT_FALSE(bodyshape::facePlan());
  EXPECT_NEAR(localS(S(), "fb_l_pupil").x, 1.0f, 1e-6);
}

TEST_F(Pose, ClothesFitPushesGarmentBonesAndLengthensArms) {
  bodyshape::Character& j = bodyshape::character(0);
  // Fit values are centimetres, so -6 asks for an inward push of 0.06 m.
  j.fit[0] = -6;   // chest
  j.fit[6] = 10;   // shoulder width
  j.fit[7] = 10;   // arm length
  frames(4);
  ASSERT_TRUE(bodyshape::fitPlan());
  // Only y is the distance from the axis here. Were the 2 cm along x counted in, the distance
  // would be about 5.4 cm and the 80 % limit about 4.3 cm instead of 4.
  const tgbody::Vec chest = localT(S(), "gm_u01_c_spine3_cb");
  EXPECT_NEAR(chest.y, 0.05f - 0.04f, 1e-6);  // 80 % of 5 cm, not 6 cm
  EXPECT_NEAR(chest.x, 0.02f, 1e-6);
  EXPECT_NEAR(localT(S(), "gm_u01_c_spine0_cb").y, 0.05f, 1e-6);  // the waist: not asked
  // The 10 cm of arm length are shared: 5 cm on the forearm bone and 5 cm on the hand bone. The
  // right arm runs along negative x, so there the length is subtracted.
  EXPECT_NEAR(localT(S(), "skel_l_forearm").x, 0.28f + 0.05f, 1e-6);
  EXPECT_NEAR(localT(S(), "skel_r_hand").x, -0.25f - 0.05f, 1e-6);
  const tgbody::Vec arm = localT(S(), "skel_l_upperarm");
  // The shoulder moves outward along its own direction: the 25 cm offset (0.20, 0.15) becomes 35
  // cm (0.28, 0.21), and z / x stays 0.75.
  EXPECT_NEAR(std::sqrt(arm.x * arm.x + arm.z * arm.z), 0.25f + 0.1f, 1e-6);
  EXPECT_NEAR(arm.z / arm.x, 0.75f, 1e-6);
}

TEST_F(Pose, BounceSpringsRestartCapAndSnapBack) {
  // The springs work from the time between two poses. Real time would make every step depend on
  // the machine's load, so the test moves the clock itself.
  bodyshape::setPoseClockForTests(&ticks, 1000000);
  bodyshape::Character& j = bodyshape::character(0);
  j.bounce[0] = 200;
  frames(3);
  const bodyshape::BouncePlan* plan = bodyshape::bouncePlan();
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->count, 2);
  ASSERT_TRUE(bodyshape::fitPlan());  // garment bones follow the breasts
  // The ped's matrix lies 64 bytes into the object and element 14 is its height, so adding to it
  // lifts the whole body as a jump would.
  float* m = (float*)(tgbody::pedObject(p) + 64);
  auto render = [&](double seconds, float rise) {
    // Time moves before the pose, since the handler measures the step from its previous call. No
    // tick runs in between: the plan built above stays in use.
    ticks += (int64_t)(seconds * 1000000);
    m[14] += rise;
    tgbody::renderFrame(p);
  };
  // Distance between the breast bone and the place the animation gives it, 8 cm and 10 cm off the
  // chest bone. Zero means the spring adds nothing.
  auto fromAnimation = [&] {
    const tgbody::Vec chest = world(S(), "skel_spine3"), breast = world(S(), "sec_l_full_breast");
    return dist(breast, {chest.x + 0.08f, chest.y + 0.1f, chest.z});
  };
  // The long gap places the springs on the bones, and the 16 ms step after it with nothing moving
  // must leave them there.
  render(0.3, 0);
  render(0.016, 0);
  EXPECT_NEAR(fromAnimation(), 0, 1e-5);  // at rest: where the animation puts it
  // The body moves 20 cm up in a frame: the spring lags, at most 5 cm.
  render(0.016, 0.2f);
  EXPECT_GT(fromAnimation(), 0.04f);
  EXPECT_LE(fromAnimation(), 0.05f + 1e-5f);
  // The plan is read through a const pointer, but the handler keeps the springs' state in it, so
  // the values are copied here to compare with later poses.
  const float before[3] = {plan->s[0].pos[0], plan->s[0].pos[1], plan->s[0].pos[2]};
  // 1 ms later: no integration.
  render(0.001, 0);
  // Compared byte for byte, 12 bytes for three floats, because a skipped step must leave the state
  // untouched, not merely close.
  EXPECT_EQ(memcmp(before, plan->s[0].pos, 12), 0);
  render(0.016, 0);
  EXPECT_NE(memcmp(before, plan->s[0].pos, 12), 0);
  // 0.3 s after the last step: the springs start again at the bone.
  render(0.3, 0);
  render(0.016, 0.1f);
  EXPECT_GT(fromAnimation(), 0.01f);
  // The body moves during a long gap. The spring is put on the bone with its velocity at zero
  // instead of being stepped over 0.3 s at once, so a stall in the game gives no swing afterwards.
  render(0.3, 0.1f);
  EXPECT_NEAR(fromAnimation(), 0, 1e-5);
  EXPECT_EQ(plan->s[0].vel[0] + plan->s[0].vel[1] + plan->s[0].vel[2], 0.0f);
  // A teleport: more than 0.3 m behind, it snaps back.
  render(0.016, 0);
  render(0.016, 2.0f);
  // The 5 cm limit alone would leave a lag of 5 cm here; a distance of 0 shows that the spring was
  // put back on the bone.
  EXPECT_NEAR(fromAnimation(), 0, 1e-5);
}

TEST_F(Pose, TheRenderThreadsCallsReachTheHandler) {
  bodyshape::character(0).face[faceRow("pupil_s")] = -100;
  tgbody::startRender(p);
  // This read runs beside the render thread and may catch a pose half done, so it only decides
  // when to go on. The value that counts is read after stopRender.
  for (int i = 0; i < 2000 && !(std::fabs(localS(S(), "fb_l_pupil").x - 0.5f) < 1e-6); ++i) {
    now += 0.2;
    onGameLong([&] { bodyshape::tick(now); });
    Sleep(1);
  }
  // Twenty more frames on the other thread with the plan in place, so that the handler has run
  // many times before the result is judged.
  const int64_t at = tgbody::renderFrames();
  while (tgbody::renderFrames() < at + 20) Sleep(1);
  tgbody::stopRender();  // its last frame ran to its end
  EXPECT_NEAR(localS(S(), "fb_l_pupil").x, 0.5f, 1e-6);
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
  EXPECT_EQ(bodyshape::poseFaultState().load(), 0);
}

TEST_F(Pose, AThreadInThePoseRoutineGivesFourTriesFiveSecondsApartThenOneNotice) {
  bodyshape::character(0).face[faceRow("jaw_s")] = 30;
  void* parked = tgbody::park(tgbody::kPose);
  ASSERT_TRUE(parked);
  const double start = now;
  // Thirty-one ticks a second apart cover tries at 0, 5, 10 and 15 s and leave time for a fifth,
  // which must not come. The first three failures are logged as retries, the fourth gives the
  // notice.
  for (double t = start; t <= start + 30; t += 1.0) onGameLong([&] { bodyshape::tick(t); });
  tgbody::release(parked);
  EXPECT_EQ(bodyshape::poseHookTries(), 4);
  EXPECT_EQ(logCount("bodyshape: pose hook not in place yet (a game thread stayed inside the routine): trying again "
                     "in 5 s"),
            3);
  EXPECT_EQ(logCount("bodyshape: face, fit, bounce and standing can't run: a game thread stayed inside the routine"),
            1);
  EXPECT_EQ(notices("Body Shape: face, fit and bounce aren't available: a game thread stayed inside the routine"), 1);
  EXPECT_EQ(bodyshape::poseReason(), "a game thread stayed inside the routine");
  EXPECT_FALSE(bodyshape::anyPlan());
  // Having given up is final: a later tick must not start a new round of tries.
  onGameLong([&] { bodyshape::tick(start + 40); });
  EXPECT_EQ(bodyshape::poseHookTries(), 4);
}

// A thread the writer can't hold (here: beyond a limit of one held thread)
// leaves the game's code as it was; the pose hook is tried again 5 s later.
TEST_F(Pose, AThreadThatCannotBeHeldLeavesTheCodeAndThePoseHookIsTriedAgain) {
  bodyshape::character(0).face[faceRow("jaw_s")] = 30;
  const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE others[2];
  // Two waiting threads, so there is always one more than the limit of one held thread, whatever
  // else the process runs.
  for (HANDLE& t : others)
    t = CreateThread(nullptr, 0, [](void* e) -> DWORD { return WaitForSingleObject((HANDLE)e, 30000); }, go, 0, nullptr);
  uint8_t before[19];
  memcpy(before, bodytest::routine(tgbody::kPose), sizeof before);
  // The limit covers just the first tick; 0 takes it off again, so that the later try can succeed.
  codewrite::holdAtMostForTests(1);
  const double start = now;
  onGameLong([&] { bodyshape::tick(start); });
  codewrite::holdAtMostForTests(0);
  EXPECT_EQ(memcmp(before, bodytest::routine(tgbody::kPose), sizeof before), 0);
  EXPECT_EQ(logCount("bodyshape: pose hook not in place yet (a game thread could not be held for the write): trying "
                     "again in 5 s"),
            1);
  // An empty reason means the features are still on offer while the hook waits for its next try.
  EXPECT_EQ(bodyshape::poseReason(), "");
  onGameLong([&] { bodyshape::tick(start + 4); });
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 0);
  onGameLong([&] { bodyshape::tick(start + 5.5); });
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
  // The refused write did not use up one of the four tries; only the one that placed the hook is
  // counted.
  EXPECT_EQ(bodyshape::poseHookTries(), 1);
  SetEvent(go);
  for (HANDLE t : others) {
    WaitForSingleObject(t, 10000);
    CloseHandle(t);
  }
  CloseHandle(go);
}

TEST_F(Pose, AnotherModsPoseRoutineSwitchesThePoseFeaturesOffAtOnce) {
  bodytest::routine(tgbody::kPose)[15] ^= 0x08;  // another stack size: not the build's bytes
  bodyshape::character(0).face[faceRow("jaw_s")] = 30;
  // Twelve seconds would have room for tries at 5 and 10 s. Bytes that differ won't change back by
  // waiting, unlike a thread inside the routine, so one try has to do.
  for (double t = now; t <= now + 12; t += 1.0) onGameLong([&] { bodyshape::tick(t); });
  EXPECT_EQ(bodyshape::poseHookTries(), 1);
  EXPECT_EQ(logCount("trying again in 5 s"), 0);
  EXPECT_EQ(logCount("bodyshape: face, fit, bounce and standing can't run: the game's pose routine isn't what 1.0.2.1 "
                     "has (another mod may hook it)"),
            1);
  EXPECT_EQ(notices("Body Shape: face, fit and bounce aren't available: "), 1);
  EXPECT_FALSE(bodyshape::anyPlan());
}

TEST_F(Pose, ABodyWithoutASkeletonYetIsLoggedOnceAndShapedOnceItHasOne) {
  uint8_t* ped = tgbody::pedObject(p);
  uint8_t* vtable = *(uint8_t**)ped;
  *(uint8_t**)ped = nullptr;  // still loading
  bodyshape::character(0).face[faceRow("pupil_s")] = 100;
  // 2.4 s with a lookup each second means more than one failed lookup, yet a single line in the
  // log.
  frames(8, 0.3);
  EXPECT_FALSE(bodyshape::facePlan());
  EXPECT_EQ(logCount("bodyshape: this body has no skeleton to shape yet (loading?): tried again in a second"), 1);
  *(uint8_t**)ped = vtable;
  // 1.8 s is longer than the second between lookups, so one is sure to fall in here, with renders
  // left to apply the plan.
  frames(6, 0.3);  // the skeleton is looked for each second
  ASSERT_TRUE(bodyshape::facePlan());
  EXPECT_NEAR(localS(S(), "fb_l_pupil").x, 1.8f, 1e-5);
  EXPECT_EQ(logCount("no skeleton to shape yet"), 1);
}

TEST_F(Pose, AChangedSkeletonRoutineStopsOnlyThePoseFeatures) {
  bodytest::routine(tgbody::kRecompute)[3] ^= 0xFF;
  const uint32_t hashes[] = {bodyshape::kSliders[0].control};
  const float values[] = {0.1f};
  tgbody::Body body = tgbody::makeBody(0x5150, hashes, values, 1);
  bodyshape::Character& j = bodyshape::character(0);
  j.body[0] = 40;
  j.face[faceRow("pupil_s")] = 100;
  frames(4);
  EXPECT_EQ(bodyshape::poseReason(), "the game's skeleton routines aren't where 1.0.2.1 has them");
  // The body's own 0.1 plus 0.4 from the slider at 40.
  EXPECT_NEAR(tgbody::control(body, bodyshape::kSliders[0].control), 0.5f, 1e-6);  // the body goes on
  EXPECT_FALSE(bodyshape::anyPlan());
  EXPECT_EQ(logCount("hook in place"), 0);
  char text[8] = {};
  // A length of 0 means the variable isn't set: no stub was published, so a later copy finds
  // nothing to take over.
  EXPECT_EQ(GetEnvironmentVariableA("LUMICADE_POSE_HOOK", text, sizeof text), 0u);
  EXPECT_NEAR(localS(S(), "fb_l_pupil").x, 1.0f, 1e-6);
}

TEST_F(Pose, AFaultInTheHandlerClearsThePlansAndIsReportedOnce) {
  bodyshape::Character& j = bodyshape::character(0);
  j.face[faceRow("pupil_s")] = 100;
  frames(3);
  ASSERT_TRUE(bodyshape::facePlan());
  // The transforms vanish under the handler.
  uint8_t* s = S();
  // The skeleton object starts with the pointer to its transforms. It is set to an address no
  // process can read and restored right after the call, as the next frames need it.
  uint8_t* array = *(uint8_t**)s;
  *(uintptr_t*)s = 0x10;
  // Called directly on the test's own thread, so a fault that onPose let through would end the
  // test program.
  bodyshape::onPose(s);
  *(uint8_t**)s = array;
  EXPECT_EQ(bodyshape::poseFaultState().load(), 1);
  EXPECT_FALSE(bodyshape::anyPlan());
  frames(3);
  // 1 means a fault that is not reported yet, 2 one that a tick has reported. The handler only
  // sets the state; log line and notice come from the tick, once in three frames.
  EXPECT_EQ(bodyshape::poseFaultState().load(), 2);
  EXPECT_EQ(logCount("bodyshape: a fault inside the game's pose: face, fit, bounce and standing are off until you "
                     "restart"),
            1);
  EXPECT_EQ(notices("Body Shape: face, fit and bounce switched off after a fault"), 1);
  EXPECT_FALSE(bodyshape::anyPlan());  // off until the game restarts
}

TEST_F(Pose, ATallerBodyStandsStraightFeetAndHairFollowing) {
  bodyshape::Character& j = bodyshape::character(0);
  j.size = 120;
  const float ground = 30;  // the ped's position
  float last = 0.98f, raised = 0;
  int rising = 0;
  // The raise grows by at most 3 mm a pose. The full 0.1624 m take about 55 poses, so 95 frames
  // leave enough to settle, and more than 40 of them must show a rise.
  for (int f = 0; f < 95; ++f) {
    frames(1, 0.05);
    const float root = world(S(), "skel_root").z - ground;
    EXPECT_LE(root - last, 0.003f + 1e-5f) << f;
    EXPECT_GE(root - last, -1e-5f) << f;
    rising += root > last + 1e-5f;
    last = root;
    for (int side = 0; side < 2; ++side)
      EXPECT_LE(dist(world(S(), side ? "skel_r_foot" : "skel_l_foot"), tgbody::gameFoot(p, side)), 0.001f)
          << f << " " << side;
    // The hair's copy was raised by the last frame's raise: at most a frame behind.
    EXPECT_NEAR(world(tgbody::hairSkeleton(p), "skel_root").z, world(S(), "skel_root").z, 0.003f + 1e-5f) << f;
    raised = root - 0.98f;
  }
  EXPECT_GT(world(tgbody::hairSkeleton(p), "skel_root").z - ground, 0.98f + 0.15f);
  EXPECT_NEAR(world(tgbody::hairSkeleton(p), "skel_root").z, world(S(), "skel_root").z, 1e-5);  // settled
  // The size the body had before the change is kept as its own, not the 1.2 it now has; it is what
  // the size is counted from.
  EXPECT_NEAR(j.ownSize, 1.0f, 1e-6);
  EXPECT_NEAR(bodyshape::readScale(tgbody::pedObject(p)), 1.2f, 1e-6);
  EXPECT_NEAR(bodyshape::standingAmount(), 0.2f, 1e-6);
  EXPECT_EQ(logCount("bodyshape: copy job hook in place at "), 1);
  EXPECT_EQ(logCount("bodyshape: pose job hook in place at "), 1);
  EXPECT_GT(rising, 40);
  // The rise space times the extra height: thigh 0.98 - 0.06, foot 0.108 above the ground.
  EXPECT_NEAR(raised, (0.98f - 0.06f - 0.108f) * 0.2f, 0.002f);
  EXPECT_NEAR(bodyshape::lastRaise(), raised, 1e-4);

  // Crouching (hips low against the legs' reach): no raise.
  tgbody::setHipHeight(p, 0.6f);
  // Even at 3 mm a frame, 80 frames are enough to take back the whole 16 cm.
  frames(80, 0.05);
  EXPECT_NEAR(world(S(), "skel_root").z - ground, 0.6f, 1e-4);
  EXPECT_EQ(bodyshape::lastRaise(), 0.0f);

  // Stand Straight off: the body stands as the game poses it.
  tgbody::setHipHeight(p, 0.98f);
  j.stand = false;
  // The stand setting belongs to the body's changes, and a value written straight into the
  // Character needs this flag to be noticed.
  bodyshape::changes().body = true;
  frames(3, 0.2);
  EXPECT_EQ(bodyshape::standingAmount(), 0.0f);
  EXPECT_NEAR(world(S(), "skel_root").z - ground, 0.98f, 1e-5);
}

TEST_F(Pose, ARaiseAboveHalfAMetreLeavesThePoseAsTheGameMadeIt) {
  // A giant (scale 2.4) with its hips 1.2 m above its ankles and legs that
  // reach 2 m: the wanted raise, 0.54 m, is more than half a metre.
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  // No tick runs in this test, so the handler is put into the stub by hand. The exchange writes
  // all eight bytes at once, as a call through the stub may read them at any time.
  InterlockedExchange64((volatile LONG64*)(bodyshape::hookRecord(bodyshape::kPoseHook).stub + bodyshape::stub::kHandler),
                        (LONG64)(uintptr_t)&bodyshape::onPose);
  const float hip = 1.536f;
  tgbody::setScale(p, 1.4f);
  tgbody::setHipHeight(p, hip);
  tgbody::renderFrame(p);
  // The wanted raise is 1.2 m times 0.45, so 0.54 m.
  ASSERT_EQ(bodyshape::prepareStand(tgbody::pedObject(p), 0.45f), "");
  float most = 0, before = 0;
  int drops = 0;
  // At 3 mm a frame the raise reaches 0.5 m after about 167 frames and then drops to 0. The other
  // 53 or so bring it back to about 0.16 m, so exactly one drop fits into 220 frames.
  for (int f = 0; f < 220; ++f) {
    tgbody::renderFrame(p);
    const float raise = localT(S(), "skel_root").z - hip;
    EXPECT_LE(raise, 0.5f + 1e-5f) << f;
    // Only the way up is limited to 3 mm a frame; the drop happens within a single pose.
    EXPECT_LE(raise - before, 0.003f + 1e-5f) << f;
    drops += before > 0.49f && raise < 1e-5f;
    most = std::max(most, raise);
    before = raise;
  }
  EXPECT_GT(most, 0.49f);
  EXPECT_EQ(drops, 1);
}

// The script thread changes the standing skeleton (back and forth between
// this ped and another whose left foot bone sits in its calf's slot) while
// the game poses this one on its own thread: each pose works with one rig,
// so the feet stay where the game put them whichever rig is current. Two
// threads for at most 2 s.
TEST_F(Pose, ASkeletonChangeUnderARunningPoseNeverMixesTwoRigs) {
  ASSERT_TRUE(bodyshape::bind());
  ASSERT_EQ(bodyshape::installHook(bodyshape::kPoseHook), "");
  InterlockedExchange64((volatile LONG64*)(bodyshape::hookRecord(bodyshape::kPoseHook).stub + bodyshape::stub::kHandler),
                        (LONG64)(uintptr_t)&bodyshape::onPose);
  tgbody::setScale(p, 0.2f);
  tgbody::PosedPed* other = tgbody::makePosedPed(0x5151, 0.2f);
  bodyshape::Skeleton sk;
  ASSERT_TRUE(bodyshape::readSkeleton(tgbody::pedObject(other), &sk));
  const int footId = bodyshape::boneIndex(sk, "skel_l_foot");
  const int calfSlot = bodyshape::boneSlot(sk, bodyshape::boneIndex(sk, "skel_l_calf"));
  ASSERT_GE(footId, 0);
  ASSERT_GE(calfSlot, 0);
  const int16_t moved = (int16_t)calfSlot;
  // The table from id to slot holds 16-bit entries and begins (2n + 1) * 48 bytes into the data.
  // Rewriting the foot's entry gives the other ped a rig that differs from this one's in a way the
  // feet would show.
  memcpy((void*)(sk.data + 2 * ((2 * (uintptr_t)sk.n + 1) * 24 + (uintptr_t)footId)), &moved, 2);
  ASSERT_EQ(bodyshape::boneSlot(sk, footId), calfSlot);
  // A rig is in place before the render thread starts, so its first pose has one to work with.
  ASSERT_EQ(bodyshape::prepareStand(tgbody::pedObject(p), 0.2f), "");
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0}, raised{0}, posed{0};
  std::thread render([&] {
    const ULONGLONG until = GetTickCount64() + 2000;
    while (!stop.load() && mixed.load() == 0 && GetTickCount64() < until) {
      tgbody::renderFrame(p);
      ++posed;
      for (int side = 0; side < 2; ++side) {
        tgbody::Vec v{};
        tgbody::boneWorld(S(), side ? "skel_r_foot" : "skel_l_foot", &v, nullptr);
        mixed += dist(v, tgbody::gameFoot(p, side)) > 0.001f;
      }
      // Counts poses with a real raise. Without it the test could pass with the body never raised
      // and the feet trivially in place.
      raised += bodyshape::lastRaise() > 0.002f;
    }
    // Ends the loop below as well, whether the time ran out or a mix was found.
    stop = true;
  });
  for (int i = 0; !stop.load(); ++i) {
    ASSERT_EQ(bodyshape::prepareStand(tgbody::pedObject(i % 2 ? other : p), 0.2f), "");
    // A short spin between changes lets them land at different points of a pose, and gives this
    // ped's rig some time as the current one.
    for (int spin = 0; spin < 2000 && !stop.load(); ++spin) YieldProcessor();
  }
  render.join();
  EXPECT_EQ(mixed.load(), 0) << "after " << posed.load() << " poses";
  EXPECT_GT(posed.load(), 100);
  EXPECT_GT(raised.load(), 10) << "the body stood straight in between";
}

TEST_F(Pose, WithoutTheJobHooksTheBodyStillStandsStraightAndTheHairDoesNot) {
  void* parked = tgbody::park(tgbody::kPoseJob);  // the pose job's hook can't be placed
  ASSERT_TRUE(parked);
  bodyshape::character(0).size = 120;
  frames(75, 0.05);
  tgbody::release(parked);
  EXPECT_EQ(logCount("bodyshape: standing height: hair and lashes may not follow a taller body: a game thread stayed "
                     "inside the routine"),
            1);
  EXPECT_EQ(logCount("bodyshape: pose hook in place at "), 1);
  // (0.98 - 0.06 - 0.108) * 0.2 = 0.1624 m, the same raise as with all hooks in place: the body
  // depends on the pose hook alone.
  EXPECT_NEAR(world(S(), "skel_root").z - 30, 0.98f + 0.1624f, 0.002f);
  EXPECT_NEAR(world(tgbody::hairSkeleton(p), "skel_root").z - 30, 0.98f, 1e-5);
  for (int side = 0; side < 2; ++side)
    EXPECT_LE(dist(world(S(), side ? "skel_r_foot" : "skel_l_foot"), tgbody::gameFoot(p, side)), 0.001f);
}

TEST_F(Pose, PuttingTheOwnBodyBackAndShutdownClearThePlans) {
  bodyshape::Character& j = bodyshape::character(0);
  j.face[faceRow("pupil_s")] = 100;
  j.size = 120;
  frames(5, 0.05);
  ASSERT_TRUE(bodyshape::facePlan());
  ASSERT_NE(bodyshape::standingAmount(), 0.0f);
  onGameLong([] { bodyshape::putOwnBodyBack(); });
  EXPECT_FALSE(bodyshape::anyPlan());
  EXPECT_EQ(bodyshape::standingAmount(), 0.0f);
  // Putting the body back cleared the plans but not the character's settings, so the next ticks
  // build the face plan again and shutdown has something to clear.
  frames(3, 0.2);
  ASSERT_TRUE(bodyshape::facePlan());
  bodyshape::shutdown(false);
  EXPECT_FALSE(bodyshape::anyPlan());
  EXPECT_EQ(bodyshape::standingAmount(), 0.0f);
  // The stub outlives the shutdown, since the game's routine still jumps to it. With its handler
  // at 0 a call just runs the routine.
  EXPECT_EQ(*(uint64_t*)(bodyshape::hookRecord(bodyshape::kPoseHook).stub + bodyshape::stub::kHandler), 0u);
}

}  // namespace
