// A module in the layer's folder importing the XInput-named module's
// functions by ordinals 2, 3, 4, 100 and 5.
#include <windows.h>

extern "C" {
__declspec(dllimport) DWORD Ord2(DWORD, void*);
__declspec(dllimport) DWORD Ord3(DWORD, void*);
__declspec(dllimport) DWORD Ord4(DWORD, DWORD, void*);
__declspec(dllimport) DWORD Ord5(DWORD);
__declspec(dllimport) DWORD Ord100(DWORD, void*);
extern void* __imp_Ord2;
extern void* __imp_Ord3;
extern void* __imp_Ord4;
extern void* __imp_Ord5;
extern void* __imp_Ord100;

// The import slot of one ordinal, null for others.
__declspec(dllexport) void** layerSlot(int ordinal) {
  switch (ordinal) {
    case 2: return &__imp_Ord2;
    case 3: return &__imp_Ord3;
    case 4: return &__imp_Ord4;
    case 5: return &__imp_Ord5;
    case 100: return &__imp_Ord100;
    default: return nullptr;
  }
}

// Calls each import once so the linker keeps them.
__declspec(dllexport) DWORD layerCall() { return Ord2(0, nullptr) + Ord3(0, nullptr) + Ord4(0, 0, nullptr) + Ord5(0) + Ord100(0, nullptr); }
}

// The marker text of a layer's own PlayStation reader, in read-only data.
__declspec(dllexport) const char* layerMarker = "PlayStation pad connected";
