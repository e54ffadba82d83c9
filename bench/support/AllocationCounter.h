// Counts every heap allocation of a benchmark program (operator new goes
// through malloc). Include it in exactly one source file of the program.
#pragma once

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_calloc(size_t, size_t);

namespace bench {
inline std::atomic<long> allocationCount(0);
}  // namespace bench

extern "C" void* malloc(size_t n) {
    bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* realloc(void* p, size_t n) {
    bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
extern "C" void* calloc(size_t n, size_t m) {
    bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
