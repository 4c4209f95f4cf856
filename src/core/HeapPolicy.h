#pragma once

namespace zarvo::HeapPolicy {

// Has the C library hand blocks of 128 KB and more straight back to the system when they are
// freed, for the rest of the run. Call once, first thing in main(). Does nothing where the C
// library is not glibc.
void keepLargeBlocksOutOfTheHeap();

// Hands the free pages of every heap back to the system. Call after a large read whose
// temporaries are gone (such as every draft decoded again to find the few that changed): small
// blocks freed between ones that live on stay resident otherwise, and no later allocation of
// this size may come to reuse them. Takes each heap's lock in turn; call it off the GUI thread
// where it can. Does nothing where the C library is not glibc.
void returnFreedMemory();

} // namespace zarvo::HeapPolicy
