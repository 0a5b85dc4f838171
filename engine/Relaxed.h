// Relaxed.h - a single value shared between threads without ordering.
//
// The engine's coefficients, gains and targets are written by SetParameter
// (any thread) and read by the per-sample code (audio thread). Each one is an
// independent 32-bit value: a step that sees part of a parameter change is
// fine, but the accesses must not be data races. Relaxed<T> wraps a lock-free
// std::atomic<T> and uses memory_order_relaxed for every access, which on
// x86-64 compiles to the same plain loads and stores as a bare float or int.
//
// It converts implicitly to T and assigns from T, so formulas read as they
// would with plain members; the arithmetic itself is done on T.

#pragma once

#include <atomic>

template <typename T>
class Relaxed
{
public:
    constexpr Relaxed() noexcept : value(T{}) {}
    constexpr Relaxed(T initial) noexcept : value(initial) {}  // NOLINT: implicit on purpose

    Relaxed(const Relaxed&) = delete;
    Relaxed& operator=(const Relaxed&) = delete;

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value.store(v, std::memory_order_relaxed); }

    operator T() const noexcept { return load(); }  // NOLINT: implicit on purpose
    Relaxed& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }

private:
    std::atomic<T> value;
    static_assert(std::atomic<T>::is_always_lock_free,
                  "shared engine values must be lock-free atomics");
};
