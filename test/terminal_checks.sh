# Sourced by the terminal test (console_test.sh): a tmux session to run
# programs in, checks that say "ok" or "FAILED" (showing the screen), and
# waiting for a text on the screen. Sets `wine`, `session`, `work` (a fresh
# folder, removed at the end with the session) and `failures`.
#   . test/terminal_checks.sh NAME
wine=$(command -v wine || command -v wine64 || true)
export LC_ALL=C.UTF-8
session=tarvenik2trk-$1-$$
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
