// The fixture addon built as C++: its faults include a throw nobody catches.
#include "addon_fixture.c"
