#!/usr/bin/env bash
# Times relam --check over a class: run.sh RELAM [ROWS] [ANSWERS] [--greedy]
#
# Generates (generate.py) a course database of ROWS rows (default 10000) in five tables, a model
# answer and ANSWERS answers (default 200), checks the class with one relam run, prints the
# wall and CPU time and the peak memory, and compares the verdicts with those the generator
# expects; the exit status is 1 when one differs. With --greedy, every 50th answer is a product
# that outgrows the memory limit. The class is kept in build-release/bench/check/.
set -eu

relam=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
rows=${2:-10000}
answers=${3:-200}
greedy=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$here/../../build-release/bench/check
rm -rf "$work"
mkdir -p "$work"
python3 "$here/generate.py" "$work" --rows "$rows" --answers "$answers" $greedy
cd "$work"
TIMEFORMAT="wall %R s, user %U s, system %S s"
echo "checking $answers answers over $rows rows (one core: taskset -c 0)"
time taskset -c 0 "$relam" --check model.ra --answers answers --check-data data >report.csv
tail -n +2 report.csv | cut -d, -f2 | sort | uniq -c
if ! diff <(tail -n +2 expected.csv) <(tail -n +2 report.csv | cut -d, -f1,2); then
    echo "verdicts differ from the expected ones (above)"
    exit 1
fi
echo "every verdict is the expected one"
