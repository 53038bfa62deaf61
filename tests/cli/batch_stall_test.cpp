// SPDX-License-Identifier: MIT
// discalc-cli --batch in a pipeline whose input pauses: each row's output is written before the
// next input arrives, whatever the number of threads, and the rows stay in order. The input is
// a stream buffer that the test feeds piece by piece and that waits, as a pipe does, while it has
// nothing; the output a stream buffer that the test watches.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include "cli/batch.h"
#include "cli/command_line.h"
#include "platform/registry.h"

namespace discalc::cli {
namespace {

// The input: what Feed gave, handed out as it comes; a read waits while nothing is there, and
// in_avail() says 0 meanwhile, as a pipe's FIONREAD does.
class FedInput : public std::streambuf {
 public:
  void Feed(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_ += text;
    fed_.notify_all();
  }
  void Close() {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    fed_.notify_all();
  }

 protected:
  int_type underflow() override {
    std::unique_lock<std::mutex> lock(mutex_);
    fed_.wait(lock, [this] { return !pending_.empty() || closed_; });
    if (pending_.empty()) return traits_type::eof();
    current_.swap(pending_);
    pending_.clear();
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(current_[0]);
  }
  std::streamsize showmanyc() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_.empty()) return static_cast<std::streamsize>(pending_.size());
    return closed_ ? -1 : 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable fed_;
  std::string pending_;
  std::string current_;
  bool closed_ = false;
};

// The output, watched from another thread.
class WatchedOutput : public std::streambuf {
 public:
  // Waits until the output holds `text` (true), or for a generous while that a working batch
  // never needs (false).
  bool WaitFor(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return written_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return text_.find(text) != std::string::npos; });
  }
  std::string Text() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    text_.append(data, static_cast<std::size_t>(size));
    written_.notify_all();
    return size;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }

 private:
  std::mutex mutex_;
  std::condition_variable written_;
  std::string text_;
};

TEST(BatchStall, EachRowIsWrittenBeforeTheNextInputArrives) {
  for (const int jobs : {1, 2, 15}) {
    SCOPED_TRACE(jobs);
    platform::MemoryRegistry registry;
    registry.SetValue("Control Panel\\International", "sDecimal", platform::RegValue::String(","));
    CliOptions options;
    options.batch = "-";
    options.jobs = jobs;
    options.cells = CsvCells::kPlain;
    FedInput input;
    WatchedOutput output;
    std::istream in(&input);
    std::ostream out(&output);
    std::ostringstream err;
    int status = -1;
    std::thread batch([&] { status = RunBatch(options, registry, in, out, err); });

    input.Feed("today,maturity,discount\n2025-01-01,2025-04-02,5\n");
    EXPECT_TRUE(output.WaitFor("\n1,2025-01-01,2025-04-02,5,21.11,"));
    // Two rows in one piece, then a row in two pieces: each is written once its line is whole.
    input.Feed("2025-01-01,2025-04-02,6\n2025-01-01,2025-04-02,7\n");
    EXPECT_TRUE(output.WaitFor("\n3,2025-01-01,2025-04-02,7,"));
    input.Feed("2025-01-01,2025-04");
    input.Feed("-02,8\n");
    EXPECT_TRUE(output.WaitFor("\n4,2025-01-01,2025-04-02,8,"));
    input.Close();
    batch.join();

    EXPECT_EQ(status, 0) << err.str();
    const std::string text = output.Text();
    std::size_t at = 0;
    for (const char* row : {"\n1,", "\n2,", "\n3,", "\n4,"}) {
      const std::size_t found = text.find(row, at);
      EXPECT_NE(found, std::string::npos) << row;
      if (found != std::string::npos) at = found;
    }
  }
}

}  // namespace
}  // namespace discalc::cli
