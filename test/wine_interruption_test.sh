#!/usr/bin/env bash
# Ctrl+C pressed at wine's console, in tmux, during a re-conversion of a
# source whose content changed (300 block files; the earlier conversion
# left 200): while the new block files are written, it ends the Windows
# program, the earlier block files stay byte for byte as they were and
# nothing of the run is left; while they take their names, the program
# first ends that, so that every block file is the new one.
#   bash test/wine_interruption_test.sh WINDOWS_PROGRAM LOCALE_DIR
# Wine must be set up (WINEPREFIX); LOCALE_DIR holds ja_JP.UTF-8.
set -euo pipefail
windows=$(realpath "$1")
locales=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/test/terminal_checks.sh" interruption

run=$work/run
mkdir -p "$run" "$work/new" "$work/earlier"
{
  seq 25
  echo Label=a
  seq 100000 399499 | sed 's/.*/Data=(35.&,139.1)/'
} >"$run/DK.txt"
convert="env LOCPATH=$locales LC_ALL=ja_JP.UTF-8 $wine $windows DK.txt"
(cd "$run" && $convert)
mv "$run"/DK.hMOR*.trk "$work/new/"
for block in $(seq 0 199); do
  name=$(printf 'DK.hMOR%04d.trk' "$block")
  printf 'earlier %s\r\n' "$block" >"$work/earlier/$name"
done

# The number of files under a temporary name beside the source.
temporaries() { find "$run" -name '*.~[0-9][0-9]' | wc -l; }

# Puts the earlier block files in place of every file beside the source.
put_earlier() {
  find "$run" -type f ! -name DK.txt -delete
  cp "$work/earlier"/* "$run/"
}

# True when the folder holds the source and the block files of FOLDER,
# byte for byte, and nothing else, within 10 seconds (wineserver removes
# the files that a program marked for deletion after the program has
# ended); else shows how they differ.
holds() {  # holds FOLDER
  for _ in $(seq 100); do
    diff -r -q -x DK.txt "$1" "$run" >/dev/null && return 0
    sleep 0.1
  done
  diff -r -q -x DK.txt "$1" "$run" | head
  return 1
}

# Waits up to 60 seconds until CONDITION holds; true when it did.
waits_until() {  # waits_until CONDITION...
  for _ in $(seq 6000); do
    "$@" && return 0
    sleep 0.01
  done
  return 1
}
written() { [ "$(temporaries)" -ge "$1" ]; }
renamed() {
  [ "$(stat -c %s "$run/DK.hMOR0000.trk" 2>/dev/null)" -gt 11 ] 2>/dev/null
}

# Runs the conversion in a fresh terminal, in tmux, waits until CONDITION
# holds, and presses Ctrl+C there. The shell keeps the terminal open after
# the program (its own SIGINT is caught, not ignored, so the program starts
# with the default), showing the program's exit status.
press_ctrl_c_when() {  # press_ctrl_c_when CONDITION...
  put_earlier
  new_terminal "$run" "trap : INT; $convert; echo \"exit status \$?\"; sleep 600"
  waits_until "$@" || echo "not reached: $*"
  tmux send-keys -t "$session" C-c
  shows "exit status" || true
}

# The program ends as Windows ends it for Ctrl+C: STATUS_CONTROL_C_EXIT
# (0xC000013A), of which a POSIX shell sees the low byte.
ended_by_ctrl_c() { shows "exit status 58"; }

for percent in 20 50 80; do
  what="Ctrl+C with $percent% of the new block files written"
  press_ctrl_c_when written $((percent * 3))
  check "$what: the program ended as by Ctrl+C" ended_by_ctrl_c
  check "$what: the earlier block files, nothing else" holds "$work/earlier"
done
what="Ctrl+C while the block files take their names"
press_ctrl_c_when renamed
check "$what: the program ended as by Ctrl+C" ended_by_ctrl_c
check "$what: every one new, nothing else" holds "$work/new"

echo "interruption tests: $failures failed"
[ "$failures" -eq 0 ]
