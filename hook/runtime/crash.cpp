// Crash report. The filter runs on a crashing thread: it takes no lock but
// a try-lock, and allocates nothing (fixed buffers, Windows file calls).
#include "crash.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core.h"
#include "image.h"
#include "natives.h"
#include "pluginlist.h"
#include "plugins.h"

namespace crash {
namespace {
// install fills this and infoFn before it sets the filter, so a first crash right afterwards
// already finds both ready.
wchar_t reportPath[1024];
InfoFn infoFn = nullptr;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> chained{nullptr};
// The first crash to set this owns reportBuf and the file. A second thread that crashes meanwhile
// skips the report and goes straight to the chained filter, so the shared buffer has one writer.
std::atomic<bool> written{false};
// Marks the thread that is inside the filter. It is per thread, so a fault while the report is
// being made ends the nested call without holding up a crash on another thread.
DWORD busySlot = TLS_OUT_OF_INDEXES;
char reportBuf[65536];

// Appends to a fixed buffer and cuts what does not fit. len stays at most size - 1 and the text
// stays zero-ended; a size of 0 makes add return before it touches p.
struct Out {
  char* p;
  size_t size, len;
  void add(const char* fmt, ...) __attribute__((format(gnu_printf, 2, 3))) {
    if (len + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(p + len, size - len, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text would have had, so a cut one is clamped. With
    // size 10 and len 6, adding 8 characters stores 3 and a zero, and len becomes 9.
    if (n > 0) len = len + (size_t)n < size ? len + (size_t)n : size - 1;
  }
  void text(const char* s) { add("%s", s); }
};

// The module's file name (after the last backslash) in UTF-8.
void fileName(HMODULE m, char* out, size_t size) {
  out[0] = 0;
  wchar_t path[261];
  // Past the module-path detour, which would allocate.
  DWORD n = plugins::realModuleFileName(m, path, 261);
  // A result of 261 means the path filled the buffer and was cut, so the name would be wrong; out
  // then stays empty.
  if (!n || n > 260) return;
  path[n] = 0;
  const wchar_t* name = wcsrchr(path, L'\\');
  name = name ? name + 1 : path;
  int k = WideCharToMultiByte(CP_UTF8, 0, name, -1, out, (int)size, nullptr, nullptr);
  // A failed conversion can leave bytes without a closing zero, so the text is emptied.
  if (k <= 0) out[0] = 0;
}

void wideName(const std::wstring& w, char* out, size_t size) {
  int k = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out, (int)size, nullptr, nullptr);
  if (k <= 0) out[0] = 0;
}
}  // namespace

size_t nameAddress(const void* address, char* out, size_t size) {
  Out o{out, size, 0};
  if (size) out[0] = 0;
  HMODULE m = nullptr;
  // The address is looked up as a point inside a loaded module. The reference count stays as it
  // was, so there is no handle to free afterwards.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          (LPCWSTR)address, &m) ||
      !m) {
    o.text("no module (code outside any DLL or EXE)");
    return o.len;
  }
  // A path has at most 260 UTF-16 units here and each takes at most 3 bytes in UTF-8, so 780 bytes
  // and the zero fit.
  char name[800];
  fileName(m, name, sizeof name);
  // The offset from the load address stays the same wherever Windows puts the module: base
  // 0x180000000 and address 0x180001234 give +0x1234.
  o.add("%s+0x%llX", name, (unsigned long long)((uintptr_t)address - (uintptr_t)m));
  return o.len;
}

size_t hookInfo(char* out, size_t size) {
  Out o{out, size, 0};
  if (size) out[0] = 0;
  o.add("Torvalen: %d.%d.%d; game build %lu", core::kVersionMajor, core::kVersionMinor, core::kVersionPatch,
        (unsigned long)image::buildId());
  o.text("\nPlugins loaded:");
  // Waiting here could hang the crashing process for good if the thread that holds the list has
  // stopped, so a busy list costs only this part of the report.
  if (plugins::listMutex.try_lock()) {
    for (const plugins::PluginRow& r : plugins::rows) {
      if (r.status != 0 && r.status != plugins::kSwitchedOff) continue;
      char name[800];
      wideName(r.file, name, sizeof name);
      o.add(" %s%s", name, r.status == plugins::kSwitchedOff ? " (switched off)" : "");
    }
    plugins::listMutex.unlock();
  } else {
    o.text(" (the list was busy)");
  }
  o.text("\nThe last natives plugins called, newest last:\n");
  uint32_t n = 0;
  const natives::RecentCall* ring = natives::recentCalls(&n);
  // n counts on past 16 while the slots wrap. With n = 20, i runs from 4 to 19 and reads slots 4
  // to 15, then 0 to 3, which is oldest first; with n = 5 it reads slots 0 to 4.
  for (uint32_t i = n > 16 ? n - 16 : 0; i < n; ++i) {
    const natives::RecentCall c = ring[i % 16];
    const NativeInfo* info = natives::info(c.id);
    char from[800];
    fileName((HMODULE)c.module, from, sizeof from);
    o.add("  %016llX %s, from %s\n", (unsigned long long)c.id, info && info->name ? info->name : "", from);
  }
  return o.len;
}

size_t reportText(const EXCEPTION_RECORD* rec, InfoFn info, char* out, size_t size) {
  Out o{out, size, 0};
  if (size) out[0] = 0;
  SYSTEMTIME t;
  GetLocalTime(&t);
  o.text("Torvalen crash report: the game stopped on an exception nothing handled.\n");
  o.add("Time: %04d-%02d-%02d %02d:%02d:%02d\nException: 0x%08lX at %p\n", t.wYear, t.wMonth, t.wDay, t.wHour,
        t.wMinute, t.wSecond, (unsigned long)rec->ExceptionCode, rec->ExceptionAddress);
  char where[1024];
  nameAddress(rec->ExceptionAddress, where, sizeof where);
  o.add("In module: %s\n", where);
  // For an access violation Windows puts the kind of access in the first parameter (0 read, 1
  // write, 8 execute) and the address touched in the second.
  if (rec->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && rec->NumberParameters >= 2) {
    const ULONG_PTR kind = rec->ExceptionInformation[0];
    o.add("It %s address 0x%llX\n", kind == 1 ? "wrote to" : kind == 8 ? "ran code at" : "read from",
          (unsigned long long)rec->ExceptionInformation[1]);
  }
  // info writes straight behind the text so far, and its result moves len on. It must therefore
  // return less than the size it was given, as hookInfo does, or the closing lines would start
  // past the end.
  if (info && o.len + 1 < size) o.len += info(out + o.len, size - o.len);
  o.text("\nPlease attach this file and Torvalen.log to a bug report. The module named above is usually the one to "
         "report it to.\n");
  return o.len;
}

void install(const std::wstring& path, InfoFn info) {
  if (busySlot == TLS_OUT_OF_INDEXES) busySlot = TlsAlloc();
  // wcsncpy adds no zero when the path fills all 1023 characters, hence the next line.
  wcsncpy(reportPath, path.c_str(), 1023);
  reportPath[1023] = 0;
  infoFn = info;
  LPTOP_LEVEL_EXCEPTION_FILTER old = SetUnhandledExceptionFilter(filter);
  // On a repeated install the old filter can be this one. Storing it would make filter chain to
  // itself, so the earlier chained filter is kept.
  if (old != filter) chained = old;
}

bool reinstall() {
  LPTOP_LEVEL_EXCEPTION_FILTER old = SetUnhandledExceptionFilter(filter);
  if (old == filter) return false;
  // The filter that had taken the front place becomes the next in the chain and replaces the one
  // remembered before. If the place was empty, chained becomes null and the result is false,
  // although the filter is back in front.
  chained = old;
  return old != nullptr;
}

LONG WINAPI filter(EXCEPTION_POINTERS* ep) {
  const bool tls = busySlot != TLS_OUT_OF_INDEXES;
  if (tls && TlsGetValue(busySlot)) return EXCEPTION_CONTINUE_SEARCH;
  if (tls) TlsSetValue(busySlot, (void*)1);
  // The exchange comes last in the condition, so a call without an exception record does not use
  // up the one report.
  if (ep && ep->ExceptionRecord && !written.exchange(true)) {
    const size_t n = reportText(ep->ExceptionRecord, infoFn, reportBuf, sizeof reportBuf);
    HANDLE f = CreateFileW(reportPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD done = 0;
      WriteFile(f, reportBuf, (DWORD)n, &done, nullptr);
      CloseHandle(f);
    }
  }
  LONG result = EXCEPTION_CONTINUE_SEARCH;
  // The next filter decides the result. The busy mark is still set, so if that filter calls back
  // into this one, the inner call returns at once instead of going round in a loop.
  if (LPTOP_LEVEL_EXCEPTION_FILTER next = chained.load()) result = next(ep);
  if (tls) TlsSetValue(busySlot, nullptr);
  return result;
}
}  // namespace crash
