// Guarded copies of what plugins hand the exports.
#include "plugmem.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core.h"

namespace plugmem {
namespace {
// Kept per thread so that raise() cannot pick up another thread's fault. kept() writes it only on
// a failure, so a later good copy leaves the last code standing.
thread_local uint32_t lastCode = 0;

struct Length {
  const char* p;
  size_t limit;
  size_t n;
};
void lengthThunk(void* p) {
  Length* l = (Length*)p;
  l->n = l->limit == SIZE_MAX ? strlen(l->p) : strnlen(l->p, l->limit);
}

bool kept(uint32_t code) {
  if (!code) return true;
  lastCode = code;
  return false;
}
}  // namespace

bool copy(void* to, const void* from, size_t n) {
  if (n == 0) return true;
  return kept(core::copyGuarded(to, from, n));
}

bool text(const char* p, std::string& out, size_t limit) {
  Length l{p, limit, 0};
  if (!kept(core::callGuarded(lengthThunk, &l))) {
    // Swapping with an empty string gives the buffer back, which clear() need not do: textIn
    // raises straight after this and no destructor will run then.
    std::string().swap(out);
    return false;
  }
  // The plugin may change or free the text after the measuring, so the bytes are copied under a
  // second guard.
  out.resize(l.n);
  if (copy(out.data(), p, l.n)) return true;
  std::string().swap(out);
  return false;
}

void raise() {
  const DWORD code = lastCode ? lastCode : EXCEPTION_ACCESS_VIOLATION;
  RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  abort();  // a non-continuable exception does not come back
}

void in(void* to, const void* from, size_t n) {
  if (!copy(to, from, n)) raise();
}

void out(void* to, const void* from, size_t n) {
  if (!copy(to, from, n)) raise();
}

std::string textIn(const char* p, size_t limit) {
  std::string s;
  if (!text(p, s, limit)) raise();  // s holds no memory then
  return s;
}
}  // namespace plugmem
