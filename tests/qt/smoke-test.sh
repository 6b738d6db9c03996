#!/usr/bin/env bash
# Starts the real Pelavoro in a real window under Xvfb, from a temporary
# folder with a temporary HOME, finds the main window by its caption, clicks
# "終了" and checks that the program ends cleanly without writing anything.
# Then starts it with a log on its command line, as "Open with" does, and
# checks the message files and that the folder opener was asked to show them.
set -euo pipefail
program=$1
sample=$2

work=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/home"
cp "$program" "$work/Pelavoro"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= exec ./Pelavoro) &
pid=$!
window=$(timeout 30 xdotool search --sync --name '^Pelavoro ver\. 1\.2$' | head -1)
[ -n "$window" ] || { echo "main window not found"; exit 1; }
# Its window class is the desktop entry's StartupWMClass: the taskbar groups them.
class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../data/pelavoro.desktop")
xdotool search --class "^$class\$" | grep -qx "$window" || { echo "window class is not $class"; exit 1; }
sleep 0.5
# Button2 sits at 70..300 x 176..209 below the menu bar.
xdotool mousemove --window "$window" 185 215 click 1

status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "Pelavoro did not end"; exit 1; fi
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "Pelavoro exited with $status"; exit 1; }
# Nothing is saved when the program ends.
[ ! -e "$work/Pelavoro.ini" ] || { echo "a settings file was written"; exit 1; }
[ ! -e "$work/home/.config/Pelavoro" ] || { echo "a settings folder was made"; exit 1; }
echo "Pelavoro started, showed its window and ended cleanly"

# A stand-in folder opener that notes what it was asked to show.
mkdir "$work/bin" "$work/home/Desktop"
printf '#!/bin/sh\nprintf "%%s" "$1" >"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
cp "$sample" "$work/forum.log"
(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= PATH="$work/bin:$PATH" \
  exec ./Pelavoro "$work/forum.log") &
pid=$!
# The completion message is a box captioned with the program's title.
box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Pelavoro$' | head -1)
[ -n "$box" ] || { echo "no completion message"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 50); do [ -e "$work/opened" ] && break; sleep 0.1; done
files=$(ls "$work/home/Desktop/~EML")
[ "$files" = "$(printf '00123.eml\n01234.eml\n01235.eml')" ] || { echo "files: $files"; exit 1; }
[ "$(cat "$work/opened" 2>/dev/null)" = "$work/home/Desktop/~EML" ] ||
  { echo "the folder opener was not asked for the output folder"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "a log named on the command line was converted and its folder shown"
