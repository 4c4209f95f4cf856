#pragma once

namespace zarvo::HeapPolicy {

// Has the C library hand blocks of 128 KB and more straight back to the system when they are
// freed, for the rest of the run. Call once, first thing in main(). Does nothing where the C
// library is not glibc.
void keepLargeBlocksOutOfTheHeap();

} // namespace zarvo::HeapPolicy
