# SPDX-License-Identifier: MIT
# Shared by the scripts: package installs and build helpers. Sourced, not run.
# shellcheck shell=bash
# The package lists below are read by the scripts that source this file (SC2034 off for them).

discalc_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The Debian packages every build needs (GMP: the exact rational reference of the tests; MPFR:
# the extended format where the x87 unit is absent, and its check against the unit).
# shellcheck disable=SC2034
discalc_base_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libgmp-dev libmpfr-dev)

# The window's: Qt 6 Widgets with its X11 platform plugin, the fonts that stand in for the form's
# "MS Sans Serif" (DejaVu Sans) and "Arial" (Liberation Sans), Qt Linguist's tools for the English
# interface (lupdate, lrelease and their CMake functions) and Qt's own translations.
# shellcheck disable=SC2034
discalc_window_packages=(qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n)

# What scripts/check-install needs besides: the validators of the launcher entry and the AppStream
# metadata, groff for the manual pages, file and dpkg-shlibdeps for cpack's Debian package, lintian
# for Debian's checks of it, and an X server with its tools and ImageMagick for the look at the
# installed window's icon.
# shellcheck disable=SC2034
discalc_install_check_packages=(desktop-file-utils appstream groff-base file dpkg-dev lintian xvfb
  x11-utils imagemagick)

# The Python module's, for Debian's own interpreter /usr/bin/python3: pybind11 and the
# interpreter's headers to build it, NumPy, pandas and Dask with its distributed scheduler for
# what it does, pytest for its tests.
# shellcheck disable=SC2034
discalc_python_packages=(pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pandas
  python3-dask python3-distributed python3-pytest)

# The spreadsheet that the batch's round trip test writes and reads CSV with, under Russian
# settings (tests/cli/spreadsheet_round_trip.sh): LibreOffice Calc without its window.
# shellcheck disable=SC2034
discalc_spreadsheet_packages=(libreoffice-calc-nogui)

# The lint stage's: the C++ formatter that .clang-format is written for, shellcheck, and git for
# the list of tracked files.
# shellcheck disable=SC2034
discalc_lint_packages=(clang-format-14 shellcheck git)

# Installs the named Debian packages that are missing: directly as root, otherwise through sudo.
discalc_ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  if ! discalc_can_be_root; then
    echo "discalc: these Debian packages are missing: ${missing[*]}" >&2
    echo "discalc: installing them needs root or sudo; run: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "discalc: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  discalc_as_root apt-get update -q >/dev/null
  discalc_as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# Whether this script runs as root or may use sudo without a password.
discalc_can_be_root() {
  [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; }
}

# Runs a command as root: directly, or through sudo.
discalc_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif discalc_can_be_root; then
    sudo -n "$@"
  else
    echo "discalc: '$*' needs root or sudo" >&2
    exit 1
  fi
}

discalc_jobs() {
  nproc 2>/dev/null || echo 2
}

# Configures and builds one preset.
discalc_build() {
  local preset=$1
  cmake --preset "$preset" -S "$discalc_root" >/dev/null
  cmake --build --preset "$preset" -j "$(discalc_jobs)"
}
