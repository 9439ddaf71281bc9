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
constexpr uint32_t kFlowHash = 0x08D17348, kFlowRecords = 22720, kFlowFirst = 0x2000;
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

// ---- The story flow world (flowworld.cpp) ----
// Modules every root program imports besides the flow program: the story's
// content module, the second story module and the set program (the flow
// program imports the set program and the content module too).
constexpr uint32_t kContentHash = 0x17CA1D94, kContentRecords = 4900, kContentFirst = 0x10000;
constexpr uint32_t kStoryHash = 0x0E8E47D1, kStoryRecords = 16, kStoryFirst = 0x12000;
constexpr uint32_t kSetHash = 0xB6CB0CEB, kSetRecords = 8710, kSetFirst = 0x13000;
// Where the fallback copy of the flow program lies (its hash word at +0x10).
constexpr uint64_t kFallbackProgram = 0x550000000ull;

// Tokens of the flow program.
constexpr uint32_t kRunnerToken = 15749, kStateToken = 19552, kMemberToken = 14843, kControllerToken = 17881,
                   kBinderToken = 20563, kExecutorToken = 12027, kDescriptorToken = 15850, kDeferredToken = 22700,
                   kServiceToken = 7817, kStoreToken = 11823, kApplierToken = 3813, kApiToken = 3830;
// The stand-in's own tokens of the flow program: dictionaries, their entry
// arrays, a queue, a task, the api's context, a behaviour that is no content
// node, a completion listener list, a subscriber.
constexpr uint32_t kDictToken = 100, kEntriesToken = 101, kQueueToken = 102, kTaskToken = 103,
                   kApiContextToken = 104, kOtherBehaviourToken = 105, kListenersToken = 106,
                   kSubscriberToken = 107;
// Tokens of the content module: the behaviour (record key below), the
// controller's member, the result data types, a data type that takes no result.
constexpr uint32_t kBehaviourToken = 4883, kControllerMemberToken = 3869, kNoResultDataToken = 1000;
constexpr uint64_t kBehaviourKey = 0xC9B96DA99E566EC4ull;
constexpr uint32_t kDataTokens[5] = {1316, 2293, 537, 1430, 4424};
// The set program: the set type (record key, record +0x6C i32 >= 0 while the
// machine uses it) and the comparer's type.
constexpr uint32_t kSetToken = 8699, kComparerToken = 100;
constexpr uint64_t kSetKey = 0xCA428A12394DDACCull;
constexpr uint64_t kRecordSubstitute = 0x6C;

// Script functions.
constexpr uint32_t kIsRunning = 0x38B3ED, kStartFlow = 0x38B381, kStopFlow = 0x38B3B8, kPostNodeEvent = 0x6E49F6,
                   kJump = 0x7BC90E, kComparerMaker = 0x3426C, kAdd = 0x1EFC10, kResultHandler = 0x14823C;
// Natives of a node pass.
constexpr uint64_t kF704 = 0xF7049FB4CE6EA969ull, kB348 = 0xB3482A05B38622A2ull, kD247 = 0xD247C0815238CA93ull;

// Objects (offsets).
constexpr uint64_t kRunnerState = 0x08, kRunnerTicking = 0x20, kRunnerSize = 0x40;
constexpr uint64_t kStateMember = 0x10, kStateActive = 0x18, kStateFinished = 0x20, kStateSize = 0x40;
constexpr uint64_t kCtlApi = 0x08, kCtlRunner = 0x10, kCtlMember = 0x20, kCtlBusy = 0x38, kCtlByte57 = 0x39,
                   kCtlByte58 = 0x3A, kCtlSize = 0x48;
constexpr uint64_t kApiContext = 0x38, kApiSize = 0x48;
constexpr uint64_t kBinderRunner = 0x08, kBinderExecutor = 0x10, kBinderSize = 0x20;
constexpr uint64_t kExecutorNodes = 0x28, kExecutorSize = 0x38;
constexpr uint64_t kDescriptorNode = 0x08, kDescriptorSize = 0x18;
constexpr uint64_t kBehNode = 0x08, kBehDeferred = 0x10, kBehListeners = 0x50, kBehGuid = 0x58, kBehData = 0x70,
                   kBehResult = 0x78, kBehListening = 0x7E, kBehaviourSize = 0x80;
constexpr uint64_t kDeferredSubscriber = 0x10, kDeferredSize = 0x20;
constexpr uint64_t kServiceDirty = 0x08, kServiceStore = 0x18, kServiceQueue = 0x20, kServiceInFlight = 0x40,
                   kServiceDisposed = 0x44, kServiceSize = 0x48;
constexpr uint64_t kStoreLoaded = 0x24, kStoreSize = 0x30;
constexpr uint64_t kQueueCount = 0x18, kQueueSize = 0x20;
constexpr uint64_t kApplierRequiresUpdate = 0x08, kApplierJob = 0x28, kApplierSize = 0x30;
constexpr uint64_t kSetFirstWord = 0x08, kSetComparer = 0x18;

// Dictionaries: the type record's u32 at +52 is 0x8000004A; the dictionary
// holds its entries array at +0x10 and its i32 count at +0x18; the entries
// array holds its u32 entry size at +0x10 and its entries from +0x28; an
// entry whose first i32 is negative is free.
//
// Decision on the node dictionary (the executor's +0x28): its key offset
// byte (+0x29) and value offset u16 (+0x2C) are fields of the DICTIONARY
// OBJECT itself, beside its +0x10 entries pointer and +0x18 count, not of
// its entries array (whose entries begin at +0x28), so reading them never
// overlaps the first entry. The stand-in's node dictionary puts the key at
// +0x0C and the value (descriptor, then behaviour) at +0x18 of 40-byte
// entries, so a reader that assumes the active-node layout goes wrong.
// The active-node dictionary: key at +8, value at +16 of 24-byte entries.
constexpr uint32_t kDictTypeWord = 0x8000004A;
constexpr uint64_t kDictTypeWordAt = 52;
constexpr uint64_t kDictEntries = 0x10, kDictCount = 0x18, kDictKeyOffset = 0x29, kDictValueOffset = 0x2C,
                   kDictSize = 0x30;
constexpr uint64_t kEntriesSizeWord = 0x10, kEntriesFirst = 0x28;
constexpr uint32_t kActiveEntrySize = 24, kActiveKey = 8, kActiveValue = 16;
constexpr uint32_t kNodeEntrySize = 40, kNodeKey = 0x0C, kNodeValue = 0x18;
}  // namespace smlayout
