#pragma once
// Counts heap allocations and frees made on threads that are inside a
// CountingScope. A test program that links AllocationCounter.cpp replaces the
// global allocation functions (operator new and delete of every form, and in
// plain builds the C allocator), so link it only into programs of their own.
// A program that loads a plug-in module also exports them (AllocationHooks.list)
// so that the module's own calls reach them.

#include <vector>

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

// Allocations and frees counted since the last reset, over all threads.
long count();
long freeCount();
void reset();

// The return addresses of the first counted allocation calls since the last
// reset (at most 64), to name the code that allocated.
std::vector<void*> allocationCallers();

// Allocations and frees called from code in [begin, end) are not counted:
// a program hosting a plug-in leaves out its own. Set before counting starts.
void ignoreCallersIn (const void* begin, const void* end);
} // namespace allocationcounter
