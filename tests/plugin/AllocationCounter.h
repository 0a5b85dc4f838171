#pragma once
// Counts heap allocations made on threads that are inside a CountingScope.
// A test program that links AllocationCounter.cpp replaces the global
// allocation functions (operator new, and in plain builds the C allocator),
// so link it only into programs of their own.

namespace allocationcounter
{
// While alive, allocations on the current thread are counted.
class CountingScope
{
public:
    CountingScope();
    ~CountingScope();
    CountingScope (const CountingScope&) = delete;
    CountingScope& operator= (const CountingScope&) = delete;
};

// One heap allocation (and its release) that the compiler cannot remove:
// the known-bad case that shows a counter works.
void allocateDeliberately();

// Allocations counted since the last reset, over all threads.
long count();
void reset();
} // namespace allocationcounter
