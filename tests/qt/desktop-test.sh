#!/usr/bin/env bash
# The real Pelavoro as a person uses it, in real windows under Xvfb with a
# window manager (openbox), as an ordinary user (nobody, when started as
# root), from a scratch folder with a HOME of its own: the logs offered
# again in the File menu after a multi-selection with a failure, and one
# that is gone; closing the main window during a run of a log that sends
# nothing; a second program into a ~EML the first is writing into; F1 and
# the output folder on a desktop with neither a browser nor a file manager;
# the output form dialog opened again; a desktop whose disk fills during a
# run (root only: it mounts a small tmpfs for the user).
# Usage: desktop-test.sh PELAVORO SAMPLE_LOG MANUAL GENERATE_LOG
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
  # Root may read and write anything: the program's refusals and the desktop's
  # folders are tried as a user sees them.
  scratch=$(mktemp -d)
  trap 'umount "$scratch/small" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  cp "$0" "$scratch/desktop-test.sh"
  mkdir -p "$scratch/bin" "$scratch/share/doc/pelavoro" "$scratch/small"
  cp "$1" "$scratch/bin/Pelavoro"
  cp "$2" "$scratch/sample.log"
  cp "$3" "$scratch/share/doc/pelavoro/manual-ja.html"
  cp "$4" "$scratch/bin/generate-log"
  small=""
  if mount -t tmpfs -o size=192k,mode=0777 tmpfs "$scratch/small" 2>/dev/null; then
    small=$scratch/small
  fi
  chown -R nobody:nogroup "$scratch"
  PELAVORO_SMALL_DISK=$small setpriv --reuid=nobody --regid=nogroup --clear-groups bash \
    "$scratch/desktop-test.sh" "$scratch/bin/Pelavoro" "$scratch/sample.log" \
    "$scratch/share/doc/pelavoro/manual-ja.html" "$scratch/bin/generate-log"
  exit
fi

program=$(realpath "$1")
sample=$(realpath "$2")
manual=$(realpath "$3")
generate_log=$(realpath "$4")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL (line ${BASH_LINENO[*]}): $*" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

home=$work/home
ini=$home/.config/Pelavoro/Pelavoro.ini
output=$home/Desktop/~EML
mkdir -p "$home/Desktop" "$work/bin"
# A folder opener that notes what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

pelavoro=""
# The shown windows of the Pelavoro whose main window is $1, named $2. Only
# a main window carries its process's id; every window of a program names
# the same client leader. A window that goes while it is looked at makes the
# tools fail: then it is not there.
leader_of() {
  xprop -id "$1" WM_CLIENT_LEADER 2>/dev/null | sed -n 's/.*window id # //p'
}
windows_of() {
  local leader candidate
  leader=$(leader_of "$1")
  # By class, then by the name shown (a dialog without a title of its own
  # shows the program's in _NET_WM_NAME only).
  for candidate in $(xdotool search --onlyvisible --class '^Pelavoro$' 2>/dev/null || true); do
    [ -n "$leader" ] && [ "$(leader_of "$candidate")" = "$leader" ] &&
      xdotool getwindowname "$candidate" 2>/dev/null | grep -qE "$2" && echo "$candidate"
  done
  return 0
}
# Starts Pelavoro in folder $1 with the arguments that follow; waits for its
# main window ($main).
search_path=$work/bin:/usr/bin:/bin
start_pelavoro() {
  local folder=$1
  shift
  (cd "$folder" && HOME="$home" XDG_CONFIG_HOME= PATH="$search_path" \
    exec "$program" "$@" 2>>"$work/stderr") &
  pelavoro=$!
  pids+=("$pelavoro")
  main=""
  for _ in $(seq 300); do
    main=$(xdotool search --all --onlyvisible --pid "$pelavoro" --name '^Pelavoro ver\. 1\.2$' \
      2>/dev/null | head -1 || true)
    [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || fail "the main window did not show"
  seen=$main
  sleep 0.3
}
# Waits for a window of Pelavoro not seen before (a box, a dialog) named $1;
# it is $window.
new_window() {
  window=""
  for _ in $(seq 150); do
    for candidate in $(windows_of "$main" "$1"); do
      grep -qx "$candidate" <<<"$seen" || window=$candidate
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no new window named $1"
  seen=$(printf '%s\n%s' "$seen" "$window")
  sleep 0.3
}
# The centre of window $1 on the screen, as "x y".
centre_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print int(x + w / 2), int(y + h / 2) }'
}
# Fails unless the box $window is centred over the main window.
centred_over_main() {
  local box main_window
  box=$(centre_of "$window")
  main_window=$(centre_of "$main")
  awk -v a="$box" -v b="$main_window" 'BEGIN { split(a, p, " "); split(b, q, " ")
    d = (p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2; exit d > 40 ^ 2 }' ||
    fail "$1: the box is centred at $box, the main window at $main_window"
}
# Presses Return in the box $window.
dismiss() {
  xdotool windowactivate --sync "$window" key Return 2>/dev/null ||
    xdotool windowfocus --sync "$window" key Return
}
# Waits until Pelavoro has ended; its status is $status.
wait_end() {
  for _ in $(seq "${1:-50}"); do kill -0 "$pelavoro" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pelavoro" 2>/dev/null && return 1
  status=0
  wait "$pelavoro" || status=$?
}
end_pelavoro() {
  kill "$pelavoro" 2>/dev/null || true
  wait "$pelavoro" 2>/dev/null || true
}
# The value of key $1 in the settings file's section "Recent Logs".
recent() {
  sed -n '/^\[Recent Logs\]/,/^\[/p' "$ini" | tr -d '\r' | sed -n "s/^$1=//p"
}

# --- The logs offered again ---
logs=$work/logs
mkdir "$logs"
cp "$sample" "$logs/a.log"
cp "$sample" "$logs/c.log"
printf 'no log here\r\n' >"$logs/notes.txt"
start_pelavoro "$logs"
xdotool windowactivate --sync "$main" key Return
new_window '^開く$'
xdotool type --delay 10 '"a.log" "notes.txt" "c.log"'
xdotool key Return
new_window '^Pelavoro$'
dismiss
sleep 0.5
[ "$(recent File1)" = "$logs/c.log" ] && [ "$(recent File2)" = "$logs/a.log" ] &&
  [ -z "$(recent File3)" ] || fail "recent logs after a multi-selection: $(recent File1) $(recent File2) $(recent File3)"
# Chosen when it is gone: said, taken off the list, nothing converted.
rm "$logs/c.log"
xdotool windowactivate --sync "$main" key alt+f
sleep 0.5
xdotool key 1
new_window '^Pelavoro$'
dismiss
sleep 0.5
[ "$(recent File1)" = "$logs/a.log" ] && [ -z "$(recent File2)" ] ||
  fail "a gone log is still offered: $(recent File1) $(recent File2)"
[ "$(ls "$output")" = "$(printf 'a\nc')" ] || fail "written: $(ls "$output")"
kill -0 "$pelavoro" || fail "Pelavoro ended"
end_pelavoro
echo "the logs that converted from a multi-selection are offered again, not the one that failed nor one that is gone"

# --- A file that is no log, named as "Open with" names it ---
# ~EML is made before the log is read and stays, empty, behind the box.
rm -rf "$output"
start_pelavoro "$work" "$logs/notes.txt"
new_window '^Pelavoro$'
[ -d "$output" ] && [ -z "$(ls -A "$output")" ] || fail "a file that is no log left no empty ~EML"
dismiss
sleep 0.3
[ -d "$output" ] || fail "~EML went after the box of a file that is no log"
end_pelavoro
echo "a file that is no log left the empty ~EML the run made"

# --- Closing the main window during a run whose log sends nothing ---
# The log comes through a named pipe whose writer sends a part of it and then
# nothing; the close box, then Alt+F4, stop the run as Cancel does (the box
# says so) and end the program, leaving whole messages only.
mkfifo "$work/silent.log"
for close in box alt+F4; do
  rm -rf "$output"
  # The writer becomes the sleep itself, so that killing it leaves nothing
  # holding the pipe (or the test's output).
  { head -c 300 "$sample"; exec sleep 600; } >"$work/silent.log" 2>/dev/null &
  writer=$!
  pids+=("$writer")
  start_pelavoro "$work" "$work/silent.log"
  new_window '^Pelavoro$'  # the progress dialog
  if [ "$close" = box ]; then
    # Openbox's close button: the top right corner of the frame's title bar.
    x=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left Y: *//p')
    width=$(xwininfo -id "$main" | sed -n 's/.*Width: *//p')
    xdotool mousemove $((x + width - 10)) $((y - 11)) click 1
  else
    xdotool windowactivate --sync "$main" key alt+F4
  fi
  new_window '^Pelavoro$'  # the box of the stopped run
  dismiss
  wait_end 50 || fail "closing ($close) did not end Pelavoro during a run"
  [ "$status" -eq 0 ] || fail "Pelavoro ended with $status after closing ($close)"
  kill "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  [ -z "$(ls -A "$output")" ] || fail "a message part way was left: $(ls -A "$output")"
done
echo "closing the main window (close box, Alt+F4) during a run of a log that sends nothing stopped it and ended Pelavoro"

# --- A second program into the ~EML another one is writing into ---
# Said in a box; the second program goes on, and converts once the first is done.
rm -rf "$output"
{ head -c 300 "$sample"; exec sleep 600; } >"$work/silent.log" 2>/dev/null &
writer=$!
pids+=("$writer")
start_pelavoro "$work" "$work/silent.log"
new_window '^Pelavoro$'  # its progress dialog
first=$pelavoro
first_main=$main
first_seen=$seen
start_pelavoro "$work" "$logs/a.log"
new_window '^Pelavoro$'
dismiss
sleep 1
kill -0 "$pelavoro" 2>/dev/null || fail "the second program ended when the folder was held"
windows_of "$main" '^Pelavoro ver\. 1\.2$' | grep -qx "$main" ||
  fail "the second program's window went"
# The first run has sent only a part of the log: its third message is none of its.
[ ! -e "$output/01235.eml" ] || fail "the second program wrote into the held folder"
second=$pelavoro
second_main=$main
second_seen=$seen
kill "$writer"
wait "$writer" 2>/dev/null || true
pelavoro=$first main=$first_main seen=$first_seen
new_window '^Pelavoro$'  # the first run's box
dismiss
end_pelavoro
pelavoro=$second main=$second_main seen=$second_seen
xdotool windowactivate --sync "$main" key Return
new_window '^開く$'
xdotool type --delay 10 "$logs/a.log"
xdotool key Return
new_window '^Pelavoro$'
dismiss
sleep 0.5
[ "$(ls "$output")" = "$(printf '00123.eml\n01234.eml\n01235.eml')" ] ||
  fail "the second program did not convert once the folder was free: $(ls "$output")"
end_pelavoro
echo "a second program into a held ~EML said so, stayed, and converted once the folder was free"

# --- A desktop with neither a browser nor a file manager ---
# Every program of the system but the browsers and file managers, and no
# desktop entries: the real xdg-open finds nothing to open with. F1 says so
# and names the manual; after the completion box, the folder that cannot be
# shown is named with why. No other program (nor a second Pelavoro) starts,
# and this one goes on.
mkdir "$work/bare" "$work/no-entries"
for tool in /usr/bin/* /bin/*; do
  name=${tool##*/}
  case $name in
    x-www-browser | www-browser | sensible-browser | gnome-www-browser | chromium* | firefox* | \
      google-chrome* | epiphany* | konqueror | falkon | lynx | w3m | links | links2 | elinks | \
      pcmanfm* | nautilus | thunar | dolphin | nemo | caja | Pelavoro) continue ;;
  esac
  [ -e "$work/bare/$name" ] || ln -s "$tool" "$work/bare/$name"
done
search_path=$work/bare
rm -rf "$output"
export XDG_DATA_DIRS=$work/no-entries XDG_DATA_HOME=$work/no-entries
unset BROWSER
start_pelavoro "$work" "$logs/a.log"
new_window '^Pelavoro$'  # the completion box
centred_over_main "a box at start-up"
dismiss
new_window '^Pelavoro$'  # the folder that cannot be shown
centred_over_main "the folder's box"
dismiss
sleep 0.5
kill -0 "$pelavoro" 2>/dev/null || fail "Pelavoro ended when the folder could not be shown"
[ "$(ls "$output" | wc -l)" = 3 ] || fail "the log was not converted: $(ls "$output")"
xdotool windowactivate --sync "$main" key F1
new_window '^Pelavoro$'  # no browser
dismiss
sleep 1
kill -0 "$pelavoro" 2>/dev/null || fail "Pelavoro ended after F1"
others=$(xdotool search --onlyvisible --name '^Pelavoro ver' 2>/dev/null | grep -vx "$main" || true)
[ -z "$others" ] || fail "F1 started another Pelavoro"
[ "$(ls "$output" | wc -l)" = 3 ] || fail "F1 wrote into ~EML: $(ls "$output")"
[ "$(recent File1)" = "$logs/a.log" ] || fail "F1 changed the recent logs: $(recent File1)"
end_pelavoro
echo "with neither a browser nor a file manager, F1 and the output folder were said in boxes and Pelavoro went on"

# --- A prefix ending in a space, after a restart ---
# " 会議室 " typed (pasted) into the prefix dialog is used as it is by the
# next program too: the settings file keeps its blanks.
unset XDG_DATA_DIRS XDG_DATA_HOME
search_path=$work/bin:/usr/bin:/bin
start_pelavoro "$work"
xdotool windowactivate --sync "$main" key alt+o
sleep 0.5
xdotool key p
new_window '^件名の前に付ける文字列の指定$'
printf ' 会議室 ' | xclip -selection clipboard -loops 1 &
pids+=($!)
sleep 0.3
# OK has the focus; Edit1 comes two Tabs on, CheckBox1 one more.
xdotool key Tab Tab ctrl+a ctrl+v Tab
sleep 0.3
checkbox=$({ sed -n '/^\[Subject Prefix\]/,/^\[/p' "$ini" 2>/dev/null || true; } | tr -d '\r' |
  sed -n 's/^Effective=//p')
[ "$checkbox" = 1 ] || xdotool key space
xdotool key Return
sleep 0.5
grep -q $'^Prefix=" 会議室 "\r$' "$ini" || fail "the prefix was stored as: $(grep '^Prefix' "$ini")"
end_pelavoro
rm -rf "$output"
start_pelavoro "$work" "$logs/a.log"
new_window '^Pelavoro$'
dismiss
sleep 0.5
iconv -f SHIFT_JIS -t UTF-8 "$output/01234.eml" | grep -q $'^Subject:  会議室 ' ||
  fail "after a restart the subject is: $(iconv -f SHIFT_JIS -t UTF-8 "$output/01234.eml" | grep '^Subject')"
end_pelavoro
echo "a prefix \" 会議室 \" kept its spaces through the settings file into the next program's subjects"

# --- The output form dialog, opened again, starts on OK ---
# Closed by a click on キャンセル, which took the focus, and opened again:
# Enter is OK, which writes the form shown into the settings file.
start_pelavoro "$work"
rm -f "$ini"
xdotool windowactivate --sync "$main" key alt+o
sleep 0.5
xdotool key t
new_window '^出力形式の指定$'
x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
xdotool mousemove $((x + 191)) $((y + 230)) click 1  # the middle of キャンセル
sleep 0.5
[ ! -e "$ini" ] || fail "キャンセル in the output form dialog wrote: $(cat "$ini")"
windows_of "$main" '^出力形式の指定$' | grep -q . && fail "キャンセル did not close the output form dialog"
xdotool windowactivate --sync "$main" key alt+o
sleep 0.5
xdotool key t
sleep 1
xdotool key Return
sleep 0.5
grep -q '^\[Output\]' "$ini" 2>/dev/null || fail "Enter in the output form dialog opened again did not press OK"
end_pelavoro
echo "the output form dialog opened again started on OK: Enter confirmed it"

# --- A desktop whose disk fills during a run ---
# The box's details (shown by their button, copied as a person would) say
# how many whole messages stayed and where: as many as are there. The
# program then ends with status 3. (The box's text, the design's, is the
# report's own test.)
if [ -n "${PELAVORO_SMALL_DISK:-}" ]; then
  "$generate_log" 5 1 --unique >"$work/large.log"
  roomy_home=$home
  home=$PELAVORO_SMALL_DISK/home
  output=$home/Desktop/~EML
  mkdir -p "$home/Desktop"
  start_pelavoro "$work" "$work/large.log"
  new_window '^Pelavoro$'
  # The details behind their button (Tab from OK, Space), then their text
  # (Tab on, select all, copy).
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key Tab space
  sleep 0.5
  xdotool key Tab ctrl+a ctrl+c
  sleep 0.5
  said=$(xclip -o -selection clipboard 2>/dev/null || true)
  whole=$(ls "$output" | wc -l)
  [ "$whole" -gt 0 ] || fail "no message stayed on the small disk"
  tr -d ' \n' <<<"$said" | grep -qF "書き出し済みの${whole}個のメッセージは${output}にあります" ||
    fail "the details do not say that $whole messages stayed in $output: $said"
  dismiss
  wait_end 50 || fail "Pelavoro did not end after the I/O failure's box"
  [ "$status" -eq 3 ] || fail "Pelavoro ended with $status after an I/O failure"
  home=$roomy_home
  output=$home/Desktop/~EML
  echo "a disk that filled during a run: the box's details said the $whole whole messages left and where"
fi

# --- A log and a folder named in Shift_JIS (an old CD's names) ---
# Named on the command line it converts, and it is offered again; the next
# file dialog starts where Qt can show, says that the names it cannot list
# are there, and its button lists them decoded: the log chosen there
# converts.
sjis_folder=$work/$(printf 'ログ' | iconv -t CP932)
sjis_log=$sjis_folder/$(printf '会議室' | iconv -t CP932).log
mkdir "$sjis_folder"
cp "$sample" "$sjis_log"
rm -rf "$output" "$ini"
start_pelavoro "$work" "$sjis_log"
new_window '^Pelavoro$'
dismiss
sleep 0.5
[ "$(ls "$output" | wc -l)" = 3 ] || fail "the Shift_JIS log named on the command line was not converted: $(ls "$output" 2>&1)"
[ "$(recent File1)" = "file://$work/%83%8D%83O/%89%EF%8Bc%8E%BA.log" ] ||
  fail "the Shift_JIS log is remembered as: $(recent File1)"
rm -rf "$output"
xdotool windowactivate --sync "$main" key alt+f
sleep 0.5
xdotool key 1
new_window '^Pelavoro$'
dismiss
sleep 0.5
[ "$(ls "$output" | wc -l)" = 3 ] || fail "the Shift_JIS log in the recent list did not convert: $(ls "$output" 2>&1)"
rm -rf "$output"
xdotool windowactivate --sync "$main" key Return
new_window '^開く$'
xdotool key alt+j
new_window '^Shift_JIS の名前から選ぶ$'
xdotool key Down Return
new_window '^Pelavoro$'
dismiss
sleep 0.5
[ "$(ls "$output" | wc -l)" = 3 ] || fail "the Shift_JIS log chosen in the dialog was not converted: $(ls "$output" 2>&1)"
kill -0 "$pelavoro" || fail "Pelavoro ended"
end_pelavoro
echo "a log in a folder named in Shift_JIS converted from the command line, the recent list and the file dialog's list of such names"
