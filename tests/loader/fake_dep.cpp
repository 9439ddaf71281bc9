// A library the dependent fake hook imports; it must be found beside that hook.
#include <windows.h>

extern "C" __declspec(dllexport) int fakeDepValue() { return 4711; }
