// The addon header as C++, in the orders header_check.c is built in.
#include "header_check.c"
