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
printf "P = select[city = 'Paris'](suppliers);\nproject[name](\n  P)\nnosuch\nproject[name](\n  select[city = 'Paris' && name = 'Jones'](P))\n.format csv\nP\n.quit\n" |
    (cd "$home" && HOME=$home timeout 20 script -qec "'$relam' -i suppliers.csv" /dev/null 2>&1) |
    tr -d '\r' >"$home/out"
status=${PIPESTATUS[1]}
expect_out() {
    grep -qF -- "$1" "$home/out" || { fail "$2: no '$1' in:"; cat "$home/out"; }
}
expect_out 'relam> ' 'first prompt'
expect_out "  (...> " "continuation prompt showing the open parenthesis"
expect_out ' Blake' 'the result of a statement over two lines, over an assigned table'
expect_out '(2 rows)' 'the table format'
expect_out "relam: error: There is no table named: 'nosuch'!" "report of a failure"
# An error in a statement's text is explained: the line of the statement that holds it (lines
# count from the statement's start), a caret under the token that does not fit, and advice.
expect_out "relam: error: Invalid condition: 'city = 'Paris' && name = 'Jones''!" \
    'report of a misfit in a condition'
expect_out "$(printf '    %s\n' "  select[city = 'Paris' && name = 'Jones'](P))")" \
    "the statement's line that holds the fault"
expect_out "$(printf '%28s^' '')" 'the caret under the misfit'
expect_out "  '&&' does not fit at line 2, column 25: expected and, or, ')' or the end of the condition." \
    'what does not fit and what was expected'
expect_out '  Conditions are joined with and, not &&' 'advice on the slip'
expect_out 'Jones,Paris' 'the shell goes on after a failure, in the format chosen'
[ "$status" = 0 ] || fail "exit status $status at a terminal, not 0"
[ -f "$home/.relam_history" ] || fail "no history file"

# A class at the terminal: Tab completes a keyword and a table name, an open quote shows in the
# prompt, .help explains the operators, an edited CSV is reloaded, and .drop gives back the
# table an assignment hid.
printf 'name,city\nJones,Paris\nSmith,London\nBlake,Paris\n' >"$home/suppliers.csv"
edit="printf 'name,city\\nAdams,Athens\\n' >suppliers.csv"
{
    printf 'proj\t[name](supp\t)\n'
    printf "select[city = 'Par\n"
    printf "is'](suppliers)\n"
    printf '.help\n'
    sleep 1
    printf '.format csv\nsuppliers = project[city](suppliers)\nsuppliers\n'
    sleep 1
    printf '.drop suppliers\nsuppliers\n'
    sleep 1
    printf '.drop nosuch\n'
    sleep 1
    printf '.reload\nsuppliers\n.quit\n'
} | (cd "$home" && HOME=$home timeout 20 script -qec \
    "'$relam' -i suppliers.csv" /dev/null 2>&1) | tr -d '\r' >"$home/out" &
sleep 3
(cd "$home" && eval "$edit")
wait
line_editing=$2
if [ "$line_editing" = 1 ]; then
    # The line is redrawn with terminal escapes: that the statement ran shows it was completed.
    expect_out ' Jones' 'Tab completes a keyword and a table name, and the statement runs'
    if grep -qF "unknown keyword" "$home/out"; then fail 'a word left uncompleted'; fi
fi
expect_out "  ['...> " 'the prompt shows the open bracket and quote'
expect_out 'tetajoin[S.sid < SP.sid](S, SP)' '.help gives an example of each operator'
expect_out "Dropped 'suppliers': the name finds suppliers(name string, city string) again." \
    '.drop gives back the table an assignment hid'
expect_out "relam: error: There is no table named: 'nosuch'!" '.drop of a name that finds nothing'
expect_out 'Reloaded suppliers(name string, city string)  1 row' '.reload reads the edited file'
expect_out 'Adams,Athens' 'the reloaded table is seen'

[ "$failures" = 0 ] || exit 1
echo "passed"
