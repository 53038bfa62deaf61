// SPDX-License-Identifier: MIT
// The CSV reader of discalc-cli's batch: records of cells from a stream, through a buffer of a
// fixed size, so that its memory stays the same on any length of input.
//
// The input is CSV as RFC 4180 has it: cells separated by ",", records by a line feed or a
// carriage return and line feed, the last record's line end optional. A cell that starts with a
// double quote is quoted up to the next lone quote, and may hold commas, line ends and doubled
// quotes, each standing for one quote; what follows its closing quote up to the next comma or
// line end is added to it as it stands. A quote anywhere else, and a carriage return that no line
// feed follows, is a character of the cell. A UTF-8 byte-order mark at the start of the input is
// skipped, and so is a blank line (no byte before its line end; a line of "" is one empty cell).
//
//   a,"b,c",""\r\n      ->  kCells  "a", "b,c", ""
//   "say ""hi""",x"y    ->  kCells  "say "hi"", "x"y"
//   "ab"cd              ->  kCells  "abcd"
//   "open               ->  kOpenQuote (the input ends inside the quotes)
//
// A record longer than the limit, counting every byte from its start to its line end, the
// quotes and the line end's first byte included, is read to its end and reported as kTooLong,
// without its cells, but not beyond kMaxUnendedLength: a record that goes on so long without a
// line end (the input of /dev/zero) is kNoLineEnd. A quoted cell still open at a line end beyond
// the limit is taken for a stray quote: the record ends there as kStrayQuote, so that it takes
// only the lines up to the limit with it. A read of the stream that fails is kReadError, with
// ReadError() its reason; what came before it is read as ever. kReadError and kNoLineEnd end the
// input: every later Next gives them again.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace discalc::cli {

inline constexpr std::size_t kCsvBufferSize = std::size_t{1} << 16;

class CsvReader {
 public:
  // `buffer_size` at least 3, the length of the byte-order mark.
  CsvReader(std::istream& in, std::size_t max_record_length,
            std::size_t buffer_size = kCsvBufferSize)
      : in_(in), max_record_length_(max_record_length), buffer_(buffer_size, '\0') {}

  // The byte that separates the cells: "," unless told otherwise (";" or a tab).
  void SetDelimiter(char delimiter) noexcept { delimiter_ = delimiter; }
  char Delimiter() const noexcept { return delimiter_; }
  // The delimiter that the first line uses, read ahead without taking it: the one of ",", ";" and
  // a tab that it holds outside quotes, "," when it holds none (a single column), 0 when it holds
  // more than one of them, which leaves it to be told. Reads the first block of the input.
  char FindDelimiter();

  enum class Record { kEnd, kCells, kTooLong, kOpenQuote, kStrayQuote, kReadError, kNoLineEnd };

  // How far a record too long is read on for its line end: 16 MiB.
  static constexpr std::size_t kMaxUnendedLength = std::size_t{16} << 20;

  // The next record that is not a blank line. For kCells its cells are the first `count` of
  // `cells`, which is reused from record to record (its strings keep their capacity).
  Record Next(std::vector<std::string>& cells, std::size_t& count);

  // The lines of the last record, counted from 1: where it started and where it ended.
  std::size_t FirstLine() const noexcept { return first_line_; }
  std::size_t LastLine() const noexcept { return lines_ + (at_line_start_ ? 0 : 1); }
  // The line where the last record's last quoted cell opened, for kOpenQuote and kStrayQuote.
  std::size_t QuoteLine() const noexcept { return quote_line_; }
  // The lines read whole so far.
  std::size_t LinesRead() const noexcept { return lines_; }
  // Whether the next record would wait for the stream: the buffer holds no line end, and the
  // stream has no byte ready to read (its in_avail() is 0: a pipe whose writer pauses). False at
  // the end of the input and after a fault, which the next record reports at once.
  bool WouldWait();

  // errno of the read that failed, for kReadError.
  int ReadError() const noexcept { return read_error_; }

 private:
  int Peek();
  int Get();
  bool Fill();
  std::size_t ReadSome(char* into, std::size_t room);
  bool ReadPlainLine(std::vector<std::string>& cells, std::size_t& count);
  Record ReadRecord(std::vector<std::string>& cells, std::size_t& count);
  static std::string* NextCell(std::vector<std::string>& cells, std::size_t& count);

  std::istream& in_;
  std::size_t max_record_length_;
  char delimiter_ = ',';
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool first_fill_ = true;
  bool quoted_ = false;    // the record read last started a quoted cell
  std::size_t lines_ = 0;  // line feeds read so far
  std::size_t first_line_ = 0;
  std::size_t quote_line_ = 0;
  std::size_t line_end_ = 0;   // a line feed's offset in the buffer at or after pos_, or 0 for none
  bool at_line_start_ = true;  // the last record ended with its line end
  int read_error_ = 0;
  Record fault_ = Record::kEnd;  // kReadError or kNoLineEnd once met
};

}  // namespace discalc::cli
