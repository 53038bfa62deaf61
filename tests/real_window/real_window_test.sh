#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real discalc program on its own X display (Xvfb, with openbox as the window manager),
# checked from outside as a user and the window manager see it: the window's X properties, its
# size at two densities, Always on Top, the Enter and Escape keys, closing, and one calculation
# read back through the clipboard.
#
#   real_window_test.sh DISCALC ARTEFACT_DIR CASE
#
# CASE is one of
#   window      at 120 dpi: caption, class, icon, size, Always on Top, a calculation, Escape in a
#               changed date field, then Escape ends the program; leaves a screenshot of the
#               window in ARTEFACT_DIR/discalc-window.png
#   96dpi       at 96 dpi: the fitted size; Escape right after the start ends the program
#   close       the window manager's close (Alt+F4) ends the program
#   no-display  no display to be reached: exit code 1 and a clear message, no core dump
#   density-DPI[-VARIABLE=VALUE]
#               at Xft.dpi DPI (with that variable of Qt's set, such as QT_SCALE_FACTOR=2): the
#               window's size and every control's place checked (density_cases.sh); leaves
#               ARTEFACT_DIR/discalc-density-DPI....png
#   date-click  at 120 dpi: one click on the left edge of the digit after a date separator
#               selects that digit: a digit typed next replaces it, read back by the clipboard
#   picker      at 120 dpi: Alt+Down in the maturity date opens the calendar, a day chosen with
#               the keyboard is typed into the field, Escape puts the field back; leaves
#               ARTEFACT_DIR/discalc-picker.png
#   history     at 120 dpi, over a history file of the first layout written under two settings:
#               a calculation, Ctrl+H opens the history beside the window and within the screen,
#               Ctrl+C copies its row as tab-separated cells; leaves ARTEFACT_DIR/discalc-history.png
#   warning     at 120 dpi: a discount of 150 keeps its result, and the yield field shows the
#               warning icon; leaves ARTEFACT_DIR/discalc-warning.png
#   screen-reader
#               with a session bus and its accessibility bus (AT-SPI), a listener there as a
#               screen reader: each calculation announces the result field's new text and its
#               description, the warning first where there is one, else the first figure
#   date-typing at 120 dpi with month-first dates and "/": dates typed after Home as people
#               write them, "02/01/27" and "02/01/2028", then Enter: the yield for that very date
#
#   quote       at 120 dpi: the menu of the form's free area and then Ctrl+Shift+M open the market
#               quote; a rate typed there and Enter (Apply) fill the discount field, Escape in
#               the field puts back its earlier text; leaves ARTEFACT_DIR/discalc-quote.png
#               (discalc-quote-en.png under REAL_WINDOW_LANG=en_US.UTF-8)
#
# REAL_WINDOW_DPI, when set, replaces the density of the picker, history, warning, help and quote
# cases (to look at their screenshots at 96 or 144 dpi); REAL_WINDOW_SIZE the screen's size of the
# history case.
#
# Needs Xvfb (xvfb), openbox, xdotool, xprop/xwininfo (x11-utils), xrdb (x11-xserver-utils),
# xclip and import (imagemagick), and for the screen reader dbus-daemon, at-spi2-core and
# /usr/bin/python3 with python3-gi and gir1.2-atspi-2.0; scripts/test installs them.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 DISCALC ARTEFACT_DIR CASE" >&2
  exit 2
fi
discalc=$1
artefacts=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case_name=$3

# The window's controls, client-relative, at 120 dpi: a point inside each.
readonly checkbox1_x=$((186 + 10)) checkbox1_y=$((111 + 12))
readonly maskedit1_x=$((20 + 70)) maskedit1_y=$((21 + 12))
readonly maskedit3_x=$((20 + 70)) maskedit3_y=$((117 + 12))
readonly maskedit4_x=$((20 + 70)) maskedit4_y=$((173 + 12))
readonly caption="Годовая доходность и дисконт"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
note() { echo "-- $*"; }

# Runs "$@" every 50 ms until it succeeds or TIMEOUT seconds have passed.
wait_until() {
  local timeout=$1 deadline
  shift
  deadline=$(($(date +%s%N) + timeout * 1000000000))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# The tools print texts in the locale's character set: UTF-8 throughout.
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/discalc-real-window-XXXXXX")
xvfb_pid="" wm_pid="" app_pid="" listener_pid="" bus_pid=""
cleanup() {
  local pid
  for pid in "$app_pid" "$listener_pid" "$bus_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

need_tools() {
  local tool missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "FAIL: missing tools: ${missing[*]} (Debian packages xvfb openbox xdotool x11-utils" \
      "x11-xserver-utils xclip imagemagick; scripts/test installs them)" >&2
    exit 1
  fi
}

# A settings file of the user's own, fixing day-month-year dates with "." (or the short date
# format and date separator given) and the decimal comma, and a private run-time folder; the
# program is started with nothing else of this environment.
make_user_environment() {
  local short_date=${1:-dd.MM.yy} separator=${2:-.}
  mkdir -p "$work/config/discalc" "$work/runtime"
  chmod 700 "$work/runtime"
  cat >"$work/config/discalc/user.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Control Panel\\International]
"sDecimal"=","
"sShortDate"="$short_date"
"sDate"="$separator"
REG
}

app_environment=()
set_app_environment() {
  app_environment=(PATH="$PATH" HOME="$work" LC_ALL=C.UTF-8 XDG_CONFIG_HOME="$work/config"
    XDG_RUNTIME_DIR="$work/runtime")
  local name
  # The sanitizer build's settings, where ctest gives them; the leak suppressions of this folder
  # join those that LSAN_OPTIONS names.
  for name in ASAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!name:-}" ] && app_environment+=("$name=${!name}")
  done
  local option options=() kept=("suppressions=$work/lsan.supp")
  cp "$here/lsan.supp" "$work/lsan.supp"
  IFS=: read -r -a options <<<"${LSAN_OPTIONS:-}"
  for option in "${options[@]}"; do
    case $option in
      suppressions=*) cat "${option#suppressions=}" >>"$work/lsan.supp" ;;
      *) kept+=("$option") ;;
    esac
  done
  app_environment+=("LSAN_OPTIONS=$(IFS=:; echo "${kept[*]}")")
  app_environment+=("$@")
}

# Xvfb on a free display number with openbox on it; Xft.dpi as given, the screen 1280x1024 unless
# given. -noreset keeps the resource database when the last client disconnects.
start_display() {
  local dpi=$1 size=${2:-1280x1024}
  need_tools Xvfb openbox xdotool xprop xwininfo xrdb
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! wait_until 10 grep -q '^[0-9]' "$work/display"; then
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
  fi
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  note "Xvfb on $DISPLAY, Xft.dpi $dpi"
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  XDG_CONFIG_HOME="$work/config" HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  if ! wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
    fail "openbox did not start: $(cat "$work/openbox.log")"
    exit 1
  fi
}

# Starts discalc, with the variables of discalc_environment besides its own, and waits until its
# window is mapped, managed and active; sets window.
window=""
discalc_environment=()
start_discalc() {
  set_app_environment DISPLAY="$DISPLAY" "${discalc_environment[@]}"
  env -i "${app_environment[@]}" "$discalc" >"$work/discalc.out" 2>"$work/discalc.err" &
  app_pid=$!
  find_window() {
    window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1)
    [ -n "$window" ]
  }
  # On a loaded machine openbox can miss the program's first map request while it is still
  # starting, and the window stays unmapped for good: it is asked once more, as a user's
  # xdotool would.
  if ! wait_until 5 find_window && kill -0 "$app_pid" 2>/dev/null; then
    local unmapped
    unmapped=$(xdotool search --pid "$app_pid" --name "^$caption\$" 2>/dev/null | head -n1)
    if [ -n "$unmapped" ]; then
      note "the window is still unmapped after 5 s: mapping it again"
      xdotool windowmap "$unmapped" 2>/dev/null
    fi
  fi
  if ! wait_until 15 find_window; then
    local state=ended
    kill -0 "$app_pid" 2>/dev/null && state=running
    fail "no window of discalc was mapped within 20 s (the program is $state); stderr:" \
      "$(cat "$work/discalc.err")"
    xwininfo -root -tree | grep -v 'has no name' >&2
    exit 1
  fi
  managed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
  active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
  wait_until 10 managed || fail "openbox did not take the window in"
  wait_until 10 active || fail "the window did not become active; active: $(xdotool getactivewindow 2>&1)"
}

# The client area's absolute position: sets client_x, client_y, client_width, client_height.
read_geometry() {
  local info
  info=$(xwininfo -id "$window")
  client_x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  client_y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  client_width=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  client_height=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

click_at() {  # client-relative x, y
  read_geometry
  xdotool mousemove $((client_x + $1)) $((client_y + $2)) click 1
}

property() { xprop -id "$window" -notype "$1" 2>&1; }

# Waits until the program has ended and checks its exit code.
expect_exit() {
  local expected=$1 what=$2 code
  gone() { ! kill -0 "$app_pid" 2>/dev/null; }
  if ! wait_until 10 gone; then
    fail "$what: discalc still runs 10 s later"
    return
  fi
  wait "$app_pid"
  code=$?
  app_pid=""
  if [ "$code" -ne "$expected" ]; then
    fail "$what: exit code $code, expected $expected; stderr: $(cat "$work/discalc.err")"
  else
    note "$what: exit code $code"
  fi
}

# Copies the focused field's whole text to the clipboard and waits until the clipboard holds
# EXPECTED (any of the given texts); sets copied to what it holds last.
copied=""
copy_field_expecting() {
  xdotool key ctrl+a ctrl+c
  clipboard_matches() {
    local expected
    copied=$(xclip -o -selection clipboard 2>/dev/null) || return 1
    for expected in "$@"; do [ "$copied" = "$expected" ] && return 0; done
    return 1
  }
  wait_until 5 clipboard_matches "$@"
}

check_size() {
  local width=$1 height=$2
  read_geometry
  if [ "$client_width" -ne "$width" ] || [ "$client_height" -ne "$height" ]; then
    fail "client area ${client_width} x ${client_height}, expected ${width} x ${height}"
  else
    note "client area ${client_width} x ${client_height}"
  fi
}

check_identity() {
  local found
  found=$(property _NET_WM_NAME)
  [ "$found" = "_NET_WM_NAME = \"$caption\"" ] || fail "caption: $found"
  found=$(property WM_CLASS)
  [ "$found" = 'WM_CLASS = "discalc", "discalc"' ] || fail "class: $found"
  found=$(property _NET_WM_ICON_NAME)
  [ "$found" = '_NET_WM_ICON_NAME = "discalc"' ] || fail "icon name: $found"
  # _NET_WM_ICON: width, height, width * height pixels, then possibly further images.
  found=$(xprop -id "$window" -notype 32c _NET_WM_ICON 2>&1)
  local sizes
  sizes=$(tr -d ' ' <<<"${found#*=}" | tr ',' '\n' | awk '
    NF { v[n++] = $1 }
    END {
      for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) printf "%dx%d ", v[i], v[i + 1]
    }')
  case " $sizes" in
    *" 32x32 "*) note "icon images: $sizes" ;;
    *) fail "no 32 x 32 image in _NET_WM_ICON; images: '${sizes}' (${found:0:80})" ;;
  esac
}

check_always_on_top() {
  above() { property _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE'; }
  not_above() { ! above; }
  local x0 y0 failures_before=$failures
  above || fail "at start the window is not kept above: $(property _NET_WM_STATE)"
  read_geometry
  x0=$client_x y0=$client_y
  click_at "$checkbox1_x" "$checkbox1_y"
  wait_until 5 not_above || fail "Always on Top unchecked, still: $(property _NET_WM_STATE)"
  click_at "$checkbox1_x" "$checkbox1_y"
  wait_until 5 above || fail "Always on Top checked again, but: $(property _NET_WM_STATE)"
  read_geometry
  if [ "$client_x,$client_y" != "$x0,$y0" ]; then
    fail "the window moved from $x0,$y0 to $client_x,$client_y while Always on Top changed"
  fi
  [ "$failures" -eq "$failures_before" ] &&
    note "Always on Top: set, cleared, set again at $client_x,$client_y"
}

# Discount 5 for today and tomorrow (one day), invested-funds reckoning, three places:
# ((5 / (100 - 5)) * 365) / 1 * 100 = 1921.053, right-aligned in 8 characters.
check_calculation() {
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool type --delay 20 5
  xdotool key Return
  click_at "$maskedit4_x" "$maskedit4_y"
  copy_field_expecting "1921.053" ||
    fail "yield after discount 5 and Enter: '$copied', expected '1921.053'"
}

# A digit typed into the maturity date, then Escape: the field takes its text back and the
# program goes on; a second Escape ends it. The click lands right of the text, where the cursor
# stands past the last cell and typing changes nothing: Home puts it on the first digit.
check_escape_in_changed_date_field() {
  local tomorrow_before tomorrow_after
  tomorrow_before=$(date -d tomorrow +%d.%m.%y)
  click_at "$maskedit3_x" "$maskedit3_y"
  xdotool key Home
  xdotool type --delay 20 7
  xdotool key Escape
  tomorrow_after=$(date -d tomorrow +%d.%m.%y)
  copy_field_expecting "$tomorrow_before" "$tomorrow_after" ||
    fail "after a digit and Escape, MaskEdit3 holds '$copied', expected '$tomorrow_before'"
  if ! kill -0 "$app_pid" 2>/dev/null; then
    fail "Escape in the changed date field ended the program"
    app_pid=""
    return
  fi
  xdotool key Escape
  expect_exit 0 "second Escape"
}

# MaskEdit3's pixels, one "x,y: (...) #RRGGBB ..." line each, into the file $1.
grab_maskedit3() {
  read_geometry
  local field_x=20 field_y=117 field_width=145 field_height=24
  import -window root -crop "${field_width}x${field_height}+$((client_x + field_x))+$((client_y + field_y))" \
    -depth 8 txt:- >"$1" 2>"$work/import.err" || fail "import: $(cat "$work/import.err")"
}

# The columns of MaskEdit3, client-relative, where the selection's background shows, one a line:
# the colour that covers the most pixels of the field with a cell selected ($1) and none without
# a selection ($2).
highlighted_columns() {
  awk -v left=20 -F'[ ,:]+' '
    FNR == 1 { file++ }
    /^[0-9]/ {
      colour = $0; sub(/.*#/, "", colour); colour = substr(colour, 1, 6)
      if (file == 2) { unselected[colour] = 1; next }
      count[colour]++; at[colour] = at[colour] " " $1
    }
    END {
      for (c in count) if (!(c in unselected) && count[c] > best) { best = count[c]; chosen = c }
      n = split(at[chosen], xs, " ")
      for (i = 1; i <= n; i++) seen[xs[i]] = 1
      for (x in seen) print x + left
    }' "$1" "$2" | sort -n
}

# The maturity date "19.06.98", pasted. The keys put the overwrite cursor on the "0" of "06",
# whose drawn box gives the column of its left edge; the cursor goes elsewhere, one click at that
# column selects the "0" (not the separator before it), and the 7 typed next replaces it.
check_click_on_a_digit_after_a_separator() {
  click_at "$maskedit3_x" "$maskedit3_y"
  printf '19.06.98' | xclip -selection clipboard
  xdotool key ctrl+a ctrl+v
  # The field repaints when the program has taken the keys: a grab that came too early shows no
  # single selected cell, and the pair is taken again.
  local highlighted="" left_edge width attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    xdotool key End
    sleep 0.$attempt
    grab_maskedit3 "$work/unselected.txt"
    xdotool key Home Right Right
    sleep 0.$attempt
    grab_maskedit3 "$work/selected.txt"
    highlighted=$(highlighted_columns "$work/selected.txt" "$work/unselected.txt")
    width=$(grep -c . <<<"$highlighted")
    [ "$width" -ge 3 ] && [ "$width" -le 20 ] && break
    highlighted=""
  done
  left_edge=$(head -n1 <<<"$highlighted")
  if [ -z "$left_edge" ]; then
    fail "no selected cell to be seen in MaskEdit3"
    return
  fi
  note "the \"0\" after the separator: columns $(head -n1 <<<"$highlighted") to $(tail -n1 <<<"$highlighted")"
  xdotool key End
  click_at "$left_edge" "$maskedit3_y"
  xdotool type --delay 20 7
  copy_field_expecting "19.76.98" ||
    fail "a click at x = $((left_edge - 20)) in MaskEdit3 and a 7 give '$copied', expected '19.76.98'"
}

# The window with the window manager's frame, cut out of the screen, into ARTEFACT_DIR/NAME
# (discalc-window.png unless given).
screenshot() {
  local name=${1:-discalc-window.png}
  need_tools import
  mkdir -p "$artefacts"
  local left right top bottom
  read -r left right top bottom < <(property _NET_FRAME_EXTENTS | sed 's/^[^=]*= *//; s/,/ /g')
  read_geometry
  local crop="$((client_width + left + right))x$((client_height + top + bottom))"
  crop+="+$((client_x - left))+$((client_y - top))"
  if import -window root -crop "$crop" +repage "$artefacts/$name" 2>"$work/import.err"; then
    note "screenshot: $artefacts/$name"
  else
    fail "screenshot: $(cat "$work/import.err")"
  fi
}

# A window of the program other than the form, mapped within 10 s: sets other_window.
other_window=""
find_other_window() {
  local id
  other_window=""
  for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$id" != "$window" ] && other_window=$id
  done
  [ -n "$other_window" ]
}

# A screenshot of window ID with its frame, if the window manager gave it one, as FILE.
screenshot_of() {
  local id=$1 file=$2 info x y width height left=0 right=0 top=0 bottom=0 extents
  need_tools import
  mkdir -p "$artefacts"
  info=$(xwininfo -id "$id")
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  width=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  height=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
  extents=$(xprop -id "$id" -notype _NET_FRAME_EXTENTS 2>/dev/null)
  if grep -q '=' <<<"$extents"; then
    read -r left right top bottom < <(sed 's/^[^=]*= *//; s/,/ /g' <<<"$extents")
  fi
  if import -window root -crop "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))" \
    +repage "$artefacts/$file" 2>"$work/import.err"; then
    note "screenshot: $artefacts/$file"
  else
    fail "screenshot $file: $(cat "$work/import.err")"
  fi
}

# Alt+Down in the maturity date opens the calendar on tomorrow; Right and Enter choose the day
# after, which the field then holds as if typed: Escape puts tomorrow back, a second one exits.
check_date_picker() {
  local tomorrow chosen
  tomorrow=$(date -d tomorrow +%d.%m.%y)
  xdotool key Tab  # from today's date to the maturity date
  xdotool key alt+Down
  if ! wait_until 10 find_other_window; then
    fail "Alt+Down in the maturity date opened no calendar"
    return
  fi
  note "calendar: window $other_window"
  sleep 0.3
  screenshot_of "$other_window" discalc-picker.png
  xdotool key Right Return
  chosen=$(date -d '+2 days' +%d.%m.%y)
  gone_picker() { ! xwininfo -id "$other_window" 2>/dev/null | grep -q IsViewable; }
  wait_until 5 gone_picker || fail "the calendar stayed open after Enter"
  copy_field_expecting "$chosen" ||
    fail "after Right and Enter in the calendar, MaskEdit3 holds '$copied', expected '$chosen'"
  xdotool key Escape
  copy_field_expecting "$tomorrow" ||
    fail "after the chosen day and Escape, MaskEdit3 holds '$copied', expected '$tomorrow'"
  xdotool key Escape
  expect_exit 0 "Escape after the calendar's day was put back"
}

# A calculation, then Ctrl+H: the history opens beside the form with the calculation as its
# first row, selected, after the rows a history file of the first layout held (written under two
# settings), within the screen; Ctrl+C copies it as tab-separated cells.
check_history() {
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool type --delay 20 5
  xdotool key Return
  xdotool key ctrl+h
  local name
  found_history() { find_other_window && name=$(xdotool getwindowname "$other_window") &&
    [ "$name" = "История вычислений" ]; }
  if ! wait_until 10 found_history; then
    fail "Ctrl+H opened no history window"
    return
  fi
  # Beside the form, or below it where there is no room beside it: never over it.
  local form_right form_bottom history_left history_top history_right screen_width
  read_geometry
  form_right=$((client_x + client_width))
  form_bottom=$((client_y + client_height))
  read -r history_left history_top history_right < <(xwininfo -id "$other_window" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
         /^ *Width:/ {w = $NF} END {print x, y, x + w}')
  [ "$history_left" -gt "$form_right" ] || [ "$history_top" -gt "$form_bottom" ] ||
    fail "the history window at $history_left,$history_top covers the form (to $form_right,$form_bottom)"
  screen_width=$(xwininfo -root | awk '/^ *Width:/ {print $NF}')
  [ "$history_right" -le "$screen_width" ] ||
    fail "the history window ends at x $history_right, beyond the screen's $screen_width"
  sleep 0.3
  screenshot_of "$other_window" discalc-history.png
  xdotool key ctrl+c
  row_copied() {
    copied=$(xclip -o -selection clipboard 2>/dev/null) || return 1
    grep -q $'\tГодовая доходность\tна вложенные средства\t' <<<"$copied" &&
      grep -q $'\t1921.053\t3\t1\t' <<<"$copied"
  }
  if wait_until 5 row_copied; then
    note "history row copied: $(tr '\t' '|' <<<"$copied")"
  else
    fail "the history's row on the clipboard: '$copied'"
  fi
  xdotool key Escape  # closes the history; the form is active again
  sleep 0.5
  xdotool key Escape
  expect_exit 0 "Escape after the history closed"
}

# The market quote, from the menu of the free area (the label over the discount field), closed
# with Escape, then from Ctrl+Shift+M in the discount field; the us-bill rate 4.22 over the one
# day from today to tomorrow gives D = 4.22 / 360 = 0.01172..., which Enter (Apply) types into
# the discount field; Escape there puts its "5" back, and a second Escape exits.
check_quote() {
  local title="Котировка" name
  [ "${REAL_WINDOW_LANG:-}" = "" ] || title="Market Quote"
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool type --delay 20 5
  found_quote() { find_other_window && name=$(xdotool getwindowname "$other_window") &&
    [ "$name" = "$title" ]; }
  read_geometry
  xdotool mousemove $((client_x + 30)) $((client_y + 5)) click 3
  sleep 0.5
  xdotool key Up Up Return  # the last item is the help, the one before it the quote
  if wait_until 10 found_quote; then
    note "the free area's menu opened the market quote"
    xdotool windowactivate --sync "$other_window" key Escape
    gone_quote() { ! xwininfo -id "$other_window" 2>/dev/null | grep -q IsViewable; }
    wait_until 5 gone_quote || fail "Escape left the market quote open"
  else
    fail "the free area's menu opened no market quote"
  fi
  xdotool windowactivate --sync "$window"
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool key ctrl+shift+m
  if ! wait_until 10 found_quote; then
    fail "Ctrl+Shift+M opened no market quote"
    return
  fi
  xprop -id "$other_window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "the market quote is not kept above other windows while the form is"
  sleep 0.3
  xdotool type --delay 20 4.22
  sleep 0.3
  screenshot_of "$other_window" "discalc-quote${REAL_WINDOW_LANG:+-en}.png"
  xdotool key Return
  sleep 0.3
  applied() {
    xdotool key ctrl+a ctrl+c
    copied=$(xclip -o -selection clipboard 2>/dev/null) && [[ "$copied" =~ ^0[.,]01172222222222 ]]
  }
  if wait_until 5 applied; then
    note "Apply typed $copied into the discount field"
  else
    fail "after Apply the discount field gives '$copied'"
  fi
  xdotool key End Escape
  copy_field_expecting 5 || fail "Escape after Apply left '$copied' in the discount field"
  xdotool key Escape
  expect_exit 0 "Escape, the discount field put back"
}

# In English (LC_ALL=en_US.UTF-8): the form's caption, then F1 in the discount field opens the help
# beside the form while the X focus stays on the form and its field keeps what was typed; the help
# is kept above other windows as the form is; Escape in the help closes it, then Escape exits.
check_help() {
  local name
  name=$(xdotool getwindowname "$window")
  [ "$name" = "Annual Yield and Discount" ] || fail "the English window's caption is '$name'"
  screenshot discalc-window-en.png
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool type --delay 20 5
  xdotool key F1
  found_help() { find_other_window && name=$(xdotool getwindowname "$other_window") &&
    [ "$name" = "Help: Annual Yield and Discount" ]; }
  if ! wait_until 10 found_help; then
    fail "F1 opened no help window"
    return
  fi
  sleep 0.5
  [ "$(xdotool getwindowfocus)" = "$window" ] ||
    fail "F1 moved the focus to window $(xdotool getwindowfocus), not kept on the form $window"
  local form_right help_left
  read_geometry
  form_right=$((client_x + client_width))
  help_left=$(xwininfo -id "$other_window" | awk '/Absolute upper-left X/ {print $NF}')
  [ "$help_left" -gt "$form_right" ] ||
    fail "the help window at x $help_left covers the form (its right edge at $form_right)"
  xprop -id "$other_window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "the help is not kept above other windows while the form is"
  screenshot_of "$other_window" discalc-help.png
  xdotool key ctrl+a ctrl+c  # the discount field still has the focus and what was typed
  copy_in_field() { copied=$(xclip -o -selection clipboard 2>/dev/null) && [ "$copied" = 5 ]; }
  wait_until 5 copy_in_field || fail "after F1 the discount field gives '$copied', expected '5'"
  xdotool windowactivate --sync "$other_window" key Escape
  gone_help() { ! xwininfo -id "$other_window" 2>/dev/null | grep -q IsViewable; }
  wait_until 5 gone_help || fail "Escape in the help did not close it"
  kill -0 "$app_pid" 2>/dev/null || fail "Escape in the help ended the program"
  xdotool windowactivate --sync "$window" key Escape
  expect_exit 0 "Escape after the help closed"
}

# A discount of 150 for one day: the yield -109500.000 stands, and the yield field shows the
# warning icon at its trailing end, which the screenshot shows.
check_warning() {
  # By the keyboard, at every density: from today's date back along the tab order to the
  # discount (CheckBox2, MaskEdit4, MaskEdit1), then on to the yield.
  xdotool key shift+Tab shift+Tab shift+Tab
  xdotool type --delay 20 150
  xdotool key Return Tab
  copy_field_expecting "-109500.000" ||
    fail "yield after discount 150 and Enter: '$copied', expected '-109500.000'"
  xdotool key End
  sleep 0.3
  screenshot discalc-warning.png
  xdotool key Escape
  expect_exit 0 "Escape after the warning"
}

# A session bus of this test's own, as a desktop session has: the accessibility bus is started
# from it when asked for (at-spi-bus-launcher), and ends with it.
start_session_bus() {
  need_tools dbus-daemon /usr/bin/python3
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" \
    >"$work/bus.log" 2>&1 &
  bus_pid=$!
  if ! wait_until 10 grep -q . "$work/bus"; then
    fail "dbus-daemon did not start: $(cat "$work/bus.log")"
    exit 1
  fi
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  discalc_environment+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
}

# Waits until the listener has printed a line that matches the extended regular expression $1.
heard() { grep -Eq -- "$1" "$work/heard"; }

check_screen_reader() {
  /usr/bin/python3 "$here/atspi_listener.py" discalc >"$work/heard" 2>"$work/listener.err" &
  listener_pid=$!
  if ! wait_until 15 heard '^ready$'; then
    fail "the AT-SPI listener did not start: $(cat "$work/listener.err")"
    return
  fi
  start_discalc
  # A discount of 150: the yield field's new text and the warning first in its description.
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool type --delay 20 150
  xdotool key Return
  wait_until 10 heard $'^text\tДоходность\t-109500\\.000$' ||
    fail "no text change of the yield field to '-109500.000' was heard"
  wait_until 10 heard $'^description\tДоходность\tВнимание: дисконт 150 вне интервала \\(0, 100\\)\\\\n' ||
    fail "no description of the yield field beginning with the warning was heard"
  # A sound result: the text and the first figure, the days to maturity.
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool key ctrl+a
  xdotool type --delay 20 5
  xdotool key Return
  wait_until 10 heard $'^text\tДоходность\t1921\\.053$' ||
    fail "no text change of the yield field to '1921.053' was heard"
  wait_until 10 heard $'^description\tДоходность\tДней до погашения: 1\\\\n' ||
    fail "no description of the yield field beginning with the days to maturity was heard"
  note "heard: $(grep -c . "$work/heard") events; $(grep -E '^(text|description)' "$work/heard" |
    cut -c1-100 | tr '\n' '|')"
  [ "$failures" -eq 0 ] || sed 's/^/  heard: /' "$work/heard" >&2
  xdotool key Escape
  expect_exit 0 "Escape after the announcements"
}

# Month-first dates with "/": today typed after Home as "01/04/27", the maturity as "02/01/27"
# (a separator typed after each full part), discount 5, Enter: the yield for 28 days. Then the
# maturity typed with a four-digit year, "02/01/2028": the yield for 393 days.
check_typed_dates() {
  xdotool key Home  # the focus starts in MaskEdit2, today's date
  xdotool type --delay 20 01/04/27
  xdotool key Tab Home
  xdotool type --delay 20 02/01/27
  copy_field_expecting "02/01/27" || fail "MaskEdit3 after Home and 02/01/27 holds '$copied'"
  click_at "$maskedit1_x" "$maskedit1_y"
  xdotool type --delay 20 5
  xdotool key Return
  click_at "$maskedit4_x" "$maskedit4_y"
  copy_field_expecting "  68.609" ||
    fail "yield for today 01/04/27 and maturity 02/01/27: '$copied', expected '  68.609'"
  click_at "$maskedit3_x" "$maskedit3_y"
  xdotool key Home
  xdotool type --delay 20 02/01/2028
  copy_field_expecting "02/01/28" || fail "MaskEdit3 after Home and 02/01/2028 holds '$copied'"
  xdotool key Return
  click_at "$maskedit4_x" "$maskedit4_y"
  copy_field_expecting "   4.888" ||
    fail "yield for today 01/04/27 and maturity 02/01/28: '$copied', expected '   4.888'"
  xdotool key Escape
  expect_exit 0 "Escape in the yield field"
}

check_no_display() {
  local code found
  set_app_environment
  for display in unset ":99999"; do
    if [ "$display" = unset ]; then
      env -i "${app_environment[@]}" "$discalc" >"$work/discalc.out" 2>"$work/discalc.err"
    else
      env -i "${app_environment[@]}" DISPLAY="$display" "$discalc" \
        >"$work/discalc.out" 2>"$work/discalc.err"
    fi
    code=$?
    found=$(cat "$work/discalc.err")
    if [ "$code" -ne 1 ]; then
      fail "DISPLAY $display: exit code $code, expected 1 (134 is an abort); stderr: $found"
    elif ! grep -q '^discalc: the window cannot be shown: no display can be reached' <<<"$found"; then
      fail "DISPLAY $display: no clear message on stderr: $found"
    else
      note "DISPLAY $display: exit code 1, $(head -n1 <<<"$found")"
    fi
  done
  # A platform plugin that does not exist is not a display that cannot be reached.
  env -i "${app_environment[@]}" QT_QPA_PLATFORM=bogus "$discalc" \
    >"$work/discalc.out" 2>"$work/discalc.err"
  code=$?
  found=$(cat "$work/discalc.err")
  if [ "$code" -ne 1 ]; then
    fail "QT_QPA_PLATFORM=bogus: exit code $code, expected 1; stderr: $found"
  elif ! grep -q '^discalc: the window cannot be shown: Qt has no platform plugin of the name asked for (QT_QPA_PLATFORM=bogus' <<<"$found" ||
    ! grep -q '^discalc: Available platform plugins are: .*xcb' <<<"$found" ||
    grep -q 'no display can be reached' <<<"$found"; then
    fail "QT_QPA_PLATFORM=bogus: not the real cause on stderr: $found"
  else
    note "QT_QPA_PLATFORM=bogus: exit code 1, $(grep '^discalc:' <<<"$found" | head -n1)"
  fi
}

[ -x "$discalc" ] || { echo "FAIL: no program at $discalc" >&2; exit 1; }
make_user_environment
case "$case_name" in
  window)
    need_tools xclip
    start_display 120
    start_discalc
    check_identity
    check_size 416 238
    check_always_on_top
    check_calculation
    screenshot
    check_escape_in_changed_date_field
    ;;
  96dpi)
    start_display 96
    start_discalc
    check_size 338 193
    xdotool key Escape
    expect_exit 0 "Escape at start"
    ;;
  close)
    start_display 120
    start_discalc
    # openbox takes its key bindings a moment after it announces itself; on a busy machine the
    # first Alt+F4 can come before that, so it is pressed again while the program still runs.
    for _ in 1 2 3; do
      xdotool key alt+F4
      wait_until 3 sh -c "! kill -0 $app_pid 2>/dev/null" && break
    done
    expect_exit 0 "the window manager's close (Alt+F4)"
    ;;
  no-display)
    check_no_display
    ;;
  density-*)
    # shellcheck source=tests/real_window/density_cases.sh
    source "$here/density_cases.sh"
    check_density "${case_name#density-}"
    ;;
  picker)
    need_tools xclip
    start_display "${REAL_WINDOW_DPI:-120}"
    start_discalc
    check_date_picker
    ;;
  history)
    need_tools xclip
    # REAL_WINDOW_SIZE, when set, replaces the screen's size (WIDTHxHEIGHT).
    start_display "${REAL_WINDOW_DPI:-120}" "${REAL_WINDOW_SIZE:-1280x1024}"
    mkdir -p "$work/.local/state"
    mkdir -m 0700 "$work/.local/state/discalc"
    cp "$here/../window/fixtures/history-old-layout.csv" "$work/.local/state/discalc/history.csv"
    start_discalc
    check_history
    ;;
  warning)
    need_tools xclip import
    start_display "${REAL_WINDOW_DPI:-120}"
    start_discalc
    check_warning
    ;;
  screen-reader)
    start_display 120
    start_session_bus
    check_screen_reader
    ;;
  quote)
    need_tools xclip import
    [ -z "${REAL_WINDOW_LANG:-}" ] || discalc_environment=(LC_ALL="$REAL_WINDOW_LANG")
    start_display "${REAL_WINDOW_DPI:-120}"
    start_discalc
    check_quote
    ;;
  help)
    need_tools xclip import
    discalc_environment=(LC_ALL=en_US.UTF-8)
    start_display "${REAL_WINDOW_DPI:-120}"
    start_discalc
    check_help
    ;;
  date-typing)
    need_tools xclip
    make_user_environment MM/dd/yy /
    start_display 120
    start_discalc
    check_typed_dates
    ;;
  date-click)
    need_tools xclip import
    start_display 120
    start_discalc
    check_click_on_a_digit_after_a_separator
    xdotool key Escape Escape
    expect_exit 0 "Escape, twice"
    ;;
  *)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
