// The stand-in's script machine: TLS blocks of the script threads, script
// thread objects, programs with their type tables and imports, the handle
// pool and the two script heaps.
#pragma once
#include <cstdint>
#include <cstdio>

namespace machine {
// Builds programs, pool and heaps; sets the engine's space globals. Before any
// library loads. A program may lack the task library record at index
// cutRecord (0: none cut).
void start(uint32_t cutRecord = 0);
// Puts the calling OS thread's TLS block in place for script thread id.
void attachThread(int32_t id);
// The calling OS thread's TLS block (0 when it has none).
uint64_t tlsBlock();
// The program of the script thread running on the calling OS thread, or 0.
uint64_t callingProgram();
// The task library's record for module record index.
uint64_t taskRecord(uint32_t index);
uint64_t taskLib();
uint64_t program(int32_t thread);
uint64_t scriptThread(int32_t thread);
// The record that token selects in program, 0 when no range holds it.
uint64_t recordOf(uint64_t program, uint32_t token);

// A module of that many records whose import every program gains, at token
// first on (start-up, after start).
uint64_t addImport(uint32_t hash, uint32_t records, uint32_t first);
// The module of that hash as the programs import it (0 when none does, or
// while it is dropped); drops it from every program's imports / puts it back.
uint64_t importOf(uint32_t hash);
// Lending: every thread program's task range stops short of the create and
// give types, and the core library imports the whole task library (on), or
// both as they were (off); without a lender no import has them at all.
// With cut false the thread programs keep their own types beside the lender.
void importOnlyTasks(bool on, bool lender = true, bool cut = true);
void dropImport(uint32_t hash);
void restoreImport(uint32_t hash);

// A young-space object of that type record (header with tag bits), zeroed;
// 0 when the space is full.
uint64_t newObject(uint64_t record, uint64_t size);
bool inSpaces(uint64_t address);
// Young space used so far; rewindYoung clears everything made since that
// mark and hands the space out again (tests that rebuild a world).
uint64_t youngMark();
void rewindYoung(uint64_t mark);
uint64_t youngSpace();
uint64_t oldSpace();
uint64_t pool();
// A new handle for an object.
uint32_t newHandle(uint64_t object);
// The object a handle names now (0 when none); follows handles moved by a collection.
uint64_t objectOf(uint32_t handle);
uint32_t currentHandle(uint32_t handle);

// The engine's pin and unpin behaviour.
void pin(void* record, uint64_t object);
void unpin(void* record);
size_t pinned();
// Moves every pinned object to a new place and handle, and rewrites the pin records.
void collect();

void dump(FILE* f);
}  // namespace machine
