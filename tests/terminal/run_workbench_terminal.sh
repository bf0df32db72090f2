#!/usr/bin/env bash
# Runs `relam -i` under a pseudo-terminal (util-linux `script`): run_workbench_terminal.sh <relam>
# Checks that a person at a terminal gets the prompts, that an assignment persists into the next
# statement, that a result is shown as a table and a failure reported, that the session goes on
# after it, and that the exit status at a terminal is 0 even then. Exit status 0 on success, 77
# when it cannot run here, 1 on a failure.
set -u
relam=$1
command -v script >/dev/null 2>&1 || { echo "skipped: no 'script' command"; exit 77; }

home=$(mktemp -d "${TMPDIR:-/tmp}/relam-workbench-terminal.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf 'name,city\nJones,Paris\nSmith,London\nBlake,Paris\n' >"$home/suppliers.csv"
printf "P = select[city = 'Paris'](suppliers);\nproject[name](\n  P)\nnosuch\n.format csv\nP\n.quit\n" |
    (cd "$home" && HOME=$home timeout 20 script -qec "'$relam' -i suppliers.csv" /dev/null 2>&1) |
    tr -d '\r' >"$home/out"
status=${PIPESTATUS[1]}
expect_out() {
    grep -qF -- "$1" "$home/out" || { fail "$2: no '$1' in:"; cat "$home/out"; }
}
expect_out 'relam> ' 'first prompt'
expect_out '  ...> ' 'continuation prompt'
expect_out ' Blake' 'the result of a statement over two lines, over an assigned table'
expect_out '(2 rows)' 'the table format'
expect_out "Reason: There is no table named: 'nosuch'!" 'report of a failure'
expect_out 'Jones,Paris' 'the shell goes on after a failure, in the format chosen'
[ "$status" = 0 ] || fail "exit status $status at a terminal, not 0"
[ -f "$home/.relam_history" ] || fail "no history file"

[ "$failures" = 0 ] || exit 1
echo "passed"
