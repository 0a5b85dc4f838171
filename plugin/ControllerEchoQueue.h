#pragma once
// A bounded, lock-free queue of 3-byte MIDI controller messages with many
// producers and one consumer.
//
// Producers: any thread (parameter changes on the audio thread and on the
// message thread, the engine rebuild in prepareToPlay). push() never blocks
// and never allocates.
// Consumer: the audio callback only. pop() never blocks and never allocates.
//
// Each cell carries a sequence number that tells producers and the consumer
// whose turn it is, so a message is published whole or not at all. When the
// queue is full (only reachable while nothing drains it for a long time,
// for example during a long host bypass) push() refuses the newest message.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class ControllerEchoQueue
{
public:
    static constexpr size_t capacity = 8192; // a power of two

    struct Message
    {
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
    };

    ControllerEchoQueue() noexcept
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    ControllerEchoQueue (const ControllerEchoQueue&) = delete;
    ControllerEchoQueue& operator= (const ControllerEchoQueue&) = delete;

    // Any thread. False when the queue is full.
    bool push (Message message) noexcept
    {
        size_t position = enqueuePosition.load (std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[position & mask];
            const size_t sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);
            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.packed.store (pack (message), std::memory_order_relaxed);
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    // Consumer thread only. False when nothing is published yet.
    bool pop (Message& message) noexcept
    {
        const size_t position = dequeuePosition.load (std::memory_order_relaxed);
        Cell& cell = cells[position & mask];
        const size_t sequence = cell.sequence.load (std::memory_order_acquire);
        if (sequence != position + 1)
            return false;
        message = unpack (cell.packed.load (std::memory_order_relaxed));
        cell.sequence.store (position + capacity, std::memory_order_release);
        dequeuePosition.store (position + 1, std::memory_order_relaxed);
        return true;
    }

    // Consumer thread only: drops everything published so far.
    void clear() noexcept
    {
        Message ignored;
        while (pop (ignored)) {}
    }

    // Approximate when producers are active; exact when they are quiet.
    size_t size() const noexcept
    {
        return enqueuePosition.load (std::memory_order_acquire) - dequeuePosition.load (std::memory_order_acquire);
    }

private:
    static constexpr size_t mask = capacity - 1;
    static_assert ((capacity & mask) == 0, "capacity must be a power of two");

    static uint32_t pack (Message m) noexcept
    {
        return static_cast<uint32_t> (m.status) | (static_cast<uint32_t> (m.data1) << 8) | (static_cast<uint32_t> (m.data2) << 16);
    }

    static Message unpack (uint32_t packed) noexcept
    {
        return { static_cast<uint8_t> (packed), static_cast<uint8_t> (packed >> 8), static_cast<uint8_t> (packed >> 16) };
    }

    struct alignas (16) Cell
    {
        std::atomic<size_t> sequence { 0 };
        std::atomic<uint32_t> packed { 0 };
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
};
