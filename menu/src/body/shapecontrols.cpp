// The played character's body through the game's body controls and the
// ped's scale, frame by frame, and its own body put back.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "body/failsafe.h"
#include "body/gameread.h"
#include "body/pose.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "body/shapepages.h"
#include "common/guard/guard.h"
#include "core/files.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "weapons/ammo.h"

namespace bodyshape {
namespace {
// Makes the played character's body follow its Body Shape record. Each tick saves settings that
// are due, finds the ped, reads its own control values and size before changing them, then writes
// the wanted controls and scale and hands over to runPose. The shared state g remembers which ped
// and character were changed and what was written, so the base values in the record can be put
// back when a slider returns to zero, the character changes or the feature is switched off. A
// fault in a guarded game call sets g.off, after which no more control calls are made.
constexpr uint32_t kBodyOwnerRva = 0x04D9FA40, kSetControlRva = 0x04F95310;
constexpr uint32_t kT1 = 0x0ABC3B18, kT2 = 0x099A9FE8, kT3 = 0x0A95DF30;
constexpr uint32_t kEntryTag = 0x2DEEFADD;
constexpr int kMostRewrites = 45;
constexpr double kFightWindow = 3.0;
// Seconds before a save of bodyshape.ini the disk refused is tried again.
// The wait doubles at each refusal, up to kSaveRetryMost.
constexpr double kSaveRetry = 5.0, kSaveRetryMost = 60.0;

// Rewrites of one control within the current window. The window starts anew at the first rewrite
// more than kFightWindow seconds after its start; it does not slide.
struct Fight {
  int count = 0;
  double start = 0;
};

struct Apply {
  void* ped = nullptr;
  int character = -1;
  // Controls changed on the current ped, with the value last written. An entry stays until its
  // base is put back or the ped changes, as it is the only record of what has to be undone.
  std::map<uint32_t, float> written;
  std::map<uint32_t, Fight> fights;
  // Controls given up to the game after too many rewrites; tick empties this at a body change or a
  // new ped.
  std::set<uint32_t> left;
  bool baseRead = false;
  bool sizeApplied = false;
  bool off = false;
  bool offReported = false;
  int lastPlayed = -1;
};
Apply g;
// 0 is no fault, 1 a fault not yet reported, 2 reported. Kept outside g and atomic because pose
// handlers set it.
std::atomic<int> g_poseFault{0};
void* g_testPed = nullptr;

const char* nameOf(int c) { return c == 0 ? "Jason" : "Lucia"; }
float clamped(float v) { return std::min(std::max(v, -0.5f), 1.5f); }

// callGuarded passes a single pointer, so the arguments and the result of the game call travel in
// this struct.
struct OwnerCall {
  uintptr_t fn;
  uint32_t handle;
  uintptr_t result;
};
void ownerThunk(void* arg) {
  auto* c = (OwnerCall*)arg;
  c->result = ((uintptr_t(*)(uint32_t))c->fn)(c->handle);
}
struct ControlCall {
  uintptr_t fn;
  void* block;
  uint32_t hash;
  float value;
};
void controlThunk(void* arg) {
  auto* c = (ControlCall*)arg;
  ((void (*)(void*, uint32_t, float))c->fn)(c->block, c->hash, c->value);
}

// The extension of an object for a type: the first of its six slot bytes
// that is not 30 names the pointer.
uintptr_t extension(uintptr_t object, uint8_t type) {
  // Type 2 has its slot bytes at object + 36 to 41; a first used slot of 3 leads to the pointer at
  // object + (3 + 20) * 8 = 184. Six slots of 30, or a failed read, give 0.
  uint8_t slots[6];
  if (!object || !ammo::guardedCopy((const void*)(object + 24 + 6 * (uintptr_t)type), slots, 6)) return 0;
  for (uint8_t s : slots)
    if (s != 30) return pointerAt(object + ((uintptr_t)s + 20) * 8);
  return 0;
}

bool anyBody(const Character& r) {
  for (float v : r.body)
    if (v != 0) return true;
  return false;
}
bool isDriven(uint32_t hash) {
  for (const Slider& s : kSliders)
    if (s.control == hash || (s.negative && s.negative == hash)) return true;
  return false;
}

// The whole range has to lie in one committed region: a range that runs on into the next region is
// refused even if that one is readable.
bool pageAllows(const void* at, size_t n, bool write) {
  MEMORY_BASIC_INFORMATION mbi{};
  if (!VirtualQuery(at, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT) return false;
  if (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  if ((uintptr_t)at + n > (uintptr_t)mbi.BaseAddress + mbi.RegionSize) return false;
  if (!write) return true;
  // The low byte holds the access kind; the bits above it are modifiers that would spoil the
  // comparison.
  const DWORD p = mbi.Protect & 0xFF;
  return p == PAGE_READWRITE || p == PAGE_WRITECOPY || p == PAGE_EXECUTE_READWRITE || p == PAGE_EXECUTE_WRITECOPY;
}

// The four matrices that hold the ped's scale: its own, then the copies.
int matrices(uintptr_t ped, uintptr_t out[4]) {
  // Fills one to four addresses, the ped's own matrix first. Pointers up to 0x10000 are skipped,
  // since Windows maps nothing usable that low.
  int n = 0;
  out[n++] = ped + 64;
  const uintptr_t a = pointerAt(ped + 40), b = pointerAt(ped + 56);
  if (a > 0x10000) out[n++] = a + 352, out[n++] = a + 480;
  if (b > 0x10000) out[n++] = b + 80;
  return n;
}
// A matrix that holds a scale as the game keeps it, pos the position given.
bool sound(uintptr_t m, const float* pos, float* e) {
  if (!pageAllows((const void*)m, 64, false) || !ammo::guardedCopy((const void*)m, e, 64)) return false;
  // Elements 7 and 11 both hold the scale minus one, so a scale of 1.05 reads as 0.05 twice. If
  // they differ, are not finite or exceed 0.3, the memory is not taken for such a matrix.
  if (!std::isfinite(e[7]) || !std::isfinite(e[11]) || std::fabs(e[7]) > 0.3f || std::fabs(e[11]) > 0.3f ||
      std::fabs(e[7] - e[11]) > 0.00001f)
    return false;
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(e[12 + i] - pos[i]) <= 1.0f)) return false;
  return true;
}
bool store(uintptr_t at, float v) { return pageAllows((const void*)at, 4, true) && ammo::guardedCopy(&v, (void*)at, 4); }

// The ped's own scale, 0 when it can't be read as the game keeps it.
float ownScale(void* ped) {
  float e[16];
  const uintptr_t m = (uintptr_t)ped + 64;
  // The position is read first because sound compares the matrix with it; here both come from the
  // same matrix, so what is really tested is the scale and that the position is a number.
  if (!ped || !ammo::guardedCopy((const void*)(m + 48), e + 12, 12)) return 0;
  const float pos[3] = {e[12], e[13], e[14]};
  return sound(m, pos, e) ? 1.0f + e[7] : 0;
}

// Writes the base value over each changed control; one without a known base is left as it is. The
// written list is not cleared here, that is up to the caller.
void writeBaseBack(void* ped, const Character& r) {
  if (g.written.empty()) return;
  void* block = controlBlock(ped);
  if (!block) return;
  for (const auto& [hash, value] : g.written) {
    (void)value;
    const auto b = r.base.find(hash);
    if (b != r.base.end()) setControl(block, hash, b->second);
  }
}

void* playerObject() { return g_testPed ? g_testPed : metaped::gamePed(game::playerPed()); }
}  // namespace

const std::map<uint32_t, float>& written() { return g.written; }
bool isOff() { return g.off; }
bool sizeApplied() { return g.sizeApplied; }
std::atomic<int>& poseFaultState() { return g_poseFault; }
void setPedObjectForTests(void* ped) { g_testPed = ped; }
void resetControlsForTests() {
  g = Apply{};
  g_poseFault = 0;
}

// Walks from the ped's handle through the owner object and two extensions to the control block.
// Null if any step can't be read, so callers have to test it.
void* controlBlock(void* pedObject) {
  const uintptr_t ped = (uintptr_t)pedObject, base = imageBase();
  uint32_t handle = 0;
  if (g.off || !base || !read(ped + 0x9C, &handle) || !handle) return nullptr;
  OwnerCall call{base + kBodyOwnerRva, handle, 0};
  // After a fault the game function is not called again: g.off makes this method and setControl
  // return early.
  if (guard::callGuarded(ownerThunk, &call) != 0) {
    g.off = true;
    return nullptr;
  }
  uint8_t t1 = 0, t2 = 0, t3 = 0;
  if (!read(base + kT1, &t1) || !read(base + kT2, &t2) || !read(base + kT3, &t3)) return nullptr;
  const uintptr_t e1 = extension(call.result, t1);
  const uintptr_t o = e1 ? pointerAt(e1 + 8) : 0;
  const uintptr_t e2 = extension(o, t2);
  const uintptr_t d = e2 ? pointerAt(e2 + 24) : 0;
  // An index of 255 means no block. Otherwise it picks a pointer from the table at d + 16: index 2
  // is at d + 32.
  uint8_t k = 255;
  if (!d || !read(d + 192 + t3, &k) || k == 255) return nullptr;
  return (void*)pointerAt(d + 16 + 8 * (uintptr_t)k);
}

void readControls(void* block, std::vector<ControlValue>* out) {
  out->clear();
  const uintptr_t b = (uintptr_t)block;
  uint32_t count = 0;
  const uintptr_t entries = pointerAt(b + 0x20), values = pointerAt(b + 0x68);
  // The limits on count keep a garbage number from causing a huge allocation.
  if (!entries || !read(b + 0x50, &count) || count < 1 || count > 50000) return;
  std::vector<uint8_t> raw((size_t)count * 12);
  if (!ammo::guardedCopy((const void*)entries, raw.data(), raw.size())) return;
  // An entry is 12 bytes: hash at 0, tag at 4, value index at 10. Index 5 means the float at
  // values + 20. A control whose value can't be read is still listed, with valid false, because
  // its presence alone matters to wantedControls.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = raw.data() + (size_t)i * 12;
    uint32_t hash, tag;
    uint16_t index;
    memcpy(&hash, e, 4);
    memcpy(&tag, e + 4, 4);
    memcpy(&index, e + 10, 2);
    if (tag != kEntryTag) continue;
    float v = 0;
    const bool ok = read(values + 4 * (uintptr_t)index, &v) && std::isfinite(v);
    out->push_back({hash, v, ok});
  }
}

// True means only that the call came back without a fault; the value is not read back.
bool setControl(void* block, uint32_t hash, float value) {
  const uintptr_t base = imageBase();
  if (g.off || !base) return false;
  ControlCall call{base + kSetControlRva, block, hash, value};
  if (guard::callGuarded(controlThunk, &call) != 0) {
    g.off = true;
    return false;
  }
  return true;
}

std::map<uint32_t, float> wantedControls(const Character& r, const std::set<uint32_t>& present) {
  std::map<uint32_t, float> wanted;
  auto base = [&](uint32_t h) {
    const auto it = r.base.find(h);
    return it == r.base.end() ? 0.0f : it->second;
  };
  // With a base of 0.2, a slider at 50 wants 0.7. At -40 a control with a negative partner keeps
  // 0.2 while the partner gets its own base plus 0.4; without a partner the control itself goes to
  // -0.2. Rows at zero are left out, which is how applyBody knows to put their base back.
  for (int i = 0; i < kBodyRows; ++i) {
    const Slider& s = kSliders[i];
    if (!present.count(s.control) || r.body[i] == 0) continue;
    const float b = r.body[i] / 100.0f;
    if (s.negative && present.count(s.negative)) {
      wanted[s.control] = clamped(base(s.control) + std::max(b, 0.0f));
      wanted[s.negative] = clamped(base(s.negative) + std::max(-b, 0.0f));
    } else {
      wanted[s.control] = clamped(base(s.control) + b);
    }
  }
  return wanted;
}

void applyBody(void* ped, int c, double now) {
  const Character& r = character(c);
  void* block = controlBlock(ped);
  if (!block) return;
  std::vector<ControlValue> snapshot;
  readControls(block, &snapshot);
  std::map<uint32_t, ControlValue> have;
  std::set<uint32_t> present;
  for (const ControlValue& v : snapshot) {
    have.emplace(v.hash, v);
    present.insert(v.hash);
  }
  const std::map<uint32_t, float> wanted = wantedControls(r, present);
  // Controls written earlier but no longer wanted get their base back first and leave the list;
  // erase returns the next iterator, so the loop must not advance by itself there.
  for (auto it = g.written.begin(); it != g.written.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    const auto b = r.base.find(it->first);
    if (b != r.base.end()) setControl(block, it->first, b->second);
    it = g.written.erase(it);
  }
  for (const auto& [hash, want] : wanted) {
    if (g.left.count(hash)) continue;
    const auto cur = have.find(hash);
    if (cur == have.end()) continue;
    // A control already at its value costs no call and does not count as a rewrite.
    if (cur->second.valid && std::fabs(cur->second.value - want) <= 0.0001f) continue;
    Fight& f = g.fights[hash];
    if (now - f.start > kFightWindow) {
      f.count = 0;
      f.start = now;
    }
    ++f.count;
    // If the game resets a control every frame, 45 rewrites last about 0.75 s at 60 frames a
    // second; the 46th need within the window gives it up. Its entry in written stays, so the base
    // can still be put back later.
    if (f.count <= kMostRewrites) {
      if (setControl(block, hash, want)) g.written[hash] = want;
    } else {
      g.left.insert(hash);
      util::log("bodyshape: the game keeps setting control %08X back (%d times in %.1f s): left to the game",
                (unsigned)hash, f.count, now - f.start);
    }
  }
}

// Takes the scale minus one. False also when every matrix already holds the value, so it does not
// by itself mean failure.
bool writeScale(void* pedObject, float x) {
  const uintptr_t ped = (uintptr_t)pedObject;
  float own[3];
  if (!ped || !ammo::guardedCopy((const void*)(ped + 64 + 48), own, 12)) return false;
  uintptr_t m[4];
  const int n = matrices(ped, m);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    float e[16];
    if (!sound(m[i], own, e) || std::fabs(e[7] - x) < 0.00001f) continue;
    if (store(m[i] + 28, x)) {
      any = true;
      // Both elements have to change together, or sound would reject this matrix from then on.
      store(m[i] + 44, x);
    }
  }
  return any;
}

void putOwnBodyBack() {
  if (isBound() && g.ped && g.character >= 0) {
    // Has to come before the clearing below, which forgets the ped, the written controls and
    // whether the size was changed.
    const Character& r = character(g.character);
    writeBaseBack(g.ped, r);
    if (g.sizeApplied && r.ownSize > 0) writeScale(g.ped, r.ownSize - 1.0f);
    util::log("bodyshape: the character's own body put back");
  }
  g.written.clear();
  g.sizeApplied = false;
  clearPlans();
  clearStanding();
  // With no ped remembered, the next active tick treats the ped as new and reads its base again
  // where values are lacking.
  g.ped = nullptr;
  g.character = -1;
  if (saveSchedule().pending && saveIni()) saveSchedule().pending = false;
}

std::set<uint32_t> presentControls() {
  std::set<uint32_t> out;
  if (!isBound() || g.off) return out;
  void* block = controlBlock(playerObject());
  if (!block) return out;
  std::vector<ControlValue> snapshot;
  readControls(block, &snapshot);
  for (const ControlValue& v : snapshot) out.insert(v.hash);
  return out;
}

void tick(double now) {
  loadIni();
  SaveSchedule& save = saveSchedule();
  // Pending until the write lands: a refused one is tried again a few
  // seconds later, then less and less often. A file held in memory (it could
  // not be read) keeps the text there: nothing to try again.
  if (save.pending && now >= save.due) {
    if (saveIni() || util::inMemoryOnly(iniPath())) {
      save.pending = false;
    } else {
      // The waits run 5, 10, 20, 40 and then 60 seconds; a successful save sets backOff to 0
      // again. This comes before bind, so settings are saved even when the game can't be bound.
      save.backOff = save.backOff > 0 ? std::min(save.backOff * 2, kSaveRetryMost) : kSaveRetry;
      save.due = now + save.backOff;
    }
  }
  if (!bind()) return;
  if (g.off) {
    if (!g.offReported) {
      g.offReported = true;
      util::log("bodyshape: a game call faulted: Body Shape is off until you restart");
      util::toast("Body Shape: a game call failed; it's off until you restart (Torvalen.log)");
    }
    return;
  }
  if (g_poseFault.load() == 1) {
    g_poseFault.store(2);
    util::log("bodyshape: a fault inside the game's pose: face, fit, bounce and standing are off until you restart");
    util::toast("Body Shape: face, fit and bounce switched off after a fault (Torvalen.log)");
  }
  // Every Body Shape row is experimental: with Experimental Options off the
  // character's own body, given back once as at Unload, and nothing held.
  if (!ui::experimentalOptions) {
    if (g.ped || !g.written.empty() || g.sizeApplied || anyPlan() || standingAmount() != 0) putOwnBodyBack();
    return;
  }
  // With both records inactive there may still be something to undo: a slider just set to zero
  // leaves entries in written, and only then does the tick go on.
  if (!isActive(character(0)) && !isActive(character(1)) && g.written.empty() && !g.sizeApplied && !anyPlan() &&
      standingAmount() == 0)
    return;
  const int c = playedCharacter();
  if (c != g.lastPlayed && isBodyShapePage(ui::currentPage())) ui::refresh();
  g.lastPlayed = c;
  if (c < 0) {
    clearPlans();
    clearStanding();
    return;
  }
  void* ped = playerObject();
  if (!ped) return;
  Character& r = character(c);
  Changes& ch = changes();
  if (ped != g.ped || c != g.character) {
    // Same ped, other character: the old record's base goes back before the new one is applied. If
    // the ped itself is another, nothing is written through the old pointer.
    if (ped == g.ped && g.character >= 0) {
      const Character& old = character(g.character);
      writeBaseBack(ped, old);
      if (g.sizeApplied && old.ownSize > 0) writeScale(ped, old.ownSize - 1.0f);
    }
    g.written.clear();
    g.fights.clear();
    g.left.clear();
    g.sizeApplied = false;
    g.ped = ped;
    g.character = c;
    forgetSkeleton();
    ch.body = true;
    g.baseRead = false;
  }
  // Measured before the first scale write, which needs ownSize above 0, and then kept in the file;
  // measuring later would take an enlarged ped for the character's own size.
  if (r.ownSize == 0 && isActive(r)) {
    const float s = ownScale(ped);
    if (s > 0.8f && s < 1.25f) {
      r.ownSize = s;
      util::log("bodyshape: %s's own size is %.3f", nameOf(c), s);
      scheduleSave();
    }
  }
  if (!g.baseRead && anyBody(r)) {
    if (void* block = controlBlock(ped)) {
      std::vector<ControlValue> snapshot;
      readControls(block, &snapshot);
      int stored = 0;
      // Only values not yet in the base are added, so a body already changed can't replace the
      // values kept from before.
      for (const ControlValue& v : snapshot)
        if (v.valid && isDriven(v.hash) && !r.base.count(v.hash)) {
          r.base[v.hash] = clamped(v.value);
          ++stored;
        }
      if (stored > 0) {
        util::log("bodyshape: %s's own body read: %d control values kept as the base", nameOf(c), stored);
        failsafe::keepPointBefore("Body Shape");
        save.pending = true;
        save.due = now + 1.0;
      }
      // Set even if nothing new was stored, but not while the block is null, so the read is tried
      // again next tick.
      g.baseRead = true;
    }
  }
  // The controlBlock call above may just have faulted.
  if (g.off) return;
  if (ch.body) {
    g.left.clear();
    g.fights.clear();
  }
  const bool body = anyBody(r);
  // Active sliders wait for the base to be read; with all sliders at zero applyBody still runs
  // while written has entries, to put them back.
  if ((body && (g.baseRead || !g.written.empty())) || (!body && !g.written.empty())) applyBody(ped, c, now);
  const float m = r.ownSize > 0 ? r.ownSize : 1.0f;
  const float s = m * r.size / 100.0f;
  // Never smaller than the character's own size and at most 1.25. Own size 1.05 at 110 percent
  // gives 1.155; at 150 percent 1.575 is cut to 1.25.
  const float want = std::min(std::max(s, m), 1.25f);
  if (r.ownSize > 0 && want - m > 0.0001f) {
    writeScale(ped, want - 1.0f);
    g.sizeApplied = true;
  } else if (g.sizeApplied) {
    writeScale(ped, m - 1.0f);
    g.sizeApplied = false;
  }
  // Has to be worked out before the flags are cleared, as ch refers to the shared ones.
  const bool rebuild = ch.body || ch.face || ch.fit || ch.bounce;
  ch = Changes{};
  runPose(ped, r, now, rebuild);
}

}  // namespace bodyshape
