/*
 * Lays out weather code and data at fixed offsets and plays scripted mission and timed-weather
 * events on them. place() checks whether the running image has room, writes the instructions if
 * so, and then fills the fields. Fields are reached through address(), which points into the image
 * or into separate blocks, so the rest works the same either way. The broken-anchor and prepatched
 * settings are read just while place() writes code, so they must be configured before it.
 */
#include "testgame/weatherfix.h"
#include "settingvalue.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <vector>

namespace tgweatherfix {
namespace {
using settingvalue::flag;
// Each row is rva, displacement position, length and target. The position, 2, 3 or 4, also picks
// the opcode in placeAnchor(), and the first row is the one the broken-anchor setting shifts.
const Anchor kAnchors[] = {
    {0x2370F62, 2, 7, 0xAB461D0}, {0x2370F9B, 2, 7, 0xAB461CC}, {0x2370FA8, 2, 6, 0xAB46548},
    {0x2370FAE, 3, 7, 0xAB46538}, {0x2370FB5, 2, 6, 0xAB4654C}, {0x2371055, 2, 10, 0xAB461C8},
    {0x2371079, 2, 6, 0xAB46418}, {0x2370976, 2, 6, 0xAB461E8}, {0x2370ECF, 2, 6, 0xAB461B0},
    {0x2370EEC, 3, 7, 0xAB461C5}, {0x2370E28, 2, 7, 0xAB461C6}, {0x23710A9, 2, 6, 0xAB46140},
    {0x23710C3, 4, 8, 0xAB46144}, {0x2370891, 4, 8, 0xAB46540}, {0x0FCE84, 3, 7, 0x9DF7A28},
    {0x0FCE93, 3, 7, 0x9DF7A30},  {0x3E95DE0, 2, 6, 0x9E40E38}, {0x3EB0740, 2, 6, 0x98F84A8},
    {0x17F9695, 3, 7, 0x856E340},
};
// Where the tables behind the pointers go.
constexpr uint32_t kStorySlotsAt = 0x9DF8000;
constexpr uint32_t kSeasonRecordsAt = 0xAB47000;
constexpr uint32_t kPartRecordsAt = 0xAB47100;
constexpr uint32_t kActivityAt = 0x856F000;
constexpr uint32_t kStoreAt = 0x2370EB0;  // stores r8b into the timed-change flag
constexpr uint32_t kHighest = 0xAB47200;

// Indexed by season number. Zero means the season has no key, and it could not be stored anyway,
// since a zero key marks an empty slot.
const uint32_t kStoryKeys[8] = {0, 0x01612DBB, 0x63F7F2EB, 0x35C1167E, 0x47B03A5C, 0, 0x98175B29, 0};

struct Settings {
  bool brokenAnchor = false, prepatched = false, seasonRefuse = false;
  int storySeason = 0;
  int64_t missionAt = -1, missionEndAt = -1, timedAt = -1;
};
Settings settings;
// Null unless placed, so putBytes() and the code writers may run only after place() has found
// room.
uint8_t* base = nullptr;
bool isPlaced = false;
// Keyed by the exact offset, so neighbouring fields do not share bytes as they do in the image. A
// block's address holds until reset() clears the map.
std::map<uint32_t, std::vector<uint8_t>> own;  // fields when not placed
int seasonCalls = 0, routineCalls = 0;
int64_t timedEndsAt = -1;
std::string timedOutcome = "none";

uint32_t seasonHash(int s) {
  static const uint32_t h[4] = {0x2D8E1A41, 0x7A1B3C05, 0x43F0D2E9, 0x19C8A6B7};
  return h[s & 3];
}
// Gives the eight parts distinct, nonzero hashes: season 0 part 0 is 0x5EA50001 and season 3 part
// 1 is 0x5EA50008.
uint32_t partHash(int s, int p) { return 0x5EA50000u + (uint32_t)(s * 2 + p + 1); }

void putBytes(uint32_t rva, const void* bytes, size_t n) { memcpy(base + rva, bytes, n); }

void placeAnchor(const Anchor& a, int32_t skew) {
  uint8_t code[16];
  // Bytes past the displacement stay 0x90, as in the rows of length 7 or 10 with the displacement
  // at 2.
  memset(code, 0x90, sizeof code);
  // An opcode and ModRM of a RIP-relative form, then the displacement.
  static const uint8_t head[4] = {0x48, 0x8B, 0x05, 0x00};
  if (a.at == 2) code[0] = 0x8B, code[1] = 0x05;
  if (a.at == 3) memcpy(code, head, 3);
  if (a.at == 4) code[0] = 0xC5, code[1] = 0xFA, code[2] = 0x10, code[3] = 0x05;
  // Counted from the end of the instruction. The first row gives 0xAB461D0 - 0x2370F69 =
  // 0x87D5267; a skew of 4 makes it refer to 0xAB461D4.
  const int32_t d = (int32_t)(a.target - (a.rva + a.length)) + skew;
  memcpy(code + a.at, &d, 4);
  // Copies only the instruction's own length, because some rows touch: the one at 0x2370FA8 is 6
  // bytes long and the next starts at 0x2370FAE.
  putBytes(a.rva, code, a.length);
}

void placeRoutine() {
  // 0x3E950F0: push rbx; sub rsp,20h; nops; 0x3E950FF: mov ebx,r8d; nops;
  // 0x3E9513F: mov ecx,eax; mov r8b,1; call store; add rsp,20h; pop rbx; ret.
  uint8_t code[0x70];
  // This code is really executed by startTimed(), so the gaps between the pieces must be
  // instructions that do nothing.
  memset(code, 0x90, sizeof code);
  const uint8_t enter[] = {0x53, 0x48, 0x83, 0xEC, 0x20};
  memcpy(code, enter, sizeof enter);
  const uint8_t keep[] = {0x44, 0x89, 0xC3};
  memcpy(code + 0x0F, keep, 3);
  // The call's displacement is fixed in these bytes: it ends at 0x3E95149 and reaches 0x2370EB0,
  // which is kStoreAt. Moving the routine or the store means working it out again.
  const uint8_t tail[] = {0x89, 0xC1, 0x41, 0xB0, 0x01, 0xE8, 0x67, 0xBD, 0x4D, 0xFE, 0x48, 0x83, 0xC4, 0x20, 0x5B, 0xC3};
  memcpy(code + 0x4F, tail, sizeof tail);
  // Turns mov r8b,1 into mov r8b,bl, so the store receives the low byte of the third argument,
  // saved in ebx earlier.
  if (settings.prepatched) code[0x52] = 0x88, code[0x53] = 0xD8;
  putBytes(kTimedRoutine, code, sizeof code);
  // store: mov [rip+disp], r8b; ret
  uint8_t store[8] = {0x44, 0x88, 0x05, 0, 0, 0, 0, 0xC3};
  // The mov is 7 bytes long and the displacement counts from its end, before the ret.
  const int32_t d = (int32_t)(kTimedFlag - (kStoreAt + 7));
  memcpy(store + 3, &d, 4);
  putBytes(kStoreAt, store, sizeof store);
}

void placeSnowCode() {
  // sub rsp,28h; vmovss xmm0,[rip+disp]; add rsp,28h; ret
  uint8_t code[17] = {0x48, 0x83, 0xEC, 0x28, 0xC5, 0xFA, 0x10, 0x05, 0, 0, 0, 0, 0x48, 0x83, 0xC4, 0x28, 0xC3};
  // The load starts 4 bytes in and is 8 long, so the displacement counts from kSnowCode + 12.
  const int32_t d = (int32_t)(kSnowLevel - (kSnowCode + 4 + 8));
  memcpy(code + 8, &d, 4);
  putBytes(kSnowCode, code, sizeof code);
}

// Builds an open-addressed set of 12-byte slots with the key in the first 4 bytes. Clearing the
// slots first removes the key of an earlier season setting.
void fillStorySet() {
  const uint32_t count = 16;
  at<uint32_t>(kStoryCount) = count;
  uint8_t* slots = (uint8_t*)address(kStorySlotsAt);
  memset(slots, 0, count * 12);
  at<uint64_t>(kStorySlots) = (uint64_t)(uintptr_t)slots;
  std::vector<uint32_t> keys = {0x11112222, 0x33334444};  // unrelated story keys
  if (settings.storySeason > 0 && settings.storySeason < 8 && kStoryKeys[settings.storySeason])
    keys.push_back(kStoryKeys[settings.storySeason]);
  for (uint32_t k : keys) {
    // The mask works as a modulo because count is a power of two: 0x11112222 starts at slot 2. A
    // taken slot leads to the next, wrapping at 16, and at most three keys always leave a free
    // one.
    uint32_t slot = k & (count - 1);
    while (true) {
      uint32_t have;
      memcpy(&have, slots + slot * 12, 4);
      if (have == 0) break;
      slot = (slot + 1) & (count - 1);
    }
    memcpy(slots + slot * 12, &k, 4);
  }
}

// A season record is 24 bytes: hash at 0, pointer to its parts at 8, part count at 16. Parts take
// 40 bytes each, so season 2 part 1 lies 200 bytes into the part records.
void fillSeasons() {
  uint8_t* records = (uint8_t*)address(kSeasonRecordsAt);
  uint8_t* parts = (uint8_t*)address(kPartRecordsAt);
  for (int s = 0; s < 4; ++s) {
    uint8_t* r = records + s * 24;
    memset(r, 0, 24);
    const uint32_t h = seasonHash(s);
    memcpy(r, &h, 4);
    const uint64_t p = (uint64_t)(uintptr_t)(parts + s * 80);
    memcpy(r + 8, &p, 8);
    const uint16_t n = 2;
    memcpy(r + 16, &n, 2);
    for (int k = 0; k < 2; ++k) {
      memset(parts + s * 80 + k * 40, 0, 40);
      const uint32_t ph = partHash(s, k);
      memcpy(parts + s * 80 + k * 40, &ph, 4);
    }
  }
  at<uint64_t>(kSeasonTable) = (uint64_t)(uintptr_t)records;
  at<uint16_t>(kSeasonCount) = 4;
  at<uint32_t>(kSeason) = 0;
  at<uint32_t>(kPart) = 0;
}

// Must run after isPlaced and base are settled, since they decide where these writes land. It also
// stores the table pointers, which are absolute addresses.
void fillFields() {
  at<uint8_t>(kMissionA) = 0;
  at<uint8_t>(kMissionB) = 0;
  uint8_t* activity = (uint8_t*)address(kActivityAt);
  memset(activity, 0, 16);
  at<uint64_t>(kActivity) = (uint64_t)(uintptr_t)activity;
  at<int32_t>(kDays) = 0;
  at<float>(kDayPart) = 0.25f;
  at<int32_t>(kTimed) = -1;
  at<uint8_t>(kTimedFlag) = 0;
  at<uint8_t>(kTimedActive) = 0;
  at<int32_t>(kHold) = 0;
  at<int32_t>(kForced) = -1;
  at<uint8_t>(kFrozen) = 0;
  at<int32_t>(kScripted) = -1;
  at<int32_t>(kOverride) = -1;
  at<float>(kSnowLevel) = -0.01f;
  fillStorySet();
  fillSeasons();
}

// Accepts a whole decimal number of at least 1 and leaves the output unchanged on failure.
bool frameNumber(const std::string& v, int64_t* out) {
  char* end = nullptr;
  const long long n = strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end || n < 1) return false;
  *out = n;
  return true;
}
}  // namespace

const Anchor* anchors(int* n) {
  *n = (int)(sizeof kAnchors / sizeof kAnchors[0]);
  return kAnchors;
}

void* address(uint32_t offset) {
  if (isPlaced) return base + offset;
  std::vector<uint8_t>& v = own[offset];
  if (v.empty()) v.assign(0x200, 0);
  return v.data();
}

int configure(const std::string& key, const std::string& value) {
  if (key == "weatherfix-broken-anchor") return flag(value, &settings.brokenAnchor) ? 1 : -1;
  if (key == "weatherfix-prepatched") return flag(value, &settings.prepatched) ? 1 : -1;
  if (key == "season-refuse") return flag(value, &settings.seasonRefuse) ? 1 : -1;
  if (key == "story-season") {
    if (value.size() != 1 || value[0] < '0' || value[0] > '7') return -1;
    settings.storySeason = value[0] - '0';
    // Rebuilt at once, so the setting takes effect even when it arrives after place().
    fillStorySet();
    return 1;
  }
  if (key == "mission-at") return frameNumber(value, &settings.missionAt) ? 1 : -1;
  if (key == "mission-end-at") return frameNumber(value, &settings.missionEndAt) ? 1 : -1;
  if (key == "timed-weather-at") return frameNumber(value, &settings.timedAt) ? 1 : -1;
  return 0;
}

void place() {
  HMODULE self = nullptr;
  // Finds the module that contains this function, which need not be the main program, without
  // adding a reference that would have to be released.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCWSTR)(void*)&place, &self);
  uint8_t* image = (uint8_t*)self;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(image + ((const IMAGE_DOS_HEADER*)image)->e_lfanew);
  // Only an image laid out as the game is (its fixed space from 0x1000).
  isPlaced = false;
  if (nt->OptionalHeader.SizeOfImage >= kHighest) {
    const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
    // The size of the image is not enough: one section named .game must span the range, so that
    // the offsets fall in space reserved for them.
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i)
      if (!memcmp(sec[i].Name, ".game", 5) && sec[i].VirtualAddress <= 0x1000 &&
          sec[i].VirtualAddress + sec[i].Misc.VirtualSize >= kHighest)
        isPlaced = true;
  }
  base = isPlaced ? image : nullptr;
  if (isPlaced) {
    for (size_t i = 0; i < sizeof kAnchors / sizeof kAnchors[0]; ++i)
      placeAnchor(kAnchors[i], i == 0 && settings.brokenAnchor ? 4 : 0);
    placeRoutine();
    placeSnowCode();
    // Code was just written as data, so the processor must not go on using stale instructions.
    FlushInstructionCache(GetCurrentProcess(), nullptr, 0);
  }
  fillFields();
}

bool placed() { return isPlaced; }

// The part must belong to the season given; a mismatched pair changes nothing. Calls are counted
// even when the setting refuses them.
void setSeason(uint32_t sh, uint32_t ph) {
  ++seasonCalls;
  if (settings.seasonRefuse) return;
  for (int s = 0; s < 4; ++s)
    for (int p = 0; p < 2; ++p)
      if (seasonHash(s) == sh && partHash(s, p) == ph) {
        at<uint32_t>(kSeason) = (uint32_t)s;
        at<uint32_t>(kPart) = (uint32_t)p;
      }
}

void startTimed(int32_t type, uint8_t scriptFlag) {
  at<int32_t>(kTimed) = type;
  at<uint8_t>(kTimedActive) = 1;
  ++routineCalls;
  if (isPlaced) {
    // routine(a, b, flag): stores 1, or the script's flag once patched.
    auto routine = (void (*)(uint64_t, uint64_t, uint64_t))(void*)(base + kTimedRoutine);
    routine(0, 0, scriptFlag);
  } else {
    // Without the code, this gives the result of the unpatched routine, whatever the script's
    // flag.
    at<uint8_t>(kTimedFlag) = 1;
  }
}

void frame(int64_t f) {
  if (f == settings.missionAt) at<uint8_t>(kMissionA) = 1;
  if (f == settings.missionEndAt) at<uint8_t>(kMissionA) = 0;
  if (f == settings.timedAt) {
    startTimed(3, 0);
    // With a start at frame 100 the check comes at 220. A flag of 1 leaves the timed type at 3 and
    // reports "stuck"; a flag of 0 sets it to -1 and reports "ended".
    timedEndsAt = f + 120;
    timedOutcome = "running";
  }
  if (timedEndsAt >= 0 && f >= timedEndsAt) {
    // The script's own end: the weather goes when the flag says it may.
    if (at<uint8_t>(kTimedFlag) == 0) {
      at<int32_t>(kTimed) = -1;
      at<uint8_t>(kTimedActive) = 0;
      timedOutcome = "ended";
    } else {
      timedOutcome = "stuck";
    }
    // Makes the check happen once; a flag cleared later does not end the weather here.
    timedEndsAt = -1;
  }
}

// Restores fields and settings but does not rewrite the placed code, so instruction bytes stay as
// they are. Pointers got earlier from address() are invalid if they referred to own memory.
void reset() {
  settings = Settings{};
  own.clear();
  seasonCalls = routineCalls = 0;
  timedEndsAt = -1;
  timedOutcome = "none";
  fillFields();
}

void dump(FILE* f) {
  uint8_t patch[3] = {};
  // The bytes read 41 B0 01 when the routine stores 1 and 41 88 D8 when it stores the script's
  // flag; they print as zeros when not placed.
  if (isPlaced) memcpy(patch, base + kPatchAt, 3);
  fprintf(f, "weatherfix placed %d patch %02X %02X %02X season %u part %u season-calls %d\n", isPlaced ? 1 : 0,
          patch[0], patch[1], patch[2], at<uint32_t>(kSeason), at<uint32_t>(kPart), seasonCalls);
  fprintf(f, "weatherfix forced %d override %d frozen %u hold %d timed %d flag %u active %u routine %d timed-outcome %s mission %u\n",
          at<int32_t>(kForced), at<int32_t>(kOverride), at<uint8_t>(kFrozen), at<int32_t>(kHold), at<int32_t>(kTimed),
          at<uint8_t>(kTimedFlag), at<uint8_t>(kTimedActive), routineCalls, timedOutcome.c_str(),
          at<uint8_t>(kMissionA));
  fprintf(f, "snow-level %.2f\n", at<float>(kSnowLevel));
}
}  // namespace tgweatherfix
