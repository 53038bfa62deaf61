# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The sourcing script sets work, here and client_width, client_height (read_geometry).
# shellcheck disable=SC2154
# The density cases of real_window_test.sh, which sources this file for a case density-SETTING and
# lends it its helpers (start_display, start_discalc, read_geometry, screenshot, fail, note).
#
# SETTING is DPI or DPI-VARIABLE=VALUE: Xft.dpi set through xrdb as a desktop sets it, and one of
# Qt's own scaling variables set as a user would (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS). The
# program writes its geometry dump (main_form/geometry_dump.h) when asked; the window's size is
# read from outside with xwininfo, and check_geometry.awk checks every control's rectangle in
# screen pixels: where the fitting puts it, unclipped, inside the window and its group, no two
# overlapping, in the design's order. The client area is also checked against the literal size
# below, the fitted form at the density each case ends up with (main_form/density.h).

# SETTING, the device pixel ratio and the client area it must give.
density_expected() {
  case $1 in
    96) echo "1 338x193" ;;
    108) echo "1 390x223" ;;
    120) echo "1 416x238" ;;
    132) echo "1 468x268" ;;
    144) echo "1 520x298" ;;
    156) echo "1 546x312" ;;
    168) echo "1 624x357" ;;
    180) echo "1 650x372" ;;
    191) echo "1 650x372" ;;
    192) echo "2 676x386" ;;  # the 96-dpi form, doubled
    216) echo "2 780x446" ;;  # the 108-dpi form, doubled
    240) echo "2 832x476" ;;  # the 120-dpi form, doubled
    288) echo "3 1014x579" ;; # the 96-dpi form, trebled
    # Below 96 the form is fitted for 96: at 72 its fields would cover the labels under them.
    72) echo "1 338x193" ;;
    # Qt's variables multiply the device pixel ratio and leave the logical density as Xft.dpi
    # makes it: the form fitted for that, scaled by the variable's factor.
    96-QT_SCALE_FACTOR=2) echo "2 676x386" ;;
    96-QT_SCALE_FACTOR=1.5) echo "1.5 507x290" ;;
    96-QT_SCREEN_SCALE_FACTORS=2) echo "2 676x386" ;;
    144-QT_SCREEN_SCALE_FACTORS=1.5) echo "1.5 780x447" ;;  # the 144-dpi form at 1.5
    *) return 1 ;;
  esac
}

check_density() {
  local setting=$1 dpi variable="" expected ratio size
  dpi=${setting%%-*}
  [ "$dpi" != "$setting" ] && variable=${setting#*-}
  if ! expected=$(density_expected "$setting"); then
    echo "unknown density case: $setting" >&2
    exit 2
  fi
  read -r ratio size <<<"$expected"
  start_display "$dpi" 1600x1000
  discalc_environment=(DISCALC_GEOMETRY_DUMP="$work/geometry")
  [ -n "$variable" ] && discalc_environment+=("$variable")
  start_discalc
  # The dump is written again once the window is active, with the first activation's texts.
  # shellcheck disable=SC2317  # called through wait_until
  dumped() { [ -s "$work/geometry" ] && grep -q '^activated 1$' "$work/geometry"; }
  wait_until 10 dumped || fail "no geometry dump written: $(cat "$work/discalc.err")"
  sleep 0.2
  read_geometry
  local found_ratio checked
  found_ratio=$(awk '$1 == "dpr" { print $2 }' "$work/geometry")
  [ "$found_ratio" = "$ratio" ] || fail "device pixel ratio $found_ratio, expected $ratio"
  [ "${client_width}x${client_height}" = "$size" ] ||
    fail "client area ${client_width}x${client_height} from outside, expected $size"
  checked=$(awk -v outside_w="$client_width" -v outside_h="$client_height" \
    -f "$here/check_geometry.awk" "$work/geometry")
  while IFS= read -r line; do
    case $line in
      FAIL:*) fail "${line#FAIL: }" ;;
      *) note "$line" ;;
    esac
  done <<<"$checked"
  note "Xft.dpi $dpi${variable:+, $variable}: $(awk '$1 == "fitted" { print "fitted for " $2 " dpi, N " $3 }' "$work/geometry")"
  screenshot "discalc-density-$setting.png"
  xdotool key Escape
  expect_exit 0 "Escape"
}
