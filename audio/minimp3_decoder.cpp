// The minimp3 decoder's implementation, compiled once for the whole program.
#define MINIMP3_IMPLEMENTATION
#include <minimp3.h>
