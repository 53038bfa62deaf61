// SPDX-License-Identifier: MIT

#include "platform/user_registry_file.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/locale_items.h"
#include "platform/utf8.h"

namespace discalc::platform {
namespace {

// ---------------------------------------------------------------------------------------------
// Text encodings

// Byte 0xFF never occurs in UTF-8: a UTF-16 unit that does not decode becomes it, so that the
// text around it is later found not to be valid UTF-8 where it matters.
constexpr char kBadUnit = '\xFF';

void AppendUtf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// UTF-16LE bytes to UTF-8. Returns false for an odd number of bytes or an unpaired surrogate;
// with `lenient`, those become kBadUnit and the result is true.
bool Utf16LeToUtf8(std::string_view bytes, std::string& out, bool lenient) {
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
  };
  out.reserve(out.size() + units);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = unit(i);
    if (u < 0xD800 || u > 0xDFFF) {
      AppendUtf8(out, u);
    } else if (u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      // u in [D800, DBFF], the next in [DC00, DFFF]: a code point in [10000, 10FFFF]
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else {
      if (!lenient) return false;
      out.push_back(kBadUnit);
    }
  }
  if (bytes.size() % 2 != 0) {
    if (!lenient) return false;
    out.push_back(kBadUnit);
  }
  return true;
}

bool IsValidUtf8(std::string_view text, bool& ascii) {
  ascii = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8CharLength(text.substr(i));
    if (n == 0) return false;
    if (n > 1) ascii = false;
    i += n;
  }
  return true;
}

// One converter from UTF-8 per codeset, kept for the life of the process (the file is converted
// at every calculation; opening a converter each time would cost more than the whole parse).
class Converters {
 public:
  ~Converters() {
    for (auto& [name, cd] : converters_) {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  }

  // UTF-8 text (valid) into `codeset`; a character that the codeset cannot hold becomes "?".
  std::string Convert(std::string_view utf8, std::string_view codeset) {
    std::lock_guard lock(mutex_);
    auto it = converters_.find(std::string(codeset));
    if (it == converters_.end()) {
      it = converters_
               .emplace(std::string(codeset), iconv_open(std::string(codeset).c_str(), "UTF-8"))
               .first;
    }
    const iconv_t cd = it->second;
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // an unknown codeset: keep ASCII alone
      for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8CharLength(utf8.substr(i));
        out.push_back(n == 1 ? utf8[i] : '?');
        i += n == 0 ? 1 : n;
      }
      return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    std::size_t used = 0;
    auto room = [&] { return buffer.size() - used; };
    while (in_left > 0) {
      char* out_ptr = buffer.data() + used;
      std::size_t out_left = room();
      const std::size_t done = iconv(cd, &in, &in_left, &out_ptr, &out_left);
      const int error = errno;
      used = static_cast<std::size_t>(out_ptr - buffer.data());
      if (done != static_cast<std::size_t>(-1)) break;
      if (error == E2BIG || room() < 16) {
        buffer.resize(buffer.size() * 2);
        if (error == E2BIG) continue;
      }
      // EILSEQ: a character the codeset lacks (the input is valid UTF-8). EINVAL cannot happen
      // for valid input, but is treated alike so that the loop always advances.
      buffer[used++] = '?';
      std::size_t n = Utf8CharLength(std::string_view(in, in_left));
      if (n == 0) n = 1;
      in += n;
      in_left -= n;
    }
    if (room() < 16) buffer.resize(buffer.size() + 16);
    char* out_ptr = buffer.data() + used;
    std::size_t out_left = room();
    iconv(cd, nullptr, nullptr, &out_ptr, &out_left);  // the closing shift state, if any
    buffer.resize(static_cast<std::size_t>(out_ptr - buffer.data()));
    return buffer;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, iconv_t> converters_;
};

Converters& SharedConverters() {
  static Converters converters;
  return converters;
}

// UTF-8 text to the narrow encoding; false when the text is not valid UTF-8.
bool Utf8ToNarrow(std::string_view utf8, std::string_view codeset, std::string& out) {
  bool ascii = true;
  if (!IsValidUtf8(utf8, ascii)) return false;
  if (ascii || IsUtf8Codeset(codeset)) {
    out.assign(utf8);
  } else {
    out = SharedConverters().Convert(utf8, codeset);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The file's text

// FNV-1a, 64 bits: a fingerprint of a complaint, so that telling complaints apart keeps no copy
// of the lines they are about.
std::uint64_t Fingerprint(std::string_view text, std::uint64_t hash = 14695981039346656037u) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211u;
  }
  return hash;
}

struct Complaint {
  std::size_t line = 0;  // 0 for the file as a whole
  std::string what;
  std::uint64_t text_fingerprint = 0;  // of the line as written (for telling complaints apart)
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of the file as UTF-8: a UTF-16LE file (byte-order mark FF FE) is converted, a UTF-8
// byte-order mark dropped.
std::string_view DecodeFile(std::string_view contents, std::string& storage) {
  if (contents.size() >= 2 && contents[0] == '\xFF' && contents[1] == '\xFE') {
    Utf16LeToUtf8(contents.substr(2), storage, /*lenient=*/true);
    return storage;
  }
  if (contents.size() >= 3 && contents.substr(0, 3) == "\xEF\xBB\xBF") contents.remove_prefix(3);
  return contents;
}

enum class KeyState {
  kNone,  // before the first key line, or after a deletion
  kCurrentUser,
  kOtherRoot,  // a key of another root key: its values are ignored
  kInvalid,    // a key line that was reported: its values are ignored without a word
};

constexpr std::string_view kKnownRoots[] = {"hkey_local_machine",  "hklm",
                                            "hkey_classes_root",   "hkcr",
                                            "hkey_users",          "hku",
                                            "hkey_current_config", "hkcc",
                                            "hkey_dyn_data",       "hkey_performance_data"};

class FileParser {
 public:
  FileParser(std::string_view text, std::string_view codeset, MemoryRegistry& hive,
             std::vector<Complaint>& complaints)
      : text_(text), codeset_(codeset), hive_(hive), complaints_(complaints) {}

  void Run() {
    std::string_view header;
    if (!NextLine(header) || !IsHeader(TrimRight(header))) {
      Report(1,
             "not a registry file: the first line must be \"Windows Registry Editor Version "
             "5.00\" or \"REGEDIT4\"; nothing in the file is used",
             header);
      return;
    }
    std::string_view line;
    while (NextLine(line)) {
      const std::size_t number = line_number_;
      const std::string_view body = TrimLeft(line);
      if (body.empty() || body.front() == ';') continue;
      if (body.front() == '[') {
        KeyLine(number, line, body);
      } else if (body.front() == '"' || body.front() == '@') {
        ValueLine(number, line, body);
      } else {
        Report(number, "neither a key, a value nor a comment", line);
      }
    }
  }

 private:
  bool NextLine(std::string_view& line) {
    if (pos_ > text_.size() || (pos_ == text_.size() && line_number_ > 0)) return false;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
    ++line_number_;
    return true;
  }

  bool IsHeader(std::string_view line) {
    if (line == "Windows Registry Editor Version 5.00") {
      version5_ = true;
      return true;
    }
    if (line == "REGEDIT4") {
      version5_ = false;
      return true;
    }
    return false;
  }

  void Report(std::size_t line, std::string what, std::string_view text) {
    complaints_.push_back(Complaint{line, std::move(what), Fingerprint(text)});
  }

  void KeyLine(std::size_t number, std::string_view line, std::string_view body) {
    state_ = KeyState::kInvalid;
    const std::size_t close = body.rfind(']');
    if (close == std::string_view::npos) {
      Report(number, "key line without its closing \"]\"", line);
      return;
    }
    if (!TrimLeft(body.substr(close + 1)).empty()) {
      Report(number, "text after the closing \"]\" of a key line", line);
      return;
    }
    std::string_view name = body.substr(1, close - 1);
    const bool deletion = !name.empty() && name.front() == '-';
    if (deletion) name.remove_prefix(1);
    const std::size_t slash = name.find('\\');
    const std::string root = FoldValueName(name.substr(0, slash));
    std::string_view path =
        slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (root != "hkey_current_user" && root != "hkcu") {
      for (const std::string_view known : kKnownRoots) {
        if (root == known) {
          state_ = deletion ? KeyState::kNone : KeyState::kOtherRoot;
          return;
        }
      }
      Report(number, "unknown root key \"" + std::string(name.substr(0, slash)) + "\"", line);
      return;
    }
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (path.find("\\\\") != std::string_view::npos || (!path.empty() && path.front() == '\\')) {
      Report(number, "empty part in the key name", line);
      return;
    }
    std::string narrow;
    if (!Utf8ToNarrow(path, codeset_, narrow)) {
      Report(number, "the key name is not valid UTF-8", line);
      return;
    }
    if (deletion) {
      if (narrow.empty()) {
        Report(number, "the root key HKEY_CURRENT_USER cannot be deleted", line);
        return;
      }
      hive_.DeleteKey(narrow);
      state_ = KeyState::kNone;
      return;
    }
    key_ = hive_.CreateKeyHandle(narrow);
    state_ = KeyState::kCurrentUser;
  }

  // Reads the quoted value name at the start of `rest` (just after the opening quote) into
  // `name`; returns the position after the closing quote, or npos with a complaint.
  std::size_t QuotedName(std::size_t number, std::string_view line, std::string_view rest,
                         std::string& name) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c == '"') return i + 1;
      if (c == '\\') {
        if (i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"')) {
          name.push_back(rest[++i]);
          continue;
        }
        Report(number, "unknown escape in the value name", line);
        return std::string_view::npos;
      }
      name.push_back(c);
    }
    Report(number, "value name without its closing quote", line);
    return std::string_view::npos;
  }

  void ValueLine(std::size_t number, std::string_view line, std::string_view body) {
    std::string utf8_name;
    std::string_view rest;
    if (body.front() == '@') {
      rest = body.substr(1);
    } else {
      const std::size_t after = QuotedName(number, line, body.substr(1), utf8_name);
      if (after == std::string_view::npos) return;
      rest = body.substr(1 + after);
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') {
      Report(number, "\"=\" expected after the value name", line);
      return;
    }
    rest = TrimLeft(rest.substr(1));

    // The kind of data, and for hex lists the whole list over its continuation lines.
    enum class Form { kDelete, kString, kDword, kHex } form;
    std::uint32_t type = kRegNone;
    std::string data;  // the data text after its type prefix
    if (TrimRight(rest) == "-") {
      form = Form::kDelete;
    } else if (!rest.empty() && rest.front() == '"') {
      form = Form::kString;
      type = kRegSz;
      data.assign(rest.substr(1));
    } else if (StartsWithIgnoringAsciiCase(rest, "dword:")) {
      form = Form::kDword;
      type = kRegDword;
      data.assign(rest.substr(6));
    } else if (StartsWithIgnoringAsciiCase(rest, "hex:")) {
      form = Form::kHex;
      type = kRegBinary;
      data = HexList(rest.substr(4));
    } else if (StartsWithIgnoringAsciiCase(rest, "hex(")) {
      const std::size_t close = rest.find("):");
      if (close == std::string_view::npos || close == 4 || close > 12 ||
          !ParseHex(rest.substr(4, close - 4), type)) {
        Report(number, "unknown data type", line);
        SkipContinuation(body);
        return;
      }
      form = Form::kHex;
      data = HexList(rest.substr(close + 2));
    } else {
      Report(number, rest.empty() ? "no data after \"=\"" : "unknown data type", line);
      SkipContinuation(body);
      return;
    }

    if (state_ == KeyState::kNone) {
      Report(number, "value line outside a key", line);
      return;
    }
    std::string name;
    if (!Utf8ToNarrow(utf8_name, codeset_, name)) {
      Report(number, "the value name is not valid UTF-8", line);
      return;
    }

    RegValue value;
    value.type = type;
    const char* failure = nullptr;
    switch (form) {
      case Form::kDelete:
        if (state_ == KeyState::kCurrentUser) hive_.DeleteValue(key_, name);
        return;
      case Form::kString: failure = DecodeString(data, value); break;
      case Form::kDword: failure = DecodeDword(data, value); break;
      case Form::kHex: failure = DecodeHex(data, value); break;
    }
    if (failure != nullptr) {
      if (state_ != KeyState::kInvalid) {
        Report(number, std::string(failure) + "; the value exists, but its data cannot be read",
               line);
      }
      value.readable = false;
      // Its size is that of the data as written, at least 1, so that a reader that goes by the
      // size goes on to read the data and meets the failure.
      value.bytes = data.empty() ? std::string(1, '\0') : data;
    }
    if (state_ == KeyState::kCurrentUser) hive_.SetValue(key_, name, std::move(value));
  }

  // The hex list that starts with `first`, joined with the lines that continue it: a line that
  // ends in "\" goes on with the next line, whose leading blanks are dropped.
  std::string HexList(std::string_view first) {
    std::string list;
    std::string_view part = TrimRight(first);
    while (!part.empty() && part.back() == '\\') {
      list.append(part.substr(0, part.size() - 1));
      std::string_view next;
      if (!NextLine(next)) return list;
      part = TrimRight(TrimLeft(next));
    }
    list.append(part);
    return list;
  }

  // Consumes the continuation lines of a value line that is not used.
  void SkipContinuation(std::string_view body) {
    std::string_view part = TrimRight(body);
    std::string_view next;
    while (!part.empty() && part.back() == '\\' && NextLine(next)) part = TrimRight(next);
  }

  static bool ParseHex(std::string_view digits, std::uint32_t& value) {
    if (digits.empty() || digits.size() > 8) return false;
    value = 0;
    for (const char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      value = (value << 4) | static_cast<std::uint32_t>(d);  // at most 8 digits: fits 32 bits
    }
    return true;
  }

  // The text after the opening quote.
  const char* DecodeString(std::string_view data, RegValue& value) const {
    std::string text;
    std::size_t i = 0;
    for (;; ++i) {
      if (i >= data.size()) return "string without its closing quote";
      const char c = data[i];
      if (c == '"') break;
      if (c == '\\') {
        if (i + 1 < data.size() && (data[i + 1] == '\\' || data[i + 1] == '"')) {
          text.push_back(data[++i]);
          continue;
        }
        return "unknown escape in the string (only \\\\ and \\\" are known)";
      }
      text.push_back(c);
    }
    if (!TrimLeft(data.substr(i + 1)).empty()) return "text after the closing quote of the string";
    std::string narrow;
    if (!Utf8ToNarrow(text, codeset_, narrow)) return "the string is not valid UTF-8";
    value = RegValue::String(narrow);
    return nullptr;
  }

  static const char* DecodeDword(std::string_view data, RegValue& value) {
    std::uint32_t number = 0;
    if (!ParseHex(TrimRight(data), number)) return "bad dword data (1 to 8 hex digits expected)";
    value = RegValue::Dword(number);
    return nullptr;
  }

  const char* DecodeHex(std::string_view list, RegValue& value) const {
    std::string bytes;
    if (!TrimLeft(list).empty()) {
      std::size_t start = 0;
      while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = TrimRight(TrimLeft(list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (item.empty() || item.size() > 2)
          return "bad hex data (bytes of two hex digits expected)";
        std::uint32_t byte = 0;
        if (!ParseHex(item, byte)) return "bad hex data (bytes of two hex digits expected)";
        bytes.push_back(static_cast<char>(byte));  // byte in [0, FF]
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
    const bool text =
        value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
    if (text && version5_) {
      // The version 5 form holds these as UTF-16LE; a narrow query gives them in the narrow
      // encoding, NULs included.
      std::string utf8;
      if (!Utf16LeToUtf8(bytes, utf8, /*lenient=*/false)) return "the text is not valid UTF-16LE";
      if (!Utf8ToNarrow(utf8, codeset_, bytes)) return "the text is not valid UTF-16LE";
    }
    value.bytes = std::move(bytes);
    return nullptr;
  }

  std::string_view text_;
  std::string_view codeset_;
  MemoryRegistry& hive_;
  std::vector<Complaint>& complaints_;
  std::size_t pos_ = 0;
  std::size_t line_number_ = 0;
  bool version5_ = true;
  KeyState state_ = KeyState::kNone;
  // The key of the last key line, while state_ is kCurrentUser: looked up once, not at each of
  // its values, so that a long key name costs its length once.
  MemoryRegistry::KeyHandle key_{nullptr};
};

void Apply(std::string_view contents, std::string_view codeset, MemoryRegistry& hive,
           std::vector<Complaint>& complaints) {
  std::string storage;
  const std::string_view text = DecodeFile(contents, storage);
  FileParser(text, codeset, hive, complaints).Run();
}

std::string ComplaintLine(std::string_view file_name, const Complaint& complaint) {
  std::string line(file_name);
  if (complaint.line != 0) line.append(":").append(std::to_string(complaint.line));
  line.append(": ").append(complaint.what);
  return line;
}

// ---------------------------------------------------------------------------------------------
// Reading the file

enum class ReadResult { kRead, kMissing, kUnreadable };

// Reads the whole file with plain POSIX calls. A FIFO or device is never opened for blocking
// reads, and a file larger than the limit is not read.
ReadResult ReadUserFile(const std::string& path, std::string& contents, Complaint& complaint) {
  if (path.empty()) return ReadResult::kMissing;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return ReadResult::kMissing;
    complaint.what = std::string("cannot be read (") + std::strerror(error) +
                     "); no key of the user registry can be opened";
    return ReadResult::kUnreadable;
  }
  struct stat info {};
  ReadResult result = ReadResult::kRead;
  if (::fstat(fd, &info) != 0) {
    complaint.what = std::string("cannot be read (") + std::strerror(errno) +
                     "); no key of the user registry can be opened";
    result = ReadResult::kUnreadable;
  } else if (!S_ISREG(info.st_mode)) {
    complaint.what = "is not a regular file; no key of the user registry can be opened";
    result = ReadResult::kUnreadable;
  } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxUserRegistryFileSize) {
    complaint.what = "is larger than " + std::to_string(kMaxUserRegistryFileSize) +
                     " bytes and is not read; no key of the user registry can be opened";
    result = ReadResult::kUnreadable;
  } else {
    // One byte beyond the limit tells a file that grew since fstat.
    contents.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    while (true) {
      if (filled == contents.size()) {
        if (contents.size() > kMaxUserRegistryFileSize) break;
        contents.resize(std::min(contents.size() * 2, kMaxUserRegistryFileSize + 1));
      }
      const ssize_t n = ::read(fd, contents.data() + filled, contents.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        complaint.what = std::string("cannot be read (") + std::strerror(errno) +
                         "); no key of the user registry can be opened";
        result = ReadResult::kUnreadable;
        break;
      }
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
      // A regular file gives all it has up to the end at once: a read short of the request is
      // the end, which saves the system call that would return 0.
      if (filled < contents.size()) break;
    }
    if (result == ReadResult::kRead && filled > kMaxUserRegistryFileSize) {
      complaint.what = "is larger than " + std::to_string(kMaxUserRegistryFileSize) +
                       " bytes and is not read; no key of the user registry can be opened";
      result = ReadResult::kUnreadable;
    }
    contents.resize(filled);
  }
  ::close(fd);
  return result;
}

// Complaints already shown, so that a file read at every calculation shows each only once.
// At most kNewComplaintsPerRead new ones are shown per read, so a file of garbage does not flood
// the terminal at once; the rest come with the next reads. The fingerprints of the last
// kRememberedComplaints complaints shown are kept, no more, so that a file rewritten again and
// again with new malformed lines does not make the program grow: one that was forgotten is
// shown again when it comes back.
constexpr std::size_t kNewComplaintsPerRead = 20;
constexpr std::size_t kRememberedComplaints = 4096;

class ShownComplaints {
 public:
  void Show(std::ostream& out, std::string_view file_name,
            const std::vector<Complaint>& complaints) {
    std::lock_guard lock(mutex_);
    std::size_t shown = 0;
    std::size_t held_back = 0;
    for (const Complaint& complaint : complaints) {
      const std::string line = ComplaintLine(file_name, complaint);
      const std::uint64_t key = Fingerprint(line, complaint.text_fingerprint);
      if (shown_.count(key) != 0) continue;
      if (shown == kNewComplaintsPerRead) {
        ++held_back;
        continue;
      }
      out << line << '\n';
      Remember(key);
      ++shown;
    }
    if (held_back != 0) {
      out << file_name << ": " << held_back
          << " more malformed lines, shown at the next reads of the file\n";
    }
    if (shown != 0 || held_back != 0) out.flush();
  }

 private:
  void Remember(std::uint64_t key) {
    if (order_.size() == kRememberedComplaints) {
      shown_.erase(order_.front());
      order_.pop_front();
    }
    shown_.insert(key);
    order_.push_back(key);
  }

  std::mutex mutex_;
  std::unordered_set<std::uint64_t> shown_;
  std::deque<std::uint64_t> order_;  // oldest first
};

ShownComplaints& Shown() {
  static ShownComplaints shown;
  return shown;
}

// The default hive, built again only when the locale-derived items change.
class DefaultHiveCache {
 public:
  // The hive, and the narrow codeset of the same locale into `codeset` when asked.
  MemoryRegistry Get(std::string* codeset = nullptr) {
    std::shared_ptr<const LocaleItems> items = EnvironmentLocaleItems();
    if (codeset != nullptr) *codeset = items->codeset;
    std::lock_guard lock(mutex_);
    if (items != source_) {
      hive_ = HiveOf(*items);
      source_ = std::move(items);
    }
    return hive_;
  }

  static MemoryRegistry HiveOf(const LocaleItems& items) {
    MemoryRegistry hive;
    hive.CreateKey(kInternationalKey);
    const std::pair<const char*, const std::string*> values[] = {
        {"sDecimal", &items.decimal_point},
        {"sShortDate", &items.short_date_format},
        {"sDate", &items.date_separator},
        {"sLongDate", &items.long_date_format},
    };
    for (const auto& [name, text] : values) {
      if (!text->empty()) hive.SetValue(kInternationalKey, name, RegValue::String(*text));
    }
    return hive;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const LocaleItems> source_;
  MemoryRegistry hive_;
};

DefaultHiveCache& DefaultHive() {
  static DefaultHiveCache cache;
  return cache;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string UserRegistryFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (IsAbsolute(config)) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) {
      base = home;
    } else {
      struct passwd entry {};
      struct passwd* found = nullptr;
      std::vector<char> buffer(16384);
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
          found == nullptr || !IsAbsolute(found->pw_dir)) {
        return std::string();
      }
      base = found->pw_dir;
    }
    if (base.back() != '/') base.push_back('/');
    base.append(".config");
  }
  if (base.back() != '/') base.push_back('/');
  return base + "discalc/user.reg";
}

void ApplyRegistryFile(std::string_view contents, std::string_view file_name, MemoryRegistry& hive,
                       std::ostream& diagnostics, std::string_view narrow_codeset) {
  std::vector<Complaint> complaints;
  Apply(contents, narrow_codeset, hive, complaints);
  for (const Complaint& complaint : complaints)
    diagnostics << ComplaintLine(file_name, complaint) << '\n';
}

void ApplyRegistryFile(std::string_view contents, std::string_view file_name, MemoryRegistry& hive,
                       std::ostream& diagnostics) {
  const std::shared_ptr<const LocaleItems> items = EnvironmentLocaleItems();
  ApplyRegistryFile(contents, file_name, hive, diagnostics, items->codeset);
}

MemoryRegistry DefaultUserHive() { return DefaultHive().Get(); }

bool ReadUserRegistryFile(const std::string& path, std::string& contents, std::string& problem) {
  Complaint complaint;
  problem.clear();
  contents.clear();
  switch (ReadUserFile(path, contents, complaint)) {
    case ReadResult::kRead: return true;
    case ReadResult::kMissing: return false;
    case ReadResult::kUnreadable: break;
  }
  contents.clear();
  problem = ComplaintLine(path, complaint);
  return false;
}

MemoryRegistry UserRegistryFileValues(const std::string& path) {
  MemoryRegistry values;
  std::string contents;
  std::string problem;
  if (ReadUserRegistryFile(path, contents, problem)) {
    std::ostringstream complaints;  // the registry itself reports them
    ApplyRegistryFile(contents, path, values, complaints);
  }
  return values;
}

UserRegistry::UserRegistry(std::string file_path) : UserRegistry(std::move(file_path), std::cerr) {}

UserRegistry::UserRegistry(std::string file_path, std::ostream& diagnostics)
    : file_path_(std::move(file_path)), diagnostics_(&diagnostics) {}

std::unique_ptr<RegistryKey> UserRegistry::OpenKeyReadOnly(std::string_view path) const {
  std::string contents;
  Complaint complaint;
  const ReadResult result = ReadUserFile(file_path_, contents, complaint);
  if (result == ReadResult::kUnreadable) {
    Shown().Show(*diagnostics_, file_path_, {complaint});
    std::lock_guard lock(mutex_);
    problem_ = ComplaintLine(file_path_, complaint);
    if (!keep_last_good_ || !last_good_) return nullptr;
    constexpr std::string_view kNoKey = "; no key of the user registry can be opened";
    if (problem_.ends_with(kNoKey)) problem_.resize(problem_.size() - kNoKey.size());
    problem_.append("; the settings last read from it stay in force");
    return last_good_->OpenKeyReadOnly(path);
  }
  std::string codeset;
  MemoryRegistry hive = DefaultHive().Get(&codeset);
  if (result == ReadResult::kRead) {
    std::vector<Complaint> complaints;
    Apply(contents, codeset, hive, complaints);
    if (!complaints.empty()) Shown().Show(*diagnostics_, file_path_, complaints);
  }
  std::unique_ptr<RegistryKey> key = hive.OpenKeyReadOnly(path);
  std::lock_guard lock(mutex_);
  problem_.clear();
  if (keep_last_good_) last_good_ = std::move(hive);
  return key;
}

std::string UserRegistry::Problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

std::unique_ptr<Registry> OpenUserRegistry() {
  return std::make_unique<UserRegistry>(UserRegistryFilePath());
}

}  // namespace discalc::platform
