// The stand-in's script machine layout: the known build's offsets and the
// stand-in's own programs, tokens and keys. One table for the stand-in and
// the tests.
#pragma once
#include <cstdint>

namespace smlayout {
// The game's TLS block of a script thread (in the TLS array at TEB+0x58).
constexpr uint64_t kTlsBlockSize = 0x1480;
constexpr uint64_t kTlsPool = 0x1470;    // HandlePool*
constexpr uint64_t kTlsThread = 0x1478;  // current ScriptThread*

// ScriptThread.
constexpr uint64_t kThreadTable = 0x00;  // function table; entry 4 (+0x20) gives the current program
constexpr uint64_t kThreadTableProgram = 0x20;
constexpr uint64_t kThreadContext = 0x08;  // script_call reads its +0x348
constexpr uint64_t kThreadContextSize = 0x400;
constexpr uint64_t kThreadCallState = 0x10;
constexpr uint64_t kThreadRoot = 0x20;
constexpr uint64_t kThreadSize = 0x100;

// ScriptProgram.
constexpr uint64_t kProgramHash = 0x10;
constexpr uint64_t kProgramTypes = 0x30;
constexpr uint64_t kProgramRangeCount = 0x144;
constexpr uint64_t kProgramRanges = 0x148;
constexpr uint64_t kProgramSize = 0x200;

// TypeRange (24 bytes) and TypeRecord (136 bytes).
constexpr uint64_t kRangeSize = 24;
constexpr uint64_t kRangeModule = 0, kRangeHash = 8, kRangeFirst = 16, kRangeEnd = 20;
constexpr uint64_t kRecordSize = 136;
constexpr uint64_t kRecordKey = 16, kRecordToken = 0x1C, kRecordModule = 0x50;

// HandlePool and its entries; a handle is (entry index << 4) | (GC count & 0xF).
constexpr uint64_t kPoolEntries = 0x1610;
constexpr uint64_t kPoolGcCount = 0x1618;  // the stand-in's own: collections so far
constexpr uint64_t kPoolEntrySize = 0x161C;
constexpr uint64_t kPoolCollections = 0x3978;  // u32: collections so far, where the hook reads them
constexpr uint64_t kPoolSize = 0x3980;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kEntryCount = 1024;  // the entries end where their allocation does
constexpr uint64_t kEntryTag = 0x40ull << 56;

// Heap objects: the header word is the type record's address with tag bits on top.
constexpr uint64_t kHeaderTag = 0x80ull << 56;
constexpr uint64_t kSpaceSize = 0x200000;  // young and old space, one allocation each

// TaskObject.
constexpr uint64_t kTaskState = 0x12, kTaskError = 0x20, kTaskResult = 0x28, kTaskSize = 0x60;
constexpr uint8_t kTaskDone = 5;

// PinRecord: 32 bytes, u32 handle first; the stand-in keeps the object at +8.
constexpr uint64_t kPinSize = 32;

// The task library module and its records.
constexpr uint32_t kTaskLibHash = 0x7A5C11B0;
constexpr uint32_t kTaskLibRecords = 12;
constexpr uint32_t kPedRecord = 4, kVehicleRecord = 5, kObjectRecord = 6, kGiveRecord = 7;
constexpr uint64_t kPedKey = 0x50C400F33D4A0D55ull;
constexpr uint64_t kVehicleKey = 0xB160382E3F59FF92ull;
constexpr uint64_t kObjectKey = 0x5A67CA801EB43EC7ull;
constexpr uint64_t kGiveKey = 0x8DD851918FCDCCA4ull;
// An old-space object of record 9 whose +0x40 refers to a young-space object of record 10.
constexpr uint32_t kHolderRecord = 9, kHeldRecord = 10;
constexpr uint32_t kHolderRef = 0x40;

// A filler module every program imports first.
constexpr uint32_t kCoreLibHash = 0x0C0AE11B;
constexpr uint32_t kCoreLibRecords = 40;

// Script programs, one per script thread: its name hash and the first token of
// the task library in it (the core library starts at token 1).
struct ProgramPlan {
  int32_t thread;
  uint32_t hash;
  uint32_t taskFirst;
};
constexpr ProgramPlan kPrograms[] = {{12, 0x5C12A001, 200}, {7, 0x5C07A002, 300}, {3, 0x5C03A003, 100}};
constexpr uint32_t kCoreFirst = 1;

// The cheat program and the story's flow program, imported by every program.
constexpr uint32_t kCheatHash = 0xC3607FD5, kCheatRecords = 830, kCheatFirst = 0x1000;
constexpr uint32_t kCheatMenuToken = 829, kCheatMenuRef = 0x248, kCheatMenuSize = 0x260;
constexpr uint32_t kCashFunction = 0x40FF1;
constexpr uint32_t kFlowHash = 0x08D17348, kFlowRecords = 14018, kFlowFirst = 0x2000;
constexpr uint32_t kCheatFlowTokens[2] = {422, 14017};

// The phone's app list: list +0x08 items, +0x10 u32 count, +0x14 u32 changes;
// items +0x08 u32 capacity, elements from +0x28; element +0x08 its record;
// record +0x08 app id, +0x10 value, +0x18 a word the list's tiles share.
constexpr uint32_t kPhoneHash = 0x9A0E1CC5, kPhoneFirst = 0x8000;
constexpr uint32_t kPhoneListRecord = 0, kPhoneItemsRecord = 1, kPhoneElementRecord = 2, kPhoneTileRecord = 3,
                   kPhoneUiRecord = 4, kPhoneRecords = 5;
constexpr uint64_t kPhoneSlot = 0x80;  // the phone UI object's word that holds the list
constexpr uint64_t kPhoneNear = 0x38;  // the UI script's notices point this far past it
constexpr uint32_t kLastStandardTile = 0xA4FEB6F7;
constexpr uint64_t kUiNotice = 0x635B9DBEC306DF1Dull;
}  // namespace smlayout
