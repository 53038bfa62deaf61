// SPDX-License-Identifier: MIT
// discalc-cli --batch: one calculation per row of a CSV file.
//
//   today,maturity,discount,yield,mode,reckoning
//   01.01.25,02.04.25,5,,yield,invested
//   01.01.25,02.04.25,,20,discount,face
//
// The input is CSV as the reader of csv_reader.h takes it (RFC 4180, with a UTF-8 byte-order
// mark and blank lines skipped). Its first line names the columns after the options that the
// option table marks as columns (options.h): today, maturity, discount, yield, decimals, mode,
// reckoning, basis, convention, rate (with or without the leading "--", in any case, blanks around
// them ignored). A cell sets its option as the command line's value would; a column that the
// header leaves out takes the option's value, or its default, as does an empty convention or rate
// cell. Each row's options must go together as the command line's must (CalculationMismatch,
// options.h); a row whose options do not fails alone with the command line's message. A date or
// number cell is the field's text as it stands, an empty cell an empty text. The defaults today and
// tomorrow are taken once, when the batch starts, and the registry value of the decimal separator
// is read once too, so that every row meets the same settings.
//
// The output is the header kCsvHeader and one row per input row (report.h), or with --format json
// or --json one JSON object per line. A row whose calculation fails, whose mode, reckoning or
// basis is unknown, whose number of cells differs from the header's, or that is longer than
// kMaxBatchRowLength, is written with its error, and the batch goes on. The warnings of a row
// (warnings.h) go into its own cells where the form has them (plain cells, JSON lines); under the
// field cells each is a line on `err`, "discalc-cli: --batch: row 2: warning: --yield: -21.11 is
// negative", in the order of the rows. With --strict a warning fails its row instead. Memory stays
// the same whatever the number of rows and of threads: the input is read and the output written
// through buffers of a fixed size, and the chunks of rows in flight hold within a budget however
// many cells their rows have. When the input pauses, the rows read so far are computed and their
// output written out before the reader waits. The cells are separated by --delimiter, or by the
// one of ",", ";" and a tab that the header line holds (a header with more than one is refused),
// and the output is written with the same.
//
// Returns 0 when every row succeeded, 1 when any failed (a line on `err` says how many), 2 when
// the header names an unknown or repeated column or holds more than one delimiter (nothing is
// computed), 3 when the input cannot be read to its end.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>

#include "calc/decimal_separator.h"
#include "cli/options.h"
#include "cli/run.h"
#include "platform/registry.h"

namespace discalc::cli {

// A longer row (the bytes between two line ends, quotes included) is refused.
inline constexpr std::size_t kMaxBatchRowLength = std::size_t{1} << 16;

int RunBatch(const CliOptions& options, const platform::Registry& registry, std::istream& in,
             std::ostream& out, std::ostream& err);

// One row of a batch whose cells are read already, for front ends that hold the rows as values
// rather than as CSV text: `columns` the options that the header named, in its order, `base` the
// options of the whole batch with the default dates taken, `separator` the registry's lookup made
// once. `row_options` carries the options from row to row (start it as `base`); a mode, reckoning,
// basis, convention or rate of the row's own counts for that row alone. A row of another number
// of cells than `columns`, whose cell its option refuses, or whose options do not go together
// (CalculationMismatch) fails with its error as in a batch; with base.strict a warning fails the
// row. Returns the basis of the row's figures.
int RunBatchRow(std::span<const std::string> cells, std::span<const Option* const> columns,
                const CliOptions& base, const LookedUpSeparator& separator, CliOptions& row_options,
                RunOutcome& outcome);

}  // namespace discalc::cli
