// SPDX-License-Identifier: MIT

#include "cli/csv_reader.h"

#include <algorithm>
#include <cerrno>
#include <ios>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/piece_buffer.h"
#include "support/test_support.h"

namespace discalc::cli {
namespace {

using Record = CsvReader::Record;
using testing::PieceBuffer;

struct Read {
  Record record;
  std::vector<std::string> cells;  // for kCells
  bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* os) {
  *os << static_cast<int>(read.record) << ::testing::PrintToString(read.cells);
}

// Every record of `input` up to the end.
std::vector<Read> ReadAll(const std::string& input, std::size_t max_length, std::size_t buffer) {
  std::istringstream in(input);
  CsvReader reader(in, max_length, buffer);
  std::vector<std::string> cells;
  std::size_t count = 0;
  std::vector<Read> reads;
  for (Record record; (record = reader.Next(cells, count)) != Record::kEnd;) {
    Read read{record, {}};
    if (record == Record::kCells) read.cells.assign(cells.begin(), cells.begin() + count);
    reads.push_back(read);
  }
  return reads;
}

Read Cells(std::vector<std::string> cells) { return {Record::kCells, std::move(cells)}; }

// The delimiter that a header line uses, and records read with another delimiter than ",": a
// comma is then a character of its cell, and so the decimal comma of a number.
TEST(CsvReader, OtherDelimiters) {
  struct Found {
    std::string input;
    char delimiter;  // 0: more than one
  };
  const Found found[] = {
      {"today,maturity,discount\n", ','},
      {"today;maturity;discount\n5,25;x\n", ';'},  // the next line's comma is not looked at
      {"today\tmaturity\n", '\t'},
      {"discount\n", ','},                      // one column
      {"", ','},                                // no input
      {"\"a,b\";c\n", ';'},                     // a quoted comma is the cell's
      {"\"a\"\";\"\"b\",c\n", ','},             // doubled quotes inside the quotes
      {"\xEF\xBB\xBFtoday;maturity\r\n", ';'},  // after a byte-order mark
      {"today,maturity;discount\n", 0},
      {"today\tmaturity;discount\n", 0},
  };
  for (const Found& row : found) {
    SCOPED_TRACE(::testing::PrintToString(row.input));
    // The first line comes in pieces of 3 bytes, as from a pipe: all of it is looked at.
    testing::PieceBuffer pieces(row.input, 3, std::string::npos);
    std::istream in(&pieces);
    CsvReader reader(in, 1000);
    EXPECT_EQ(reader.FindDelimiter(), row.delimiter);
    // What was looked at is still read.
    std::vector<std::string> cells;
    std::size_t count = 0;
    if (!row.input.empty()) {
      EXPECT_EQ(reader.Next(cells, count), Record::kCells);
    }
  }

  std::istringstream in("a;\"b;c\";5,25\n\"x\ny\";z\n");
  CsvReader reader(in, 1000);
  reader.SetDelimiter(';');
  std::vector<std::string> cells;
  std::size_t count = 0;
  ASSERT_EQ(reader.Next(cells, count), Record::kCells);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + count),
            (std::vector<std::string>{"a", "b;c", "5,25"}));
  ASSERT_EQ(reader.Next(cells, count), Record::kCells);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + count),
            (std::vector<std::string>{"x\ny", "z"}));
  EXPECT_EQ(reader.Next(cells, count), Record::kEnd);
}

TEST(CsvReader, RecordsAndCells) {
  struct Row {
    const char* name;
    std::string input;
    std::vector<Read> reads;
  };
  const Row rows[] = {
      {"empty input", "", {}},
      {"cells and line ends",
       "a,b\r\nc,,d\ne",
       {Cells({"a", "b"}), Cells({"c", "", "d"}), Cells({"e"})}},
      {"quoted commas, line feeds and quotes",
       "\"b,c\",\"x\ny\",\"say \"\"hi\"\"\"\n",
       {Cells({"b,c", "x\ny", "say \"hi\""})}},
      {"an empty quoted cell is a record", "\"\"\n", {Cells({""})}},
      {"blank lines are skipped", "\n\r\na\n\n", {Cells({"a"})}},
      {"blanks are a cell's own", " a , b \n", {Cells({" a ", " b "})}},
      // What follows a closing quote joins the cell; a quote inside a cell is a character.
      {"after the closing quote", "\"ab\"cd,x\"y\n", {Cells({"abcd", "x\"y"})}},
      {"a lone carriage return", "a\rb\n", {Cells({"a\rb"})}},
      // Only the carriage return right before the line feed is part of the line end.
      {"carriage returns before the line end",
       "a\r\r\n\r,b\r\n,\r\n\r",
       {Cells({"a\r"}), Cells({"\r", "b"}), Cells({"", ""}), Cells({"\r"})}},
      {"empty cells", ",,\n,\r\n", {Cells({"", "", ""}), Cells({"", ""})}},
      {"a quote after the first byte of a cell", "ab\"c,\"d\"\r\n", {Cells({"ab\"c", "d"})}},
      {"cells shorter and longer than the record's before",
       "aaaaaaaaaaaaaaaaaaaa,b,cccccccc\nx,yyyyyyyyyyyyyyyyyyyyyyyy,\n,,,z\n",
       {Cells({"aaaaaaaaaaaaaaaaaaaa", "b", "cccccccc"}),
        Cells({"x", "yyyyyyyyyyyyyyyyyyyyyyyy", ""}), Cells({"", "", "", "z"})}},
      {"the byte-order mark at the start",
       "\xEF\xBB\xBF"
       "a\n\xEF\xBB\xBF"
       "b\n",
       {Cells({"a"}), Cells({"\xEF\xBB\xBF"
                             "b"})}},
      {"a quote left open", "a\n\"b,c\nd", {Cells({"a"}), {Record::kOpenQuote, {}}}},
  };
  // Small buffers put every boundary between two reads of the stream.
  for (const std::size_t buffer :
       {std::size_t{3}, std::size_t{4}, std::size_t{7}, std::size_t{17}, kCsvBufferSize}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", buffer " + std::to_string(buffer));
      EXPECT_EQ(ReadAll(row.input, 1000, buffer), row.reads);
    }
  }
}

TEST(CsvReader, RecordsLongerThanTheLimit) {
  // The limit counts the record's bytes, its quotes and the first byte of its line end.
  constexpr std::size_t kLimit = 8;
  const Read too_long{Record::kTooLong, {}};
  struct Row {
    const char* name;
    std::string input;
    std::vector<Read> reads;
  };
  const Row rows[] = {
      {"seven and a line feed", "1234567\n", {Cells({"1234567"})}},
      {"eight and a line feed", "12345678\nok\n", {too_long, Cells({"ok"})}},
      {"eight at the end", "12345678", {Cells({"12345678"})}},
      {"seven and CRLF", "1234567\r\n", {Cells({"1234567"})}},
      {"eight and CRLF", "12345678\r\nok\n", {too_long, Cells({"ok"})}},
      {"seven, a carriage return and CRLF", "1234567\r\r\nok\n", {too_long, Cells({"ok"})}},
      {"commas count",
       "1,2,3,4\n1,2,3,4,\nok\n",
       {Cells({"1", "2", "3", "4"}), too_long, Cells({"ok"})}},
      {"quotes count", "\"12345\"\nok", {Cells({"12345"}), Cells({"ok"})}},
      {"quotes count beyond", "\"123456\"\nok", {too_long, Cells({"ok"})}},
      {"a long record read to its end", "1,2,3,4,5,6\n\"x\ny\"\n", {too_long, Cells({"x\ny"})}},
      // Beyond the limit the cells are not kept, but a quote after a cell's first byte is still
      // one of its characters: the fault does not depend on where the stream's reads end.
      {"a quote inside a cell beyond the limit", "abcdefghij\"x\nok\n", {too_long, Cells({"ok"})}},
      {"a quote opening a cell beyond the limit",
       "12345678,\"x\ny\nok\n",
       {{Record::kStrayQuote, {}}, Cells({"y"}), Cells({"ok"})}},
  };
  for (const std::size_t buffer :
       {std::size_t{3}, std::size_t{5}, std::size_t{17}, kCsvBufferSize}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", buffer " + std::to_string(buffer));
      EXPECT_EQ(ReadAll(row.input, kLimit, buffer), row.reads);
    }
  }
}

TEST(CsvReader, ReusesTheCellsVector) {
  std::istringstream in("a,b,c\nd\n");
  CsvReader reader(in, 100);
  std::vector<std::string> cells;
  std::size_t count = 0;
  ASSERT_EQ(reader.Next(cells, count), Record::kCells);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(reader.Next(cells, count), Record::kCells);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(cells[0], "d");
  EXPECT_EQ(cells.size(), 3u);  // the strings of the longer record stay for the next ones
  EXPECT_EQ(reader.Next(cells, count), Record::kEnd);
  EXPECT_EQ(reader.Next(cells, count), Record::kEnd);
}

// What Next gave and what the reader told beside it, record by record.
struct Step {
  Record record;
  std::vector<std::string> cells;  // for kCells
  std::size_t first_line;
  std::size_t last_line;
  std::size_t lines_read;
  int error;
  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* os) {
  *os << static_cast<int>(step.record) << ::testing::PrintToString(step.cells) << " lines "
      << step.first_line << "-" << step.last_line << " read " << step.lines_read << " error "
      << step.error;
}

// Every record of `input` up to the end, or a fault and the same fault once more.
std::vector<Step> Steps(const std::string& input, std::size_t max_length, std::size_t buffer,
                        std::size_t piece = std::string::npos,
                        std::size_t fail_at = std::string::npos) {
  PieceBuffer source(input, piece, fail_at);
  std::istream in(&source);
  CsvReader reader(in, max_length, buffer);
  std::vector<std::string> cells;
  std::size_t count = 0;
  std::vector<Step> steps;
  bool fault = false;
  while (true) {
    const Record record = reader.Next(cells, count);
    Step step{
        record, {}, reader.FirstLine(), reader.LastLine(), reader.LinesRead(), reader.ReadError()};
    if (record == Record::kCells) step.cells.assign(cells.begin(), cells.begin() + count);
    steps.push_back(step);
    if (record == Record::kEnd || fault) break;
    fault = record == Record::kReadError || record == Record::kNoLineEnd;
  }
  return steps;
}

TEST(CsvReader, LineNumbers) {
  // A quoted cell's line feeds are lines of its record; blank lines are counted, not read.
  EXPECT_EQ(Steps("a\n\nb\r\n\"x\ny\"\r\n\n\"p\"q\n", 1000, kCsvBufferSize),
            (std::vector<Step>{{Record::kCells, {"a"}, 1, 1, 1, 0},
                               {Record::kCells, {"b"}, 3, 3, 3, 0},
                               {Record::kCells, {"x\ny"}, 4, 5, 5, 0},
                               {Record::kCells, {"pq"}, 7, 7, 7, 0},
                               {Record::kEnd, {}, 7, 7, 7, 0}}));
  // The last line without its line end.
  EXPECT_EQ(Steps("a\nbc", 1000, kCsvBufferSize),
            (std::vector<Step>{{Record::kCells, {"a"}, 1, 1, 1, 0},
                               {Record::kCells, {"bc"}, 2, 2, 1, 0},
                               {Record::kEnd, {}, 2, 2, 1, 0}}));
  // A stray quote ends its record at the line that goes beyond the limit.
  EXPECT_EQ(Steps("\"ab\ncd\nef\ngh\n", 5, kCsvBufferSize),
            (std::vector<Step>{{Record::kStrayQuote, {}, 1, 2, 2, 0},
                               {Record::kCells, {"ef"}, 3, 3, 3, 0},
                               {Record::kCells, {"gh"}, 4, 4, 4, 0},
                               {Record::kEnd, {}, 4, 4, 4, 0}}));
}

TEST(CsvReader, AReadErrorEndsTheInput) {
  const std::string input = "a,b\ncd\nef\n";
  // The records read whole before the failing read come as ever; the one it cuts short does not.
  for (const std::size_t buffer : {std::size_t{3}, kCsvBufferSize}) {
    SCOPED_TRACE(buffer);
    EXPECT_EQ(Steps(input, 1000, buffer, 3, 6),
              (std::vector<Step>{{Record::kCells, {"a", "b"}, 1, 1, 1, 0},
                                 {Record::kReadError, {}, 2, 2, 1, EIO},
                                 {Record::kReadError, {}, 2, 2, 1, EIO}}));
  }
}

// Every buffer size reads the same: a record lying whole in the buffer is split at once, any
// other (one cut by the end of a read, one with a double quote, one beyond the limit) read byte
// by byte, and both ways must give the same records, cells, line numbers and faults.
void ExpectEveryBufferAlike(const std::string& input) {
  for (const std::size_t max_length : {std::size_t{4}, std::size_t{9}, std::size_t{1000}}) {
    const std::vector<Step> expected = Steps(input, max_length, 3);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::string::npos}) {
      for (const std::size_t fail_at : {input.size() / 2, std::string::npos}) {
        const std::vector<Step> expected_here = Steps(input, max_length, 3, piece, fail_at);
        if (fail_at == std::string::npos) {
          EXPECT_EQ(expected_here, expected) << "reads of " << piece;
        }
        for (const std::size_t buffer : {std::size_t{5}, std::size_t{17}, kCsvBufferSize}) {
          SCOPED_TRACE(::testing::PrintToString(input) + ", limit " + std::to_string(max_length) +
                       ", reads of " + std::to_string(piece) + ", failing at " +
                       std::to_string(fail_at) + ", buffer " + std::to_string(buffer));
          EXPECT_EQ(Steps(input, max_length, buffer, piece, fail_at), expected_here);
        }
      }
    }
  }
}

TEST(CsvReader, EveryBufferSizeReadsTheSame) {
  const char* const inputs[] = {
      "",
      "\n",
      "\r\n",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF\n\xEF\xBB\xBF"
      "a,b\n",
      "\xEF\xBB",
      "a,b,c\r\nd,,e\n\nf\r\rg\r\n\r",
      "12,34\n123,45\r\n1234,5\n12345\r\n123456\n",
      "\"a,b\"\n\"c\"\"d\",e\"f\n\"g\nh\",\"\"\n",
      "\"abcdefghij\nk\"\nl,m\n\"n\n",
      "a\"b\nc,\"\"\nd\r\"\n",
      "\"\"\"\r\n\"\r\n",
      ",,,,,,,,,,\n,\r\n",
  };
  for (const char* const input : inputs) ExpectEveryBufferAlike(input);
  // Inputs made of the bytes that matter, and letters between them.
  std::mt19937 random(20270102);
  const std::string bytes = "abc,,,\"\r\n\n\n\xEF\xBB\xBF";
  std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 60);
  for (int trial = 0; trial < 150; ++trial) {
    std::string input;
    for (std::size_t i = length(random); i > 0; --i) input += bytes[pick(random)];
    ExpectEveryBufferAlike(input);
  }
}

}  // namespace
}  // namespace discalc::cli
