/*
 * Counts the current thread's heap allocations and frees by replacing every global operator new
 * and delete with versions that route to Allocate, AllocateAligned and Release. The counters and
 * the armed flag are thread_local, so allocations made by other threads never show up in a guard's
 * numbers. Constructing a guard zeroes both counters and arms counting; destroying it disarms but
 * leaves the totals as they were.
 */
#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
// Read by every replaced operator; set only by the guard's constructor and destructor.
thread_local bool armed = false;
thread_local long allocationCount = 0;
thread_local long freeCount = 0;

void* Allocate(std::size_t size)
{
    if (armed)
        ++allocationCount;
    // A zero-byte request still gets its own non-null block, as operator new must return a
    // distinct pointer each time.
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (armed)
        ++allocationCount;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // std::aligned_alloc needs a size that is a whole multiple of the alignment, so the size is
    // rounded up: 10 bytes at alignment 16 becomes (10 + 15) / 16 × 16 = 16.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}

void Release(void* p) noexcept
{
    // Deleting null is allowed and is not counted as a free.
    if (p == nullptr)
        return;
    if (armed)
        ++freeCount;
    std::free(p);
}
}  // namespace

namespace enginetest
{
AllocationGuard::AllocationGuard()
{
    allocationCount = 0;
    freeCount = 0;
    armed = true;
}

AllocationGuard::~AllocationGuard()
{
    armed = false;
}

long AllocationGuard::allocations() const
{
    return allocationCount;
}

long AllocationGuard::frees() const
{
    return freeCount;
}
}  // namespace enginetest

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
// The nothrow forms reuse the throwing path and turn its std::bad_alloc into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    Release(p);
}
