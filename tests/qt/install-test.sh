#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then what a terminal and a
# desktop find there: the lower-case `pelavoro` command beside `Pelavoro`,
# --help in the locale's language, the manual pages in English and Japanese
# (read by man itself), and the desktop entry as xdg-mime reads it: the
# program for logs (text/x-log), not for every text file nor for web pages.
# Usage: install-test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake --install "$build" --prefix "$prefix" >/dev/null

[ "$(readlink "$prefix/bin/pelavoro")" = Pelavoro ] || fail "no pelavoro beside Pelavoro"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/pelavoro" --version)
[ "$version" = "$("$prefix/bin/Pelavoro" --version)" ] || fail "pelavoro --version: $version"
LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8 "$prefix/bin/pelavoro" --help | grep -q '^使い方: Pelavoro' ||
  fail "--help is not Japanese under a Japanese locale"
LC_ALL=C "$prefix/bin/pelavoro" --help | grep -q '^usage: Pelavoro' ||
  fail "--help is not English under the C locale"

# man finds each page by its name, in English and with -L ja in Japanese.
export MANPATH=$prefix/share/man MANWIDTH=80
for page in Pelavoro pelavoro pelavoro-convert; do
  LC_ALL=C.UTF-8 man "$page" 2>/dev/null | grep -q '^NAME' || fail "man $page"
  LC_ALL=C.UTF-8 man -L ja "$page" 2>/dev/null | grep -q '^名前' || fail "man -L ja $page"
  # Nothing groff cannot set at the width man gives a terminal.
  said=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -L ja "$page" 2>&1 >/dev/null)
  [ -z "$said" ] || fail "man -L ja $page: $said"
done
LC_ALL=C.UTF-8 man -L ja Pelavoro | grep -q 'pelavoro は' || fail "the Japanese page does not name pelavoro"

# The desktop: only the installed entries, as the desktop's menus and
# "Open with" read them.
empty=$prefix/empty
mkdir "$empty"
update-desktop-database "$prefix/share/applications"
query() {
  XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$empty XDG_CONFIG_HOME=$empty XDG_CONFIG_DIRS=$empty \
    XDG_CURRENT_DESKTOP= DE= xdg-mime query default "$1"
}
[ "$(query text/x-log)" = pelavoro.desktop ] || fail "not the program for logs: $(query text/x-log)"
[ -z "$(query text/plain)" ] || fail "claims every text file: $(query text/plain)"
[ -z "$(query text/html)" ] || fail "claims web pages: $(query text/html)"
echo "the install has pelavoro, --help in the locale's language, Japanese manual pages and an entry for logs only"
