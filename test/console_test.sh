#!/usr/bin/env bash
# Runs the programs as a person does at a real terminal, inside tmux, and
# reads the screen: the Windows program under wine's console on a Japanese
# system, the Linux program under luit on a UTF-8 terminal, and the batch
# file shipped for Windows under wine's cmd.
#   bash test/console_test.sh LINUX_COMMAND WINDOWS_PROGRAM LOCALE_DIR
# Wine must be set up (WINEPREFIX); LOCALE_DIR holds ja_JP.UTF-8 and
# en_US.UTF-8. The Linux command is run as given, under luit.
set -euo pipefail
linux=$1  # a command: a path, or a name on PATH
[ -e "$linux" ] && linux=$(realpath "$linux")
windows=$(realpath "$2")
locales=$(realpath "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
wine=$(command -v wine || command -v wine64)
export LC_ALL=C.UTF-8
session=tarvenik2trk-console-$$
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    echo "--- screen:"
    tmux capture-pane -p -t "$session" 2>/dev/null || true
    echo "---"
    failures=$((failures + 1))
  fi
}

screen() { tmux capture-pane -p -t "$session"; }

# Waits up to 60 seconds for TEXT on the screen.
shows() {
  for _ in $(seq 600); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

banner='tarvenikで作成したファイルからtrkデータを作成します'

# Starts COMMAND in a fresh terminal of 100 columns in folder DIR; the
# terminal stays open after it, showing its exit status.
start() {
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux -u new-session -d -s "$session" -x 100 -y 20 -c "$1" \
    "$2; echo \"exit status \$?\"; sleep 600"
}

# 1. The .exe at wine's console (Japanese system): the banner reads as
# Japanese, the prompt stands before anything is typed, a pasted path in
# quotes with a blank converts, a missing file gets its message.
mkdir -p "$work/win/地図 データ"
cp "$repo/examples/DK0001.txt" "$work/win/地図 データ/"
run_windows="env LOCPATH=$locales LC_ALL=ja_JP.UTF-8 $wine $windows"
start "$work/win" "$run_windows"
check "wine console: banner in Japanese" shows "$banner"
check "wine console: prompt before input" shows "Input file >>"
check "wine console: waiting for the name" bash -c "! tmux capture-pane -p -t $session | grep -q 'exit status'"
tmux send-keys -t "$session" '"地図 データ\DK0001.txt"' Enter
check "wine console: converted" shows "exit status 0"
check "wine console: track file" \
  cmp "$work/win/地図 データ/DK0001.hMOR0000.trk" "$repo/examples/expected/DK0001.hMOR0000.trk"

start "$work/win" "$run_windows"
shows "Input file >>" || true
tmux send-keys -t "$session" 'なし.txt' Enter
check "wine console: message in Japanese" shows "ファイルが開けません(なし.txt)"
check "wine console: exit status 1" shows "exit status 1"

# On an English system (code page 1252) a console reads keys in its own
# code page (437 or 850); a name typed there must still name the file in
# the system's code page: Café.
mkdir -p "$work/win/Café"
cp "$repo/examples/DK0001.txt" "$work/win/Café/"
start "$work/win" "env LOCPATH=$locales LC_ALL=en_US.UTF-8 $wine $windows"
shows "Input file >>" || true
tmux send-keys -t "$session" 'Café\DK0001.txt' Enter
check "wine console, code page 1252: converted" shows "exit status 0"
check "wine console, code page 1252: track file" \
  cmp "$work/win/Café/DK0001.hMOR0000.trk" "$repo/examples/expected/DK0001.hMOR0000.trk"

# 2. The Linux program under luit, which shows its Shift_JIS texts on a
# UTF-8 terminal as they come and passes the typed name through.
mkdir -p "$work/linux"
cp "$repo/examples/DK0001.txt" "$work/linux/"
start "$work/linux" "luit -encoding SJIS $linux"
check "luit: banner in Japanese" shows "$banner"
check "luit: prompt before input" shows "Input file >>"
tmux send-keys -t "$session" 'DK0001.txt' Enter
check "luit: converted" shows "exit status 0"
check "luit: track file" \
  cmp "$work/linux/DK0001.hMOR0000.trk" "$repo/examples/expected/DK0001.hMOR0000.trk"

# 3. convert-all.bat beside the .exe converts every source of a folder and
# finds the one that fails (its track file cannot be created: exit -1).
mkdir -p "$work/bat/data"
cp "$windows" "$repo/windows/convert-all.bat" "$work/bat/"
for name in DK1 DK2 DK3 "DK 4"; do
  cp "$repo/examples/DK0001.txt" "$work/bat/data/$name.txt"
done
mkdir "$work/bat/data/DK3.hMOR0000.trk"
status=0
(cd "$work/bat/data" && env LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 \
  "$wine" cmd /c '..\convert-all.bat' > "$work/bat/out.txt" 2>/dev/null) || status=$?
check "convert-all.bat: exit status 1" test "$status" -eq 1
check "convert-all.bat: names the failing source" grep -q "failed: DK3.txt" "$work/bat/out.txt"
check "convert-all.bat: only that one" test "$(grep -c "failed:" "$work/bat/out.txt")" -eq 1
for name in DK1 DK2 "DK 4"; do
  check "convert-all.bat: $name converted" \
    cmp "$work/bat/data/$name.hMOR0000.trk" "$repo/examples/expected/DK0001.hMOR0000.trk"
done

echo "console tests: $failures failed"
[ "$failures" -eq 0 ]
