#include "system/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv::system {

void keepfreedmemory()
{
#if defined(__GLIBC__)
    // Blocks up to 64 MB come from the heap, and up to 256 MB of free heap top stays with us;
    // larger tables still map their own pages and give them back when freed.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace kv::system
