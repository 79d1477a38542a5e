#pragma once
// Both sides of every comparison run in one process with the same
// allocator settings: glibc's heap trimming off and large blocks from the
// heap instead of fresh mappings (otherwise memory goes back to the system
// between iterations, and whichever side allocates next pays for the page
// faults of taking it again: on this machine they dominate large sorts).
#include <QtGlobal>
#include <malloc.h>

namespace qir::bench {

inline const char* kAllocatorNote =
    "glibc M_TRIM_THRESHOLD=1GiB, M_MMAP_THRESHOLD=512MiB, M_TOP_PAD=64MiB for every side";
inline void equalAllocator() {
    if (qEnvironmentVariableIsSet("QIR_BENCH_DEFAULT_MALLOC")) return;
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}

} // namespace qir::bench
