#!/bin/sh
# SPDX-License-Identifier: MIT
# The history file and its export opened in LibreOffice Calc: Calc finds no formula in either,
# and takes the export's figures for numbers. The history is the one the first layout left
# (written under two settings), read and written again by the program, with a row added; a CSV
# with a formula shows that Calc's formulas are seen where there are any.
#
#   history_in_calc.sh HISTORY_WRITER FIXTURE WORK_FOLDER
#
# Without LibreOffice (soffice) the test says so and is skipped (exit status 77); scripts/test
# installs it (libreoffice-calc-nogui).
set -eu
writer=$1
fixture=$2
work=$3

if ! command -v soffice >/dev/null 2>&1; then
  echo "skipped: LibreOffice (soffice) is not installed; scripts/test installs libreoffice-calc-nogui"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/home" "$work/sheets"
mkdir -m 0700 "$work/discalc"

fail() {
  echo "history_in_calc: $*" >&2
  exit 1
}

# Calc reads each CSV (commas, quotes, UTF-8) and writes it as a flat OpenDocument sheet.
to_sheets() {
  if ! env HOME="$work/home" LC_ALL=C.UTF-8 timeout 300 soffice --headless --norestore \
    "-env:UserInstallation=file://$work/profile" --infilter=CSV:44,34,76,1 --convert-to fods \
    --outdir "$work/sheets" "$@" >"$work/soffice.log" 2>&1; then
    cat "$work/soffice.log" >&2
    fail "soffice failed on $*"
  fi
}

cp "$fixture" "$work/discalc/history.csv"
"$writer" check "$work/discalc/history.csv" >/dev/null || fail "the history does not read"
head -n 1 "$work/discalc/history.csv" | grep -qx '# discalc history 2' ||
  fail "the history was not written again in the present layout"
"$writer" export "$work/discalc/history.csv" >"$work/export.csv" || fail "no export"
printf '%s\n' 'today,maturity,discount' '2025-01-01,2025-04-02,=1+2' >"$work/formula.csv"
to_sheets "$work/discalc/history.csv" "$work/export.csv" "$work/formula.csv"

grep -q 'table:formula=' "$work/sheets/formula.fods" ||
  fail "Calc's formula is not seen in a sheet that has one"
for sheet in history export; do
  if grep -o 'table:formula="[^"]*"' "$work/sheets/$sheet.fods"; then
    fail "Calc finds formulas in the $sheet"
  fi
done
# The export's eight rows: the discount and yield of each, with the decimals, days... as numbers.
floats=$(grep -c 'office:value-type="float"' "$work/sheets/export.fods" || true)
[ "$floats" -ge 24 ] || fail "Calc takes only $floats cells of the export for numbers"
echo "history_in_calc: no formula in the history or its export; $floats cells of the export are numbers"
