// An XInput-named module beside the test program: the layer imports its
// functions by ordinal; it imports a keyboard function itself, which the scan
// must leave alone.
#include <windows.h>

extern "C" void* __imp_GetAsyncKeyState;

extern "C" {
DWORD XInputGetState(DWORD, void*) { return ERROR_DEVICE_NOT_CONNECTED; }
DWORD Ord2(DWORD, void*) { return ERROR_DEVICE_NOT_CONNECTED; }
DWORD Ord3(DWORD, void*) { return ERROR_DEVICE_NOT_CONNECTED; }
DWORD Ord4(DWORD, DWORD, void*) { return ERROR_DEVICE_NOT_CONNECTED; }
DWORD Ord5(DWORD) { return 5; }
DWORD Ord100(DWORD, void*) { return ERROR_DEVICE_NOT_CONNECTED; }
void** xinputKeySlot() { return GetAsyncKeyState(0) ? &__imp_GetAsyncKeyState : &__imp_GetAsyncKeyState; }
}
