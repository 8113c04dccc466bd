#pragma once

#include <cstddef>

namespace tw::test
{
/** Counts the heap allocations and releases made on the calling thread while an instance is alive:
    operator new and delete in all their forms, and malloc, calloc, realloc, aligned_alloc,
    posix_memalign and free as called from code linked into this executable. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    /** Calls that may take memory from the heap (a realloc counts as one). */
    [[nodiscard]] std::size_t allocations() const noexcept;

    /** Blocks handed back to the heap (releasing a null pointer is not counted). */
    [[nodiscard]] std::size_t releases() const noexcept;

private:
    std::size_t startAllocations, startReleases;
};

} // namespace tw::test
