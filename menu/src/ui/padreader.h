// The HID pad reader's shared state: the seen-pad list, the message queue,
// the logged-once list and the flags shared with the reader thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ui/padstate.h"

namespace pads {

struct SeenPad {
  int device;
  int kind;
  PadState state;
  uint64_t lastReport;
};

// Guards the seen-pad list, the message queue and the logged-once list.
std::mutex& readerLock();
std::vector<SeenPad>& seenPads();

void queueMessage(const std::string& text);
std::vector<std::string> takeMessages();
bool firstTime(const std::wstring& key);

// Notes a request now and starts the reader when it isn't running (once a
// start failed or a stop was asked, never again this load).
void requestReader(uint64_t now);
bool readerRunning();
int openDeviceCount();
// Whether the last probe found an XInput pad (user 0 to 3 answering).
bool xinputPadConnected();
void stopReader();

DWORD WINAPI readerThread(LPVOID module);

}  // namespace pads
