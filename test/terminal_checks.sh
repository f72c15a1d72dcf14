# Sourced by the terminal tests (console_test.sh, wine_interruption_test.sh):
# a tmux server of their own to run programs in, checks that say "ok" or
# "FAILED" (showing the screen), and waiting for a text on the screen. Sets
# `wine`, `session`, `work` (a fresh folder, removed at the end with the
# server) and `failures`.
#   . test/terminal_checks.sh NAME
wine=$(command -v wine || command -v wine64 || true)
export LC_ALL=C.UTF-8
work=$(mktemp -d)
unset TMUX  # a run from inside tmux still uses its own server

# A server of this run alone, named for its folder: the default server is
# shared with whatever else runs tmux, and one that ends when its last
# session does ("server exited unexpectedly" for the next command, which
# found it ending) would fail a run at random. This one stays until the
# run ends, and reads no user's configuration.
server=tarvenik2trk-$1-${work##*/}
printf 'set -g exit-empty off\n' >"$work/tmux.conf"
tmux() { command tmux -L "$server" -f "$work/tmux.conf" "$@"; }
socket=
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work" ${socket:+"$socket"}' EXIT

# True when CONDITION holds within 60 seconds, tried every tenth of one.
polls() {  # polls CONDITION...
  for _ in $(seq 600); do
    "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# True when the server answers and keeps itself without sessions.
server_ready() {
  [ "$(tmux show-options -gv exit-empty)" = off ]
}
starts_server() { tmux start-server && server_ready; }
polls starts_server || { echo "tmux: the server $server did not start"; exit 1; }
socket=$(tmux display-message -p '#{socket_path}')  # left behind by the server

# Opens a fresh terminal of 100 columns in folder DIR running COMMAND, as
# the session `session`, a name of its own each time; true when it is
# there.
sessions=0
opens_terminal() {  # opens_terminal DIR COMMAND
  sessions=$((sessions + 1))
  session=run$sessions
  tmux -u new-session -d -s "$session" -x 100 -y 20 -c "$1" "$2" &&
    tmux has-session -t "$session"
}

# Ends the terminal before, if any, and opens a fresh one as opens_terminal
# does: only this setup is tried again, until it holds.
new_terminal() {  # new_terminal DIR COMMAND
  [ -z "${session:-}" ] || tmux kill-session -t "$session" 2>/dev/null || true
  polls opens_terminal "$1" "$2" || { echo "tmux: no terminal for: $2"; exit 1; }
}

failures=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    echo "--- screen:"
    screen || true
    echo "---"
    failures=$((failures + 1))
  fi
}

# What the terminal shows now (a test may show more, by defining its own).
screen() { tmux capture-pane -p -t "$session"; }

# Waits up to 60 seconds for TEXT on the screen.
shows() {
  for _ in $(seq 600); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
