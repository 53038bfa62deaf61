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
for name in en_US ru_RU de_DE sv_SE lv_LV ja_JP ko_KR zh_CN ps_AF ar_SA ar_EG my_MM; do
  (
    # Exit status 1 means warnings with the locale written; check for the result instead.
    localedef -i "$name" -f UTF-8 "$folder/$name.UTF-8" >"$folder/$name.log" 2>&1
    echo "localedef -i $name -f UTF-8: exit status $?" >>"$folder/$name.log"
  ) &
done
wait
for name in en_US ru_RU de_DE sv_SE lv_LV ja_JP ko_KR zh_CN ps_AF ar_SA ar_EG my_MM; do
  cat "$folder/$name.log" >>"$log"
  rm -f "$folder/$name.log"
  if [ ! -f "$folder/$name.UTF-8/LC_TIME" ]; then
    echo "make_test_locales.sh: $name.UTF-8 could not be generated; see $log" >&2
  fi
done
touch "$folder/stamp"
exit 0
