#!/usr/bin/env bash
# Runs one command-line case against a built relam: run_case.sh <relam> <case folder>.
#
# A case folder holds:
#   args     the arguments, one per line; an empty line is an empty argument
#   stdin    optional; given to relam as standard input (otherwise /dev/null)
#   before/  optional; the files of the working folder before the run (input files, an earlier
#            result file)
#   after/   optional; every file of the working folder after the run, exactly: a file missing
#            here must not exist, so a result that should not be written, or a temporary file
#            left behind, fails the case
#   stdout   the expected standard output, byte for byte
#   status   the expected exit status
# Standard error must stay empty (this also catches sanitizer reports).
set -u

relam=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")  # relam runs in another folder
case_dir=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/relam-cli.XXXXXX") || exit 1
trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir "$scratch/work" "$scratch/nothing"
if [ -d "$case_dir/before" ]; then
    cp -R "$case_dir/before/." "$scratch/work/"
fi

args=()
if [ -f "$case_dir/args" ]; then
    mapfile -t args <"$case_dir/args"
fi
stdin=/dev/null
if [ -f "$case_dir/stdin" ]; then
    stdin=$case_dir/stdin
fi

(cd "$scratch/work" && exec "$relam" ${args[@]+"${args[@]}"} <"$stdin" >"$scratch/stdout" 2>"$scratch/stderr")
status=$?

failed=0
expected_status=$(cat "$case_dir/status")
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
if ! diff -u --label "expected stdout" --label "actual stdout" "$case_dir/stdout" "$scratch/stdout"; then
    failed=1
fi
if [ -s "$scratch/stderr" ]; then
    echo "standard error is not empty:"
    cat "$scratch/stderr"
    failed=1
fi
after=$case_dir/after
if [ ! -d "$after" ]; then
    after=$scratch/nothing
fi
if ! diff -r -u "$after" "$scratch/work"; then
    echo "(the working folder after the run differs from $after)"
    failed=1
fi
exit $failed
