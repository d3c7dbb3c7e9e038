#include "speed/batch_ring.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace talwnd {
namespace {

constexpr std::size_t places = 4;

struct Batch {
    std::uint64_t number = 0;              // batches handed over before this one
    std::array<std::uint64_t, 6> words{};  // made from the number, so that a torn or stale batch shows
    std::uint64_t reply = 0;               // the consumer's: batches it has taken, this one included
};
using Ring = BatchRing<Batch, places>;

std::uint64_t word(std::uint64_t number, std::size_t at) { return (number + 1) * 0x9e3779b97f4a7c15u + at; }

// The batches one side found wrong: how many, and the number of the first.
struct Faults {
    std::uint64_t count = 0;
    std::uint64_t first = 0;

    void note(std::uint64_t number) {
        if (count++ == 0) first = number;
    }
};

// Before it fills a place again, the producer reads the reply the consumer
// left in the batch it took from there.
Faults produce(Ring& ring, std::uint64_t batches, bool inSteps) {
    Faults faults;
    for (std::uint64_t number = 0; number < batches; ++number) {
        if (inSteps) awaitInSteps([&] { return placeFree(ring); });
        Batch& batch = batchToFill(ring);
        if (batch.reply != (number < places ? 0 : number - places + 1)) faults.note(number);
        batch.number = number;
        for (std::size_t at = 0; at < batch.words.size(); ++at) batch.words[at] = word(number, at);
        handOver(ring);
    }
    return faults;
}

Faults consume(Ring& ring, std::uint64_t batches, bool inSteps) {
    Faults faults;
    for (std::uint64_t number = 0; number < batches; ++number) {
        if (inSteps) awaitInSteps([&] { return batchWaiting(ring); });
        Batch& batch = batchToTake(ring);
        bool whole = batch.number == number;
        for (std::size_t at = 0; at < batch.words.size(); ++at) whole = whole && batch.words[at] == word(number, at);
        if (!whole) faults.note(number);
        batch.reply = number + 1;
        giveBack(ring);
    }
    return faults;
}

// Each side waits in the ring, or in steps as the workers do, with the
// other side waiting either way. On x86 a missing ordering rarely tears a
// batch; under ThreadSanitizer it shows as a race on the batches.
TEST(BatchRing, EveryBatchArrivesOnceInOrderWholeAndItsReplyReachesTheProducer) {
    struct Way {
        const char* name;
        bool producerInSteps;
        bool consumerInSteps;
        std::uint64_t batches;
    };
    // Thousands of rounds of the places each. Waking a side that waits in the
    // ring takes a system call, and one that waits in steps sleeps at least
    // 50 µs whenever it finds the ring full or empty: fewer batches there.
    const Way ways[] = {
        {"both in the ring", false, false, 50'000},
        {"both in steps", true, true, 5'000},
        {"producer in steps", true, false, 5'000},
        {"consumer in steps", false, true, 5'000},
    };
    for (const Way& way : ways) {
        Ring ring;
        Faults produced;
        std::thread producer([&] { produced = produce(ring, way.batches, way.producerInSteps); });
        const Faults consumed = consume(ring, way.batches, way.consumerInSteps);
        producer.join();
        EXPECT_EQ(consumed.count, 0u) << way.name << ": first wrong batch " << consumed.first;
        EXPECT_EQ(produced.count, 0u) << way.name << ": first wrong reply found by batch " << produced.first;
        EXPECT_FALSE(batchWaiting(ring)) << way.name << ": a batch too many";
        EXPECT_TRUE(placeFree(ring)) << way.name;
    }
}

// Waits, as a thread that is neither side of the ring, until `counter` is
// at least `value`.
void awaitCount(const std::atomic<std::uint64_t>& counter, std::uint64_t value) {
    for (std::uint64_t now = counter.load(std::memory_order_acquire); now < value;
         now = counter.load(std::memory_order_acquire))
        counter.wait(now, std::memory_order_acquire);
}

// A producer that has filled every place and a consumer that has taken the
// only batch can only wait; the stop must end both waits, whether it comes
// before either sleeps or after (a lost wake-up would hang the joins).
TEST(BatchRing, StopEndsBothSidesWaitsAndEveryCallAfterIt) {
    Ring full;
    Ring empty;
    EXPECT_FALSE(ringStopped(full));
    std::uint64_t handedOver = 0;
    bool producerStopped = false;
    std::thread producer([&] {
        try {
            for (;; ++handedOver) {
                batchToFill(full).number = handedOver;
                handOver(full);
            }
        } catch (const RingStopped&) {
            producerStopped = true;
        }
    });
    batchToFill(empty);
    handOver(empty);
    std::uint64_t takenBack = 0;
    bool consumerStopped = false;
    std::thread consumer([&] {
        try {
            for (;; ++takenBack) {
                batchToTake(empty);
                giveBack(empty);
            }
        } catch (const RingStopped&) {
            consumerStopped = true;
        }
    });
    std::thread stopper([&] {
        awaitCount(full.filled, places);
        awaitCount(empty.taken, 1);
        stopRing(full);
        stopRing(empty);
    });
    stopper.join();
    producer.join();
    consumer.join();
    EXPECT_TRUE(producerStopped);
    EXPECT_EQ(handedOver, places);
    EXPECT_TRUE(consumerStopped);
    EXPECT_EQ(takenBack, 1u);

    for (const Ring* ring : {&full, &empty}) {
        EXPECT_TRUE(ringStopped(*ring));
        EXPECT_THROW(placeFree(*ring), RingStopped);
        EXPECT_THROW(batchWaiting(*ring), RingStopped);
    }
    // The stop comes first even where a place is free or a batch is waiting.
    EXPECT_THROW(batchToFill(empty), RingStopped);
    EXPECT_THROW(batchToTake(full), RingStopped);
}

}  // namespace
}  // namespace talwnd
