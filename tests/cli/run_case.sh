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
#   stderr   optional; the expected standard error, byte for byte (without it, standard error
#            must stay empty)
#   status   the expected exit status
#   prepare  optional; a bash script for files too large to keep in the repository. It runs
#            with the argument "before" in the working folder before the run, and with "after"
#            in a copy of after/, so that what it writes there is expected after the run.
#   limits   optional; lines "seconds N" (the run must end within N seconds, three times that in
#            a sanitizer build: a guard against hangs, not a measure of speed), "memory N"
#            (the run gets N KiB of address space; a sanitizer build, whose shadow memory takes
#            terabytes of it and which reports exhausted memory instead of raising bad_alloc,
#            skips the case) and "filesize N" (the run may write no file past N KiB)
#   appended optional; standard output is a file holding this text, opened for appending (as
#            `>> log` opens it), so `stdout` begins with it
#   interrupt  optional; a line "SIGNAL N": standard input stays open after the `stdin` text,
#            as an input still arriving does, and relam gets SIGNAL (TERM, INT, ...) after N
#            seconds, in place of any "seconds" guard; `status` is then 128 + the signal number
#   unprivileged  optional, empty; the run is made as the user nobody when the harness runs as
#            root, so that the permissions of the working folder bind
# Standard error must stay empty unless `stderr` says otherwise (this also catches sanitizer
# reports). The exit status is 0
# when the case passes, 77 when it is skipped, 1 otherwise.
#
# RELAM_RUNNER, when set, is a command that runs relam, such as
# "valgrind -q --error-exitcode=99 --leak-check=full": its reports fail the case through
# standard error. Time limits are then not applied, and cases with a memory limit are skipped.
set -u

relam=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")  # relam runs in another folder
case_dir=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/relam-cli.XXXXXX") || exit 1
trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir "$scratch/work" "$scratch/nothing"
if [ -d "$case_dir/before" ]; then
    cp -R "$case_dir/before/." "$scratch/work/"
fi

seconds=
memory=
filesize=
if [ -f "$case_dir/limits" ]; then
    while read -r key value; do
        case $key in
            seconds) seconds=$value ;;
            memory) memory=$value ;;
            filesize) filesize=$value ;;
        esac
    done <"$case_dir/limits"
fi
if [ -n "$memory" ] && [ -n "${RELAM_SANITIZED:-}" ]; then
    echo "skipped: a memory limit does not apply to a sanitizer build"
    exit 77
fi
runner=()
if [ -n "${RELAM_RUNNER:-}" ]; then
    read -r -a runner <<<"$RELAM_RUNNER"
    seconds=
    if [ -n "$memory" ]; then
        echo "skipped: a memory limit does not apply under $RELAM_RUNNER"
        exit 77
    fi
fi

if [ -f "$case_dir/prepare" ]; then
    (cd "$scratch/work" && bash "$case_dir/prepare" before) || exit 1
fi
# The run's own limits and user, applied in the subshell that becomes relam.
limit_run() {
    if [ -n "$memory" ]; then ulimit -v "$memory" || return 1; fi
    if [ -n "$filesize" ]; then ulimit -f "$filesize" || return 1; fi
    if [ -f "$case_dir/unprivileged" ] && [ "$(id -u)" = 0 ]; then
        chmod 755 "$scratch" "$scratch/work"
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
    fi
    exec "$@"
}

args=()
if [ -f "$case_dir/args" ]; then
    mapfile -t args <"$case_dir/args"
fi
stdin=/dev/null
if [ -f "$case_dir/stdin" ]; then
    stdin=$case_dir/stdin
fi

timer=()
if [ -n "$seconds" ]; then
    if [ -n "${RELAM_SANITIZED:-}" ]; then seconds=$((seconds * 3)); fi
    timer=(timeout --kill-after=5 "$seconds")
fi
feeder=
if [ -f "$case_dir/interrupt" ]; then
    read -r signal delay <"$case_dir/interrupt"
    mkfifo "$scratch/feed" || exit 1
    (cat "$stdin" && exec sleep 600) >"$scratch/feed" &
    feeder=$!
    stdin=$scratch/feed
    seconds=
    timer=(timeout --preserve-status --kill-after=10 -s "$signal" "$delay")
fi
: >"$scratch/stdout"
if [ -f "$case_dir/appended" ]; then
    cp "$case_dir/appended" "$scratch/stdout"
fi
start=$(date +%s)
(cd "$scratch/work" &&
    limit_run ${timer[@]+"${timer[@]}"} ${runner[@]+"${runner[@]}"} "$relam" \
        ${args[@]+"${args[@]}"} <"$stdin" \
        >>"$scratch/stdout" 2>"$scratch/stderr")
status=$?
if [ -n "$feeder" ]; then
    kill "$feeder" 2>/dev/null
    wait "$feeder" 2>/dev/null
fi

failed=0
if [ -n "$seconds" ] && { [ "$status" = 124 ] || [ "$status" = 137 ]; }; then
    echo "the run took more than $seconds seconds (it was stopped after $(($(date +%s) - start)))"
    failed=1
fi
expected_status=$(cat "$case_dir/status")
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
if ! diff -u --label "expected stdout" --label "actual stdout" "$case_dir/stdout" "$scratch/stdout"; then
    failed=1
fi
if [ -f "$case_dir/stderr" ]; then
    if ! diff -u --label "expected stderr" --label "actual stderr" "$case_dir/stderr" "$scratch/stderr"; then
        failed=1
    fi
elif [ -s "$scratch/stderr" ]; then
    echo "standard error is not empty:"
    cat "$scratch/stderr"
    failed=1
fi
after=$case_dir/after
if [ ! -d "$after" ]; then
    after=$scratch/nothing
fi
if [ -f "$case_dir/prepare" ]; then
    mkdir "$scratch/expected"
    if [ -d "$case_dir/after" ]; then
        cp -R "$case_dir/after/." "$scratch/expected/"
    fi
    (cd "$scratch/expected" && bash "$case_dir/prepare" after) || exit 1
    after=$scratch/expected
fi
if ! diff -r -u "$after" "$scratch/work"; then
    echo "(the working folder after the run differs from $after)"
    failed=1
fi
exit $failed
