#!/bin/sh
# SPDX-License-Identifier: MIT
# A batch from LibreOffice Calc under Russian settings and back: Calc writes a sheet of bills as
# CSV the way a Russian spreadsheet does (";" between the cells, "," as the decimal point),
# discalc-cli reads it under the Russian locale and writes its results the same way, and Calc
# reads them back as numbers, which it then writes in the C locale's form.
#
#   spreadsheet_round_trip.sh DISCALC_CLI LOCPATH WORK_FOLDER
#
# LOCPATH holds the generated ru_RU.UTF-8 locale (tests/support/make_test_locales.sh). Without
# LibreOffice (soffice) the test says so and is skipped (exit status 77); scripts/test installs it
# (libreoffice-calc-nogui).
set -eu
cli=$1
locales=$2
work=$3

if ! command -v soffice >/dev/null 2>&1; then
  echo "skipped: LibreOffice (soffice) is not installed; scripts/test installs libreoffice-calc-nogui"
  exit 77
fi
if [ ! -f "$locales/ru_RU.UTF-8/LC_NUMERIC" ]; then
  echo "the ru_RU.UTF-8 locale is missing from $locales (see its localedef.log)" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/home" "$work/ru" "$work/back" "$work/c"

fail() {
  echo "spreadsheet_round_trip: $*" >&2
  exit 1
}

# soffice with a profile of its own in the work folder, under the locale LANG names.
office() {
  LANG=$1
  shift
  if ! env HOME="$work/home" LANG="$LANG" LC_ALL="$LANG" LOCPATH="$locales" timeout 300 \
    soffice --headless --norestore "-env:UserInstallation=file://$work/profile" "$@" \
    >"$work/soffice.log" 2>&1; then
    cat "$work/soffice.log" >&2
    fail "soffice $* failed"
  fi
}

# The filter options of Calc's CSV: the delimiter's and the quote's character codes, UTF-8 (76),
# the first line 1.
semicolons='59,34,76,1'
commas='44,34,76,1'

printf '%s\n' 'today,maturity,discount,yield,mode' '2025-01-01,2025-04-02,5.25,,yield' \
  '2025-01-01,2025-04-02,,20.5,discount' >"$work/bills.csv"
office C.UTF-8 --infilter="CSV:$commas" --convert-to ods --outdir "$work" "$work/bills.csv"
office ru_RU.UTF-8 --convert-to "csv:Text - txt - csv (StarCalc):$semicolons" --outdir "$work/ru" \
  "$work/bills.ods"
grep -q ';5,25;' "$work/ru/bills.csv" || fail "Calc wrote no Russian CSV: $(cat "$work/ru/bills.csv")"

# discalc-cli finds the delimiter from the header and reads the decimal commas; it writes ";" and
# "," back.
LOCPATH="$locales" LC_ALL=ru_RU.UTF-8 "$cli" --batch "$work/ru/bills.csv" --cells plain \
  >"$work/results.csv" || fail "discalc-cli failed on $(cat "$work/ru/bills.csv")"
head -n 1 "$work/results.csv" | grep -q '^row;today;maturity;discount;yield;' ||
  fail "the results are not ';'-separated: $(head -n 1 "$work/results.csv")"
grep -q '^1;2025-01-01;2025-04-02;5,25;22,224;3;yield;invested;22,224;91;365;94,75;' \
  "$work/results.csv" || fail "unexpected first row: $(sed -n 2p "$work/results.csv")"
grep -q '^2;2025-01-01;2025-04-02;4,862;20,5;3;discount;invested;4,862;91;365;95,13755848353338;' \
  "$work/results.csv" || fail "unexpected second row: $(sed -n 3p "$work/results.csv")"

# Calc reads the results under the same settings: the figures are numbers, which the C locale
# writes with a decimal point.
office ru_RU.UTF-8 --infilter="CSV:$semicolons" --convert-to ods --outdir "$work/back" \
  "$work/results.csv"
office C.UTF-8 --convert-to "csv:Text - txt - csv (StarCalc):$commas" --outdir "$work/c" \
  "$work/back/results.ods"
grep -q '^1,2025-01-01,2025-04-02,5.25,22.224,3,"yield","invested",22.224,91,365,94.75,' \
  "$work/c/results.csv" || fail "Calc did not read the numbers back: $(sed -n 2p "$work/c/results.csv")"
echo "spreadsheet_round_trip: Calc's Russian CSV read, and the results read back by Calc as numbers"
