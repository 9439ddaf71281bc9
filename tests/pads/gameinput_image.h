// A small game image whose import table takes GameInputCreate by name from
// GameInput.dll, bound to the test's own scripted create.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace padsfx {
// The caller owns the returned block and frees it with VirtualFree and MEM_RELEASE.
inline uint8_t* makeGameInputImage(HRESULT(__stdcall* create)(void**)) {
  // Fresh pages are zeroed, which supplies the null entries ending both thunk lists below.
  auto* b = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x3000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  reinterpret_cast<IMAGE_DOS_HEADER*>(b)->e_magic = IMAGE_DOS_SIGNATURE;
  reinterpret_cast<IMAGE_DOS_HEADER*>(b)->e_lfanew = 0x40;
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(b + 0x40);
  nt->Signature = IMAGE_NT_SIGNATURE;
  nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
  nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  nt->OptionalHeader.SizeOfImage = 0x3000;
  std::strcpy(reinterpret_cast<char*>(b + 0x1000), "GameInput.dll");
  // Descriptor fields are offsets from b: names are looked up through 0x1200, and the bound
  // pointer sits at 0x1400.
  auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(b + 0x1040);
  desc->OriginalFirstThunk = 0x1200;
  desc->Name = 0x1000;
  desc->FirstThunk = 0x1400;
  // Name follows the 2-byte Hint, so the text starts at 0x1302 while the thunk holds 0x1300.
  std::strcpy(reinterpret_cast<char*>(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(b + 0x1300)->Name), "GameInputCreate");
  *reinterpret_cast<uint64_t*>(b + 0x1200) = 0x1300;
  *reinterpret_cast<void**>(b + 0x1400) = reinterpret_cast<void*>(create);
  // Size covers two descriptors: the second, left zero, ends the list.
  nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {0x1040, 2 * sizeof(IMAGE_IMPORT_DESCRIPTOR)};
  return b;
}
}  // namespace padsfx
