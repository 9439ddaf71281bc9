// Menu registry (filled in by the menu registry service).
#include "menureg.h"

namespace menureg {
void removeModule(HMODULE) {}
}  // namespace menureg
