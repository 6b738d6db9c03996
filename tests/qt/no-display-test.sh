#!/usr/bin/env bash
# The desktop program started where there is no display (ssh, a console):
# --help, --version and a wrong option answer on the terminal; a run that
# needs the window says so in the person's language and ends with 69, not
# with Qt's abort and its advice to reinstall.
set -uo pipefail
program=$1
log=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch" "$@"; }

LC_ALL=ja_JP.UTF-8 run "$program" --help >"$scratch/out" 2>&1 || fail "--help: status $?"
grep -q '^使い方: Pelavoro' "$scratch/out" || fail "--help: $(cat "$scratch/out")"
LC_ALL=C run "$program" --version >"$scratch/out" 2>&1 || fail "--version: status $?"

for language in ja_JP.UTF-8 C; do
  LC_ALL=$language run "$program" --bogus >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ "$status" = 64 ] || fail "--bogus under $language: status $status: $(cat "$scratch/err")"
  grep -qE '^(使い方|usage): Pelavoro' "$scratch/err" || fail "--bogus: $(cat "$scratch/err")"
done
grep -q '^usage: Pelavoro' "$scratch/err" || fail "--bogus under C: $(cat "$scratch/err")"

# No display named, and one named that is not there.
for display in "" ":97"; do
  for language in ja_JP.UTF-8 C; do
    if [ -n "$display" ]; then
      LC_ALL=$language DISPLAY=$display env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch" \
        "$program" "$log" >"$scratch/out" 2>"$scratch/err"
    else
      LC_ALL=$language run "$program" "$log" >"$scratch/out" 2>"$scratch/err"
    fi
    status=$?
    said=$(cat "$scratch/err")
    [ "$status" = 69 ] || fail "a log with DISPLAY='$display' under $language: status $status: $said"
    [ "$(wc -l <"$scratch/err")" = 1 ] || fail "more than one line: $said"
    case $language in
      ja*) grep -q '^Pelavoro: ウィンドウを表示する画面に接続できません' "$scratch/err" ||
        fail "not Japanese: $said" ;;
      *) grep -q '^Pelavoro: cannot connect to a display to show the window on' "$scratch/err" ||
        fail "not English: $said" ;;
    esac
  done
done
[ ! -e "$scratch/Desktop/~EML" ] || fail "a run with no window wrote ~EML"
echo "ok: without a display the program answers on the terminal and ends with 69"
