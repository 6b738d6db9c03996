#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then what a terminal and a
# desktop find there: the lower-case `pelavoro` command beside `Pelavoro`,
# --help in the locale's language, the manual pages in English and Japanese
# (read by man itself, also under LANG=C), and the desktop entry as GIO and
# xdg-mime read it: the program for no type of file, so that a *.log keeps
# the program it had, yet one that "Open with" can pass files to.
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
# A terminal without Japanese (LANG=C) reads every word of the English pages:
# nothing groff cannot set there, and the labels' meanings where they stand.
for page in Pelavoro pelavoro-convert; do
  said=$(LANG=C LC_ALL= man --warnings "$page" 2>&1 >/dev/null)
  [ -z "$said" ] || fail "LANG=C man $page: $said"
done
LANG=C LC_ALL= man Pelavoro | tr -s ' ' | grep -q 'The button "Choose the log file" (or' ||
  fail "LANG=C man Pelavoro: $(LANG=C LC_ALL= man Pelavoro | grep -m1 'main window')"
LANG=C LC_ALL= man Pelavoro | tr -s ' ' | grep -q '"Options(O) > Output form(T)\.\.\."' ||
  fail "LANG=C man Pelavoro does not name the output form's menu item"

# The desktop: the installed entries and a text editor's, as the desktop's
# menus and "Open with" read them. The editor keeps every *.log, a system's
# log too; Pelavoro takes files when "Open with" names it.
empty=$prefix/empty
mkdir "$empty" "$prefix/editor"
cat >"$prefix/share/applications/editor.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Editor
Exec=editor %F
MimeType=text/plain;
ENTRY
printf '#!/bin/sh\n' >"$prefix/editor/editor"
chmod +x "$prefix/editor/editor"
update-desktop-database "$prefix/share/applications"
# The system's types (text/x-log is a text/plain), none of its programs.
ln -s /usr/share/mime "$prefix/share/mime"
desktop() {
  PATH=$prefix/bin:$prefix/editor:$PATH XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$empty \
    XDG_CONFIG_HOME=$empty XDG_CONFIG_DIRS=$empty XDG_CURRENT_DESKTOP= DE= "$@"
}
printf 'Jan  3 12:00:00 host systemd[1]: Started.\n' >"$prefix/syslog.log"
[ "$(desktop gio info -a standard::content-type "$prefix/syslog.log" | sed -n 's/.*content-type: //p')" = text/x-log ] ||
  fail "a *.log is no text/x-log to GIO"
[ "$(desktop gio mime text/x-log | sed -n 's/^Default application for .*: //p')" = editor.desktop ] ||
  fail "GIO's program for logs: $(desktop gio mime text/x-log | head -1)"
[ "$(desktop xdg-mime query default text/x-log)" != pelavoro.desktop ] ||
  fail "xdg-mime's program for logs is Pelavoro"
for type in text/x-log text/plain text/html; do
  ! desktop gio mime "$type" | grep -q pelavoro.desktop || fail "Pelavoro is registered for $type"
done
grep -qx 'Exec=Pelavoro %F' "$prefix/share/applications/pelavoro.desktop" ||
  fail "the entry takes no files from \"Open with\""
! grep -q '^NoDisplay=true' "$prefix/share/applications/pelavoro.desktop" ||
  fail "the entry is hidden from \"Open with\""
echo "the install has pelavoro, --help in the locale's language, manual pages in Japanese and under LANG=C, and an entry that takes no type of file"
