#include "U_Memory.h"

#include <malloc.h>

void Tune_Allocator() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
