#!/usr/bin/env bash
# relam --on-server against relam reading the same table, on a PostgreSQL server of its own
# (initdb in a temporary folder, run as nobody when run as root, a Unix socket only), with a
# table of N rows (default 3,000,000). Prints wall time and peak memory of each run; the
# figures are measured by hand, never asserted.
#   bench/onserver.sh build-release/relam [N]
set -euo pipefail
relam=$(realpath "$1")
n=${2:-3000000}
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
dir=$(mktemp -d /tmp/relam-bench-XXXXXX)
as=()
if [ "$(id -u)" = 0 ]; then chown nobody: "$dir"; as=(runuser -u nobody --); fi
cleanup() {
    [ -f "$dir/data/postmaster.pid" ] && "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast stop >/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
"${as[@]}" "$bin/initdb" -D "$dir/data" -U bench -A trust -E UTF8 --locale=C -N >/dev/null
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off" start >/dev/null
url="host=$dir user=bench dbname=postgres"
psql -q "$url" -c "CREATE TABLE orders AS SELECT i AS id, i % 1000 AS customer,
    md5(i::text) AS note, (i % 9700 / 100.0)::numeric(10,2) AS amount
    FROM generate_series(1, $n) AS i; ANALYZE orders;"
program="π[id, amount](σ[customer = '42'](orders))"
measure() {
    /usr/bin/time -f "%e s wall, %M KiB peak" "$relam" --format csv -e "$program" "$@" 2>&1 >/dev/null | tail -1
}
echo "rows: $n; program: $program"
echo "answer rows: $("$relam" --format csv -e "$program" --db "$url" --on-server | tail -n +2 | wc -l)"
for i in 1 2 3; do echo "--on-server:        $(measure --db "$url" --on-server)"; done
for i in 1 2 3; do echo "read, then relam:   $(measure --db "$url")"; done
query=$("$relam" --sql -e "$program" --db "$url")
for i in 1 2 3; do
    echo "psql, the same SQL: $( { /usr/bin/time -f "%e s wall" psql -q -At "$url" -c "$query" >/dev/null; } 2>&1 | tail -1)"
done
