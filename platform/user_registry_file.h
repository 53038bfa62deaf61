// SPDX-License-Identifier: MIT
// The current user's registry on Linux: the user registry file over locale-derived defaults.
//
// The file is "$XDG_CONFIG_HOME/discalc/user.reg" ("$HOME/.config/discalc/user.reg" by default),
// in the text format of registry export files. The program only reads it: it never writes or
// creates it, and nothing in it names another file.
//
//   Windows Registry Editor Version 5.00          (or REGEDIT4)
//
//   ; the decimal separator of the calculator
//   [HKEY_CURRENT_USER\Control Panel\International]
//   "sDecimal"="."
//   "sLongDate"=-                                 (deletes the value)
//   "iCount"=dword:0000000a
//   "Blob"=hex:01,02,\                          (goes on in the next line)
//     03
//   @="the key's default value"
//   [-HKEY_CURRENT_USER\Software\Old]             (deletes the key and its subkeys)
//
// Encodings: UTF-8 with or without a byte-order mark, or UTF-16LE with one. Value forms:
// "text" (escapes \\ and \"), dword:XXXXXXXX (1 to 8 hex digits), hex:bb,bb,... (REG_BINARY),
// hex(N):bb,... (type N in hex: 2 REG_EXPAND_SZ, 7 REG_MULTI_SZ, b REG_QWORD, ...), and - to
// delete. In the version 5 form the bytes of hex(1), hex(2) and hex(7) are UTF-16LE text; in the
// REGEDIT4 form they are bytes of the program's narrow encoding, taken as they stand. Texts are
// stored in the narrow encoding (the locale's codeset); a character that it cannot hold becomes
// "?". A long hex list goes on over lines that end in "\". Keys of HKEY_CURRENT_USER (or HKCU)
// are applied; keys of the other root keys are read and ignored.
//
// A malformed line (no key, value or comment; a key of an unknown root; a value outside any key;
// an unknown data type) is reported as "<file>:<line>: <what>" and otherwise ignored. A value
// line whose data cannot be decoded (bad hex digits, a bad escape, an unclosed string, text that
// is not valid UTF-8) is reported as well, and leaves a value that exists, with its declared type
// and a size of at least 1, whose data cannot be read. A first line that is neither header makes
// the whole file ignored, with one report.
//
// The whole file: missing (or its folder missing), the defaults alone; a path that exists but
// cannot be read as a file (no permission, a directory, a FIFO, a device), or a file larger than
// kMaxUserRegistryFileSize, counts as a hive whose keys cannot be opened.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace discalc::platform {

// 1 MiB: hundreds of times what the calculator's own settings take, and small enough to read and
// parse at every calculation without a noticeable pause. A larger file is not read at all.
inline constexpr std::size_t kMaxUserRegistryFileSize = std::size_t{1} << 20;

// The key that holds the user's regional settings.
inline constexpr std::string_view kInternationalKey = "Control Panel\\International";

// "$XDG_CONFIG_HOME/discalc/user.reg"; XDG_CONFIG_HOME defaults to "$HOME/.config" (when unset or
// empty, or not absolute). HOME, when unset, empty or not absolute, is the home folder of the
// user's passwd entry; "" when there is none (the file is then missing).
std::string UserRegistryFilePath();

// Applies the text of a registry export file onto `hive`; each malformed line reported to
// `diagnostics` as "<file_name>:<line>: <what>", one line each. Texts go into the narrow encoding
// of the environment's locale (EnvironmentLocaleItems), or into `narrow_codeset` ("UTF-8",
// "CP1251", ...; the C library's codeset names).
void ApplyRegistryFile(std::string_view contents, std::string_view file_name, MemoryRegistry& hive,
                       std::ostream& diagnostics);
void ApplyRegistryFile(std::string_view contents, std::string_view file_name, MemoryRegistry& hive,
                       std::ostream& diagnostics, std::string_view narrow_codeset);

// Reads the file at `path` as the user registry does: never waiting on a FIFO or a device, and
// not beyond kMaxUserRegistryFileSize. True with its bytes in `contents`; false when it is
// missing (`problem` empty) or cannot be read (`problem` saying why, "<path>: is not a regular
// file; ...", as the registry tells it).
bool ReadUserRegistryFile(const std::string& path, std::string& contents, std::string& problem);

// The keys and values that the file at `path` itself gives, without the locale's defaults
// beneath them, read as the registry reads it (a FIFO or device in its place refused at once,
// never waited on): empty when it is missing or cannot be read; its complaints are left to the
// registry, which reports them.
MemoryRegistry UserRegistryFileValues(const std::string& path);

// The hive before the file applies: the key "Control Panel\International" with the values that
// the environment's locale gives, as REG_SZ: "sDecimal", "sShortDate", "sDate", "sLongDate"
// (an item that the locale gives as empty text is left out).
MemoryRegistry DefaultUserHive();

// The current user's registry on Linux: the key "Control Panel\International" exists by default
// holding the locale-derived values, then the user registry file changes, adds or deletes values
// or keys. The file is read afresh at every OpenKeyReadOnly (the calculator reads the decimal
// separator at every calculation); the locale-derived values are cached
// (RenewEnvironmentLocaleItems renews them). Complaints about the file go to `diagnostics`
// (standard error by default), each once however often the file is read: the process keeps a
// fingerprint of each of the last 4096 complaints shown, no more, so that a file rewritten again
// and again with new malformed lines does not make it grow.
//
// A program that runs for long (the window) keeps the last good reading: with KeepLastGood, a
// file that can no longer be read (its permission taken away, replaced by a folder, grown beyond
// the limit) gives the keys of the last read that succeeded, so the settings in force do not
// change under the user because of it, and Problem() says what is wrong with the file.
class UserRegistry : public Registry {
 public:
  explicit UserRegistry(std::string file_path);
  UserRegistry(std::string file_path, std::ostream& diagnostics);

  std::unique_ptr<RegistryKey> OpenKeyReadOnly(std::string_view path) const override;

  const std::string& FilePath() const noexcept { return file_path_; }

  // From now on an unreadable file gives the hive of the last good read, when there was one.
  void KeepLastGood() { keep_last_good_ = true; }
  // Why the file could not be read at the last open, as "<file>: cannot be read (Permission
  // denied); ...", followed, with KeepLastGood, by what is used instead; "" when it was read or
  // is missing.
  std::string Problem() const;

 private:
  std::string file_path_;
  std::ostream* diagnostics_;
  bool keep_last_good_ = false;
  mutable std::mutex mutex_;
  mutable std::optional<MemoryRegistry> last_good_;
  mutable std::string problem_;
};

// The user's registry for the file at UserRegistryFilePath().
std::unique_ptr<Registry> OpenUserRegistry();

}  // namespace discalc::platform
