// Runs the UI-store search as a program of its own (its file name matters):
// probe <start folder> <result file>; writes the result in UTF-8.
#include <windows.h>

#include <string>

#include "hook/overlay/gamedir.h"
#include "testfiles.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring found = gamedir::findUiStore(argv[1]);
  std::string text;
  for (wchar_t c : found) text += c < 128 ? (char)c : '?';
  return testfiles::writeFile(argv[2], text) ? 0 : 1;
}
