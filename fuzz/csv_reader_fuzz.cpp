// SPDX-License-Identifier: MIT
// The batch's CSV reader over any input, read through buffers of several sizes and in reads of
// several lengths: every way must give the same records, cells, line numbers and faults. A record
// that lies whole in the buffer is split at once, any other read byte by byte, so that the two
// ways are checked against each other wherever the fuzzer puts the ends of the reads.
//
// The first byte sets the record's limit (3 to 258), the second the length of the stream's reads
// (0: what the stream holds), the third where a read fails (below 128: none; else that share of
// the input); the rest is the input. Read with ";" or a tab as the delimiter, the input with
// those and its commas swapped gives the same records with the same swap in their cells.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/piece_buffer.h"

namespace {

using discalc::cli::CsvReader;
using Record = CsvReader::Record;
using discalc::testing::PieceBuffer;

constexpr std::size_t kAll = static_cast<std::size_t>(-1);

// Each record as text: its kind, cells, lines and error, one line each.
std::string Steps(const std::string& input, std::size_t max_length, std::size_t buffer,
                  std::size_t piece, std::size_t fail_at, char delimiter = ',') {
  PieceBuffer source(input, piece, fail_at);
  std::istream in(&source);
  CsvReader reader(in, max_length, buffer);
  reader.SetDelimiter(delimiter);
  std::vector<std::string> cells;
  std::size_t count = 0;
  std::string steps;
  std::size_t lines_read = 0;
  bool fault = false;
  while (true) {
    const Record record = reader.Next(cells, count);
    steps += std::to_string(static_cast<int>(record));
    if (record == Record::kCells) {
      discalc::fuzz::Check(count > 0 && count <= cells.size(), "a record without its cells");
      for (std::size_t i = 0; i < count; ++i) steps += " [" + cells[i] + "]";
    }
    steps += " lines " + std::to_string(reader.FirstLine()) + "-" +
             std::to_string(reader.LastLine()) + " read " + std::to_string(reader.LinesRead()) +
             " error " + std::to_string(reader.ReadError()) + "\n";
    discalc::fuzz::Check(reader.FirstLine() <= reader.LastLine() &&
                             reader.LinesRead() >= lines_read &&
                             reader.LastLine() <= reader.LinesRead() + 1,
                         "line numbers out of order", steps);
    lines_read = reader.LinesRead();
    if (record == Record::kEnd || fault) break;
    fault = record == Record::kReadError || record == Record::kNoLineEnd;
  }
  return steps;
}

// `text` with every `a` turned into `b` and every `b` into `a`.
std::string Swapped(std::string text, char a, char b) {
  for (char& c : text) {
    if (c == a) {
      c = b;
    } else if (c == b) {
      c = a;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using discalc::fuzz::Check;
  discalc::fuzz::FuzzInput in(data, size);
  const std::size_t max_length = 3 + std::size_t{in.Byte()};
  const std::size_t piece = in.Byte();
  const std::uint8_t failure = in.Byte();
  const std::string input = in.Rest();
  const std::size_t fail_at = failure < 128 ? kAll : input.size() * (failure - 128) / 128;

  // Whole reads and no failure first: the reads of any length must then give the same.
  const std::string expected = Steps(input, max_length, 3, kAll, kAll);
  const std::string expected_here = Steps(input, max_length, 3, piece == 0 ? kAll : piece, fail_at);
  if (fail_at == kAll) {
    Check(
        expected_here == expected, "reads of another length read otherwise",
        "whole reads:\n" + expected + "reads of " + std::to_string(piece) + ":\n" + expected_here);
  }
  // The steps' own words hold neither ",", ";" nor a tab: only the cells' bytes are swapped.
  for (const char delimiter : {';', '\t'}) {
    const std::string swapped =
        Steps(Swapped(input, ',', delimiter), max_length, 3, kAll, kAll, delimiter);
    Check(swapped == Swapped(expected, ',', delimiter), "another delimiter reads otherwise",
          "with ',':\n" + expected + "with another, swapped:\n" + swapped);
  }
  for (const std::size_t buffer : {std::size_t{5}, std::size_t{17}, discalc::cli::kCsvBufferSize}) {
    const std::string steps = Steps(input, max_length, buffer, piece == 0 ? kAll : piece, fail_at);
    Check(steps == expected_here, "a buffer of another size reads otherwise",
          "buffer 3:\n" + expected_here + "buffer " + std::to_string(buffer) + ":\n" + steps);
  }
  return 0;
}
