// One copy of the menu per game: the copies meet in a shared record named
// after the process; the first claims the game, the others wait. The owner
// scans the process's modules now and then.
#pragma once

#include <cstdint>
#include <string>

namespace instance {

// The shared record, 544 bytes, little-endian.
struct SharedBlock {
  volatile int64_t owner;       // token of the copy that runs the game; 0 nobody
  volatile int64_t heartbeat;   // the owner adds 1 a frame, each takeover 1
  volatile int64_t handOvers;   // successful takeovers, the first claim included
  wchar_t ownerPath[260];       // NUL-terminated, at most 259 characters
};
static_assert(sizeof(SharedBlock) == 544, "the shared record is 544 bytes");

// The text a copy with this check carries in its read-only data.
extern const char kMarker[];

constexpr int kTakeOverChecks = 45;

// Returns once this copy owns the game (waiting frame by frame while another
// live copy owns it), or at once without shared memory. Always true.
bool claim();
// Once a frame; false when another copy took the game over.
bool heartbeat(double now);
// Gives the game up and closes the shared memory.
void release();
bool anotherCopyOwns();
void scanModulesNow();
std::string statusText();

// "Local\Lumicade.Instance.<process id>".
std::wstring recordName();
// Tests: the record's name in place of recordName() (empty: that one again),
// and the module scan's schedule back to its start.
void useRecordNameForTests(const std::wstring& name);
// Tests: the module scan forgets the modules it saw, as the next copy starts.
void forgetSeenForTests();

// Helpers of the scan.
std::string fileNameOf(const std::wstring& path);
std::wstring folderOf(const std::wstring& path);
// 0 not a copy of the menu, 1 a copy without this check, 2 one with it.
int markerKind(const void* moduleBase);
// Whether needle occurs in the size bytes at data.
bool findBytes(const unsigned char* data, size_t size, const char* needle);

}  // namespace instance
