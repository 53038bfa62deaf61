// SPDX-License-Identifier: MIT

#include "cli/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "calc/money_market.h"
#include "cli/json_line.h"
#include "cli/number_output.h"
#include "cli/warnings.h"
#include "convert/error_text.h"
#include "convert/number_text.h"
#include "convert/regional_settings.h"

namespace discalc::cli {
namespace {

// The field text that the mode wrote, or nullptr for no mode or a failed run.
const std::string* ResultText(const RunOutcome& outcome, std::string& date_text) {
  if (outcome.failed) return nullptr;
  switch (outcome.fields.RadioGroup1ItemIndex) {
    case kYieldMode: return &outcome.fields.MaskEdit4;
    case kDiscountMode: return &outcome.fields.MaskEdit1;
    case kDateMode: date_text = outcome.fields.MaskEdit3.Text(); return &date_text;
    default: return nullptr;
  }
}

void AppendIsoDate(std::string& out, DateValue value) {
  DecodedDate date;
  if (!TryDecodeDate(value, date) || date.day_number <= 0) return;
  char buffer[16];
  const int length =
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  out.append(buffer, static_cast<std::size_t>(length));
}

std::string IsoDate(const std::optional<DateValue>& value) {
  std::string text;
  if (value) AppendIsoDate(text, *value);
  return text;
}

std::string Number(const std::optional<double>& value) {
  return value ? NumberText(*value) : std::string();
}

// The figures in their column order; NaN throughout when there are none.
struct FigureColumn {
  const char* name;
  double Figures::*member;
};
constexpr FigureColumn kFigureColumns[] = {
    {"price", &Figures::price},
    {"discount_rate", &Figures::discount_rate},
    {"money_market_yield", &Figures::money_market_yield},
    {"bond_equivalent_yield", &Figures::bond_equivalent_yield},
    {"face_value_yield", &Figures::face_value_yield},
    {"invested_yield", &Figures::invested_yield},
};

void AppendJsonKey(std::string& out, std::string_view name) {
  out += ", ";
  AppendJsonString(out, name);
  out += ": ";
}

void AppendJsonNumberOrNull(std::string& out, const std::string& number) {
  out += number.empty() ? std::string_view("null") : std::string_view(number);
}

void AppendJsonTextOrNull(std::string& out, const std::string* text) {
  if (text == nullptr) {
    out += "null";
  } else {
    AppendJsonString(out, *text);
  }
}

// The --explain lines of the five fields: "  --today     '01.01.25'    today's date, 2025-01-01".
// The meanings start in column 28, or one blank after the longest quoted text where a text
// reaches beyond (a discount that a market's rate gives, with all its digits).
void AppendExplainedFields(std::string& text, const CalculatorFields& fields,
                           const RunValues& values) {
  const int mode = fields.RadioGroup1ItemIndex;
  const std::string today_text = fields.MaskEdit2.Text();
  const std::string maturity_text = fields.MaskEdit3.Text();
  std::size_t meaning_column = 28;
  for (const std::string* value :
       {&today_text, &maturity_text, &fields.MaskEdit1, &fields.MaskEdit4, &fields.Edit1}) {
    // "  " and the label in 12 columns, then the quoted text and a blank.
    meaning_column = std::max(meaning_column, 14 + value->size() + 3);
  }
  const auto line = [&text, meaning_column](std::string_view label, std::string_view value,
                                            std::string_view meaning) {
    std::string row = "  ";
    row += label;
    row.resize(std::max<std::size_t>(row.size() + 1, 14), ' ');
    row += "'";
    row += value;
    row += "'";
    row.resize(std::max<std::size_t>(row.size() + 1, meaning_column), ' ');
    row += meaning;
    text += row;
    text += '\n';
  };
  const auto computed = [mode](int its_mode) {
    return mode == its_mode ? std::string(", computed") : std::string();
  };

  text += "Fields:\n";
  const std::string today_iso = IsoDate(values.today);
  const std::string maturity_iso = IsoDate(values.maturity);
  line("--today", today_text, "today's date" + (today_iso.empty() ? "" : ", " + today_iso));
  line("--maturity", maturity_text,
       "the maturity date" + (maturity_iso.empty() ? "" : ", " + maturity_iso) +
           computed(kDateMode));
  line("--discount", fields.MaskEdit1,
       "the discount, in percent of face value" + computed(kDiscountMode));
  line("--yield", fields.MaskEdit4, "the annual yield, in percent per year" + computed(kYieldMode));
  line("--decimals", fields.Edit1, "the decimal places of a number result");
}

void AppendExplainedDays(std::string& text, const RunValues& values) {
  text += "Days to maturity: ";
  text += values.days ? NumberText(*values.days) : std::string("unknown");
  text += " (T = maturity - today)";
  if (values.exact_days) {
    text += "; the formula gives " + FixedText(*values.exact_days, 6) +
            ", and the field shows the day that falls in";
  }
  text += '\n';
}

// The mode and the reckoning, with the relation and the mode's formula.
void AppendExplainedCommand(std::string& text, const CalculatorFields& fields) {
  const int mode = fields.RadioGroup1ItemIndex;
  const bool invested = fields.CheckBox2State == cbChecked;
  text += "Mode: ";
  text += ModeName(mode);
  switch (mode) {
    case kYieldMode: text += ", the annual yield Y from the discount D and the days T\n"; break;
    case kDiscountMode: text += ", the discount D from the annual yield Y and the days T\n"; break;
    case kDateMode:
      text += ", the maturity date from the annual yield Y and the discount D\n";
      break;
    default: text += ", nothing is computed\n"; break;
  }
  text += "Reckoning: ";
  text += ReckoningName(fields.CheckBox2State);
  text += invested ? ", the yield on the funds invested, the price 100 - D per 100 of face value\n"
                   : ", the yield on the face value, the discount spread over the year\n";
  text +=
      invested ? "  relation  D / (100 - D) * 36500 = Y * T\n" : "  relation  D * 365 = Y * T\n";
  static constexpr const char* kFormulas[2][3] = {
      {"Y = (D * 365) / T", "D = (T * Y) / 365", "date = (365 * D) / Y + today"},
      {"Y = ((D / (100 - D)) * 365) / T * 100", "a = T * Y * 100; D = a / (0.01 * a + 36500)",
       "date = (36500 * D) / ((100 - D) * Y) + today"},
  };
  if (mode == kYieldMode || mode == kDiscountMode || mode == kDateMode) {
    text += "  formula   ";
    text += kFormulas[invested ? 1 : 0][mode];
    text += '\n';
  }
}

void AppendExplainedFigures(std::string& text, const Figures& f, int mode, int basis) {
  const std::string b = std::to_string(basis);
  // The numbers right-aligned in 12 columns, or in the width of the longest (a yield of
  // millions of percent).
  std::size_t number_width = 12;
  for (const double value : {f.price, f.discount_rate, f.money_market_yield,
                             f.bond_equivalent_yield, f.face_value_yield, f.invested_yield}) {
    if (value == value) number_width = std::max(number_width, FixedText(value, 6).size());
  }
  const auto figure = [&text, number_width](std::string_view label, double value,
                                            std::string_view how) {
    std::string row = "  ";
    row += label;
    row.resize(std::max<std::size_t>(row.size() + 1, 25), ' ');
    const std::string number = value == value ? FixedText(value, 6) : std::string("-");
    row.resize(row.size() + (number.size() < number_width ? number_width - number.size() : 0), ' ');
    row += number;
    row += "  ";
    row += how;
    text += row;
    text += '\n';
  };
  text += "Comparison figures (double arithmetic, beside the result";
  if (mode == kDiscountMode) text += "; D before its rounding to the decimal places";
  text += "):\n";
  figure("price", f.price, "per 100 of face value: 100 - D");
  figure("discount rate", f.discount_rate, "% a year, actual/360: D * 360 / T");
  figure("money-market yield", f.money_market_yield,
         "% a year, actual/360: D / (100 - D) * 360 / T * 100");
  const std::string y = std::to_string(f.bond_equivalent_year);
  figure("bond-equivalent yield", f.bond_equivalent_yield,
         f.bond_equivalent_long_form
             ? "% a year, long form (T > y / 2), y = " + y + ": the root i of (T / " +
                   std::to_string(2 * f.bond_equivalent_year) + " - 0.25) i^2 + (T / " + y +
                   ") i + (P - 100) / P = 0"
             : "% a year, short form (T <= y / 2), y = " + y + ": " + y +
                   " * d / (360 - d * T), d = D * 360 / T / 100");
  figure("face-value yield", f.face_value_yield, "% a year, basis " + b + ": D * " + b + " / T");
  figure("invested-funds yield", f.invested_yield,
         "% a year, basis " + b + ": D / (100 - D) * " + b + " / T * 100");
}

// Under a market convention its "convention" and "rate"; with `with_warnings` the "warnings".
void AppendJsonQuoteAndWarnings(std::string& out, const RunOutcome& outcome,
                                const RunValues& values, bool with_warnings) {
  if (outcome.quoted) {
    AppendJsonKey(out, "convention");
    AppendJsonString(out, outcome.quoted->convention->name);
    AppendJsonKey(out, "rate");
    AppendJsonNumberOrNull(out, NumberText(outcome.quoted->rate));
  }
  const std::vector<Warning> warnings =
      with_warnings ? WarningsOf(outcome, values) : std::vector<Warning>();
  if (!warnings.empty()) {
    AppendJsonKey(out, "warnings");
    out += "[";
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      if (i > 0) out += ", ";
      AppendJsonString(out, warnings[i].option + ": " + warnings[i].message);
    }
    out += "]";
  }
}

// The value of "error": null, or the failure's option, class, message and error box text.
void AppendJsonError(std::string& out, const RunOutcome& outcome) {
  if (!outcome.failed) {
    out += "null";
    return;
  }
  out += "{";
  AppendJsonString(out, "option");
  out += ": ";
  AppendJsonTextOrNull(out, outcome.option.empty() ? nullptr : &outcome.option);
  AppendJsonKey(out, "class");
  AppendJsonString(out, outcome.class_name);
  AppendJsonKey(out, "message");
  AppendJsonString(out, outcome.message);
  AppendJsonKey(out, "box");
  AppendJsonString(out, ErrorBoxText(outcome.message));
  out += "}";
}

// The text of a number field without the window's padding.
std::string_view Unpadded(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Whether a CSV cell holds `text` as it stands (AppendCsvCell).
constexpr bool IsPlainCell(std::string_view text) {
  return text.find_first_of(",\"\r\n") == std::string_view::npos;
}
template <typename Value, std::size_t N>
constexpr bool ArePlainCells(const NamedValue<Value> (&names)[N]) {
  return std::all_of(std::begin(names), std::end(names),
                     [](const NamedValue<Value>& named) { return IsPlainCell(named.name); });
}
static_assert(ArePlainCells(kModeNames) && ArePlainCells(kReckoningNames) && IsPlainCell("none") &&
              IsPlainCell("face"));

// A CSV row as it is written: its number, then each cell after its delimiter.
class CsvRow {
 public:
  CsvRow(std::string& out, std::size_t row, const CsvForm& form) : out_(out), form_(form) {
    char number[24];
    out_.append(number, std::to_chars(number, number + sizeof number, row).ptr);
  }
  void Text(std::string_view text) {
    out_.push_back(form_.delimiter);
    if (!text.empty()) AppendCsvCell(out_, text, form_.delimiter);
  }
  // A mode's or a reckoning's name, which needs no quotes.
  void Name(std::string_view name) {
    out_.push_back(form_.delimiter);
    out_ += name;
  }
  // Empty for none, NaN or an infinity.
  void Number(const std::optional<double>& value) {
    out_.push_back(form_.delimiter);
    if (!value) return;
    const std::size_t from = out_.size();
    AppendNumber(out_, *value);
    WithDecimal(from);
  }
  // A number's text with ".", as FormatFixed writes it.
  void NumberText(std::string_view text) {
    const std::size_t from = out_.size() + 1;
    Text(text);
    WithDecimal(from);
  }
  void Integer(const std::optional<std::int32_t>& value) {
    out_.push_back(form_.delimiter);
    if (value) out_ += std::to_string(*value);
  }
  void Basis(int basis) {
    out_.push_back(form_.delimiter);
    out_ += basis == 360 ? "360" : "365";
  }
  void Figures(const RunValues& values) {
    for (const FigureColumn& column : kFigureColumns) {
      Number(values.figures ? std::optional((*values.figures).*column.member) : std::nullopt);
    }
  }
  // The five field texts, in the order of the header's columns.
  void FieldTexts(const CalculatorFields& fields) {
    const char separator = LocaleDateSeparator();
    for (const DateField* field : {&fields.MaskEdit2, &fields.MaskEdit3}) {
      const std::array<char, DateField::kCells> cells = field->TextCells(separator);
      Text(std::string_view(cells.data(), cells.size()));
    }
    Text(fields.MaskEdit1);
    Text(fields.MaskEdit4);
    Text(fields.Edit1);
  }
  void Failure(const RunOutcome& outcome) {
    Text(outcome.failed ? std::string_view(outcome.option) : std::string_view());
    Text(outcome.failed ? ErrorBoxText(outcome.message) : std::string());
  }
  void End() { out_.push_back('\n'); }

 private:
  // The number written from `from` on with the form's decimal separator.
  void WithDecimal(std::size_t from) {
    if (form_.decimal == '.') return;
    const std::size_t point = out_.find('.', from);
    if (point != std::string::npos) out_[point] = form_.decimal;
  }

  std::string& out_;
  const CsvForm& form_;
};

void AppendPlainCsvRow(std::string& out, std::size_t row, const RunOutcome& outcome,
                       const RunValues& values, int basis, const CsvForm& form) {
  const CalculatorFields& fields = outcome.fields;
  CsvRow csv(out, row, form);
  csv.Text(IsoDate(values.today));
  csv.Text(IsoDate(values.maturity));
  csv.Number(values.discount);
  csv.Number(values.yield);
  csv.Integer(values.decimals);
  csv.Name(ModeName(fields.RadioGroup1ItemIndex));
  csv.Name(ReckoningName(fields.CheckBox2State));
  std::string date_text;
  const std::string* result = ResultText(outcome, date_text);
  if (result == nullptr) {
    csv.Text("");
  } else if (fields.RadioGroup1ItemIndex == kDateMode) {
    csv.Text(IsoDate(values.maturity));
  } else {
    csv.NumberText(Unpadded(*result));
  }
  csv.Number(values.days);
  csv.Basis(basis);
  csv.Figures(values);
  csv.Text(outcome.quoted ? outcome.quoted->convention->name : std::string_view());
  csv.Number(outcome.quoted ? std::optional(outcome.quoted->rate) : std::nullopt);
  csv.Text(WarningCell(WarningsOf(outcome, values)));
  csv.Failure(outcome);
  csv.FieldTexts(fields);
  csv.End();
}

}  // namespace

CsvForm CsvFormFor(char delimiter) {
  CsvForm form;
  form.delimiter = delimiter;
  const char separator = LocaleDecimalSeparator();
  if (delimiter != ',' && separator != delimiter && separator != '"') form.decimal = separator;
  return form;
}

std::string CsvHeader(CsvCells cells, const CsvForm& form) {
  std::string header(CsvHeader(cells));
  if (form.delimiter != ',') std::replace(header.begin(), header.end(), ',', form.delimiter);
  return header;
}

void AppendCsvCell(std::string& out, std::string_view text, char delimiter) {
  bool plain = true;
  for (const char c : text) {
    if (c == delimiter || c == '"' || c == '\r' || c == '\n') {
      plain = false;
      break;
    }
  }
  if (plain) {
    out += text;
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendCsvRow(std::string& out, std::size_t row, const RunOutcome& outcome, int basis,
                  CsvCells cells, const CsvForm& form) {
  AppendCsvRow(out, row, outcome, ValuesOf(outcome, basis), basis, cells, form);
}

void AppendCsvRow(std::string& out, std::size_t row, const RunOutcome& outcome,
                  const RunValues& values, int basis, CsvCells cells, const CsvForm& form) {
  if (cells == CsvCells::kPlain) {
    AppendPlainCsvRow(out, row, outcome, values, basis, form);
    return;
  }
  const CalculatorFields& fields = outcome.fields;
  CsvRow csv(out, row, form);
  csv.FieldTexts(fields);
  csv.Name(ModeName(fields.RadioGroup1ItemIndex));
  csv.Name(ReckoningName(fields.CheckBox2State));
  std::string date_text;
  const std::string* result = ResultText(outcome, date_text);
  csv.Text(result != nullptr ? std::string_view(*result) : std::string_view());
  csv.Number(values.days);
  csv.Basis(basis);
  csv.Figures(values);
  csv.Failure(outcome);
  csv.End();
}

void AppendJsonObject(std::string& out, const RunOutcome& outcome, int basis, bool with_warnings) {
  const CalculatorFields& fields = outcome.fields;
  const RunValues values = ValuesOf(outcome, basis);
  out += "{";
  AppendFieldMembers(out, fields);

  AppendJsonKey(out, "discount");
  AppendJsonNumberOrNull(out, Number(values.discount));
  AppendJsonKey(out, "yield");
  AppendJsonNumberOrNull(out, Number(values.yield));
  const std::string today = IsoDate(values.today);
  const std::string maturity = IsoDate(values.maturity);
  AppendJsonKey(out, "today");
  AppendJsonTextOrNull(out, today.empty() ? nullptr : &today);
  AppendJsonKey(out, "maturity");
  AppendJsonTextOrNull(out, maturity.empty() ? nullptr : &maturity);
  AppendJsonKey(out, "decimals");
  AppendJsonNumberOrNull(out, values.decimals ? std::to_string(*values.decimals) : std::string());
  AppendJsonKey(out, "mode");
  AppendJsonString(out, ModeName(fields.RadioGroup1ItemIndex));
  AppendJsonKey(out, "reckoning");
  AppendJsonString(out, ReckoningName(fields.CheckBox2State));
  AppendJsonKey(out, "days");
  AppendJsonNumberOrNull(out, Number(values.days));
  std::string date_text;
  AppendJsonKey(out, "result");
  AppendJsonTextOrNull(out, ResultText(outcome, date_text));
  AppendJsonKey(out, "basis");
  out += std::to_string(basis);
  for (const FigureColumn& column : kFigureColumns) {
    AppendJsonKey(out, column.name);
    AppendJsonNumberOrNull(
        out, values.figures ? NumberText((*values.figures).*column.member) : std::string());
  }
  AppendJsonQuoteAndWarnings(out, outcome, values, with_warnings);
  AppendJsonKey(out, "error");
  AppendJsonError(out, outcome);
  out += "}\n";
}

std::string ErrorLine(const RunOutcome& outcome) {
  std::string line = "discalc-cli: ";
  if (!outcome.option.empty()) {
    line += outcome.option + ": ";
  } else if (outcome.class_name == "ERegistryException") {
    line += "user registry: ";
  }
  line += ErrorBoxText(outcome.message);
  line += '\n';
  return line;
}

// The market's quote and what it gives, ahead of the fields under --convention.
std::string ConventionText(const QuotedBill& bill) {
  const MarketConvention& convention = *bill.convention;
  const std::string b = std::to_string(convention.basis);
  std::string text = "Convention: " + std::string(convention.name) + ", " +
                     std::string(convention.description) + "\n";
  const bool discount_rate = convention.quote == Quote::kDiscountRate;
  text += "  rate      " + NumberText(bill.rate) + " % a year, " +
          (discount_rate ? "the discount rate r on the face value" : "the yield r on the price") +
          ", actual/" + b + "\n";
  text += "  price     " + FixedText(bill.price, 6) + " per 100 of face value: " +
          (discount_rate ? "100 (1 - r T / " + b + "00)" : "100 / (1 + r T / " + b + "00)") +
          ", T = " + NumberText(bill.days) + "\n";
  text += "  discount  " + NumberText(bill.discount) + " = " +
          (discount_rate ? "r T / " + b : "100 r T / (" + b + "00 + r T)") + ", into --discount\n";
  return text;
}

std::string ConventionResultText(const RunOutcome& outcome, int basis) {
  const CalculatorFields& fields = outcome.fields;
  std::string text = fields.MaskEdit4 + "  the calculator's yield on the " +
                     (fields.CheckBox2State == cbChecked ? "funds invested" : "face value") +
                     ", % a year, actual/365\n";
  const RunValues values = ValuesOf(outcome, basis);
  if (!outcome.quoted || !values.discount || !values.days || !values.decimals || !values.today) {
    return text;
  }
  const MarketConvention& convention = *outcome.quoted->convention;
  const double discount = *values.discount;
  const double days = *values.days;
  const std::int32_t width = static_cast<std::int32_t>(fields.MaskEdit4.size());
  const std::string name(convention.name);
  const std::string b = std::to_string(convention.basis);
  const auto line = [&](double rate, const std::string& meaning) {
    text += FormatFixed(rate, width, *values.decimals);
    text += "  ";
    text += meaning;
    text += '\n';
  };
  // The market's quote; under the calculator's own convention, its yield on the price.
  const bool discount_rate = convention.quote == Quote::kDiscountRate;
  const double quote =
      QuoteFromDiscount(discount_rate ? Quote::kDiscountRate : Quote::kMoneyMarketYield,
                        convention.basis, discount, days);
  if (discount_rate) {
    line(quote, name + " discount rate, % a year, actual/" + b + ": D * " + b + " / T, the quote");
  } else {
    line(quote, name + (convention.basis == 360 ? " money-market yield" : " yield") +
                    ", % a year, actual/" + b + ": D / (100 - D) * " + b + " / T * 100, the quote");
  }
  if (convention.investment_rate) {
    const InvestmentRate investment = InvestmentRateOfDiscount(discount, days, *values.today);
    line(investment.rate,
         name + " investment rate, % a year, y = " + std::to_string(investment.year) +
             (investment.long_form ? ", long form" : "") + ": the Treasury's headline rate");
  }
  return text;
}

std::string ExplainText(const RunOutcome& outcome, int basis) {
  const RunValues values = ValuesOf(outcome, basis);
  std::string text;
  if (outcome.quoted) text = ConventionText(*outcome.quoted);
  AppendExplainedFields(text, outcome.fields, values);
  AppendExplainedDays(text, values);
  AppendExplainedCommand(text, outcome.fields);
  if (values.figures) {
    AppendExplainedFigures(text, *values.figures, outcome.fields.RadioGroup1ItemIndex, basis);
  }
  return text;
}

}  // namespace discalc::cli
