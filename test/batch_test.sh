#!/usr/bin/env bash
# Runs convert-all.bat, the batch file shipped for Windows, with the Windows
# program beside it, in wine's command prompt at a real terminal (tmux) on
# a Japanese system (code page 932), and reads the screen: sources and
# folders named at once, some failing; no names; and started as Explorer
# starts it, by a drop and by a double click.
#   bash test/batch_test.sh WINDOWS_PROGRAM LOCALE_DIR
# Wine must be set up (WINEPREFIX); LOCALE_DIR holds ja_JP.UTF-8.
# Explorer runs a batch file as cmd /c ""path\convert-all.bat" names", and
# the batch file reads that line from %cmdcmdline%. Wine's cmd leaves it
# empty, but a variable of that name in the environment takes its place
# (as on Windows), so each case sets it to the line Windows would give.
set -euo pipefail
windows=$(realpath "$1")
locales=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/test/terminal_checks.sh" batch

# The whole screen and what scrolled off it, wrapped lines joined.
screen() { tmux capture-pane -p -J -S - -t "$session"; }

# Returns true when TEXT is the last line on the screen and still is after
# a few seconds.
stays_last() {
  shows "$1" || return 1
  sleep 3
  screen | grep . | tail -n 1 | grep -qF -- "$1"
}

# The name Windows gives a path of this side.
winpath() { local path=${1//\//\\}; echo "Z:$path"; }

# Opens wine's command prompt at a terminal of 100 columns in folder DIR,
# with CMDCMDLINE as %cmdcmdline%.
open_prompt() {  # open_prompt DIR CMDCMDLINE
  printf 'export cmdcmdline=%q\nexec env LOCPATH=%q LC_ALL=ja_JP.UTF-8 %q cmd\n' \
    "$2" "$locales" "$wine" > "$work/prompt.sh"
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux -u new-session -d -s "$session" -x 100 -y 50 -c "$1" "bash '$work/prompt.sh'"
  shows "$(winpath "$1")>" || true  # the checks that follow say what is missing
}

# Types LINE at the terminal and presses Enter.
type_line() {
  tmux send-keys -t "$session" -l "$1"
  tmux send-keys -t "$session" Enter
}

# Types a command that shows the exit status of the last one.
type_status() { type_line 'echo exit status %ERRORLEVEL%'; }

converted() { cmp "$1" "$repo/examples/expected/DK0001.hMOR0000.trk"; }
failed_lines() { screen | grep -c '^failed: '; }
shows_failed() { screen | grep -qxF "failed: $(winpath "$1")"; }
pause_text='キーを押して'
# What a command prompt's own %cmdcmdline% holds.
prompt_line='"C:\windows\system32\cmd.exe" '

# The batch file beside the .exe, in a folder with a blank in its name, as
# in a zip unpacked under "Program Files".
tool="$work/tool dir"
mkdir -p "$tool"
cp "$windows" "$repo/windows/convert-all.bat" "$tool/"
bat=$(winpath "$tool/convert-all.bat")

# Sources whose names all hold DK, so that each gives the expected file.
make_sources() {  # make_sources DIR
  local dir=$1
  mkdir -p "$dir/data one" "$dir/地図 データ"
  for name in DK1 "DK 2" DK3; do
    cp "$repo/examples/DK0001.txt" "$dir/data one/$name.txt"
  done
  # Found by "*.txt" through its short name, but not a .txt.
  cp "$repo/examples/DK0001.txt" "$dir/data one/DK9.txt_old"
  # DK3's track file cannot be created: a folder has its name (exit -1).
  mkdir "$dir/data one/DK3.hMOR0000.trk"
  cp "$repo/examples/DK0001.txt" "$dir/地図 データ/DK 川.txt"
  cp "$repo/examples/DK0001.txt" "$dir/DK鉄道.txt"
}

# 1. Named at a command prompt, all at once: a folder with a blank in its
# name, a source with a blank and Japanese in its own name inside another
# such folder, a source with a Japanese name, and a missing one.
make_sources "$work/names"
open_prompt "$work/names" "$prompt_line"
type_line "\"$bat\" \"data one\" \"地図 データ\\DK 川.txt\" DK鉄道.txt none.txt"
type_status
check "names: exit status 1" shows "exit status 1"
check "names: the source whose track file cannot be created fails" \
  shows_failed "$work/names/data one/DK3.txt"
check "names: the missing source fails" shows_failed "$work/names/none.txt"
check "names: no other fails" test "$(failed_lines)" -eq 2
check "names: the tool says why" shows "ファイルが作成できません($(winpath "$work/names/data one/DK3.hMOR0000.trk"))"
for file in "data one/DK1" "data one/DK 2" "地図 データ/DK 川" DK鉄道; do
  check "names: $file converted" converted "$work/names/$file.hMOR0000.trk"
done
check "names: a .txt_old is left alone" test ! -e "$work/names/data one/DK9.hMOR0000.trk"

# 2. No names, at a command prompt: every .txt of the current folder, and
# no waiting for a key.
make_sources "$work/here"
open_prompt "$work/here/data one" "$prompt_line"
type_line "\"$bat\""
type_status
check "no names: exit status 1, without a key" shows "exit status 1"
check "no names: names the failing source" shows_failed "$work/here/data one/DK3.txt"
check "no names: only that one" test "$(failed_lines)" -eq 1
for name in DK1 "DK 2"; do
  check "no names: $name converted" converted "$work/here/data one/$name.hMOR0000.trk"
done
check "no names: other folders left alone" test ! -e "$work/here/DK鉄道.hMOR0000.trk"

# 3. Dropped in Explorer: a source in a folder whose name holds "(" and
# ")", and a folder. They are converted, and the window waits for a key.
make_sources "$work/drop"
mkdir "$work/drop/a b (1)"
cp "$repo/examples/DK0001.txt" "$work/drop/a b (1)/DK5.txt"
explorer="cmd /c \"\"$bat\" \"$(winpath "$work/drop/a b (1)/DK5.txt")\" \"$(winpath "$work/drop/data one")\"\""
open_prompt "$work" "C:\\windows\\system32\\$explorer"
type_line "$explorer"
check "drop: waits for a key" stays_last "$pause_text"
check "drop: names the failing source" shows_failed "$work/drop/data one/DK3.txt"
tmux send-keys -t "$session" x
type_status
check "drop: exit status 1" shows "exit status 1"
check "drop: the source converted" converted "$work/drop/a b (1)/DK5.hMOR0000.trk"
check "drop: the folder converted" converted "$work/drop/data one/DK1.hMOR0000.trk"

# 4. Double-clicked in its own folder: how to use it, not a conversion of
# that folder, and the window waits for a key.
cp "$repo/examples/DK0001.txt" "$tool/DK0001.txt"
explorer="cmd /c \"\"$bat\" \""
open_prompt "$tool" "C:\\windows\\system32\\$explorer"
type_line "$explorer"
check "double click: says how to use it" shows "Drop tarvenik sources"
check "double click: waits for a key" stays_last "$pause_text"
tmux send-keys -t "$session" x
type_status
check "double click: exit status 0" shows "exit status 0"
check "double click: its own folder is not converted" test ! -e "$tool/DK0001.hMOR0000.trk"

echo "batch file tests: $failures failed"
[ "$failures" -eq 0 ]
