#pragma once
// Batches handed from one thread to another through a ring of places: the
// producer fills the next free place and hands it over, the consumer takes
// the places in the same order and gives each back when done with it.
//
// A ring has exactly one producer thread and one consumer thread (any other
// thread may only stop it). That is why these memory orderings are enough:
// - `filled` is changed only by the producer and `taken` only by the
//   consumer (the stop mark aside, which is set by a read-modify-write and
//   masked off), so each side reads its own counter relaxed;
// - handing over increments `filled` with release after the batch is
//   written, and the consumer reads `filled` with acquire before it reads
//   the batch: everything written into the batch is visible to it;
// - giving back increments `taken` with release after the consumer's last
//   access to the batch, and the producer reads `taken` with acquire before
//   it fills that place again: the consumer is done with it, also with
//   whatever it wrote into the batch for the producer, before anything is
//   overwritten.
// The waits compare the counter's value, so a notification that comes
// between a load and the wait is not lost.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace talwnd {

template <class Batch, std::size_t places = 4>
struct BatchRing {
    std::array<Batch, places> batches;
    // Both counters carry the stop mark once the ring is stopped.
    std::atomic<std::uint64_t> filled{0};  // batches handed over
    std::atomic<std::uint64_t> taken{0};   // batches given back
};

// Thrown to a thread waiting on a ring that was stopped.
struct RingStopped {};

inline constexpr std::uint64_t ringStopMark = std::uint64_t{1} << 63;

// Waits for the next free place; the batch there is the caller's to fill.
template <class Batch, std::size_t places>
Batch& batchToFill(BatchRing<Batch, places>& ring) {
    const std::uint64_t number = ring.filled.load(std::memory_order_relaxed) & ~ringStopMark;
    for (std::uint64_t taken = ring.taken.load(std::memory_order_acquire);; taken = ring.taken.load(std::memory_order_acquire)) {
        if ((taken & ringStopMark) != 0) throw RingStopped{};
        if (number - taken < ring.batches.size()) return ring.batches[number % ring.batches.size()];
        ring.taken.wait(taken, std::memory_order_acquire);
    }
}

// Whether batchToFill would return at once, for a producer that waits in
// its own way; throws RingStopped once the ring is stopped.
template <class Batch, std::size_t places>
bool placeFree(const BatchRing<Batch, places>& ring) {
    const std::uint64_t taken = ring.taken.load(std::memory_order_acquire);
    if ((taken & ringStopMark) != 0) throw RingStopped{};
    return (ring.filled.load(std::memory_order_relaxed) & ~ringStopMark) - taken < ring.batches.size();
}

// Whether batchToTake would return at once, for a consumer that waits in its
// own way; throws RingStopped once the ring is stopped.
template <class Batch, std::size_t places>
bool batchWaiting(const BatchRing<Batch, places>& ring) {
    const std::uint64_t filled = ring.filled.load(std::memory_order_acquire);
    if ((filled & ringStopMark) != 0) throw RingStopped{};
    return filled != (ring.taken.load(std::memory_order_relaxed) & ~ringStopMark);
}

// The way of waiting for the other side of a ring where the ring holds far
// more than a sleep's worth of its batches: a worker that is nearly always
// ahead of the thread it serves, or the fold, which catches up with the
// workers now and then. Waiting in the ring would make each of the other
// side's hand-overs and give-backs cost it a system call to wake the waiting
// one (and, in a virtual machine, an interrupt to another processor); so the
// waiting side sleeps in short steps until `ready()`, which the other never
// has to signal. The steps grow while it waits, from 50 µs to at most 200 µs:
// well within the batches queued meanwhile.
template <class Ready>
void awaitInSteps(Ready&& ready) {
    for (std::chrono::microseconds step{50}; !ready(); step = std::min(2 * step, std::chrono::microseconds{200}))
        std::this_thread::sleep_for(step);
}

// Whether the ring was stopped, for a side that does other work between its
// waits.
template <class Batch, std::size_t places>
bool ringStopped(const BatchRing<Batch, places>& ring) {
    return (ring.taken.load(std::memory_order_relaxed) & ringStopMark) != 0;
}

template <class Batch, std::size_t places>
void handOver(BatchRing<Batch, places>& ring) {
    ring.filled.fetch_add(1, std::memory_order_release);
    ring.filled.notify_one();
}

// Waits for the next batch handed over; it stays the caller's until given back.
template <class Batch, std::size_t places>
Batch& batchToTake(BatchRing<Batch, places>& ring) {
    const std::uint64_t number = ring.taken.load(std::memory_order_relaxed) & ~ringStopMark;
    for (std::uint64_t filled = ring.filled.load(std::memory_order_acquire);; filled = ring.filled.load(std::memory_order_acquire)) {
        if ((filled & ringStopMark) != 0) throw RingStopped{};
        if (filled != number) return ring.batches[number % ring.batches.size()];
        ring.filled.wait(filled, std::memory_order_acquire);
    }
}

template <class Batch, std::size_t places>
void giveBack(BatchRing<Batch, places>& ring) {
    ring.taken.fetch_add(1, std::memory_order_release);
    ring.taken.notify_one();
}

// Wakes both sides; from now on every wait on the ring throws RingStopped.
template <class Batch, std::size_t places>
void stopRing(BatchRing<Batch, places>& ring) {
    ring.filled.fetch_or(ringStopMark, std::memory_order_release);
    ring.filled.notify_all();
    ring.taken.fetch_or(ringStopMark, std::memory_order_release);
    ring.taken.notify_all();
}

}  // namespace talwnd
