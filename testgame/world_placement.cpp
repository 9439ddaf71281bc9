/*
 * Answers native calls about an entity's pose, attachments and settling on the ground: native()
 * finds the id in a table and runs its effect on the state kept by the entities module. An
 * attachment is stored as a parent with an offset and rotation in the parent's frame, and the
 * child's world pose is worked out from it when it is attached and again in frame(). The pose
 * maths rests on matrix() and its inverse angles(), so the two have to change together. The
 * settings, collision pairs and counters are shared under one mutex.
 */
#include "testgame/world_placement.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/text/murmur3.h"
#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/gameobjects.h"
#include "testgame/modeltable.h"
#include "testgame/world_vehicles.h"
#include "testgame/worldtable.h"

namespace placement {
namespace {
using callargs::Call;
using entities::State;
using world::Entity;

constexpr float kDegToRad = 0.017453292f;
constexpr int kMostLinks = 64;  // an attachment chain deeper than this stays where it is

struct Pair {
  Entity a, b;
};
struct Settings {
  bool refuseAttach = false;
};
std::recursive_mutex mutex;
Settings settings;
std::vector<Pair> pairs;  // no collision between a and b
int attaches = 0, refused = 0;

bool same(const Entity& x, const Entity& y) { return x.a == y.a && x.b == y.b; }
// The name is lower-cased before hashing, so its case doesn't change the key.
uint64_t nameKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
// Copies the state out for use after entities::with returns; changes to the copy don't reach the
// entity.
bool stateOf(const Entity& e, State* out) {
  return entities::with(e, [&](State& s) { *out = s; });
}
// out must not be a or b, which are still being read while it is written.
void multiply(const float a[3][3], const float b[3][3], float out[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}
// Takes off whole turns: 270 becomes -90, while 180 and -180 both stay as they are.
float wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}
// fmod keeps the sign, so -450 becomes -90 first and then 270.
float heading360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

// The world pose of an entity that rides on others: its parent's, carried
// down the chain (at most kMostLinks links).
bool worldPose(const Entity& e, int depth, float* pos, float m[3][3]) {
  State s{};
  if (!stateOf(e, &s)) return false;
  // The depth limit also ends a ring of attachments (a on b, b on a), which would otherwise
  // recurse without end.
  if ((s.attachedTo.a || s.attachedTo.b) && depth < kMostLinks) {
    float pp[3], pm[3][3];
    if (worldPose(s.attachedTo, depth + 1, pp, pm)) {
      float rel[3][3];
      matrix(s.attachRotation[0], s.attachRotation[1], s.attachRotation[2], rel);
      // The offset is in the parent's frame, so the parent's matrix turns it: with the parent at
      // yaw 90, an offset of (0, 2, 0) lands 2 units towards -x.
      for (int r = 0; r < 3; ++r)
        pos[r] = pp[r] + pm[r][0] * s.attachOffset[0] + pm[r][1] * s.attachOffset[1] + pm[r][2] * s.attachOffset[2];
      multiply(pm, rel, m);
      return true;
    }
  }
  memcpy(pos, s.pos, 12);
  matrix(s.pitch, s.roll, s.heading, m);
  return true;
}
// Writes the resolved pose back into the state, where the other natives read it. worldPose()
// climbs the chain afresh for each child, so frame() may visit children before their parents.
void follow(const Entity& e) {
  float p[3], m[3][3];
  if (!worldPose(e, 0, p, m)) return;
  float pitch, roll, yaw;
  angles(m, &pitch, &roll, &yaw);
  entities::with(e, [&](State& s) {
    memcpy(s.pos, p, 12);
    s.pitch = pitch, s.roll = roll, s.heading = heading360(yaw);
  });
}

// -1e9 stands for no ground here; the caller tests against -1e8.
float groundUnder(float x, float y) {
  float g = 0;
  return worldtable::groundHeight(x, y, &g) ? g : -1e9f;
}

using Effect = void (*)(const Call&);
struct Row {
  uint64_t id;
  Effect effect;
};
// Argument numbers count slots, and an entity or a vector takes two: the attach row has its entity
// at 0, parent at 2, bone at 4, offset at 5 and rotation at 7.
const Row kRows[] = {
    {0x3CD34B701F635079ull,  // GET_ENTITY_ROTATION (order 2)
     [](const Call& k) {
       float r[3] = {};
       // The heading is stored as 0 to 360 but answered as -180 to 180, so 270 reads back as -90.
       entities::with(k.e(0), [&](State& s) { r[0] = s.pitch, r[1] = s.roll, r[2] = wrap180(s.heading); });
       k.putVector(r);
     }},
    {0x0121BBE16337CEB2ull,  // SET_ENTITY_ROTATION (order 2)
     [](const Call& k) {
       float r[4];
       k.v(2, r);
       entities::with(k.e(0), [&](State& s) {
         s.pitch = wrap180(r[0]), s.roll = wrap180(r[1]), s.heading = heading360(r[2]);
       });
     }},
    {0x4F1ED7B7E7660CD7ull,  // GET_OFFSET_FROM_ENTITY_IN_WORLD_COORDS
     [](const Call& k) {
       float o[4], p[4] = {};
       k.v(2, o);
       toWorld(k.e(0), o, p);
       k.putVector(p);
     }},
    {0xD3651963B68394E5ull,  // GET_OFFSET_FROM_ENTITY_GIVEN_WORLD_COORDS
     [](const Call& k) {
       float w[4], o[4] = {};
       k.v(2, w);
       toEntity(k.e(0), w, o);
       k.putVector(o);
     }},
    {0xF0BA562555D0522Cull,  // GET_ENTITY_COLLISION_DISABLED
     [](const Call& k) {
       bool off = false;
       entities::with(k.e(0), [&](State& s) { off = !s.collision; });
       k.putBool(off);
     }},
    {0xB24B442EEC7E6F09ull,  // IS_ENTITY_A_MISSION_ENTITY
     [](const Call& k) {
       bool on = false;
       entities::with(k.e(0), [&](State& s) { on = s.mission; });
       k.putBool(on);
     }},
    {0x5C8A0210F5D85AB9ull,  // IS_ENTITY_AN_OBJECT
     [](const Call& k) {
       bool on = false;
       entities::with(k.e(0), [&](State& s) { on = s.kind == entities::kObject; });
       k.putBool(on);
     }},
    {0x5EF7C058F31248D7ull, [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.gravity = k.b(2); }); }},
    {0x9DF182A4A313E57Bull, [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.noBreaking = k.b(2); }); }},
    {0xDE3E9304FE45C512ull, [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.noFragDamage = k.b(2); }); }},
    {0x7DDC3C721FC840F9ull,  // SET_ENTITY_NO_COLLISION_ENTITY(a, b, on)
     [](const Call& k) {
       const Entity a = k.e(0), b = k.e(2);
       // Old entries of the pair go first, so switching it on twice leaves one. The i-- makes the
       // loop look again at the slot the next entry slid into; at 0 it wraps round and ++i brings
       // it back.
       for (size_t i = 0; i < pairs.size(); ++i)
         if (same(pairs[i].a, a) && same(pairs[i].b, b)) pairs.erase(pairs.begin() + (long)i--);
       if (k.b(4)) pairs.push_back({a, b});
     }},
    {0x54F86920946442C7ull,  // ATTACH_ENTITY_TO_ENTITY(e, parent, bone, offset, rotation, ..., collision, ..., order)
     [](const Call& k) {
       const Entity e = k.e(0), parent = k.e(2);
       // Attaching an entity to itself is turned down here; longer rings are left to the depth
       // limit in worldPose().
       if (settings.refuseAttach || same(e, parent) || !entities::exists(e) || !entities::exists(parent)) {
         ++refused;
         return;
       }
       float o[4], r[4];
       k.v(5, o);
       k.v(7, r);
       entities::with(e, [&](State& s) {
         s.attachedTo = parent;
         memcpy(s.attachOffset, o, 12);
         memcpy(s.attachRotation, r, 12);
         s.collision = k.b(11);
       });
       ++attaches;
       // The child is moved at once, so a position read later in the same frame already has it at
       // its parent.
       follow(e);
     }},
    {0x4071352C9B321629ull,  // DETACH_ENTITY
     [](const Call& k) { entities::with(k.e(0), [&](State& s) { s.attachedTo = {0, 0}; }); }},
    {0x40A63F48119529C5ull,  // IS_ENTITY_ATTACHED
     [](const Call& k) {
       bool on = false;
       entities::with(k.e(0), [&](State& s) { on = s.attachedTo.a || s.attachedTo.b; });
       k.putBool(on);
     }},
    {0x75A99B7EA928EC77ull,  // GET_ENTITY_ATTACHED_TO
     [](const Call& k) {
       Entity to{0, 0};
       entities::with(k.e(0), [&](State& s) { to = s.attachedTo; });
       k.putEntity(to);
     }},
    {0x6B68FAC1EAB5C3ADull,  // IS_ENTITY_ATTACHED_TO_ENTITY
     [](const Call& k) {
       bool on = false;
       const Entity to = k.e(2);
       entities::with(k.e(0), [&](State& s) { on = same(s.attachedTo, to); });
       k.putBool(on);
     }},
    {0xFE1F80AD8D9CCCDAull,  // SET_VEHICLE_ON_GROUND_PROPERLY: on its wheels, upright
     [](const Call& k) {
       bool done = false;
       entities::with(k.e(0), [&](State& s) {
         if (s.kind != entities::kVehicle) return;
         const float rest = worldvehicles::restZ(s.model, s.pos[0], s.pos[1], s.pos[2]);
         // Without ground the vehicle keeps its pose and the answer is false.
         if (rest < -1e8f) return;
         s.pos[2] = rest, s.pitch = 0, s.roll = 0;
         done = true;
       });
       k.putBool(done);
     }},
    {0x11DF055CA757AF15ull,  // PLACE_OBJECT_ON_GROUND_PROPERLY: its box's underside on the ground
     [](const Call& k) {   // below it: ground high over the object (a roof above) is not found
       State s{};
       if (!stateOf(k.e(0), &s) || s.kind != entities::kObject) return k.putBool(false);
       const float g = groundUnder(s.pos[0], s.pos[1]);
       if (g < -1e8f) return k.putBool(false);
       // For a model with no known box these zeros stay, and the object's origin itself is put on
       // the ground.
       float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
       modelBox(s.model, lo, hi);
       // Ground above the object's height plus 1 counts as a roof: a box 1 high at z 30 is refused
       // for ground at 32.5 but lifted to ground at 31.5.
       if (g > s.pos[2] + (hi[2] - lo[2]) + 1.0f) return k.putBool(false);
       // lo[2] is the underside measured from the origin: with -0.5 and ground at 30 the origin
       // goes to 30.5.
       entities::with(k.e(0), [&](State& t) { t.pos[2] = g - lo[2], t.pitch = 0, t.roll = 0; });
       k.putBool(true);
     }},
};
}  // namespace

// The columns are the entity's right, forward and up axes in the world. The sine of the pitch
// stands alone in m[2][1], which is where angles() picks it up.
void matrix(float pitch, float roll, float yaw, float m[3][3]) {
  const float p = pitch * kDegToRad, r = roll * kDegToRad, y = yaw * kDegToRad;
  const float cp = std::cos(p), sp = std::sin(p), cr = std::cos(r), sr = std::sin(r), cy = std::cos(y),
              sy = std::sin(y);
  m[0][0] = cy * cr - sy * sp * sr, m[0][1] = -sy * cp, m[0][2] = sy * sp * cr + cy * sr;
  m[1][0] = cy * sp * sr + sy * cr, m[1][1] = cy * cp, m[1][2] = sy * sr - cy * sp * cr;
  m[2][0] = -cp * sr, m[2][1] = sp, m[2][2] = cp * cr;
}

void angles(const float m[3][3], float* pitch, float* roll, float* yaw) {
  // Rounding can push the sine just past 1, where asin would give NaN.
  const float s = m[2][1] > 1 ? 1 : m[2][1] < -1 ? -1 : m[2][1];
  *pitch = std::asin(s) / kDegToRad;
  *roll = std::atan2(-m[2][0], m[2][2]) / kDegToRad;
  *yaw = std::atan2(-m[0][1], m[1][1]) / kDegToRad;
}

// Works from the stored pose, so an attached entity is taken where the last follow() put it.
bool toWorld(const Entity& e, const float* o, float* out) {
  State s{};
  if (!stateOf(e, &s)) return false;
  float m[3][3];
  matrix(s.pitch, s.roll, s.heading, m);
  for (int r = 0; r < 3; ++r) out[r] = s.pos[r] + m[r][0] * o[0] + m[r][1] * o[1] + m[r][2] * o[2];
  return true;
}

bool toEntity(const Entity& e, const float* w, float* out) {
  State s{};
  if (!stateOf(e, &s)) return false;
  float m[3][3];
  matrix(s.pitch, s.roll, s.heading, m);
  const float d[3] = {w[0] - s.pos[0], w[1] - s.pos[1], w[2] - s.pos[2]};
  // The inverse of a rotation is its transpose, so the indices are swapped against toWorld() and
  // no matrix has to be inverted.
  for (int c = 0; c < 3; ++c) out[c] = m[0][c] * d[0] + m[1][c] * d[1] + m[2][c] * d[2];
  return true;
}

// The sources are tried in turn and the first that knows the model wins; false means none did.
bool modelBox(uint64_t model, float* lo, float* hi) {
  if (worldvehicles::dimensions(model, lo, hi)) return true;
  for (const modeltable::Row& r : modeltable::kRows)
    if (nameKey(r.name) == model) {
      const float l[3] = {-r.extent, -r.extent, 0.0f}, h[3] = {r.extent, r.extent, 1.0f};
      memcpy(lo, l, 12);
      memcpy(hi, h, 12);
      return true;
    }
  // A row with key 0 is matched by the hash of its name instead.
  for (const gameobjects::GameObject& o : gameobjects::kGameObjects)
    if ((o.key ? o.key : nameKey(o.name)) == model) {
      memcpy(lo, o.lo, 12);
      memcpy(hi, o.hi, 12);
      return true;
    }
  if (model == 0x1111 || model == entities::kPlayerModel) {
    // The origin lies 1 above the underside, so a ped standing on ground at 30 has its z at 31 by
    // this box.
    const float l[3] = {-0.3f, -0.3f, -1.0f}, h[3] = {0.3f, 0.3f, 0.9f};
    memcpy(lo, l, 12);
    memcpy(hi, h, 12);
    return true;
  }
  return false;
}

// Pairs are ordered: one set as (a, b) isn't found when asked for as (b, a).
bool noCollision(const Entity& a, const Entity& b) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const Pair& p : pairs)
    if (same(p.a, a) && same(p.b, b)) return true;
  return false;
}

bool native(uint64_t id, NativeContext* ctx) {
  for (const Row& r : kRows) {
    if (r.id != id) continue;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    r.effect(Call{ctx});
    return true;
  }
  return false;
}

int configure(const std::string& key, const std::string& value) {
  if (key != "attach-refuse") return 0;
  if (value != "0" && value != "1") return -1;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settings.refuseAttach = value == "1";
  return 1;
}

void frame() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const Entity& e : entities::all()) {
    State s{};
    if (!stateOf(e, &s) || (!s.attachedTo.a && !s.attachedTo.b)) continue;
    // A child whose parent is gone is let go and stays where it last was.
    if (!entities::exists(s.attachedTo)) {
      entities::with(e, [](State& t) { t.attachedTo = {0, 0}; });
      continue;
    }
    follow(e);
  }
}

// Attachments live in the entities' own state and are not undone here.
void reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  settings = Settings{};
  pairs.clear();
  attaches = refused = 0;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const Pair& p : pairs)
    fprintf(f, "no-collision %016llX:%016llX %016llX:%016llX\n", (unsigned long long)p.a.a, (unsigned long long)p.a.b,
            (unsigned long long)p.b.a, (unsigned long long)p.b.b);
  fprintf(f, "attachments made %d refused %d\n", attaches, refused);
}
}  // namespace placement
