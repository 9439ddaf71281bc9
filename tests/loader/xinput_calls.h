// The loader's 13 XInput exports and a caller for each argument shape (test fixtures).
#pragma once
#include <windows.h>

#include <cstdint>

namespace xcalls {

enum class Shape { U32Ptr, U32U32Ptr, Bool, U32BytePtr, AudioIds, U32, U32U32U32Ptr };

struct Export {
  int ordinal;
  const char* name;  // null: exported by ordinal only
  Shape shape;
};

inline constexpr Export kExports[13] = {
    {2, "XInputGetState", Shape::U32Ptr},
    {3, "XInputSetState", Shape::U32Ptr},
    {4, "XInputGetCapabilities", Shape::U32U32Ptr},
    {5, "XInputEnable", Shape::Bool},
    {7, "XInputGetBatteryInformation", Shape::U32BytePtr},
    {8, "XInputGetKeystroke", Shape::U32U32Ptr},
    {10, "XInputGetAudioDeviceIds", Shape::AudioIds},
    {100, nullptr, Shape::U32Ptr},
    {101, nullptr, Shape::U32U32Ptr},
    {102, nullptr, Shape::U32},
    {103, nullptr, Shape::U32},
    {104, nullptr, Shape::U32Ptr},
    {108, nullptr, Shape::U32U32U32Ptr},
};

inline int argCount(Shape s) {
  switch (s) {
    case Shape::U32Ptr: return 2;
    case Shape::U32U32Ptr: return 3;
    case Shape::Bool: return 1;
    case Shape::U32BytePtr: return 3;
    case Shape::AudioIds: return 5;
    case Shape::U32: return 1;
    case Shape::U32U32U32Ptr: return 4;
  }
  return 0;
}

// Whether argument i of a shape is a pointer (else an integer of 32 bits, or a byte).
inline bool isPointer(Shape s, int i) {
  switch (s) {
    case Shape::U32Ptr: return i == 1;
    case Shape::U32U32Ptr: return i == 2;
    case Shape::Bool: return false;
    case Shape::U32BytePtr: return i == 2;
    case Shape::AudioIds: return i > 0;
    case Shape::U32: return false;
    case Shape::U32U32U32Ptr: return i == 3;
  }
  return false;
}

inline bool isByte(Shape s, int i) { return s == Shape::U32BytePtr && i == 1; }

// Calls fn with the first argCount(shape) values of a; a void function gives 0.
inline uint32_t call(FARPROC fn, Shape s, const uint64_t* a) {
  auto p = [&](int i) { return reinterpret_cast<void*>(a[i]); };
  auto u = [&](int i) { return static_cast<DWORD>(a[i]); };
  void* raw = reinterpret_cast<void*>(fn);
  switch (s) {
    case Shape::U32Ptr:
      return reinterpret_cast<DWORD(WINAPI*)(DWORD, void*)>(raw)(u(0), p(1));
    case Shape::U32U32Ptr:
      return reinterpret_cast<DWORD(WINAPI*)(DWORD, DWORD, void*)>(raw)(u(0), u(1), p(2));
    case Shape::Bool:
      reinterpret_cast<void(WINAPI*)(BOOL)>(raw)(static_cast<BOOL>(a[0]));
      return 0;
    case Shape::U32BytePtr:
      return reinterpret_cast<DWORD(WINAPI*)(DWORD, BYTE, void*)>(raw)(
          u(0), static_cast<BYTE>(a[1]), p(2));
    case Shape::AudioIds:
      return reinterpret_cast<DWORD(WINAPI*)(DWORD, void*, void*, void*, void*)>(raw)(
          u(0), p(1), p(2), p(3), p(4));
    case Shape::U32:
      return reinterpret_cast<DWORD(WINAPI*)(DWORD)>(raw)(u(0));
    case Shape::U32U32U32Ptr:
      return reinterpret_cast<DWORD(WINAPI*)(DWORD, DWORD, DWORD, void*)>(raw)(u(0), u(1), u(2),
                                                                             p(3));
  }
  return 0;
}

// One call as the recording stub saw it.
struct SeenCall {
  int ordinal;
  uint64_t args[5];
};

}  // namespace xcalls
