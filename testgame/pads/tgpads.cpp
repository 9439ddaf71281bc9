// A stand-in for the system's xinput1_4.dll behind the loader (Wine gives no
// pad): XInputGetState answers from pad states the stand-in game scripts.
#include <windows.h>
#include <xinput.h>

namespace {
struct User {
  LONG connected;
  LONG packet;
  XINPUT_GAMEPAD pad;
};
User users[4] = {};
SRWLOCK lock = SRWLOCK_INIT;
}  // namespace

extern "C" {
__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE* state) {
  if (user >= 4) return ERROR_BAD_ARGUMENTS;
  AcquireSRWLockShared(&lock);
  const bool on = users[user].connected != 0;
  if (on && state) {
    state->dwPacketNumber = (DWORD)users[user].packet;
    state->Gamepad = users[user].pad;
  }
  ReleaseSRWLockShared(&lock);
  return on ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

// Test control: user's pad connected with this state, or disconnected (null pad).
__declspec(dllexport) void tgpadsSet(DWORD user, const XINPUT_GAMEPAD* pad) {
  if (user >= 4) return;
  AcquireSRWLockExclusive(&lock);
  users[user].connected = pad != nullptr;
  if (pad) users[user].pad = *pad;
  ++users[user].packet;
  ReleaseSRWLockExclusive(&lock);
}
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
