#!/bin/sh
# SPDX-License-Identifier: MIT
# Generates the locales that the locale tests read into a folder of the build tree, without
# touching the system's locales: make_test_locales.sh <folder>
# The tests point LOCPATH at <folder>. A locale that cannot be generated is missing there, and
# the tests that need it fail with a pointer to <folder>/localedef.log; this script itself never
# fails the build. localedef and the locale sources come with Debian's "locales" package
# (scripts/test installs it).
set -u
folder=$1
mkdir -p "$folder"
log="$folder/localedef.log"
: >"$log"
# Each locale as <source>.<charmap>; the UTF-8 ones, and two whose texts are in another codeset.
locales="en_US.UTF-8 ru_RU.UTF-8 de_DE.UTF-8 sv_SE.UTF-8 lv_LV.UTF-8 ja_JP.UTF-8 ko_KR.UTF-8
  zh_CN.UTF-8 ps_AF.UTF-8 ar_SA.UTF-8 ar_EG.UTF-8 my_MM.UTF-8 ru_RU.KOI8-R de_DE.ISO-8859-1"
for locale in $locales; do
  (
    # Exit status 1 means warnings with the locale written; check for the result instead.
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$folder/$locale" >"$folder/$locale.log" 2>&1
    echo "localedef -i ${locale%%.*} -f ${locale#*.}: exit status $?" >>"$folder/$locale.log"
  ) &
done
wait
for locale in $locales; do
  cat "$folder/$locale.log" >>"$log"
  rm -f "$folder/$locale.log"
  if [ ! -f "$folder/$locale/LC_TIME" ]; then
    echo "make_test_locales.sh: $locale could not be generated; see $log" >&2
  fi
done
touch "$folder/stamp"
exit 0
