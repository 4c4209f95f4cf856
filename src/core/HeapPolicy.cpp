#include "core/HeapPolicy.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarvo::HeapPolicy {

void keepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // glibc starts by mapping blocks of 128 KB and more on their own, but raises that threshold
    // to the size of every such block freed (up to 32 MB). After the first large list is let
    // go, lists of drafts, files read whole and rebuilt view rows come from the heap instead,
    // and once freed they stay resident in holes between longer-lived allocations for the rest
    // of the run. A fixed threshold keeps them mapped and returned when freed.
    (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

} // namespace zarvo::HeapPolicy
