// SPDX-License-Identifier: MIT

#include "cli/csv_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ios>
#include <string_view>
#include <system_error>

namespace discalc::cli {
namespace {

constexpr std::size_t kBlock = 16;

// The delimiter, a line feed or a double quote: the bytes that end a cell or a line, or make it
// one for the byte-by-byte reading.
bool IsSpecial(char c, char delimiter) noexcept { return c == delimiter || c == '\n' || c == '"'; }

// Bit i set where byte i of the `n` bytes (or the block of kBlock) at `p` is special.
std::uint32_t SpecialBytes(const char* p, std::size_t n, char delimiter) noexcept {
  std::uint32_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    found |= IsSpecial(p[i], delimiter) ? std::uint32_t{1} << i : 0;
  }
  return found;
}

std::uint32_t SpecialBytes(const char* p, char delimiter) noexcept {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(delimiter)),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
#else
  return SpecialBytes(p, kBlock, delimiter);
#endif
}

// Copies `n` bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as two words that may overlap.
template <typename Word>
void CopyHeadAndTail(char* to, const char* from, std::size_t n) noexcept {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies `n` bytes, without a call for a cell of up to 16 bytes (most are shorter).
inline void CopyBytes(char* to, const char* from, std::size_t n) noexcept {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    CopyHeadAndTail<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyHeadAndTail<std::uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Sets a record's cells one after the other, `n` bytes at `from` each. A cell no longer than the
// same cell of the record before (the common case: a column's cells are much alike) is overwritten
// in place; std::string::assign, with its checks for overlap and growth, would cost more than the
// rest of the record's reading. The vector's size is kept here, as the bytes written could alias
// it for all the compiler knows; it grows, out of line, only for a record with more cells than
// any before.
class CellWriter {
 public:
  explicit CellWriter(std::vector<std::string>& cells) noexcept
      : cells_(cells), data_(cells.data()), size_(cells.size()) {}

  [[gnu::always_inline]] void Put(const char* from, std::size_t n) {
    if (count_ == size_) [[unlikely]]
      Grow();
    std::string& cell = data_[count_++];
    if (n <= cell.size()) {
      cell.resize(n);
      CopyBytes(cell.data(), from, n);
    } else {
      cell.assign(from, n);
    }
  }

  std::size_t Count() const noexcept { return count_; }

 private:
  [[gnu::noinline]] void Grow() {
    cells_.emplace_back();
    data_ = cells_.data();
    size_ = cells_.size();
  }

  std::vector<std::string>& cells_;
  std::string* data_;
  std::size_t size_;
  std::size_t count_ = 0;
};

}  // namespace

int CsvReader::Peek() {
  if (pos_ == end_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int CsvReader::Get() {
  const int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

char CsvReader::FindDelimiter() {
  if (pos_ == end_ && !Fill()) return ',';
  // The first line whole, as far as the buffer holds it.
  while (!eof_ && end_ < buffer_.size() &&
         std::memchr(buffer_.data() + pos_, '\n', end_ - pos_) == nullptr) {
    end_ += ReadSome(buffer_.data() + end_, buffer_.size() - end_);
  }
  bool in_quotes = false;
  bool comma = false;
  bool semicolon = false;
  bool tab = false;
  for (std::size_t at = pos_; at < end_; ++at) {
    const char c = buffer_[at];
    if (c == '"') in_quotes = !in_quotes;  // a doubled quote turns it off and on again
    if (in_quotes) continue;
    if (c == '\n') break;
    comma = comma || c == ',';
    semicolon = semicolon || c == ';';
    tab = tab || c == '\t';
  }
  if (comma + semicolon + tab > 1) return 0;
  return semicolon ? ';' : tab ? '\t' : ',';
}

bool CsvReader::WouldWait() {
  if (eof_ || fault_ != Record::kEnd) return false;
  if (pos_ < end_) {
    // A line feed found before is looked for again only once the records have passed it.
    if (line_end_ >= pos_ && line_end_ < end_ && buffer_[line_end_] == '\n') return false;
    const void* const at = std::memchr(buffer_.data() + pos_, '\n', end_ - pos_);
    if (at != nullptr) {
      line_end_ = static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data());
      return false;
    }
  }
  std::streambuf* const source = in_.rdbuf();
  if (source == nullptr) return false;
  try {
    return source->in_avail() == 0;
  } catch (const std::exception&) {
    return false;  // the read that follows meets the failure and reports it
  }
}

bool CsvReader::Fill() {
  if (eof_) return false;
  line_end_ = 0;
  pos_ = 0;
  end_ = ReadSome(buffer_.data(), buffer_.size());
  // The byte-order mark may come in reads of one byte each.
  while (first_fill_ && !eof_ && end_ < 3 &&
         buffer_.compare(0, end_, std::string_view("\xEF\xBB\xBF", end_)) == 0) {
    end_ += ReadSome(buffer_.data() + end_, buffer_.size() - end_);
  }
  if (end_ == 0) eof_ = true;
  if (first_fill_ && end_ >= 3 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
  first_fill_ = false;
  return end_ > pos_ || Fill();
}

std::size_t CsvReader::ReadSome(char* into, std::size_t room) {
  // The stream buffer is read directly, what it holds at a time: a read that fails then loses
  // nothing that came before it (std::istream::read drops the bytes of the call that failed),
  // and its reason is kept.
  std::streambuf* const source = in_.rdbuf();
  try {
    errno = 0;
    if (source == nullptr || source->sgetc() == std::char_traits<char>::eof()) {
      eof_ = true;
      return 0;
    }
    const std::streamsize available = std::max<std::streamsize>(source->in_avail(), 1);
    return static_cast<std::size_t>(
        source->sgetn(into, std::min(available, static_cast<std::streamsize>(room))));
  } catch (const std::ios_base::failure& failure) {
    const std::error_code code = failure.code();
    read_error_ = code.category() == std::system_category() && code.value() != 0 ? code.value()
                  : errno != 0                                                   ? errno
                                                                                 : EIO;
  } catch (const std::exception&) {
    read_error_ = errno != 0 ? errno : EIO;
  }
  eof_ = true;
  return 0;
}

// Inlined into Next, its one caller: most records take this way alone.
[[gnu::always_inline]] inline bool CsvReader::ReadPlainLine(std::vector<std::string>& cells,
                                                            std::size_t& count) {
  if (pos_ == end_ && !Fill()) return false;
  const char* const start = buffer_.data() + pos_;
  // The line end is looked for no further than a record within the limit may reach: its line
  // feed follows at most max_record_length_ bytes (the last a carriage return).
  const std::size_t available = end_ - pos_;
  const std::size_t scan = available > max_record_length_ ? max_record_length_ + 1 : available;
  // A block may be loaded whole where the buffer goes on beyond the bytes read (those are masked
  // off), byte by byte only at the buffer's very end.
  const std::size_t loadable = buffer_.size() - pos_;
  CellWriter writer(cells);
  const char delimiter = delimiter_;
  const char* from = start;  // where the cell starts
  for (std::size_t offset = 0; offset < scan; offset += kBlock) {
    const char* const block = start + offset;
    const std::size_t left = scan - offset;
    std::uint32_t found = loadable - offset >= kBlock
                              ? SpecialBytes(block, delimiter)
                              : SpecialBytes(block, std::min(left, kBlock), delimiter);
    if (left < kBlock) found &= (std::uint32_t{1} << left) - 1;
    for (; found != 0; found &= found - 1) {
      const char* const at = block + std::countr_zero(found);
      if (*at == delimiter) {
        writer.Put(from, static_cast<std::size_t>(at - from));
        from = at + 1;
        continue;
      }
      if (*at == '"') return false;  // a quoted cell, or a quote in a cell: read byte by byte
      // The line feed. A carriage return right before it is part of the line end, any other one
      // a character of its cell; the record's length counts the line end's first byte.
      const std::size_t before = static_cast<std::size_t>(at - start);
      const bool crlf = before > 0 && at[-1] == '\r';
      if (before + (crlf ? 0 : 1) > max_record_length_) return false;
      writer.Put(from, static_cast<std::size_t>(at - from) - (crlf ? 1 : 0));
      count = writer.Count();
      quoted_ = false;
      first_line_ = lines_ + 1;
      ++lines_;
      at_line_start_ = true;
      pos_ += before + 1;
      return true;
    }
  }
  return false;  // the line goes on beyond this read, or beyond the limit
}

CsvReader::Record CsvReader::Next(std::vector<std::string>& cells, std::size_t& count) {
  if (fault_ != Record::kEnd) return fault_;
  while (true) {
    Record record = Record::kCells;
    if (!ReadPlainLine(cells, count)) record = ReadRecord(cells, count);
    if (record == Record::kCells && count == 1 && cells[0].empty() && !quoted_) continue;
    if (record == Record::kReadError || record == Record::kNoLineEnd) fault_ = record;
    return record;
  }
}

CsvReader::Record CsvReader::ReadRecord(std::vector<std::string>& cells, std::size_t& count) {
  count = 0;
  quoted_ = false;
  std::size_t length = 0;
  bool too_long = false;
  if (Peek() < 0) return read_error_ != 0 ? Record::kReadError : Record::kEnd;
  first_line_ = lines_ + 1;
  at_line_start_ = false;
  std::string* cell = NextCell(cells, count);
  bool in_quotes = false;
  // Nothing of the cell read yet. Not the same as an empty cell: beyond the limit the cells are
  // not kept, and a quote there must not open a quoted cell where it stands after a cell's first
  // byte (which would make the record's fault depend on where the stream's reads end).
  bool cell_start = true;
  bool after_line_feed = false;  // the byte read last was a line feed
  while (true) {
    const int c = Get();
    if (c < 0) {
      if (read_error_ != 0) return Record::kReadError;
      if (in_quotes) {
        // The record's last line is the one its last line feed ended, if the input ends there.
        at_line_start_ = after_line_feed;
        return Record::kOpenQuote;
      }
      break;
    }
    after_line_feed = c == '\n';
    if (++length > max_record_length_) too_long = true;
    if (length > kMaxUnendedLength) return Record::kNoLineEnd;
    if (c == '\n') ++lines_;
    if (in_quotes) {
      // A quoted cell may hold line ends, but one still open at a line end beyond the record's
      // limit is taken for a stray quote: the record ends at that line, so that it takes no more
      // rows with it.
      if (c == '\n' && too_long) {
        at_line_start_ = true;
        return Record::kStrayQuote;
      }
      if (c == '"') {
        if (Peek() == '"') {
          Get();
          if (!too_long) cell->push_back('"');
        } else {
          in_quotes = false;
        }
      } else if (!too_long) {
        cell->push_back(static_cast<char>(c));
      }
      continue;
    }
    if (c != delimiter_ && c != '\n' && c != '\r' && c != '"') {
      // A run of plain characters, copied at once.
      const std::size_t from = pos_ - 1;
      std::size_t to = pos_;
      while (to < end_) {
        const char next = buffer_[to];
        if (next == delimiter_ || next == '\n' || next == '\r' || next == '"') break;
        ++to;
      }
      length += to - pos_;
      if (length > max_record_length_) too_long = true;
      if (length > kMaxUnendedLength) return Record::kNoLineEnd;
      if (!too_long) cell->append(buffer_, from, to - from);
      pos_ = to;
      cell_start = false;
      continue;
    }
    if (c == delimiter_) {
      if (!too_long) cell = NextCell(cells, count);
      cell_start = true;
    } else if (c == '\n') {
      at_line_start_ = true;
      break;
    } else if (c == '\r' && Peek() == '\n') {
      Get();
      ++lines_;
      at_line_start_ = true;
      break;
    } else if (c == '"' && cell_start) {
      in_quotes = true;
      quote_line_ = lines_ + 1;
      quoted_ = true;
      cell_start = false;
    } else {
      if (!too_long) cell->push_back(static_cast<char>(c));
      cell_start = false;
    }
  }
  return too_long ? Record::kTooLong : Record::kCells;
}

std::string* CsvReader::NextCell(std::vector<std::string>& cells, std::size_t& count) {
  if (count == cells.size()) cells.emplace_back();
  std::string* cell = &cells[count++];
  cell->clear();
  return cell;
}

}  // namespace discalc::cli
