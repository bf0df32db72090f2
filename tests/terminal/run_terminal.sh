#!/usr/bin/env bash
# Runs the shell's terminal side under a pseudo-terminal (util-linux `script`):
#   run_terminal.sh <relam_shell_echo> <1 when built with libedit, else 0>
# Checks the prompts, that statements and commands reach the host, that the history file is
# written private and read back by the next run (Ctrl-P recalls its lines), that a history
# that was not read (too large, not libedit's) is left as it was, that relam keeps its history
# within the size limit, that a link to the history stays one, that a history path that is a
# pipe neither blocks the shell nor gets written, and that without a terminal no prompt is
# written. Exit status 0 on success, 77 when it cannot run here, 1 on a failure.
set -u
echo_shell=$1
[ "${2:-0}" = 1 ] || { echo "skipped: built without libedit"; exit 77; }
command -v script >/dev/null 2>&1 || { echo "skipped: no 'script' command"; exit 77; }

home=$(mktemp -d "${TMPDIR:-/tmp}/relam-terminal.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Types `input` at the shell on a terminal, with HOME set to the scratch folder; the terminal's
# output (CR LF line ends made LF) goes to $home/out. The timeout only guards against a hang.
type_in() {
    printf '%b' "$1" | HOME=$home timeout 20 script -qec "$echo_shell" /dev/null 2>&1 |
        tr -d '\r' >"$home/out"
}
expect_out() {
    grep -qF -- "$1" "$home/out" || { fail "$2: no '$1' in:"; cat "$home/out"; }
}

type_in 'union(R,\n  S); T\n.tables\nfail\nlast one\n.quit\n'
expect_out 'relam> ' 'first prompt'
expect_out '  (...> ' 'continuation prompt showing the open parenthesis'
expect_out '= union(R,' 'statement over two lines'
expect_out '= T (line 2, column 7)' 'second statement of a line'
expect_out 'listTables' 'command'
expect_out 'relam: error: Asked to fail!' 'report of a failure'
expect_out '= last one (line 5, column 1)' 'the shell goes on after a failure'
history=$home/.relam_history
if [ ! -f "$history" ]; then
    fail "no history file"
else
    mode=$(stat -c %a "$history")
    [ "$mode" = 600 ] || fail "history file mode $mode, not 600"
    # libedit writes a blank inside an entry as \040.
    grep -qF 'last\040one' "$history" || fail "history lacks the last line"
fi

# Ctrl-P (the Up key of emacs mode, whatever the terminal) twice brings back the line before the
# last one (.quit) of the run before.
type_in '\020\020\n.quit\n'
expect_out '= last one (line 1, column 1)' 'history read back'

# A history that was not read is never written: one past the size limit of 16 MiB, and one
# that is not libedit's (it once was cut down to the new session's lines).
for kind in large foreign; do
    if [ "$kind" = large ]; then
        { printf '_HiStOrY_V2_\n'; head -c 17000000 /dev/zero | tr '\0' x; printf '\n'; } >"$history"
    else
        printf 'my notes\nnot a history\n' >"$history"
    fi
    cp "$history" "$home/copy"
    type_in 'R\n.quit\n'
    expect_out '= R (line 1, column 1)' "a $kind history"
    cmp -s "$history" "$home/copy" || fail "the $kind history that was not read was changed"
done

# relam keeps its own history within the limit: the oldest lines go first. This one is 2 bytes
# short of the limit, so the first new line pushes out its one long line.
limit=16777216
{ printf '_HiStOrY_V2_\n'; head -c $((limit - 13 - 3)) /dev/zero | tr '\0' x; printf '\n'; } >"$history"
chmod 640 "$history"
type_in 'a b\n.quit\n'
size=$(stat -c %s "$history")
[ "$size" -le "$limit" ] || fail "the history grew to $size bytes, past $limit"
grep -qF 'a\040b' "$history" || fail "the history near its limit lacks the new line"
grep -q xxxx "$history" && fail "the history near its limit kept its oldest line"
mode=$(stat -c %a "$history")
[ "$mode" = 640 ] || fail "the history's mode became $mode, not the 640 it had"

# A link: the file it points to is the history, and the link stays.
mv "$history" "$home/elsewhere"
ln -s "$home/elsewhere" "$history"
type_in 'linked\n.quit\n'
[ -L "$history" ] || fail "the link to the history was replaced"
grep -qF 'linked' "$home/elsewhere" || fail "the linked history lacks the new line"
rm -f "$history" "$home/elsewhere" "$home/copy"

# The history is written into a new file renamed over it: none is left behind.
leftovers=$(find "$home" -name '.relam_history?*')
[ -z "$leftovers" ] || fail "files left beside the history: $leftovers"

rm -f "$history"
mkfifo "$history"
type_in 'R\n.quit\n'
expect_out '= R (line 1, column 1)' 'a pipe in place of the history'
[ -p "$history" ] || fail "the pipe in place of the history was replaced"
rm -f "$history"

# Without a terminal: no prompt, the exit status says a statement failed.
printf 'R\nfail\n' | HOME=$home "$echo_shell" >"$home/out" 2>/dev/null
status=$?
[ "$status" = 1 ] || fail "exit status $status from a pipe with a failure, not 1"
[ "$(cat "$home/out")" = "= R (line 1, column 1)" ] || { fail "output from a pipe:"; cat "$home/out"; }

[ "$failures" = 0 ] && echo "all passed"
[ "$failures" = 0 ]
