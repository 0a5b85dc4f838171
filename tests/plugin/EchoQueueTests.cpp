// The controller-echo queue: order, capacity, and two producers against one
// consumer without loss or tearing.

#include "ControllerEchoQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Fills the queue to capacity with controller messages whose two data bytes hold the index in
// 7-bit halves. For example, i = 200 gives data1 = 200 & 0x7F = 72 and data2 = 200 >> 7 = 1, so
// each popped message can be checked against its position.
TEST (ControllerEchoQueue, KeepsOrderAndRefusesWhenFull)
{
    auto queue = std::make_unique<ControllerEchoQueue>();
    for (size_t i = 0; i < ControllerEchoQueue::capacity; ++i)
        ASSERT_TRUE (queue->push ({ 0xB0, static_cast<uint8_t> (i & 0x7F), static_cast<uint8_t> ((i >> 7) & 0x7F) }));
    // One push past capacity must be refused and must leave the stored count at capacity.
    EXPECT_FALSE (queue->push ({ 0xB1, 1, 1 }));
    EXPECT_EQ (queue->size(), ControllerEchoQueue::capacity);

    ControllerEchoQueue::Message message;
    for (size_t i = 0; i < ControllerEchoQueue::capacity; ++i)
    {
        ASSERT_TRUE (queue->pop (message));
        EXPECT_EQ (message.data1, i & 0x7F);
        EXPECT_EQ (message.data2, (i >> 7) & 0x7F);
    }
    // Once drained, pop reports empty, and the next push succeeds, so the freed slots can be used
    // again.
    EXPECT_FALSE (queue->pop (message));
    EXPECT_TRUE (queue->push ({ 0xB2, 3, 4 }));
}

TEST (ControllerEchoQueue, TwoProducersOneConsumerLoseNothing)
{
    auto queue = std::make_unique<ControllerEchoQueue>();
    constexpr int perProducer = 200000;
    std::atomic<bool> go { false };

    auto producer = [&] (uint8_t status) {
        // Spin until the main thread sets go, so both producers start pushing at nearly the same
        // time and contend for the queue.
        while (! go) {}
        for (int i = 0; i < perProducer; ++i)
        {
            const ControllerEchoQueue::Message message { status, static_cast<uint8_t> (i & 0x7F),
                                                         static_cast<uint8_t> ((i >> 7) & 0x7F) };
            // A refused push means the queue is full; the producer yields and retries, so none of
            // its messages is dropped.
            while (! queue->push (message))
                std::this_thread::yield();
        }
    };

    std::thread first (producer, uint8_t (0xB0));
    std::thread second (producer, uint8_t (0xB5));
    go = true;

    int expected[2] = { 0, 0 };
    ControllerEchoQueue::Message message;
    while (expected[0] < perProducer || expected[1] < perProducer)
    {
        if (! queue->pop (message))
            continue;
        // The two producers' messages interleave, but each producer's own sequence must arrive
        // complete and in order. The value is rebuilt from two 7-bit bytes and compared with the
        // counter masked to 14 bits, because the encoding keeps only that many; i = 16384 arrives
        // as 0.
        const int which = message.status == 0xB0 ? 0 : 1;
        ASSERT_TRUE (message.status == 0xB0 || message.status == 0xB5);
        const int value = message.data1 | (message.data2 << 7);
        ASSERT_EQ (value, expected[which] & 0x3FFF) << "producer " << which;
        ++expected[which];
    }
    first.join();
    second.join();
    // After both producers have joined and every expected message has been counted, any further
    // message would be a duplicate.
    EXPECT_FALSE (queue->pop (message));
}
