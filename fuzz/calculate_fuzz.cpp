// SPDX-License-Identifier: MIT
// The whole Calculate command over any field texts, mode, reckoning, regional settings, clock
// and registry contents.
//
// Input, line by line:
//   1  control: mode (the character minus "0": "0" yield, "1" discount, "2" date, anything else
//      another ItemIndex), reckoning ("c" checked, "u" unchecked, "g" grayed, other bytes by their
//      value mod 3), the locale's decimal separator, the date separator, the kind of "sDecimal"
//      (below), then the clock's year in decimal (empty: 2025)
//   2  the short date format       3  today's date field    4  the maturity date field
//   5  the discount field          6  the yield field       7  the decimal places field
//   and the rest of the input: the data of "sDecimal".
// Kinds of "sDecimal": "m" no key, "n" the key without the value, "s" a string value (its data
// and a NUL), "r" a string value of exactly the data (perhaps empty), "x" an expandable string,
// "d" a DWORD, "b" binary, "u" a string whose data cannot be read, "v" binary that cannot be read.
// "0c,.s2025\ndd.MM.yy\n01.01.25\n02.04.25\n5\n\n3\n," is the first worked example.
//
// A second, plain reading of the command (its steps in order, each formula with the checked
// extended operations in the order written) runs on a copy of the fields; the command must end
// as it does (the same failure kind and message, or none) and leave every field as it does. On
// top of that: the number fields keep their length, the decimal places and today's date are
// never written, and the separator that the lookup found is the one the registry holds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "calc/calculate.h"
#include "calc/decimal_separator.h"
#include "convert/date_text.h"
#include "convert/extended.h"
#include "convert/failures.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"
#include "convert/usable_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/user_registry_file.h"

namespace {

using namespace discalc;
using fuzz::Check;

// The registry as the input describes it, and the separator text a lookup gives (or the
// message of its failure).
struct RegistrySetup {
  platform::MemoryRegistry registry;
  std::string separator = ",";
  const char* failure = nullptr;  // the message template of the lookup's failure, if any
};

constexpr const char* kInvalidType = "Invalid data type for '%s'";
constexpr const char* kFailedData = "Failed to get data for '%s'";

RegistrySetup MakeRegistry(char kind, const std::string& data) {
  RegistrySetup setup;
  const std::string_view key = platform::kInternationalKey;
  const auto text_up_to_nul = [](const std::string& bytes) {
    return bytes.substr(0, bytes.find('\0'));
  };
  switch (kind) {
    case 'm':
      setup.registry.SetValue("Control Panel\\Other", "sDecimal", platform::RegValue::String("."));
      return setup;
    case 'n': setup.registry.CreateKey(key); return setup;
    case 'r':
      setup.registry.SetValue(key, "sDecimal", platform::RegValue{platform::kRegSz, data, true});
      setup.separator = text_up_to_nul(data);
      return setup;
    case 'x':
      setup.registry.SetValue(key, "sDecimal", platform::RegValue::ExpandString(data));
      setup.separator = text_up_to_nul(data);
      return setup;
    case 'd':
      setup.registry.SetValue(key, "sDecimal", platform::RegValue::Dword(0x2E));
      setup.failure = kInvalidType;
      return setup;
    case 'b':
      setup.registry.SetValue(key, "sDecimal",
                              platform::RegValue{platform::kRegBinary, data, true});
      if (data.empty()) {
        setup.separator.clear();  // a size of 0 gives the empty text, whatever the type
      } else {
        setup.failure = kInvalidType;
      }
      return setup;
    case 'u':
    case 'v': {
      const std::uint32_t type = kind == 'u' ? platform::kRegSz : platform::kRegBinary;
      setup.registry.SetValue(key, "sDecimal", platform::RegValue{type, data + '\0', false});
      setup.failure = kFailedData;
      return setup;
    }
    default:
      setup.registry.SetValue(key, "sDecimal", platform::RegValue::String(data));
      setup.separator = text_up_to_nul(data);
      return setup;
  }
}

// A separator whose first character cannot stand in a number gives way to the one the numbers
// are read with.
void Normalise(std::string& text, const std::string& separator) {
  if (separator.empty()) return;
  char replacement = separator[0];
  const bool digit = replacement >= '0' && replacement <= '9';
  const bool in_numbers =
      replacement == '+' || replacement == '-' || replacement == 'e' || replacement == 'E' || digit;
  const auto byte = static_cast<unsigned char>(replacement);
  if (in_numbers || byte <= ' ' || byte == 0x7F || (byte >= 0x80 && separator.size() > 1))
    replacement = LocaleDecimalSeparator();
  if (const std::size_t dot = text.find('.'); dot != std::string::npos) text[dot] = replacement;
  if (const std::size_t comma = text.find(','); comma != std::string::npos)
    text[comma] = replacement;
}

void SetEdit(std::string& field, const std::string& text) {
  if (field != text) field = text;
}

// The command read plainly from its description.
// `step` is the last step begun.
void PlainCalculate(CalculatorFields& f, const RegistrySetup& setup, int& step) {
  step = 1;
  const DateValue today = ParseDateText(f.MaskEdit2.Text());
  step = 2;
  const std::int32_t n = ParseIntegerText(f.Edit1);
  // FormatFixed takes every width above 255 as 255: any width from there on gives the same text.
  const auto w = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{n} + 5, std::numeric_limits<std::int32_t>::max()));
  step = 3;
  if (setup.failure != nullptr) RaiseRegistryError(setup.failure, "sDecimal");
  step = 4;
  Normalise(f.MaskEdit1, setup.separator);
  Normalise(f.MaskEdit4, setup.separator);
  const bool invested = f.CheckBox2State == cbChecked;
  const auto read = [](const std::string& text) { return ext::ToDouble(ParseFloatText(text)); };
  using ext::Add, ext::Sub, ext::Mul, ext::Div, ext::ToDouble;
  switch (f.RadioGroup1ItemIndex) {
    case 0: {
      const double d = read(f.MaskEdit1);
      const Extended t = Sub(ParseDateText(f.MaskEdit3.Text()), today);
      const double y = invested ? ToDouble(Mul(Div(Mul(Div(d, Sub(100, d)), 365), t), 100))
                                : ToDouble(Div(Mul(d, 365), t));
      SetEdit(f.MaskEdit4, FormatFixed(y, w, n));
      break;
    }
    case 1: {
      const double y = read(f.MaskEdit4);
      const Extended t = Sub(ParseDateText(f.MaskEdit3.Text()), today);
      double d;
      if (invested) {
        const double a = ToDouble(Mul(Mul(t, y), 100));
        constexpr Extended kOneHundredth = FromBits(0xA3D70A3D70A3D70Au, 0x3FF8);  // nearest 0.01
        d = ToDouble(Div(a, Add(Mul(kOneHundredth, a), 36500)));
      } else {
        d = ToDouble(Div(Mul(t, y), 365));
      }
      SetEdit(f.MaskEdit1, FormatFixed(d, w, n));
      break;
    }
    case 2: {
      const double y = read(f.MaskEdit4);
      const double d = read(f.MaskEdit1);
      const double date = invested ? ToDouble(Add(Div(Mul(36500, d), Mul(Sub(100, d), y)), today))
                                   : ToDouble(Add(Div(Mul(365, d), y), today));
      // A format whose dates the field cannot hold (tried in the date's own century) writes
      // the numeric one of the same order.
      DecodedDate decoded;
      const int year = TryDecodeDate(date, decoded) && decoded.year >= 1 && decoded.year <= 9999
                           ? decoded.year
                           : 2000;
      f.MaskEdit3.SetText(DateFieldHoldsFormat(CurrentSettings(), year)
                              ? FormatDateText(date)
                              : FormatDateText(date, FallbackDateFormat(LocaleShortDateFormat()),
                                               CurrentSettings()));
      break;
    }
    default: break;
  }
}

std::string Describe(const CalculatorFields& f) {
  return "MaskEdit1=" + f.MaskEdit1 + " MaskEdit2=" + f.MaskEdit2.Shown() +
         " MaskEdit3=" + f.MaskEdit3.Shown() + " MaskEdit4=" + f.MaskEdit4 + " Edit1=" + f.Edit1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::string control = in.Line();
  const auto at = [&control](std::size_t i, char fallback) {
    return i < control.size() ? control[i] : fallback;
  };

  RegionalSettings settings;
  settings.decimal_separator = at(2, ',');
  settings.date_separator = at(3, '.');
  int year = 2025;
  if (control.size() > 5) {
    year = static_cast<int>(std::clamp(std::atoll(control.c_str() + 5), 0LL, 99999LL));
  }
  settings.short_date_format = in.Line();
  const ScopedSettings scoped_settings(settings);
  const platform::FixedClock clock({year, 6, 9, 12, 0, 0, 0});
  const platform::ScopedClock scoped_clock(clock);

  CalculatorFields fields;
  fields.RadioGroup1ItemIndex = static_cast<signed char>(at(0, '0')) - '0';
  const char reckoning = at(1, 'c');
  fields.CheckBox2State =
      reckoning == 'c'   ? cbChecked
      : reckoning == 'u' ? cbUnchecked
      : reckoning == 'g' ? cbGrayed
                         : static_cast<CheckBoxState>(static_cast<unsigned char>(reckoning) % 3);
  fields.MaskEdit2.SetText(in.Line());
  fields.MaskEdit3.SetText(in.Line());
  fields.MaskEdit1 = in.Line();
  fields.MaskEdit4 = in.Line();
  fields.Edit1 = in.Line();
  const RegistrySetup setup = MakeRegistry(at(4, 's'), in.Rest());

  CalculatorFields plain = fields;
  const CalculatorFields before = fields;
  const fuzz::Outcome outcome = fuzz::Call("Calculate", [&] { Calculate(fields, setup.registry); });
  int step = 0;
  const fuzz::Outcome expected =
      fuzz::Call("the plain reading", [&] { PlainCalculate(plain, setup, step); });

  const std::string detail = Describe(before) + " -> " + Describe(fields) + " / " +
                             outcome.class_name + ": " + outcome.message;
  // For whoever writes seeds: what each input does.
  if (std::getenv("DISCALC_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "  %s\n", detail.c_str());
  Check(outcome.failed == expected.failed && outcome.class_name == expected.class_name &&
            outcome.message == expected.message,
        "the command ended otherwise than its plain reading",
        detail + " / expected " + expected.class_name + ": " + expected.message);
  Check(fields.MaskEdit1 == plain.MaskEdit1 && fields.MaskEdit4 == plain.MaskEdit4 &&
            fields.MaskEdit3.Shown() == plain.MaskEdit3.Shown(),
        "the command left the fields otherwise than its plain reading",
        detail + " / expected " + Describe(plain));
  Check(fields.Edit1 == before.Edit1 && fields.MaskEdit2.Shown() == before.MaskEdit2.Shown(),
        "the command wrote the decimal places or today's date", detail);
  const bool wrote_number =
      !outcome.failed && (fields.RadioGroup1ItemIndex == 0 || fields.RadioGroup1ItemIndex == 1);
  const std::string& output =
      fields.RadioGroup1ItemIndex == 0 ? fields.MaskEdit4 : fields.MaskEdit1;
  if (wrote_number) Check(output.size() <= 255, "a result text longer than 255 characters", detail);
  if (!wrote_number || fields.RadioGroup1ItemIndex != 1) {
    Check(fields.MaskEdit1.size() == before.MaskEdit1.size(), "the discount field changed length",
          detail);
  }
  if (!wrote_number || fields.RadioGroup1ItemIndex != 0) {
    Check(fields.MaskEdit4.size() == before.MaskEdit4.size(), "the yield field changed length",
          detail);
  }
  if (step >= 3) {
    const std::string found = setup.failure != nullptr ? "," : setup.separator;
    Check(RegDecimalSeparator() == found, "the lookup left another separator",
          RegDecimalSeparator() + " / expected " + found);
  }
  return 0;
}
