/*
 * Replaces the global operator new and delete in every form and, when no address or thread
 * sanitizer is compiled in, also glibc's malloc family. Each allocation or free made on a thread
 * inside a CountingScope then adds to a shared atomic counter. Every hook checks its own return
 * address with counts(), which looks at the thread-local flag and the ignored address range. It
 * then passes the request straight to glibc's __libc_ functions, or to std::malloc under
 * sanitizers, so an operator new never goes through the C hooks a second time. The first 64
 * counted allocations also store their caller for allocationCallers().
 */
#include "AllocationCounter.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 // Sanitizer builds bring their own malloc, so the C allocator is hooked only when neither
 // sanitizer macro is defined.
 #define OSTRILON_COUNT_C_ALLOCATOR 1
// glibc's own allocator, under the names we replace.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}
#endif

namespace
{
// Per thread, so a scope on one thread never counts another thread's allocations; the totals below
// are shared by all threads.
thread_local bool counting = false;
std::atomic<long> allocations { 0 };
std::atomic<long> frees { 0 };
// Slot i holds the caller of the i-th counted allocation since the last reset. From the 65th on,
// allocations still add to the count but their callers are not kept.
std::array<std::atomic<void*>, 64> callers {};
// A half-open range [ignoredBegin, ignoredEnd). While both are null, no caller is both >= null and
// < null, so nothing is ignored.
std::atomic<const void*> ignoredBegin { nullptr };
std::atomic<const void*> ignoredEnd { nullptr };

// Relaxed loads are enough here because the header asks for the range to be set before counting
// starts.
inline bool counts (const void* caller) noexcept
{
    return counting
        && ! (caller >= ignoredBegin.load (std::memory_order_relaxed) && caller < ignoredEnd.load (std::memory_order_relaxed));
}

inline void noteAllocation (void* caller) noexcept
{
    if (! counts (caller))
        return;
    // fetch_add returns the previous value, so the first counted allocation after a reset gets
    // slot 0. Index 64 and above only adds to the count.
    const auto index = (std::size_t) allocations.fetch_add (1, std::memory_order_relaxed);
    if (index < callers.size())
        callers[index].store (caller, std::memory_order_relaxed);
}

inline void noteFree (void* p, void* caller) noexcept
{
    // Freeing null is not counted, which matches free and delete doing nothing for it.
    if (p != nullptr && counts (caller))
        frees.fetch_add (1, std::memory_order_relaxed);
}

// The allocator underneath, reached without passing our C hooks again, so an
// operator new counts once.
#if OSTRILON_COUNT_C_ALLOCATOR
void* rawAllocate (std::size_t size) { return __libc_malloc (size == 0 ? 1 : size); }
// A size of zero is raised to one so that a successful request for nothing still yields a pointer;
// allocateOrThrow would take a null result for failure.
void* rawAllocateAligned (std::size_t size, std::size_t alignment) { return __libc_memalign (alignment, size == 0 ? 1 : size); }
void rawFree (void* p) { __libc_free (p); }
#else
void* rawAllocate (std::size_t size) { return std::malloc (size == 0 ? 1 : size); }
void* rawAllocateAligned (std::size_t size, std::size_t alignment)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 gives (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc (alignment, ((size == 0 ? 1 : size) + alignment - 1) / alignment * alignment);
}
void rawFree (void* p) { std::free (p); }
#endif

// The request is counted before it is tried, so a failing allocation that throws bad_alloc is
// counted as well.
void* allocateOrThrow (std::size_t size, void* caller)
{
    noteAllocation (caller);
    if (void* p = rawAllocate (size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment, void* caller)
{
    noteAllocation (caller);
    if (void* p = rawAllocateAligned (size, static_cast<std::size_t> (alignment)))
        return p;
    throw std::bad_alloc();
}

// The free is counted first and the memory released after it, whichever raw allocator supplied the
// block.
void release (void* p, void* caller) noexcept
{
    noteFree (p, caller);
    rawFree (p);
}
} // namespace

namespace allocationcounter
{
// The destructor clears the flag rather than restoring an earlier value, so ending an inner scope
// also stops counting for an enclosing one.
CountingScope::CountingScope() { counting = true; }
CountingScope::~CountingScope() { counting = false; }
long count() { return allocations.load(); }
long freeCount() { return frees.load(); }

void allocateDeliberately()
{
    // Writing to a volatile static keeps the compiler from removing either pair. Inside a scope
    // this adds two allocations and two frees in plain builds, but one of each under sanitizers,
    // where std::malloc is not hooked.
    static void* volatile sink = nullptr;
    sink = ::operator new (16);
    ::operator delete (sink);
    sink = std::malloc (16);
    std::free (sink);
}

// The caller slots are left as they are and are overwritten as new allocations are counted.
void reset()
{
    allocations = 0;
    frees = 0;
}

void ignoreCallersIn (const void* begin, const void* end)
{
    ignoredBegin = begin;
    ignoredEnd = end;
}

std::vector<void*> allocationCallers()
{
    std::vector<void*> result;
    // Limited by the current count, so slots left over from before a reset, beyond the present
    // count, are never returned.
    const auto counted = (std::size_t) allocations.load();
    for (std::size_t i = 0; i < counted && i < callers.size(); ++i)
        result.push_back (callers[i].load());
    return result;
}
} // namespace allocationcounter

// A GCC and Clang builtin. Inside each hook it gives the address in the code that called the hook,
// which is what the ignored range and the caller slots compare.
#define OSTRILON_CALLER __builtin_return_address (0)

void* operator new (std::size_t size) { return allocateOrThrow (size, OSTRILON_CALLER); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, OSTRILON_CALLER); }
// The nothrow forms count the request and pass on a null result instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation (OSTRILON_CALLER);
    return rawAllocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation (OSTRILON_CALLER);
    return rawAllocate (size);
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, OSTRILON_CALLER); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, OSTRILON_CALLER); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation (OSTRILON_CALLER);
    return rawAllocateAligned (size, static_cast<std::size_t> (alignment));
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation (OSTRILON_CALLER);
    return rawAllocateAligned (size, static_cast<std::size_t> (alignment));
}
// Every delete form, sized or aligned, goes through release. Blocks from rawAllocate and
// rawAllocateAligned are both given back with the same raw free.
void operator delete (void* p) noexcept { release (p, OSTRILON_CALLER); }
void operator delete[] (void* p) noexcept { release (p, OSTRILON_CALLER); }
void operator delete (void* p, std::size_t) noexcept { release (p, OSTRILON_CALLER); }
void operator delete[] (void* p, std::size_t) noexcept { release (p, OSTRILON_CALLER); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p, OSTRILON_CALLER); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p, OSTRILON_CALLER); }
void operator delete (void* p, std::align_val_t) noexcept { release (p, OSTRILON_CALLER); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p, OSTRILON_CALLER); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p, OSTRILON_CALLER); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p, OSTRILON_CALLER); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, OSTRILON_CALLER); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, OSTRILON_CALLER); }

#if OSTRILON_COUNT_C_ALLOCATOR
// Plain builds also watch the C allocator, which JUCE and the C++ runtime use.
// Sanitizer builds keep their own allocator and count operator new only.
extern "C"
{
void* malloc (std::size_t size)
{
    noteAllocation (OSTRILON_CALLER);
    return __libc_malloc (size);
}
void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation (OSTRILON_CALLER);
    return __libc_calloc (count, size);
}
void* realloc (void* p, std::size_t size)
{
    // Counted as one allocation plus a free of p. Because noteFree skips null, realloc(nullptr, n)
    // counts as an allocation only.
    noteAllocation (OSTRILON_CALLER);
    noteFree (p, OSTRILON_CALLER);
    return __libc_realloc (p, size);
}
void free (void* p)
{
    noteFree (p, OSTRILON_CALLER);
    __libc_free (p);
}
void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation (OSTRILON_CALLER);
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation (OSTRILON_CALLER);
    return __libc_memalign (alignment, size);
}
int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation (OSTRILON_CALLER);
    *result = __libc_memalign (alignment, size);
    // Returns ENOMEM when glibc's memalign gives null and zero otherwise; the alignment is passed
    // to glibc unchecked.
    return *result == nullptr ? 12 /* ENOMEM */ : 0;
}
}
#endif
