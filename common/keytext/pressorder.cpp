/*
 * Matches a frame's pressed keys with key-downs to order them, and passes key bytes through a ring
 * of atomics. Press and key-down may come a call apart, so State holds the early one for the next
 * call; still unmatched then, a press goes out anyway and a key-down is dropped.
 */
#include "common/keytext/pressorder.h"

namespace pressorder {

std::vector<int> order(State& s, const uint8_t* fresh, size_t count, const bool pressed[256], bool watching,
                       bool (*neverWaits)(int key)) {
  std::vector<uint8_t> seen;
  seen.swap(s.notes);
  const size_t carried = seen.size();
  seen.insert(seen.end(), fresh, fresh + count);
  if (count > 0) s.messagesCome = true;
  // 1 waited a frame, 2 pressed now; 0 not a key of this frame.
  uint8_t kind[256] = {};
  std::vector<int> waited;
  waited.swap(s.keys);
  // Marked 1 even if pressed again now, so a key can't wait a second frame.
  for (int k : waited) kind[k] = 1;
  for (int k = 1; k < 256; ++k)
    if (pressed[k] && !kind[k]) kind[k] = 2;
  bool taken[256] = {};
  std::vector<int> inOrder;
  for (size_t i = 0; i < seen.size(); ++i) {
    const int k = seen[i];
    if (kind[k]) {
      // Two key-downs put the key out twice.
      inOrder.push_back(k);
      taken[k] = true;
    } else if (i >= carried) {
      s.notes.push_back(seen[i]);
    }
  }
  std::vector<int> out;
  for (int k : waited)
    if (!taken[k]) out.push_back(k);
  out.insert(out.end(), inOrder.begin(), inOrder.end());
  const bool wait = s.messagesCome && watching;
  for (int k = 1; k < 256; ++k) {
    if (kind[k] != 2 || taken[k]) continue;
    if (wait && !(neverWaits && neverWaits(k)))
      s.keys.push_back(k);
    else
      out.push_back(k);
  }
  return out;
}

void reset(State& s) {
  s.notes.clear();
  s.keys.clear();
  s.messagesCome = false;
}

void push(Ring& r, uint8_t key) {
  const uint32_t at = r.head.fetch_add(1);
  r.slots[at % Ring::kSlots].store(at << 8 | key);
}

int take(Ring& r, uint8_t* out, int max) {
  const uint32_t head = r.head.load();
  // With head 100 and tail 10 the reader jumps to 36, the oldest slot not overwritten; the
  // unsigned difference holds when head wraps.
  if (head - r.tail > Ring::kSlots) r.tail = head - Ring::kSlots;
  int n = 0;
  while (r.tail != head && n < max) {
    const uint32_t v = r.slots[r.tail % Ring::kSlots].load();
    if (v >> 8 != (r.tail & 0xFFFFFFu)) break;  // claimed, not yet written
    out[n++] = (uint8_t)(v & 0xFF);
    ++r.tail;
  }
  return n;
}

}  // namespace pressorder
