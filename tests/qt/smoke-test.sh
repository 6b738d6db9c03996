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
# The first shown window named $1 (xdotool's options after it), waited for
# up to 30 s. A window that goes while xdotool looks at it (one of a
# program just ended, whose ids the server gives out again) makes xdotool
# fail: it is looked for again.
find_window() {
  local name=$1 found=""
  shift
  for _ in $(seq 300); do
    found=$(xdotool search "$@" --name "$name" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
mkdir "$work/home"
cp "$program" "$work/Pelavoro"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= exec ./Pelavoro) &
pid=$!
window=$(find_window '^Pelavoro ver\. 1\.2$')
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
box=$(find_window '^Pelavoro$' --onlyvisible)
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

# With HTML chosen (a settings file beside the program), the pages are
# written and the browser is asked for index.html instead of the folder;
# with no browser on the system a second box names the file instead.
printf '[Output]\nEncoding=Shift_JIS\nFormat=HTML\n' >"$work/Pelavoro.ini"
# A stand-in browser that notes the page too: without a desktop program for
# html (no xdg-mime here) the browser is started itself.
printf '#!/bin/sh\nprintf "%%s" "$1" >"%s/opened"\n' "$work" >"$work/bin/x-www-browser"
chmod +x "$work/bin/x-www-browser"
for browser in yes no; do
  [ "$browser" = yes ] || rm "$work/bin/x-www-browser"
  rm -rf "$work/home/Desktop/~EML" "$work/opened"
  (cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= PATH="$work/bin" BROWSER= \
    exec ./Pelavoro "$work/forum.log") &
  pid=$!
  box=$(find_window '^Pelavoro$' --onlyvisible)
  [ -n "$box" ] || { echo "html: no completion message"; exit 1; }
  sleep 0.5
  xdotool windowfocus --sync "$box" key Return
  # The log's site has a place of its own in ~EML.
  [ -f "$work/home/Desktop/~EML/forum/index.html" ] && [ -f "$work/home/Desktop/~EML/forum/01234.html" ] ||
    { echo "html: pages: $(ls -R "$work/home/Desktop/~EML")"; exit 1; }
  if [ "$browser" = yes ]; then
    for _ in $(seq 50); do [ -e "$work/opened" ] && break; sleep 0.1; done
    [ "$(cat "$work/opened" 2>/dev/null)" = "$work/home/Desktop/~EML/forum/index.html" ] ||
      { echo "html: the browser was not asked for index.html"; exit 1; }
  else
    second=""
    for _ in $(seq 100); do
      second=$(xdotool search --onlyvisible --name '^Pelavoro$' 2>/dev/null | grep -vx "$box" | head -1 || true)
      [ -n "$second" ] && break
      sleep 0.1
    done
    [ -n "$second" ] || { echo "html: no box naming the file without a browser"; exit 1; }
    [ ! -e "$work/opened" ] || { echo "html: opened with no browser"; exit 1; }
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
done
rm "$work/Pelavoro.ini"
echo "with HTML chosen the pages were written and index.html given to the browser, or a box said there is none"

# Where the desktop offers its own file dialog (here GTK's, through Qt's
# platform theme), "開く..." shows that one, titled as the open dialog, over
# the main window; cancelling it writes nothing and leaves the window open.
rm -rf "$work/home/Desktop/~EML" "$work/home/.config"
(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= QT_QPA_PLATFORMTHEME=gtk3 \
  exec ./Pelavoro 2>/dev/null) &
pid=$!
window=$(find_window '^Pelavoro ver\. 1\.2$')
sleep 0.5
xdotool windowfocus --sync "$window" key Return
# GTK's first dialog of a session can take many seconds on a busy machine
# (its themes and fonts are loaded then): waited for as long as a window.
chooser=""
for _ in $(seq 300); do
  for candidate in $(xdotool search --onlyvisible --class '^Pelavoro$' 2>/dev/null); do
    xprop -id "$candidate" WM_WINDOW_ROLE 2>/dev/null | grep -q '"GtkFileChooserDialog"' &&
      chooser=$candidate
  done
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || { echo "the desktop's own file dialog did not open"; exit 1; }
[ "$(xdotool getwindowname "$chooser")" = "開く" ] ||
  { echo "its title: $(xdotool getwindowname "$chooser")"; exit 1; }
xprop -id "$chooser" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$window")" ||
  { echo "it is not over the main window"; exit 1; }
xdotool windowfocus --sync "$chooser" key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --class '^Pelavoro$' 2>/dev/null |
  grep -qx "$chooser" || break; sleep 0.1; done
kill -0 "$pid" || { echo "Pelavoro ended after the dialog was cancelled"; exit 1; }
[ ! -e "$work/home/Desktop/~EML" ] || { echo "something was written"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "the desktop's own file dialog opened, titled 開く, and its cancel wrote nothing"

# A long run that ends while the person works in another window asks for
# their attention (the taskbar entry flashes) until they come back. Under a
# window manager, which keeps that state; the log comes through a pipe so
# that the run lasts until the other window has the focus.
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; cleanup' EXIT
sleep 0.5
rm -rf "$work/home/Desktop/~EML"
mkfifo "$work/slow.log"
(cd "$work" && HOME="$work/home" XDG_CONFIG_HOME= PATH="$work/bin:$PATH" \
  exec ./Pelavoro "$work/slow.log" 2>/dev/null) &
pid=$!
exec 4>"$work/slow.log"
head -c 100 "$sample" >&4
window=$(find_window '^Pelavoro ver\. 1\.2$')
progress=""
for _ in $(seq 100); do
  progress=$(xdotool search --onlyvisible --class '^Pelavoro$' 2>/dev/null | grep -vx "$window" | head -1 || true)
  [ -n "$progress" ] && break
  sleep 0.1
done
[ -n "$progress" ] || { echo "no progress dialog"; exit 1; }
xmessage -name other "another program" 4>&- &
other_program=$!
other=$(timeout 30 xdotool search --sync --onlyvisible --classname '^other$' | head -1)
xdotool windowactivate --sync "$other"
! xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_DEMANDS_ATTENTION ||
  { echo "attention asked for before the run ended"; exit 1; }
tail -c +101 "$sample" >&4
exec 4>&-
asked=""
for _ in $(seq 100); do
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_DEMANDS_ATTENTION && asked=yes && break
  sleep 0.1
done
kill "$other_program"
[ -n "$asked" ] || { echo "the main window did not ask for attention"; exit 1; }
[ "$(ls "$work/home/Desktop/~EML" | wc -l)" = 3 ] || { echo "the slow log was not converted"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "a long run ending in the background asked for attention"
