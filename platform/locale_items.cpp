// SPDX-License-Identifier: MIT

#include "platform/locale_items.h"

#include <iconv.h>
#include <langinfo.h>
#include <wchar.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/utf8.h"

namespace discalc::platform {
namespace {

// One piece of a strftime format: a conversion ("%-d": flag '-', spec 'd') or literal text.
struct FormatItem {
  bool conversion = false;
  char flag = 0;
  char spec = 0;
  std::string text;  // the literal text, or the conversion as written
};

bool IsFlag(char c) { return c == '_' || c == '-' || c == '0' || c == '^' || c == '#'; }

void AppendLiteral(std::vector<FormatItem>& items, std::string_view text) {
  if (text.empty()) return;
  if (!items.empty() && !items.back().conversion) {
    items.back().text.append(text);
  } else {
    items.push_back(FormatItem{false, 0, 0, std::string(text)});
  }
}

// Splits a strftime format into conversions and literal runs; %D and %F are expanded, and %x
// into `date_format` (one level: a %x inside `date_format` is not expanded again).
void Tokenise(std::string_view format, std::string_view date_format, bool expand_x,
              std::vector<FormatItem>& items) {
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      const std::size_t next = format.find('%', i);
      const std::size_t end = next == std::string_view::npos ? format.size() : next;
      AppendLiteral(items, format.substr(i, end - i));
      i = end;
      continue;
    }
    std::size_t j = i + 1;
    char flag = 0;
    while (j < format.size() && IsFlag(format[j])) flag = format[j++];
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    if (j < format.size() && (format[j] == 'E' || format[j] == 'O')) ++j;
    if (j >= format.size()) {  // a "%" at the end stands for itself
      AppendLiteral(items, format.substr(i));
      break;
    }
    const char spec = format[j];
    const std::string_view written = format.substr(i, j + 1 - i);
    i = j + 1;
    switch (spec) {
      case '%': AppendLiteral(items, "%"); break;
      case 'n': AppendLiteral(items, "\n"); break;
      case 't': AppendLiteral(items, "\t"); break;
      case 'D': Tokenise("%m/%d/%y", date_format, false, items); break;
      case 'F': Tokenise("%Y-%m-%d", date_format, false, items); break;
      case 'x':
        if (expand_x) {
          Tokenise(date_format, date_format, false, items);
          break;
        }
        [[fallthrough]];
      default: items.push_back(FormatItem{true, flag, spec, std::string(written)}); break;
    }
  }
}

// `date_format` stands for %x when given; otherwise %x stays a conversion.
std::vector<FormatItem> Tokenise(std::string_view format,
                                 std::optional<std::string_view> date_format = std::nullopt) {
  std::vector<FormatItem> items;
  Tokenise(format, date_format.value_or(std::string_view()), date_format.has_value(), items);
  return items;
}

// The picture token of a conversion, or nullptr when the picture has none.
const char* PictureToken(const FormatItem& item) {
  const bool unpadded = item.flag == '-' || item.flag == '_';
  switch (item.spec) {
    case 'd': return unpadded ? "d" : "dd";
    case 'e': return "d";
    case 'm': return unpadded ? "M" : "MM";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'b':
    case 'h': return "MMM";
    case 'B': return "MMMM";
    case 'a': return "ddd";
    case 'A': return "dddd";
    default: return nullptr;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Appends literal text so that the picture prints it as it stands.
void AppendQuoted(std::string& out, std::string_view text, bool quote_slash) {
  bool open = false;  // inside a double-quoted run
  for (const char c : text) {
    const bool needs_quotes = IsAsciiLetter(c) || c == ':' || (c == '/' && quote_slash);
    if (needs_quotes) {
      if (!open) out.push_back('"');
      open = true;
      out.push_back(c);
      continue;
    }
    if (open) out.push_back('"');
    open = false;
    if (c == '"') {
      out.append("'\"'");
    } else if (c == '\'') {
      out.append("\"'\"");
    } else {
      out.push_back(c);
    }
  }
  if (open) out.push_back('"');
}

bool IsTimeOfDay(char spec) { return std::strchr("HIklMSTrRpPZzsX", spec) != nullptr; }

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;  // a stray continuation byte counts alone
}

// The byte length of the first character of `text` (not empty) in `encoding`'s codeset.
std::size_t FirstCharLength(std::string_view text, locale_t encoding) {
  std::size_t length = 1;
  if (encoding == nullptr) {
    length = Utf8Length(static_cast<unsigned char>(text.front()));
  } else {
    // uselocale changes the calling thread's locale only, and is put back at once.
    const locale_t previous = uselocale(encoding);
    mbstate_t state{};
    const std::size_t n = mbrlen(text.data(), text.size(), &state);
    uselocale(previous);
    if (n != static_cast<std::size_t>(-1) && n != static_cast<std::size_t>(-2) && n != 0)
      length = n;
  }
  return length < text.size() ? length : text.size();
}

std::string Item(nl_item item, locale_t locale) {
  const char* text = nl_langinfo_l(item, locale);
  return text == nullptr ? std::string() : std::string(text);
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The texts of a locale whose codeset is neither UTF-8 nor ASCII, converted into UTF-8 with one
// converter for all of them. ASCII text is taken as it stands (every codeset of the C library's
// locales holds ASCII as ASCII).
class ToUtf8 {
 public:
  explicit ToUtf8(const std::string& codeset)
      : codeset_(codeset),
        cd_(IsUtf8Codeset(codeset) || codeset.empty() ? kNone
                                                      : iconv_open("UTF-8", codeset.c_str())) {}
  ~ToUtf8() {
    if (cd_ != kNone) iconv_close(cd_);
  }
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;

  // True when the texts need converting: the codeset is not UTF-8.
  bool Needed(std::string_view text) const { return !IsUtf8Codeset(codeset_) && !IsAscii(text); }

  // `text` in UTF-8; false (and `out` empty) when it does not convert.
  bool Convert(std::string_view text, std::string& out) {
    out.clear();
    if (!Needed(text)) {
      out.assign(text);
      return true;
    }
    if (cd_ == kNone) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // A byte of a single-byte codeset gives at most 3 bytes of UTF-8 (the BMP); a multi-byte
    // character no more than 4 bytes for its 2 or more.
    std::string buffer(text.size() * 3 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out_ptr = buffer.data();
    std::size_t out_left = buffer.size();
    if (iconv(cd_, &in, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return false;
    }
    buffer.resize(static_cast<std::size_t>(out_ptr - buffer.data()));
    if (!IsWellFormedUtf8(buffer)) return false;
    out = std::move(buffer);
    return true;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  static bool IsWellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = Utf8CharLength(text.substr(i));
      if (n == 0) return false;
      i += n;
    }
    return true;
  }

  std::string codeset_;
  iconv_t cd_;
};

LocaleItems ItemsOf(locale_t locale) {
  LocaleItems items;
  items.locale_codeset = Item(CODESET, locale);
  const bool ascii = items.locale_codeset == "ANSI_X3.4-1968";
  items.codeset = ascii || IsUtf8Codeset(items.locale_codeset) ? items.locale_codeset : "UTF-8";
  ToUtf8 converter(ascii ? std::string("UTF-8") : items.locale_codeset);
  std::string unconverted;
  const auto text = [&](nl_item item, const char* name) {
    std::string converted;
    if (!converter.Convert(Item(item, locale), converted)) {
      unconverted.append(unconverted.empty() ? "" : ", ").append(name);
    }
    return converted;
  };
  items.decimal_point = text(RADIXCHAR, "RADIXCHAR");
  const std::string d_fmt = text(D_FMT, "D_FMT");
  // The formats are UTF-8 (or ASCII) now, whatever the locale's codeset.
  items.date_separator = DateSeparatorOf(d_fmt);
  items.short_date_format = TranslateDateFormat(d_fmt, items.date_separator);
  items.long_date_format = TranslateDateFormat(
      DateTimeFormatDatePart(text(D_T_FMT, "D_T_FMT"), d_fmt), items.date_separator);
  struct Named {
    nl_item item;
    const char* name;
  };
  // clang-format off
  static constexpr Named kShortMonths[12] = {
      {ABMON_1, "ABMON_1"}, {ABMON_2, "ABMON_2"},   {ABMON_3, "ABMON_3"},   {ABMON_4, "ABMON_4"},
      {ABMON_5, "ABMON_5"}, {ABMON_6, "ABMON_6"},   {ABMON_7, "ABMON_7"},   {ABMON_8, "ABMON_8"},
      {ABMON_9, "ABMON_9"}, {ABMON_10, "ABMON_10"}, {ABMON_11, "ABMON_11"}, {ABMON_12, "ABMON_12"}};
  static constexpr Named kLongMonths[12] = {
      {ALTMON_1, "ALTMON_1"}, {ALTMON_2, "ALTMON_2"},   {ALTMON_3, "ALTMON_3"},
      {ALTMON_4, "ALTMON_4"}, {ALTMON_5, "ALTMON_5"},   {ALTMON_6, "ALTMON_6"},
      {ALTMON_7, "ALTMON_7"}, {ALTMON_8, "ALTMON_8"},   {ALTMON_9, "ALTMON_9"},
      {ALTMON_10, "ALTMON_10"}, {ALTMON_11, "ALTMON_11"}, {ALTMON_12, "ALTMON_12"}};
  static constexpr Named kShortDays[7] = {
      {ABDAY_1, "ABDAY_1"}, {ABDAY_2, "ABDAY_2"}, {ABDAY_3, "ABDAY_3"}, {ABDAY_4, "ABDAY_4"},
      {ABDAY_5, "ABDAY_5"}, {ABDAY_6, "ABDAY_6"}, {ABDAY_7, "ABDAY_7"}};
  static constexpr Named kLongDays[7] = {
      {DAY_1, "DAY_1"}, {DAY_2, "DAY_2"}, {DAY_3, "DAY_3"}, {DAY_4, "DAY_4"},
      {DAY_5, "DAY_5"}, {DAY_6, "DAY_6"}, {DAY_7, "DAY_7"}};
  // clang-format on
  for (std::size_t i = 0; i < 12; ++i) {
    items.short_month_names[i] = text(kShortMonths[i].item, kShortMonths[i].name);
    items.long_month_names[i] = text(kLongMonths[i].item, kLongMonths[i].name);
  }
  for (std::size_t i = 0; i < 7; ++i) {
    items.short_day_names[i] = text(kShortDays[i].item, kShortDays[i].name);
    items.long_day_names[i] = text(kLongDays[i].item, kLongDays[i].name);
  }
  if (!unconverted.empty()) {
    items.unconverted = "the locale's " + items.locale_codeset + " texts " + unconverted +
                        " cannot be converted to UTF-8; the defaults are used in their place";
  }
  return items;
}

struct EnvironmentCache {
  std::mutex mutex;
  std::shared_ptr<const LocaleItems> items;
};

EnvironmentCache& Cache() {
  static EnvironmentCache cache;
  return cache;
}

std::shared_ptr<const LocaleItems> ReadEnvironment() {
  std::optional<LocaleItems> items = ReadLocaleItems("");
  if (!items) items = ReadLocaleItems("C");
  if (!items) items = LocaleItems{};  // only when the C library cannot even give "C"
  return std::make_shared<const LocaleItems>(std::move(*items));
}

}  // namespace

std::optional<LocaleItems> ReadLocaleItems(const std::string& locale_name) {
  const locale_t locale = newlocale(LC_ALL_MASK, locale_name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  LocaleItems items = ItemsOf(locale);
  freelocale(locale);
  return items;
}

std::shared_ptr<const LocaleItems> EnvironmentLocaleItems() {
  EnvironmentCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (!cache.items) cache.items = ReadEnvironment();
  return cache.items;
}

std::shared_ptr<const LocaleItems> RenewEnvironmentLocaleItems() {
  std::shared_ptr<const LocaleItems> items = ReadEnvironment();
  EnvironmentCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.items = items;
  return items;
}

std::string TranslateDateFormat(std::string_view strftime_format, std::string_view date_separator) {
  const bool quote_slash = date_separator != "/";
  std::string picture;
  for (const FormatItem& item : Tokenise(strftime_format)) {
    if (!item.conversion) {
      AppendQuoted(picture, item.text, quote_slash);
    } else if (const char* token = PictureToken(item)) {
      picture.append(token);
    } else {
      // Kept whole as text; a conversion as written holds no quote characters.
      picture.append("\"").append(item.text).append("\"");
    }
  }
  return picture;
}

std::string DateSeparatorOf(std::string_view strftime_format, locale_t encoding) {
  const std::vector<FormatItem> items = Tokenise(strftime_format);
  for (std::size_t i = 1; i + 1 < items.size(); ++i) {
    if (items[i].conversion || !items[i - 1].conversion || !items[i + 1].conversion) continue;
    std::string_view text = items[i].text;
    const std::size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) text.remove_prefix(first);
    return std::string(text.substr(0, FirstCharLength(text, encoding)));
  }
  return std::string();
}

std::string DateTimeFormatDatePart(std::string_view date_time_format,
                                   std::string_view date_format) {
  const std::vector<FormatItem> items = Tokenise(date_time_format, date_format);
  std::vector<FormatItem> kept;
  bool any_date = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const FormatItem& item = items[i];
    if (!item.conversion || !IsTimeOfDay(item.spec)) {
      any_date = any_date || item.conversion;
      kept.push_back(item);
      continue;
    }
    if (i + 1 < items.size() && !items[i + 1].conversion) {
      ++i;  // the text after it goes with it: "%H:" of "%H:%M"
    } else if (!kept.empty() && !kept.back().conversion) {
      kept.pop_back();  // the last one takes the text before it: " %Z" of "%Y %Z"
    }
  }
  if (!any_date) return std::string();
  std::string part;
  for (const FormatItem& item : kept) {
    if (item.conversion) {
      part.append(item.text);
    } else {
      for (const char c : item.text) {
        part.push_back(c);
        if (c == '%') part.push_back('%');  // a literal "%" written back as "%%"
      }
    }
  }
  const std::size_t first = part.find_first_not_of(' ');
  const std::size_t last = part.find_last_not_of(' ');
  return part.substr(first, last + 1 - first);
}

}  // namespace discalc::platform
