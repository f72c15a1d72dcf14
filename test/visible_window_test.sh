#!/usr/bin/env bash
# Runs the Windows program under wine in a console window that a person
# sees, as a double click or a drop in Explorer opens it, and compares the
# window's screen, the exit status and the track files: there the program
# says how each source ended, asks for Enter and waits for it (it has not
# ended before Enter is pressed) and ends after it. Started by cmd, with
# its input piped in, or on a console that has no window (CREATE_NO_WINDOW,
# as a scheduled task), it never waits. Wine gives a console a real,
# visible window only on an X display: run this with DISPLAY set (on a
# machine without one, under xvfb-run), and without a wineserver of the
# prefix left running from a start without a display.
#   bash test/visible_window_test.sh WINDOWS_PROGRAM STARTER LOCALE_DIR
# STARTER is build-windows/visible_console.exe (test/visible_console_win32.cc);
# wine must be set up (WINEPREFIX); LOCALE_DIR holds ja_JP.UTF-8.
set -euo pipefail
program=$(realpath "$1")
starter=$(realpath "$2")
locales=$(realpath "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (DISPLAY): run it under xvfb-run"; exit 1; }
wine=$(command -v wine || command -v wine64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected=$repo/examples/expected/DK0001.hMOR0000.trk
press_enter='Enterキーを押すと終了します'
banner='tarvenikで作成したファイルからtrkデータを作成します'
# The system's reason after a message at a console, in the user's
# language: wine's words for ERROR_FILE_NOT_FOUND in Japanese.
not_found='ファイルが見つかりません。'

# Returns the Windows name of PATH: wine's drive Z: is the root of this
# system.
windows_name() {
  local name="Z:$1"
  printf '%s' "${name//\//\\}"
}

# A fresh folder holding the program, DK0001.txt, a copy DK0002.txt and a
# folder "地図 データ" with DK0003.txt in it.
folder=
fresh_folder() {
  folder=$(mktemp -d -p "$work")
  cp "$program" "$folder/tarvenik2trk.exe"
  cp "$repo/examples/DK0001.txt" "$folder/DK0001.txt"
  cp "$repo/examples/DK0001.txt" "$folder/DK0002.txt"
  mkdir "$folder/地図 データ"
  cp "$repo/examples/DK0001.txt" "$folder/地図 データ/DK0003.txt"
}

failures=0
# Runs the starter in the fresh folder with ARGUMENTS and checks, as WHAT,
# that every step held, that the program ended with STATUS and that the
# window's screen is SCREEN.
check_window() {  # check_window WHAT STATUS SCREEN ARGUMENTS...
  local what=$1 status=$2 screen=$3
  shift 3
  local shown ended=0
  shown=$(cd "$folder" && env LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 \
    timeout 300 "$wine" "$starter" "$@" 2>"$work/errors") || ended=$?
  if [ "$ended" = "$status" ] && [ "$shown" = "$screen" ]; then
    echo "ok: $what"
    return
  fi
  echo "FAILED: $what: exit status $ended (expected $status); the screen against the one expected:"
  cat "$work/errors"
  diff <(printf '%s\n' "$shown") <(printf '%s\n' "$screen") | sed 's/^/  /' || true
  failures=$((failures + 1))
}

# Checks, as WHAT, that the track file NAME in the folder is the one the
# sample gives.
check_track_file() {  # check_track_file WHAT NAME
  if cmp -s "$folder/$2" "$expected"; then
    echo "ok: $1"
  else
    echo "FAILED: $1: $2 is not the sample's track file"
    failures=$((failures + 1))
  fi
}

# The steps of a window that waits: the request for Enter, the program
# still running two seconds later, Enter, and its end.
waits_for_enter=(shows "$press_enter" waits type '' ends)

# A double click, and a missing source typed at the prompt: the message,
# the wait, and status 1 on Enter.
fresh_folder
exe=$(windows_name "$folder/tarvenik2trk.exe")
check_window "double click, a missing source: the message, the wait, status 1" 1 \
"$banner
Input file >>なし.txt
ファイルが開けません(なし.txt): $not_found
$press_enter" \
  "\"$exe\"" shows "Input file >>" waits type なし.txt "${waits_for_enter[@]}"

# A double click and a clean run: what the source made, the wait, status 0.
check_window "double click, converted: the summary, the wait, status 0" 0 \
"$banner
Input file >>DK0001.txt
変換しました(DK0001.txt): DK0001.hMOR0000.trk、4トラック
$press_enter" \
  "\"$exe\"" shows "Input file >>" waits type DK0001.txt "${waits_for_enter[@]}"
check_track_file "double click: the track file" DK0001.hMOR0000.trk

# Files and a folder dropped on the .exe, one of them missing: the command
# line as Explorer gives it (full names, in quotes where they hold a
# blank); each outcome, the wait, then status 1.
fresh_folder
exe=$(windows_name "$folder/tarvenik2trk.exe")
dk1=$(windows_name "$folder/DK0001.txt")
missing=$(windows_name "$folder/なし.txt")
maps=$(windows_name "$folder/地図 データ")
check_window "dropped, one missing: each outcome, the wait, status 1" 1 \
"変換しました($dk1): DK0001.hMOR0000.trk、4トラック
ファイルが開けません($missing): $not_found
変換しました($maps\\DK0003.txt): DK0003.hMOR0000.trk、4トラック
$press_enter" \
  "\"$exe\" $dk1 $missing \"$maps\"" "${waits_for_enter[@]}"
check_track_file "dropped, one missing: the first track file" DK0001.hMOR0000.trk
check_track_file "dropped, one missing: the folder's track file" "地図 データ/DK0003.hMOR0000.trk"

# Dropped, all good: the summary, the wait, then status 0.
fresh_folder
exe=$(windows_name "$folder/tarvenik2trk.exe")
dk1=$(windows_name "$folder/DK0001.txt")
dk2=$(windows_name "$folder/DK0002.txt")
check_window "dropped, all converted: the summary, the wait, status 0" 0 \
"変換しました($dk1): DK0001.hMOR0000.trk、4トラック
変換しました($dk2): DK0002.hMOR0000.trk、4トラック
$press_enter" \
  "\"$exe\" $dk1 $dk2" "${waits_for_enter[@]}"
check_track_file "dropped, all converted: the second track file" DK0002.hMOR0000.trk

# Started by cmd, the console is shared with it: no summary and no wait,
# with names given or typed.
fresh_folder
check_window "under cmd, a name given: silent, ends at once with status 0" 0 "" \
  "cmd /c tarvenik2trk.exe DK0001.txt" ends
check_track_file "under cmd: the track file" DK0001.hMOR0000.trk
check_window "under cmd, a missing source typed: the message, ends at once with status 1" 1 \
"$banner
Input file >>なし.txt
ファイルが開けません(なし.txt): $not_found" \
  "cmd /c tarvenik2trk.exe" shows "Input file >>" type なし.txt ends

# Alone in its window, but the name piped in: no summary and no wait.
fresh_folder
exe=$(windows_name "$folder/tarvenik2trk.exe")
check_window "name piped in: ends at once with status 0" 0 \
"$banner
Input file >>" \
  --stdin DK0002.txt "\"$exe\"" ends
check_track_file "name piped in: the track file" DK0002.hMOR0000.trk

# On a console that has no window, nobody can type or press Enter: with a
# name, and without one (the prompt answered by nothing: status 1), the
# run ends by itself. The window of the starter shows nothing of it.
fresh_folder
exe=$(windows_name "$folder/tarvenik2trk.exe")
dk1=$(windows_name "$folder/DK0001.txt")
check_window "no window, a name given: ends at once with status 0" 0 "" \
  --no-window "\"$exe\" $dk1" ends
check_track_file "no window: the track file" DK0001.hMOR0000.trk
check_window "no window, no name: ends at once with status 1" 1 "" \
  --no-window "\"$exe\"" ends

echo "visible window tests: $failures failed"
[ "$failures" -eq 0 ]
