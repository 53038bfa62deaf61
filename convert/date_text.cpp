// SPDX-License-Identifier: MIT

#include "convert/date_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "convert/failures.h"
#include "platform/ascii.h"
#include "platform/clock.h"

namespace discalc {
namespace {

constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Case-blind comparison of `text` at `at` with the lowercase `pattern`.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern) noexcept {
  if (text.size() - at < pattern.size()) return false;  // at <= text.size() always
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (platform::AsciiLower(text[at + k]) != pattern[k]) return false;
  }
  return true;
}

// The text being built, on the stack; what goes beyond 256 characters is dropped.
class TextBuffer {
 public:
  bool Full() const noexcept { return size_ == kMaxDateTextLength; }

  void Put(char c) noexcept {
    if (size_ < kMaxDateTextLength) data_[size_++] = c;
  }

  void Put(std::string_view text) noexcept {
    const std::size_t room = kMaxDateTextLength - size_;
    const std::size_t count = text.size() < room ? text.size() : room;
    if (count != 0) std::memcpy(data_ + size_, text.data(), count);
    size_ += count;
  }

  // `value` in decimal, with zeros in front up to `min_digits` (at most 4).
  void PutNumber(unsigned value, int min_digits) noexcept {
    if (value < 100 && min_digits <= 2 && size_ + 2 <= kMaxDateTextLength) {
      // Days, months, two-digit years, hours, minutes and seconds: the usual case.
      if (value >= 10 || min_digits == 2) data_[size_++] = static_cast<char>('0' + value / 10);
      data_[size_++] = static_cast<char>('0' + value % 10);
      return;
    }
    char digits[12];  // a 32-bit unsigned has at most 10 digits
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count < min_digits && count < 12) digits[count++] = '0';
    while (count > 0) Put(digits[--count]);
  }

  std::string Result() const { return std::string(data_, size_); }

 private:
  char data_[kMaxDateTextLength];
  std::size_t size_ = 0;
};

enum class Tok {
  kText,         // copied as it stands: `text`
  kDateSep,      // /
  kTimeSep,      // :
  kDay,          // d runs (names and expansions by run length)
  kMonth,        // m runs: month, or minutes after an h run
  kYear,         // y runs
  kHour,         // h runs
  kMinute,       // n runs
  kSecond,       // s runs
  kMillisecond,  // z runs
  kTime,         // t runs
  kDateTime,     // c runs
  kEraYear,      // e runs
  kEraName,      // g runs
  kDayNameA,     // aaa, aaaa and longer a runs
  kAmPm,         // am/pm, as written in `text`
  kAP,           // a/p, as written in `text`
  kAmPmLocale,   // ampm
};

struct Token {
  Tok kind;
  std::size_t length;     // characters of the format taken
  std::size_t run;        // for letter runs: the run length
  std::string_view text;  // for kText, kAmPm, kAP
};

constexpr bool IsLetterToken(Tok kind) noexcept {
  return kind != Tok::kText && kind != Tok::kDateSep && kind != Tok::kTimeSep;
}

// The token at format[at], at < format.size().
Token NextToken(std::string_view format, std::size_t at) noexcept {
  const char c = format[at];
  if (c == '"' || c == '\'') {
    const std::size_t close = format.find(c, at + 1);
    if (close == std::string_view::npos) {
      return {Tok::kText, format.size() - at, 0, format.substr(at + 1)};
    }
    return {Tok::kText, close - at + 1, 0, format.substr(at + 1, close - at - 1)};
  }
  std::size_t run = 1;
  while (at + run < format.size() && format[at + run] == c) ++run;
  switch (platform::AsciiLower(c)) {
    case '/': return {Tok::kDateSep, 1, 1, {}};
    case ':': return {Tok::kTimeSep, 1, 1, {}};
    case 'd': return {Tok::kDay, run, run, {}};
    case 'm': return {Tok::kMonth, run, run, {}};
    case 'y': return {Tok::kYear, run, run, {}};
    case 'h': return {Tok::kHour, run, run, {}};
    case 'n': return {Tok::kMinute, run, run, {}};
    case 's': return {Tok::kSecond, run, run, {}};
    case 'z': return {Tok::kMillisecond, run, run, {}};
    case 't': return {Tok::kTime, run, run, {}};
    case 'c': return {Tok::kDateTime, run, run, {}};
    case 'e': return {Tok::kEraYear, run, run, {}};
    case 'g': return {Tok::kEraName, run, run, {}};
    case 'a':
      if (run >= 3) return {Tok::kDayNameA, run, run, {}};
      if (MatchesAt(format, at, "am/pm")) return {Tok::kAmPm, 5, 1, format.substr(at, 5)};
      if (MatchesAt(format, at, "ampm")) return {Tok::kAmPmLocale, 4, 1, {}};
      if (MatchesAt(format, at, "a/p")) return {Tok::kAP, 3, 1, format.substr(at, 3)};
      break;
    default: break;
  }
  return {Tok::kText, 1, 0, format.substr(at, 1)};
}

// The characters that can start a token; every other one is copied as it stands.
constexpr std::array<bool, 256> kStartsToken = [] {
  std::array<bool, 256> starts{};
  for (const char c : std::string_view("\"'/:dmyhnsztcega")) {
    starts[static_cast<unsigned char>(c)] = true;
    if (c >= 'a' && c <= 'z') starts[static_cast<unsigned char>(c - 'a' + 'A')] = true;
  }
  return starts;
}();

// Whether an am/pm token of `format` asks for the 12-hour clock.
bool HasAmPm(std::string_view format) noexcept {
  for (std::size_t at = 0; at < format.size();) {
    const Token token = NextToken(format, at);
    if (token.kind == Tok::kAmPm || token.kind == Tok::kAP || token.kind == Tok::kAmPmLocale) {
      return true;
    }
    at += token.length;
  }
  return false;
}

class Formatter {
 public:
  Formatter(const DecodedDate& date, const RegionalSettings& settings, TextBuffer& out) noexcept
      : date_(date), settings_(settings), out_(out) {}

  // Interprets `format`; `nested` inside an expansion, where the expanding tokens give nothing.
  void Run(std::string_view format, bool nested) noexcept {
    // Whether the format asks for the 12-hour clock, found out at its first h run only: most
    // formats have none, and the scan costs as much as the interpretation itself.
    enum class Clock { kUnknown, k24, k12 } clock = Clock::kUnknown;
    Tok last_letter = Tok::kText;
    for (std::size_t at = 0; at < format.size() && !out_.Full();) {
      if (!kStartsToken[static_cast<unsigned char>(format[at])]) {
        out_.Put(format[at++]);  // no letter token: the last one stays what it was
        continue;
      }
      const Token token = NextToken(format, at);
      at += token.length;
      const bool two = token.run >= 2;
      switch (token.kind) {
        case Tok::kText: out_.Put(token.text); break;
        case Tok::kDateSep: out_.Put(settings_.date_separator); break;
        case Tok::kTimeSep: out_.Put(':'); break;
        case Tok::kDay:
          if (token.run <= 2) {
            Number(date_.day, two ? 2 : 1);
          } else if (token.run == 3) {
            DayName(settings_.short_day_names);
          } else if (token.run == 4) {
            DayName(settings_.long_day_names);
          } else if (!nested) {
            Run(token.run == 5 ? std::string_view(settings_.short_date_format)
                               : std::string_view(settings_.long_date_format),
                true);
          }
          break;
        case Tok::kMonth:
          if (last_letter == Tok::kHour) {
            Number(date_.minute, two ? 2 : 1);
          } else if (token.run <= 2) {
            Number(date_.month, two ? 2 : 1);
          } else {
            MonthName(token.run == 3 ? settings_.short_month_names : settings_.long_month_names);
          }
          break;
        case Tok::kYear:
          if (token.run <= 2) {
            Number(date_.year % 100, 2);
          } else {
            Number(date_.year, 4);
          }
          break;
        case Tok::kHour: {
          int hour = date_.hour;
          if (clock == Clock::kUnknown) clock = HasAmPm(format) ? Clock::k12 : Clock::k24;
          if (clock == Clock::k12) hour = hour % 12 == 0 ? 12 : hour % 12;
          Number(hour, two ? 2 : 1);
          break;
        }
        case Tok::kMinute: Number(date_.minute, two ? 2 : 1); break;
        case Tok::kSecond: Number(date_.second, two ? 2 : 1); break;
        case Tok::kMillisecond: Number(date_.millisecond, two ? 3 : 1); break;
        case Tok::kTime: LongTime(two); break;
        case Tok::kDateTime:
          if (!nested) {
            Run(settings_.short_date_format, true);
            if (date_.time_ms != 0) {
              out_.Put(' ');
              LongTime(true);
            }
          }
          break;
        case Tok::kEraYear: Number(date_.year, two ? 2 : 1); break;
        case Tok::kEraName:
          if (date_.day_number > 0) out_.Put("AD");
          break;
        case Tok::kDayNameA:
          DayName(token.run == 3 ? settings_.short_day_names : settings_.long_day_names);
          break;
        case Tok::kAmPm:
          out_.Put(date_.hour < 12 ? token.text.substr(0, 2) : token.text.substr(3, 2));
          break;
        case Tok::kAP: out_.Put(date_.hour < 12 ? token.text[0] : token.text[2]); break;
        case Tok::kAmPmLocale: out_.Put(date_.hour < 12 ? "AM" : "PM"); break;
      }
      if (IsLetterToken(token.kind)) last_letter = token.kind;
    }
  }

 private:
  // Every field is in [0, 65535] by DecodedDate's contract.
  void Number(int value, int min_digits) noexcept {
    out_.PutNumber(static_cast<unsigned>(value < 0 ? 0 : value), min_digits);
  }

  // "hh:nn:ss", or "hh:nn" for the short form.
  void LongTime(bool with_seconds) noexcept {
    Number(date_.hour, 2);
    out_.Put(':');
    Number(date_.minute, 2);
    if (with_seconds) {
      out_.Put(':');
      Number(date_.second, 2);
    }
  }

  void DayName(const std::array<std::string, 7>& names) noexcept {
    if (date_.day_of_week >= 1 && date_.day_of_week <= 7) {
      out_.Put(names[static_cast<std::size_t>(date_.day_of_week - 1)]);
    }
  }

  void MonthName(const std::array<std::string, 12>& names) noexcept {
    if (date_.month >= 1 && date_.month <= 12) {
      out_.Put(names[static_cast<std::size_t>(date_.month - 1)]);
    }
  }

  const DecodedDate& date_;
  const RegionalSettings& settings_;
  TextBuffer& out_;
};

// `current_year()` is called only for a text whose year depends on it.
template <typename CurrentYear>
bool ParseDate(std::string_view text, const RegionalSettings& settings, CurrentYear current_year,
               DateValue& value) {
  const std::string_view format = settings.short_date_format;
  const char separator = settings.date_separator;
  std::size_t at = 0;
  if (!format.empty() && format[0] == 'g') {
    while (at < text.size() && !IsDigit(text[at])) ++at;
  }
  const auto skip_blanks = [&] {
    while (at < text.size() && text[at] == ' ') ++at;
  };
  // The value stays below 10000: a digit is only taken while it is below 1000.
  const auto read_number = [&](int& number) {
    skip_blanks();
    const std::size_t start = at;
    number = 0;
    while (at < text.size() && IsDigit(text[at]) && number < 1000) {
      number = number * 10 + (text[at] - '0');
      ++at;
    }
    return at > start;
  };
  const auto read_separator = [&] {
    skip_blanks();
    if (at < text.size() && text[at] == separator) {
      ++at;
      return true;
    }
    return false;
  };

  int n1 = 0;
  int n2 = 0;
  int n3 = 0;
  if (!read_number(n1) || !read_separator() || !read_number(n2)) return false;
  const bool three_numbers = read_separator();
  if (three_numbers && !read_number(n3)) return false;

  const DateOrder order = DateTextOrder(format);
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  if (three_numbers) {
    int short_year = 0;
    switch (order) {
      case DateOrder::kDayMonthYear:
        day = n1;
        month = n2;
        short_year = n3;
        break;
      case DateOrder::kMonthDayYear:
        month = n1;
        day = n2;
        short_year = n3;
        break;
      case DateOrder::kYearMonthDay:
        short_year = n1;
        month = n2;
        day = n3;
        break;
    }
    year = short_year;
    // The clock's year is any int; in int64 the century cannot overflow.
    if (year <= 99) year += 100 * (static_cast<std::int64_t>(current_year()) / 100);
  } else {
    year = current_year();
    const bool day_first = order == DateOrder::kDayMonthYear;
    day = day_first ? n1 : n2;
    month = day_first ? n2 : n1;
  }
  read_separator();
  skip_blanks();
  if (at != text.size()) return false;
  if (year < 1 || year > kMaxEncodableYear) return false;
  return TryEncodeDate(static_cast<int>(year), month, day, value);
}

}  // namespace

std::string FormatDateText(DateValue value, std::string_view format,
                           const RegionalSettings& settings) {
  const DecodedDate date = DecodeDate(value);
  TextBuffer out;
  Formatter(date, settings, out).Run(format.empty() ? std::string_view("c") : format, false);
  return out.Result();
}

std::string FormatDateText(DateValue value, const RegionalSettings& settings) {
  return FormatDateText(value, settings.short_date_format, settings);
}

std::string FormatDateText(DateValue value) { return FormatDateText(value, CurrentSettings()); }

bool TryParseDateText(std::string_view text, const RegionalSettings& settings, int current_year,
                      DateValue& value) noexcept {
  return ParseDate(
      text, settings, [current_year] { return current_year; }, value);
}

DateValue ParseDateText(std::string_view text, const RegionalSettings& settings, int current_year) {
  DateValue value = 0;
  if (!TryParseDateText(text, settings, current_year, value)) {
    RaiseConvertError(kInvalidDateMessage, text);
  }
  return value;
}

DateOrder DateTextOrder(std::string_view format) noexcept {
  for (const char c : format) {
    switch (platform::AsciiLower(c)) {
      case 'd': return DateOrder::kDayMonthYear;
      case 'm': return DateOrder::kMonthDayYear;
      case 'y':
      case 'e': return DateOrder::kYearMonthDay;
      default: break;
    }
  }
  return DateOrder::kMonthDayYear;
}

bool IsIsoDate(std::string_view text) noexcept {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

DateValue ParseDateText(std::string_view text) {
  DateValue value = 0;
  if (!ParseDate(
          text, CurrentSettings(), [] { return platform::ProgramClock().Now().year; }, value)) {
    RaiseConvertError(kInvalidDateMessage, text);
  }
  return value;
}

}  // namespace discalc
