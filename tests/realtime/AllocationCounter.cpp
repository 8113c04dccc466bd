// Counts every way this test binary reaches the heap.
//
// operator new and delete are replaced outright: the definitions below serve the whole process,
// shared libraries included. The C functions cannot be replaced like that beside a sanitizer
// runtime, which defines them itself, so this binary links with --wrap=malloc (and likewise for
// calloc, realloc, aligned_alloc, posix_memalign and free): the linker sends every call to malloc
// from an object linked into this executable to __wrap_malloc, and __real_malloc reaches whatever
// malloc the process has, glibc's or the shared ASan runtime's. The executable holds the tests,
// the plug-in's sources and JUCE's module code (a static library), so a HeapBlock, AudioBuffer or
// Array growing on the audio thread is seen. Calls that shared libraries make into the C library
// (libstdc++, fontconfig, glibc's own strdup) are not redirected and stay unseen.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

extern "C"
{
    void* __real_malloc (std::size_t size);
    void* __real_calloc (std::size_t count, std::size_t size);
    void* __real_realloc (void* block, std::size_t size);
    void* __real_aligned_alloc (std::size_t alignment, std::size_t size);
    int __real_posix_memalign (void** block, std::size_t alignment, std::size_t size);
    void __real_free (void* block);

    void* __wrap_malloc (std::size_t size);
    void* __wrap_calloc (std::size_t count, std::size_t size);
    void* __wrap_realloc (void* block, std::size_t size);
    void* __wrap_aligned_alloc (std::size_t alignment, std::size_t size);
    int __wrap_posix_memalign (void** block, std::size_t alignment, std::size_t size);
    void __wrap_free (void* block);
}

namespace
{
// Plain thread-locals of the executable: reaching them never allocates, even from inside malloc.
thread_local int countingDepth = 0;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t releaseCount = 0;

void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}

void noteRelease (const void* block) noexcept
{
    if (countingDepth > 0 && block != nullptr)
        ++releaseCount;
}

// The forms of operator new all end in the wrapped C functions, which do the counting.
void* allocateOrThrow (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* __wrap_malloc (std::size_t size)
{
    noteAllocation();
    return __real_malloc (size);
}
void* __wrap_calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __real_calloc (count, size);
}
void* __wrap_realloc (void* block, std::size_t size)
{
    noteAllocation();
    return __real_realloc (block, size);
}
void* __wrap_aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_aligned_alloc (alignment, size);
}
int __wrap_posix_memalign (void** block, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __real_posix_memalign (block, alignment, size);
}
void __wrap_free (void* block)
{
    noteRelease (block);
    __real_free (block);
}

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateOrThrow (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
// <new> declares the sized forms only where the compiler enables sized deallocation (clang 14
// does not), yet libraries built by another compiler still call them.
#if !__cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace tw::test
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startAllocations (allocationCount)
    , startReleases (releaseCount)
{
    ++countingDepth;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    --countingDepth;
}

std::size_t ScopedAllocationCounter::allocations() const noexcept
{
    return allocationCount - startAllocations;
}

std::size_t ScopedAllocationCounter::releases() const noexcept
{
    return releaseCount - startReleases;
}

} // namespace tw::test
