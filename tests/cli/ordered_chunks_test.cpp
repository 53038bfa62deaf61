// SPDX-License-Identifier: MIT

#include "cli/ordered_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace discalc::cli {
namespace {

struct Chunk {
  std::size_t number = 0;
  std::size_t result = 0;
};

// Chunks of uneven cost come out in the order they went in, each computed once, and never more
// of them are held than the ring has room for.
TEST(OrderedChunks, DrainsInOrderWithBoundedChunksInFlight) {
  for (const int jobs : {1, 2, 3, 8}) {
    SCOPED_TRACE(jobs);
    constexpr std::size_t kChunks = 500;
    std::size_t filled = 0;
    std::size_t drained = 0;
    std::size_t most_in_flight = 0;
    std::atomic<std::size_t> computed{0};
    std::vector<std::size_t> order;
    OrderedChunks<Chunk> chunks(jobs);
    const bool ok = chunks.Run(
        [&](Chunk& c) {
          if (filled == kChunks) return false;
          c.number = filled++;
          most_in_flight = std::max(most_in_flight, filled - drained);
          return true;
        },
        [&](Chunk& c) {
          // Every seventh chunk takes longer, so that later ones finish first.
          if (c.number % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
          c.result = c.number * c.number;
          ++computed;
        },
        [&](Chunk& c) {
          EXPECT_EQ(c.result, c.number * c.number);
          order.push_back(c.number);
          ++drained;
          return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(computed.load(), kChunks);
    ASSERT_EQ(order.size(), kChunks);
    for (std::size_t i = 0; i < kChunks; ++i) EXPECT_EQ(order[i], i);
    EXPECT_LE(most_in_flight, jobs == 1 ? 1u : 2u * static_cast<std::size_t>(jobs) + 2);
  }
}

// A drain that fails (a write error) stops the filling; Run reports it.
TEST(OrderedChunks, StopsWhenADrainFails) {
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::size_t filled = 0;
    std::size_t drained = 0;
    OrderedChunks<Chunk> chunks(jobs);
    const bool ok = chunks.Run(
        [&](Chunk& c) {
          c.number = filled++;
          return true;  // an endless input
        },
        [](Chunk&) {},
        [&](Chunk& c) {
          EXPECT_EQ(c.number, drained);
          return ++drained < 10;
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(drained, 10u);
    EXPECT_LE(filled, 10u + 2u * 4 + 2);
  }
}

// An exception out of the work reaches the caller, with the threads ended, as with one thread.
TEST(OrderedChunks, RaisesWhatTheWorkRaised) {
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::size_t filled = 0;
    std::size_t drained = 0;
    OrderedChunks<Chunk> chunks(jobs);
    EXPECT_THROW(chunks.Run(
                     [&](Chunk& c) {
                       c.number = filled++;
                       return filled <= 100;
                     },
                     [](Chunk& c) {
                       if (c.number == 40) throw std::bad_alloc();
                     },
                     [&](Chunk&) {
                       ++drained;
                       return true;
                     }),
                 std::bad_alloc);
    EXPECT_EQ(drained, 40u);  // the chunks before the failing one, and none after
  }
}

// With a control: the chunks filled and not yet drained, and those kept for their next fill,
// hold at most the budget and one chunk together whatever the number of jobs, a chunk beyond
// that gives its memory back when drained, and the results still come in order.
TEST(OrderedChunks, HoldsNoMoreThanTheBudgetAndOneChunk) {
  struct Weighed {
    std::size_t number = 0;
    std::size_t bytes = 0;  // what the chunk holds: its filling's, until trimmed
  };
  struct Control {
    std::size_t budget;
    std::size_t ordinary;
    std::size_t large;
    std::size_t trims = 0;
    std::size_t Weigh(const Weighed& c) const { return c.bytes; }
    void Trim(Weighed& c) {
      c.bytes = 0;
      ++trims;
    }
    std::size_t Budget() const { return budget; }
    std::size_t Ordinary() const { return ordinary; }
    std::size_t LargeBudget() const { return large; }
    static bool Waits() { return false; }
  };
  // The whole budget binds, or the one for the bytes beyond an ordinary chunk's (400).
  const Control controls[] = {{1000, 0, 1000000}, {1000000, 400, 300}};
  for (const Control& given : controls) {
    for (const int jobs : {1, 3, 64}) {
      SCOPED_TRACE(::testing::Message() << given.budget << " " << given.large << " " << jobs);
      constexpr std::size_t kChunks = 400;
      // Every chunk weighs between 100 and 600: the ring of a hundred and thirty chunks would
      // hold far more than either budget.
      const auto weight = [](std::size_t number) { return 100 + number * 37 % 500; };
      const auto beyond = [&given](std::size_t bytes) {
        return bytes > given.ordinary ? bytes - given.ordinary : 0;
      };
      std::size_t filled = 0;
      std::mutex mutex;
      std::size_t in_flight = 0;  // the bytes of the chunks filled and not drained
      std::size_t large_in_flight = 0;
      std::size_t most = 0;
      std::size_t most_large = 0;
      std::vector<std::size_t> order;
      Control control = given;
      OrderedChunks<Weighed> chunks(jobs);
      const bool ok = chunks.Run(
          [&](Weighed& c) {
            if (filled == kChunks) return false;
            c.number = filled++;
            c.bytes = std::max(c.bytes, weight(c.number));  // a chunk keeps what it had
            const std::lock_guard<std::mutex> lock(mutex);
            in_flight += weight(c.number);
            large_in_flight += beyond(weight(c.number));
            most = std::max(most, in_flight);
            most_large = std::max(most_large, large_in_flight);
            return true;
          },
          [](Weighed&) {},
          [&](Weighed& c) {
            order.push_back(c.number);
            const std::lock_guard<std::mutex> lock(mutex);
            in_flight -= weight(c.number);
            large_in_flight -= beyond(weight(c.number));
            return true;
          },
          control);
      EXPECT_TRUE(ok);
      ASSERT_EQ(order.size(), kChunks);
      for (std::size_t i = 0; i < kChunks; ++i) EXPECT_EQ(order[i], i);
      EXPECT_LE(most, given.budget + 600);
      EXPECT_LE(most_large, given.large + 200);
    }
  }
}

// While the input would wait, the chunks in flight are drained before the next fill: a chunk is
// written before the fill that follows it starts.
TEST(OrderedChunks, DrainsWhatIsInFlightBeforeTheInputWaits) {
  struct Control {
    static std::size_t Weigh(const Chunk&) { return 0; }
    static void Trim(Chunk&) {}
    static std::size_t Budget() { return 1000; }
    static std::size_t Ordinary() { return 0; }
    static std::size_t LargeBudget() { return 1000; }
    static bool Waits() { return true; }  // every fill would wait
  };
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    std::size_t filled = 0;
    std::size_t drained = 0;
    Control control;
    OrderedChunks<Chunk> chunks(jobs);
    const bool ok = chunks.Run(
        [&](Chunk& c) {
          EXPECT_EQ(drained, filled);  // everything before was written
          if (filled == 50) return false;
          c.number = filled++;
          return true;
        },
        [](Chunk& c) { c.result = c.number; },
        [&](Chunk& c) {
          EXPECT_EQ(c.result, drained);
          ++drained;
          return true;
        },
        control);
    EXPECT_TRUE(ok);
    EXPECT_EQ(drained, 50u);
  }
}

}  // namespace
}  // namespace discalc::cli
