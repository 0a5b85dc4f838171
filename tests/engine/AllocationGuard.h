// Counts heap allocations and frees made by the current thread while a guard
// is alive. The test binary replaces the global operator new and delete for
// this (AllocationGuard.cpp).

#pragma once

namespace enginetest
{
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    long allocations() const;
    long frees() const;
};
}  // namespace enginetest
