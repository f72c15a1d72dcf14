#!/usr/bin/env bash
# Runs the programs as a person does at a real terminal, inside tmux, and
# reads the screen: the Linux program at a UTF-8 terminal with a Japanese
# locale and at one with the C locale, the Windows program at wine's
# console on a Japanese system (code page 932), an English one (1252) and
# one whose code page is UTF-8 (65001), alone on a console whose window
# nobody sees, in one it shares with cmd and with pipes (none of which says
# how each source ended or waits for Enter), with the name typed and given;
# names whose control characters must not act on the terminal (C1 ones in
# an ISO 8859 locale too, which it generates); and the system's reason at
# the end of a failure's message.
#   bash test/console_test.sh LINUX_COMMAND WINDOWS_PROGRAM LOCALE_DIR
# Wine must be set up (WINEPREFIX); LOCALE_DIR holds ja_JP.UTF-8,
# en_US.UTF-8 and hi_IN.UTF-8. The Linux command is run as given.
set -euo pipefail
linux=$1  # a command: a path, or a name on PATH
[ -e "$linux" ] && linux=$(realpath "$linux")
windows=$(realpath "$2")
locales=$(realpath "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/test/terminal_checks.sh" console

# True when TEXT is not on the screen once the run has ended ("exit
# status" shown), or after 2 seconds while it goes on.
lacks() {
  for _ in $(seq 20); do
    screen | grep -qF -- "exit status" && break
    sleep 0.1
  done
  ! screen | grep -qF -- "$1"
}

banner='tarvenikで作成したファイルからtrkデータを作成します'
press_enter='Enterキーを押すと終了します'
expected=$repo/examples/expected/DK0001.hMOR0000.trk

# True when what the terminal `session` is sent is being copied into
# $work/sent.
records() {
  tmux pipe-pane -t "$session" "cat > $work/sent" && polls test -e "$work/sent"
}

# Starts COMMAND in a fresh terminal of 100 columns in folder DIR; the
# terminal stays open after it, showing its exit status. The bytes written
# to the terminal are kept in $work/sent: the command waits until that
# recording runs.
start() {
  rm -f "$work/go" "$work/sent"
  new_terminal "$1" \
    "while [ ! -e $work/go ]; do sleep 0.1; done; $2; echo \"exit status \$?\"; sleep 600"
  records || { echo "tmux: the terminal is not recorded"; exit 1; }
  touch "$work/go"
}

# Starts COMMAND in folder DIR as start does, waits for the prompt and types
# KEYS (a name, and Enter).
start_and_type() {  # start_and_type DIR COMMAND KEYS...
  start "$1" "$2"
  shows "Input file >>" || true  # the checks that follow say what is missing
  tmux send-keys -t "$session" "${@:3}" Enter
}

# Checks, as WHAT, that the banner reads as Japanese and the prompt stands
# before anything is typed, while the program waits for the name.
checks_prompt() {  # checks_prompt WHAT
  check "$1: banner in Japanese" shows "$banner"
  check "$1: prompt before input" shows "Input file >>"
  check "$1: waiting for the name" lacks "exit status"
}

# 1. The Linux program at a UTF-8 terminal with a Japanese locale: its texts
# read as Japanese, and a name typed in Japanese is the name of the file.
mkdir -p "$work/linux/地図"
cp "$repo/examples/DK0001.txt" "$work/linux/地図/"
run_linux="env LOCPATH=$locales LC_ALL=ja_JP.UTF-8 $linux"
start "$work/linux" "$run_linux"
checks_prompt "Linux, ja_JP.UTF-8"
tmux send-keys -t "$session" '地図/DK0001.txt' Enter
check "Linux, ja_JP.UTF-8: converted" shows "exit status 0"
check "Linux, ja_JP.UTF-8: track file" \
  cmp "$work/linux/地図/DK0001.hMOR0000.trk" "$expected"

start_and_type "$work/linux" "$run_linux" 'ない.txt'
check "Linux, ja_JP.UTF-8: message in Japanese" shows "ファイルが開けません(ない.txt)"
check "Linux, ja_JP.UTF-8: exit status 1, no waiting" shows "exit status 1"

# With the C locale the terminal gets the Shift_JIS bytes, as a pipe does;
# the name is still the bytes typed.
rm "$work/linux/地図/DK0001.hMOR0000.trk"
start_and_type "$work/linux" "env LC_ALL=C $linux" '地図/DK0001.txt'
shows "exit status" || true
sjis_banner=$(printf '%s' "$banner" | iconv -f UTF-8 -t CP932)
check "Linux, C locale: the banner's Shift_JIS bytes" \
  env LC_ALL=C grep -qF "$sjis_banner" "$work/sent"
check "Linux, C locale: converted" shows "exit status 0"
check "Linux, C locale: track file" \
  cmp "$work/linux/地図/DK0001.hMOR0000.trk" "$expected"

# A name's control characters are shown, never obeyed: the warning naming
# x<ESC>]0;owned<BEL><ESC>[2J<CSI>2J.txt (CSI the one-character U+009B) in a
# folder neither retitles nor clears the terminal.
control_name=$(printf 'x\033]0;owned\a\033[2J\302\2332J.txt')
mkdir -p "$work/linux/controls"
{ seq 25; printf 'Label=a\nData=1,2,3\n'; } >"$work/linux/controls/$control_name"
# Checks, as WHAT, that the text before the run is still on the screen and
# the terminal's title is not the one a name asked for.
checks_untouched() {  # checks_untouched WHAT
  check "$1: screen not cleared" shows "before the run"
  check "$1: title kept" test "$(tmux display -p -t "$session" '#{pane_title}')" != owned
}
start "$work/linux" "echo before the run; $run_linux controls"
check "Linux, control characters in a name: shown visibly" \
  shows "controls/x<1B>]0;owned<07><1B>[2J<C2><9B>2J.txt: 27行目"
checks_untouched "Linux, control characters in a name"

# The C1 controls of a name (CSI, U+009B) in its middle and at its end are
# shown too, never sent: as UTF-8 at a UTF-8 terminal, in a UTF-8 locale
# and in the C locale; as single bytes in an ISO 8859 locale (generated
# here), where they are those bytes.
# Checks, as WHAT, that the bytes sent to the terminal hold each visible
# TEXT and not the byte string RAW.
checks_sent() {  # checks_sent WHAT RAW TEXT...
  local what=$1 raw=$2 text
  shows "exit status" || true
  shift 2
  for text in "$@"; do
    check "$what: $text" env LC_ALL=C grep -qaF -- "$text" "$work/sent"
  done
  check "$what: nothing raw" env LC_ALL=C sh -c '! grep -qaF -- "$1" "$2"' - "$raw" "$work/sent"
}
c1=$(printf '\302\233')
for setting in "LOCPATH=$locales LC_ALL=ja_JP.UTF-8" LC_ALL=C; do
  start "$work/linux" "env $setting $linux 'a${c1}2Jb.txt' 'end$c1'"
  checks_sent "Linux, $setting, C1 controls in names" "$c1" \
    "(a<C2><9B>2Jb.txt)" "(end<C2><9B>)"
done
mkdir -p "$work/iso"
localedef -i de_DE -f ISO-8859-1 "$work/iso/de_DE.ISO-8859-1" 2>/dev/null || true
c1=$(printf '\233')
start "$work/linux" "env LOCPATH=$work/iso LC_ALL=de_DE.ISO-8859-1 $linux 'a${c1}2Jb.txt' 'end$c1'"
checks_sent "Linux, ISO 8859-1, C1 controls in names" "$c1" \
  "(a<9B>2Jb.txt)" "(end<9B>)"

# At a terminal a failure's message ends with the system's reason, in the
# locale's language: a name longer than any path, piped in.
start "$work/linux" "head -c 98302 /dev/zero | tr '\\0' a | $run_linux"
check "Linux, ja_JP.UTF-8: the reason in Japanese" shows "...): ファイル名が長すぎます"
check "Linux, ja_JP.UTF-8: the reason, exit status 1" shows "exit status 1"

# 2. The .exe at wine's console, started straight from the terminal: the
# program is alone on that console, but wine gives it a window that nobody
# sees (a message-only one), as a scheduled task's console may have. So it
# neither says how each source ended nor waits for Enter: the run ends with
# its status. (A window that a person sees, where it waits, wine cannot
# give at a terminal.)
mkdir -p "$work/win/地図 データ"
cp "$repo/examples/DK0001.txt" "$work/win/地図 データ/"
cp "$repo/examples/DK0001.txt" "$work/win/a＼DK0001.txt"
cp "$repo/examples/DK0001.txt" "$work/win/"
cp "$windows" "$work/win/"

# Checks, as WHAT, that the run ended with exit status STATUS, without a
# summary and without asking for Enter.
checks_ends() {  # checks_ends WHAT STATUS
  check "$1: exit status $2 without waiting" shows "exit status $2"
  check "$1: no request for Enter" lacks "$press_enter"
  check "$1: no summary" lacks "変換しました"
}

# A Japanese system: the banner reads as Japanese, the prompt stands before
# anything is typed, a pasted path in quotes with a blank converts, and a
# fullwidth ＼ is a character of the code page, no folder separator.
run_ja="env LOCPATH=$locales LC_ALL=ja_JP.UTF-8 $wine"
start "$work/win" "$run_ja $windows"
checks_prompt "wine, code page 932"
tmux send-keys -t "$session" '"地図 データ\DK0001.txt"' Enter
checks_ends "wine, code page 932, converted" 0
check "wine, code page 932: track file" \
  cmp "$work/win/地図 データ/DK0001.hMOR0000.trk" "$expected"

start_and_type "$work/win" "$run_ja $windows" 'a＼DK0001.txt'
checks_ends "wine, code page 932, ＼ in a name" 0
check "wine, code page 932: its track file" \
  cmp "$work/win/a＼DK0001.hMOR0000.trk" "$expected"

start_and_type "$work/win" "$run_ja $windows" 'なし.txt'
check "wine, code page 932: message in Japanese" shows "ファイルが開けません(なし.txt)"
checks_ends "wine, code page 932, a message" 1

# A name in a script that code page 932 lacks names its file all the same.
cp "$repo/examples/DK0001.txt" "$work/win/한국DK0001.txt"
start_and_type "$work/win" "$run_ja $windows" '한국DK0001.txt'
checks_ends "wine, code page 932, 한국DK0001.txt converted" 0
check "wine, code page 932: 한국DK0001.hMOR0000.trk" \
  cmp "$work/win/한국DK0001.hMOR0000.trk" "$expected"

# Names given to it, as a drop gives them: a failure says so.
rm "$work/win/地図 データ/DK0001.hMOR0000.trk"
start "$work/win" "$run_ja $windows '地図 データ\DK0001.txt' なし.txt"
check "wine, names given: the second failed" shows "ファイルが開けません(なし.txt)"
checks_ends "wine, names given" 1
check "wine, names given: track file" \
  cmp "$work/win/地図 データ/DK0001.hMOR0000.trk" "$expected"

# A name's control characters are shown, never obeyed, at wine's console too.
control_name=$(printf 'x\033]0;owned\a\033[2J.txt')
start "$work/win" "echo before the run; $run_ja $windows '$control_name'"
check "wine, control characters in a name: shown visibly" \
  shows "ファイルが開けません(x<1B>]0;owned<07><1B>[2J.txt)"
checks_untouched "wine, control characters in a name"
# A C1 control at a name's end too (CSI, U+009B); and a failure's message
# ends with the system's reason in the user's language: a name longer than
# any path, piped in.
start "$work/win" "$run_ja $windows 'end$(printf '\302\233')'"
check "wine, C1 control at a name's end: shown visibly" \
  shows "ファイルが開けません(end<9B>)"
start "$work/win" "head -c 98302 /dev/zero | tr '\\0' a | $run_ja $windows"
check "wine, code page 932: the reason in Japanese" shows "...): ファイル名が長すぎます"
check "wine, code page 932: the reason, exit status 1" shows "exit status 1"

# Started by cmd, the console is shared: no summary and no waiting; the
# same with pipes.
start_and_type "$work/win" "$run_ja cmd /c tarvenik2trk.exe" 'なし.txt'
check "wine, console shared with cmd: message" shows "ファイルが開けません(なし.txt)"
check "wine, console shared with cmd: exit status 1 at once" shows "exit status 1"
check "wine, console shared with cmd: no request for Enter" lacks "$press_enter"
start "$work/win" "$run_ja cmd /c tarvenik2trk.exe DK0001.txt"
check "wine, names, console shared with cmd: exit status 0 at once" shows "exit status 0"
check "wine, names, console shared with cmd: silent" lacks "変換しました"
start "$work/win" "$run_ja $windows DK0001.txt | cat"
check "wine, names, output into a pipe: ends at once" shows "exit status 0"
check "wine, names, output into a pipe: silent" lacks "変換しました"
start "$work/win" "echo DK0001.txt | $run_ja $windows"
check "wine, name piped in: ends at once" shows "exit status 0"
check "wine, name piped in: no request for Enter" lacks "$press_enter"

# An English system (code page 1252, console 437): the texts read as
# Japanese; a name typed there names its file in any script (Café, 地図),
# and is shown as typed; a name is never taken for a look-alike (a＼ for
# a\, Łódź for Lódz).
mkdir -p "$work/win/Café" "$work/win/a"
cp "$repo/examples/DK0001.txt" "$work/win/Café/"
cp "$repo/examples/DK0001.txt" "$work/win/a/"
cp "$repo/examples/DK0001.txt" "$work/win/Lódz.txt"
cp "$repo/examples/DK0001.txt" "$work/win/地図DK0001.txt"
run_en="env LOCPATH=$locales LC_ALL=en_US.UTF-8 $wine $windows"
start "$work/win" "$run_en"
check "wine, code page 1252: banner in Japanese" shows "$banner"
tmux send-keys -t "$session" 'Café\DK0001.txt' Enter
checks_ends "wine, code page 1252, converted" 0
check "wine, code page 1252: track file" \
  cmp "$work/win/Café/DK0001.hMOR0000.trk" "$expected"

start_and_type "$work/win" "$run_en" 'nié.txt'
check "wine, code page 1252: message in Japanese" shows "ファイルが開けません(nié.txt)"
check "wine, code page 1252: exit status 1" shows "exit status 1"

rm -f "$work/win/a＼DK0001.hMOR0000.trk"
for name in 地図DK0001 'a＼DK0001'; do
  start_and_type "$work/win" "$run_en" "$name.txt"
  checks_ends "wine, code page 1252, $name.txt converted" 0
  check "wine, code page 1252: $name.hMOR0000.trk" \
    cmp "$work/win/$name.hMOR0000.trk" "$expected"
done
# A name is shown as it is, in any script: here in a message.
start_and_type "$work/win" "$run_en" 'Łódź.txt'
check "wine, code page 1252: Łódź.txt cannot be opened, shown as typed" \
  shows "ファイルが開けません(Łódź.txt)"
check "wine, code page 1252: Łódź.txt, exit status 1" shows "exit status 1"
check "wine, code page 1252: no look-alike converted" \
  test ! -e "$work/win/a/DK0001.hMOR0000.trk" -a ! -e "$work/win/Lódz.hMOR0000.trk"

# A system whose code page is UTF-8 (65001): the banner reads as Japanese,
# and a name in any script names its file.
mkdir -p "$work/win/Łódź"
cp "$repo/examples/DK0001.txt" "$work/win/Łódź/"
start "$work/win" "env LOCPATH=$locales LC_ALL=hi_IN.UTF-8 $wine $windows"
check "wine, code page 65001: banner in Japanese" shows "$banner"
tmux send-keys -t "$session" 'Łódź\DK0001.txt' Enter
checks_ends "wine, code page 65001, converted" 0
check "wine, code page 65001: track file" \
  cmp "$work/win/Łódź/DK0001.hMOR0000.trk" "$expected"

echo "console tests: $failures failed"
[ "$failures" -eq 0 ]
