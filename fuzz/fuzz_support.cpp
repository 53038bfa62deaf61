// SPDX-License-Identifier: MIT

#include "fuzz/fuzz_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "convert/extended.h"

namespace discalc::fuzz {

std::string FuzzInput::Text(std::size_t max_length) {
  std::string text;
  while (p_ != end_ && text.size() < max_length) {
    char c = static_cast<char>(*p_++);
    if (c == '\\' && p_ != end_) {
      c = static_cast<char>(*p_++);
      if (c != '\\') break;
    }
    text.push_back(c);
  }
  return text;
}

std::string FuzzInput::Line() {
  std::string line;
  while (p_ != end_) {
    const char c = static_cast<char>(*p_++);
    if (c == '\n') break;
    line.push_back(c);
  }
  return line;
}

std::string FuzzInput::Rest() {
  std::string rest(reinterpret_cast<const char*>(p_), Remaining());
  p_ = end_;
  return rest;
}

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

void Violation(std::string_view what, std::string_view detail) {
  const std::string shown = Printable(detail);
  std::fprintf(stderr, "\ninvariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail: \"%s\"\n", shown.c_str());
  }
  std::fflush(stderr);
  std::abort();
}

namespace {

// The x87 environment in the 28-byte protected-mode layout of fnstenv.
struct FpEnvironment {
  std::uint16_t control_word, unused1;
  std::uint16_t status_word, unused2;
  std::uint16_t tag_word, unused3;
  std::uint32_t rest[4];
};

// fnstenv masks every fault as a side effect; fldenv puts the environment back as it was.
// Without an x87 unit there is no such state: an empty register stack and no flag.
[[gnu::noinline]] FpEnvironment ReadFpEnvironment() noexcept {
  FpEnvironment env{};
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
#else
  env.tag_word = 0xFFFF;
#endif
  return env;
}

void CheckFpEnvironment(std::string_view when, std::string_view call) {
  const FpEnvironment env = ReadFpEnvironment();
  if ((env.status_word & ext::kUnmaskedFaults) != 0) {
    Violation(std::string("an x87 fault flag pending ") + std::string(when), call);
  }
  if (env.tag_word != 0xFFFF) {
    Violation(std::string("x87 registers left in use ") + std::string(when), call);
  }
}

}  // namespace

std::uint16_t FpControlWord() noexcept { return ext::ControlWord(); }

void CheckFpEnvironmentBefore() {
  // The harness's own checks (strtold, comparisons, pow) may leave flags of their own; only what
  // the call leaves counts.
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("fnclex");
#endif
  CheckFpEnvironment("before the call", "the harness");
}

void CheckFpEnvironmentAfter(std::uint16_t control_word_before, std::string_view call) {
  CheckFpEnvironment("after the call", call);
  Check(ext::ControlWord() == control_word_before, "the x87 control word changed by the call",
        call);
}

void CheckFailure(const Outcome& outcome, std::string_view class_name, std::string_view message) {
  Check(outcome.failed, "no failure where one was due", message);
  Check(outcome.class_name == class_name, "a failure of the wrong kind",
        outcome.class_name + ": " + outcome.message);
  Check(outcome.message == message, "a failure with the wrong message",
        outcome.message + " / expected: " + std::string(message));
}

std::string ExpectedMessage(std::string_view message_template, std::string_view text) {
  try {
    return FormatMessage(message_template, text);
  } catch (const Exception& too_long) {
    return too_long.Message();
  }
}

bool IsValidUtf8(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length;
    std::uint32_t code;
    std::uint32_t lowest;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1Fu, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0Fu, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07u, lowest = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < static_cast<std::size_t>(length)) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

namespace {

// A recursive-descent reader of RFC 8259 JSON; each function takes one production at `i`.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool Document() {
    SkipSpace();
    if (!Value(0)) return false;
    SkipSpace();
    return i_ == text_.size();
  }

 private:
  static constexpr int kMaxDepth = 64;

  bool AtEnd() const { return i_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[i_]; }
  bool Take(char c) {
    if (AtEnd() || text_[i_] != c) return false;
    ++i_;
    return true;
  }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++i_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool Value(int depth) {
    if (depth > kMaxDepth) return false;
    switch (Peek()) {
      case '{': return Object(depth);
      case '[': return Array(depth);
      case '"': return String();
      case 't': return Literal("true");
      case 'f': return Literal("false");
      case 'n': return Literal("null");
      default: return Number();
    }
  }

  bool Object(int depth) {
    Take('{');
    SkipSpace();
    if (Take('}')) return true;
    for (;;) {
      SkipSpace();
      if (!String()) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      if (!Value(depth + 1)) return false;
      SkipSpace();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }

  bool Array(int depth) {
    Take('[');
    SkipSpace();
    if (Take(']')) return true;
    for (;;) {
      SkipSpace();
      if (!Value(depth + 1)) return false;
      SkipSpace();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

  bool String() {
    if (!Take('"')) return false;
    for (;;) {
      if (AtEnd()) return false;
      const auto c = static_cast<unsigned char>(text_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (AtEnd()) return false;
      const char e = text_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (AtEnd() || !std::isxdigit(static_cast<unsigned char>(text_[i_]))) return false;
          ++i_;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
  }

  bool Number() {
    Take('-');
    if (!Take('0')) {  // no leading zeros
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++i_;
    }
    if (Take('.')) {
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++i_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++i_;
      if (!Take('+')) Take('-');
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++i_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t i_ = 0;
};

}  // namespace

bool IsJsonValue(std::string_view text) { return JsonReader(text).Document(); }

}  // namespace discalc::fuzz
