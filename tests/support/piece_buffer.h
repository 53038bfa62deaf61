// SPDX-License-Identifier: MIT
// A stream buffer that gives its input in reads of at most `piece` bytes, as a pipe gives short
// reads, and fails with EIO (std::ios_base::failure, errno set) once `fail_at` bytes are given:
// for the tests and the fuzz target of the batch's CSV reader.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>
#include <utility>

namespace discalc::testing {

class PieceBuffer : public std::streambuf {
 public:
  PieceBuffer(std::string input, std::size_t piece, std::size_t fail_at)
      : input_(std::move(input)), piece_(piece), fail_at_(fail_at) {}

 protected:
  int_type underflow() override {
    if (given_ >= fail_at_) {
      errno = EIO;
      throw std::ios_base::failure("read error");
    }
    if (given_ == input_.size()) return traits_type::eof();
    const std::size_t n = std::min({piece_, fail_at_ - given_, input_.size() - given_});
    char* const at = input_.data() + given_;
    given_ += n;
    setg(at, at, at + n);
    return traits_type::to_int_type(*at);
  }

 private:
  std::string input_;
  std::size_t piece_;
  std::size_t fail_at_;
  std::size_t given_ = 0;
};

}  // namespace discalc::testing
