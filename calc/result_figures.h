// SPDX-License-Identifier: MIT
// The figures behind a result: what a calculation that succeeded knows besides the text it
// wrote, read back from the fields it left.
//
// From the fields after a successful Calculate: today and the maturity (the texts of MaskEdit2
// and MaskEdit3), the days to maturity T = maturity - today, the discount D that the comparison
// figures start from (the discount field's text in the yield and date modes; in the discount
// mode DiscountFor of the yield field, the discount before its rounding to the decimal places),
// and ComparisonFigures(D, T, today, 365) (figures.h), the figures discalc-cli prints. Only the
// inputs of the mode are read, never the text it wrote, so the decimal separator in force reads
// every number.
//
// Worked example, today 01.01.25, maturity 02.04.25, discount "5", the yield mode on the funds
// invested: days 91, price 95, face_value_yield 20.054945..., discount_rate 19.780219...,
// money_market_yield 20.821283..., bond_equivalent_yield 21.110468....
#pragma once

#include <optional>

#include "calc/calculate.h"
#include "calc/figures.h"
#include "convert/date_value.h"

namespace discalc {

struct ResultFigures {
  int mode = kNoMode;     // the mode that ran (CalculationMode)
  bool invested = false;  // the reckoning: the funds invested, or the face value
  DateValue today = 0;
  DateValue maturity = 0;
  double days = 0;      // maturity - today
  double discount = 0;  // D of the figures
  Figures figures{};

  // The yield on the reckoning that did not run: face_value_yield after the invested-funds
  // reckoning, invested_yield after the face-value one.
  double OtherReckoningYield() const noexcept {
    return invested ? figures.face_value_yield : figures.invested_yield;
  }
};

// The date a date field shows, read in the date format in force with `year` as the current one
// for its two-digit year; nothing when it does not read.
std::optional<DateValue> ReadFieldDate(const DateField& field, int year);

// The double the calculator keeps of a discount or yield text read with `separator`; nothing
// when the text does not convert or the value overflows a double.
std::optional<double> ReadFieldNumber(const std::string& text, char separator);

// The figures of the calculation that left `fields`; nothing when a date or an input of the
// mode does not read (no calculation of that mode can have succeeded on them) or for no mode.
std::optional<ResultFigures> FiguresOfResult(const CalculatorFields& fields);

// The same from the dates already read from the fields, today and the maturity, with the
// year-based figures on `basis` (365 or 360), for any mode: with none chosen (discalc-cli's mode
// none) the discount is the discount field's, as in the yield and date modes. Nothing when the
// discount does not read.
std::optional<ResultFigures> FiguresOfFields(const CalculatorFields& fields, DateValue today,
                                             DateValue maturity, int basis);

// The same with the input of the figures already read as FiguresOfFields reads it (the yield
// field in the discount mode, the discount field in every other mode, with the decimal separator
// in force: nullopt when it does not read or overflows a double), for `mode` and the
// invested-funds reckoning or not.
std::optional<ResultFigures> FiguresOfInput(int mode, bool invested, DateValue today,
                                            DateValue maturity, std::optional<double> input,
                                            int basis);

}  // namespace discalc
