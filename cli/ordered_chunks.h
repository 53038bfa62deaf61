// SPDX-License-Identifier: MIT
// Work on a stream of chunks spread over threads, the results taken in the order the chunks came.
//
//   OrderedChunks<Rows> chunks(jobs);
//   chunks.Run([&](Rows& c) { return reader.Fill(c); },  // this thread, in order; false: end
//              [&](Rows& c) { c.Compute(); },            // any worker, several at once
//              [&](Rows& c) { return writer.Write(c); });  // this thread, in order; false: stop
//
// A fixed ring of 2 * jobs + 2 chunks is reused, so memory holds that many chunks whatever the
// length of the stream: fill waits for a free chunk, and a chunk is free again once drained; the
// chunk drained last is filled next.
//
// A `control` (the fourth argument; the three-argument Run has none) bounds the memory and the
// delay besides:
//   control.Weigh(chunk)  the bytes that a chunk holds, filled, drained or idle;
//   control.Trim(chunk)   gives a drained chunk's memory back;
//   control.Budget()      the bytes that the chunks may hold together;
//   control.Ordinary()    the bytes of an ordinary chunk, and control.LargeBudget() the bytes
//                         that the chunks may hold together beyond that each: chunks of ordinary
//                         rows fly as the ring and Budget() let them, and few of very long rows;
//                         no chunk is filled while the chunks hold more than either budget and
//                         one is in flight, and while they hold more after a drain the free
//                         chunks are trimmed, the coldest first, so that they hold at most the
//                         budgets and one chunk, whatever the number of jobs (with one job, a
//                         chunk beyond the large budget is trimmed after its drain);
//   control.Waits()       whether the next fill would wait for its input: the chunks in flight
//                         are drained first, so that their results go out while the input stalls.
// With jobs <= 1, or where the system starts no thread, each chunk is filled, computed and
// drained in turn on the calling thread. A row's failure belongs in its chunk; an exception that
// leaves `work` all the same (memory exhausted) stops the run, and Run raises it again on the
// calling thread once the workers have ended, as the one-thread run would. `fill` and `drain` run
// on the calling thread only, so they may keep state of their own without locks. When `drain`
// returns false, the chunks in flight are finished and dropped and Run returns false.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace discalc::cli {

template <class Chunk>
class OrderedChunks {
 public:
  explicit OrderedChunks(int jobs) : jobs_(jobs < 1 ? 1 : jobs) {}

  template <class Fill, class Work, class Drain>
  bool Run(Fill fill, Work work, Drain drain) {
    NoControl control;
    return Run(fill, work, drain, control);
  }

  template <class Fill, class Work, class Drain, class Control>
  bool Run(Fill fill, Work work, Drain drain, Control& control) {
    std::vector<Slot> ring(jobs_ == 1 ? 0 : 2 * static_cast<std::size_t>(jobs_) + 2);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(jobs_));
    // The threads start as the chunks in flight need them, up to `jobs`: fewer where the system
    // refuses more (a process limit), and no more than the chunks that the budget lets fly.
    bool refused = false;
    const auto start_worker = [&] {
      if (refused || workers.size() >= static_cast<std::size_t>(jobs_)) return;
      try {
        workers.emplace_back([this, &ring, &work] { WorkOn(ring, work); });
      } catch (const std::system_error&) {
        refused = true;
      }
    };
    if (jobs_ > 1) start_worker();
    if (workers.empty()) {
      Chunk chunk;
      while (fill(chunk)) {
        work(chunk);
        if (!drain(chunk)) return false;
        if (control.Weigh(chunk) > control.Ordinary() + control.LargeBudget()) control.Trim(chunk);
      }
      return true;
    }
    bool ok = true;
    bool more = true;
    std::exception_ptr failure;
    // The chunks handed to the workers, in their order, and the free ones, the one drained last
    // at the back: it is filled next, so that only as many chunks as are in flight at once keep
    // memory, and the cold ones at the front are the first to give it back.
    std::deque<Slot*> flight;
    std::deque<Slot*> free;
    for (Slot& slot : ring) free.push_back(&slot);
    std::size_t held = 0;   // the bytes of every chunk of the ring, as last weighed
    std::size_t large = 0;  // of them, those beyond an ordinary chunk's
    const auto beyond = [&control](std::size_t weight) {
      return weight > control.Ordinary() ? weight - control.Ordinary() : 0;
    };
    const auto reweigh = [&](Slot& slot) {
      held -= slot.weight;
      large -= beyond(slot.weight);
      slot.weight = control.Weigh(slot.chunk);
      held += slot.weight;
      large += beyond(slot.weight);
    };
    const auto within = [&] { return held <= control.Budget() && large <= control.LargeBudget(); };
    while (!flight.empty() || (more && ok)) {
      const bool room = !free.empty() && (flight.empty() || within());
      if (more && ok && room && !(!flight.empty() && control.Waits())) {
        Slot& slot = *free.back();
        const bool got = fill(slot.chunk);
        reweigh(slot);
        if (got) {
          free.pop_back();
          flight.push_back(&slot);
          bool idle = false;
          {
            std::lock_guard<std::mutex> lock(mutex_);
            slot.state = kQueued;
            queued_.push_back(&slot);
            idle = idle_ >= queued_.size() - next_;
            work_ready_.notify_one();
          }
          if (!idle) start_worker();
          continue;
        }
        more = false;
        continue;
      }
      Slot& oldest = *flight.front();
      {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&oldest] { return oldest.state == kDone; });
        oldest.state = kFree;
      }
      flight.pop_front();
      if (oldest.failure) {
        if (!failure) failure = oldest.failure;
        oldest.failure = nullptr;
        ok = false;
      }
      if (ok && !drain(oldest.chunk)) ok = false;
      reweigh(oldest);
      free.push_back(&oldest);
      // Beyond the budget the coldest free chunks give their memory back, the one just drained
      // last of all.
      for (auto cold = free.begin(); !within() && cold != free.end(); ++cold) {
        if ((*cold)->weight == 0) continue;
        control.Trim((*cold)->chunk);
        reweigh(**cold);
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
    return ok;
  }

 private:
  enum State { kFree, kQueued, kDone };
  struct Slot {
    Chunk chunk;
    State state = kFree;
    std::exception_ptr failure;  // what left `work`, if anything
    std::size_t weight = 0;      // control.Weigh(chunk) when it was last filled or drained
  };
  // No bound but the ring's, and no wait for the input.
  struct NoControl {
    static std::size_t Weigh(const Chunk&) { return 0; }
    static void Trim(Chunk&) {}
    static std::size_t Budget() { return static_cast<std::size_t>(-1) / 2; }
    static std::size_t Ordinary() { return 0; }
    static std::size_t LargeBudget() { return static_cast<std::size_t>(-1) / 2; }
    static bool Waits() { return false; }
  };

  template <class Work>
  void WorkOn(std::vector<Slot>&, Work& work) {
    while (true) {
      Slot* slot = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++idle_;
        work_ready_.wait(lock, [this] { return stopping_ || next_ < queued_.size(); });
        --idle_;
        if (next_ == queued_.size()) return;  // stopping, nothing left
        slot = queued_[next_++];
        if (next_ == queued_.size()) {
          queued_.clear();
          next_ = 0;
        }
      }
      try {
        work(slot->chunk);
      } catch (...) {
        slot->failure = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slot->state = kDone;
      }
      done_.notify_all();
    }
  }

  int jobs_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable done_;
  std::vector<Slot*> queued_;  // handed out from next_ on; at most the ring's size
  std::size_t next_ = 0;
  std::size_t idle_ = 0;  // workers waiting for a chunk
  bool stopping_ = false;
};

}  // namespace discalc::cli
