#!/usr/bin/env python3
"""Times relam against the floor, sqlite3 and DuckDB on the benchmark workloads; prints one table.

    run.py [--relam PATH] [--n N] [--workloads "union minus ..."] [--runs R] [--work DIR]
           [--peers DIR]

For each workload it generates the input at size n (and 4n for the scaling figure), then runs,
after one warm-up of each, R rounds of: relam on n, the floor on n, the sqlite3 job on n, the
DuckDB job on n, relam on 4n. Each run is one process tree started under GNU time, after a
`sync` that is not timed (so that the previous run's writeback does not land in its time); the
wall time is taken around it here, the CPU time (user + system, children included) and the peak
resident memory come from GNU time.

The floor is the least any program can do for relam's job: `cat` of relam's result file (the
same bytes, read from the page cache) to another file.

relam's job is `relam input output`: read, evaluate, write the copy of the input and the result.
sqlite3's job is the same work done the way a user of a SQL engine would: split the input into CSV
files (awk), start sqlite3 on an in-memory database, .import the files, build the index the query's
lookups need, run one query with set semantics and write its rows to a file.

DuckDB's job is the sqlite3 job's, done by DuckDB's Node API (@duckdb/node-api) with its default
settings, all cores, through bench/duckdb_job.mjs: the same split.awk, then each CSV file read
with the types DuckDB detects, one query without an index, its rows written to a file. The Node
package lives in the folder given by --peers (`make bench` installs it there with npm); when it
is missing, the DuckDB job is skipped with a line that says so.

The answers are checked against each other after the last round (row counts and the rows
themselves, order aside). The exit status is 1 when a job fails or the answers differ; missed
speed or memory targets are reported, not failed.
"""

import argparse
import hashlib
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import generate  # noqa: E402

GNU_TIME = "/usr/bin/time"

# What a SQL user writes for each keyword, over tables R and S as the generator names them.
# Inputs never repeat a row, so the join, product and semi-join answers are sets as they stand;
# the set operators and the division remove duplicates themselves.
QUERIES = {
    "union": ([], "SELECT * FROM R UNION SELECT * FROM S"),
    "minus": ([], "SELECT * FROM R EXCEPT SELECT * FROM S"),
    "cut": ([], "SELECT * FROM R INTERSECT SELECT * FROM S"),
    "product": ([], "SELECT * FROM R CROSS JOIN S"),
    "join": (["CREATE INDEX S_b ON S(b)"], "SELECT * FROM R NATURAL JOIN S"),
    "halfjoin": (
        ["CREATE INDEX S_b ON S(b)"],
        "SELECT * FROM R WHERE EXISTS (SELECT 1 FROM S WHERE S.b = R.b)",
    ),
    "divide": (
        ["CREATE INDEX R_sc ON R(s, c)"],
        "SELECT s FROM (SELECT DISTINCT s FROM R) AS x WHERE NOT EXISTS "
        "(SELECT 1 FROM S WHERE NOT EXISTS "
        "(SELECT 1 FROM R AS y WHERE y.s = x.s AND y.c = S.c))",
    ),
    # The columns are TEXT, so the maximum and the order compare the values as integers, as
    # relam does for values that are all numbers.
    "group": (
        [],
        "SELECT g, count(*), sum(v), max(CAST(v AS INTEGER)) FROM R GROUP BY g",
    ),
    "leftjoin": (
        ["CREATE INDEX S_b ON S(b)"],
        "SELECT R.a, R.b, S.c FROM R LEFT JOIN S ON S.b = R.b",
    ),
    "sort": (
        [],
        "SELECT * FROM R ORDER BY CAST(v AS INTEGER) DESC, CAST(id AS INTEGER)",
    ),
}

# Workloads whose answer is a sequence: their rows must also come in the same order. The sort
# keys of "sort" order every row, so the order is one.
ORDERED = {"sort"}

# Targets, reported rather than enforced: relam's wall time as a multiple of the floor's (at any
# n), as a share of sqlite3's (meant for n = 200000), as a share of DuckDB's (meant for
# n = 1000000, on the workloads named), t(4n)/t(n), and peak memory at n = 200000.
FLOOR_TARGET = {"join": 6, "leftjoin": 6, "product": 6, "sort": 6}
FLOOR_TARGET_DEFAULT = 4
SQLITE_TARGET = {"join": 0.12, "leftjoin": 0.12, "sort": 0.12, "product": 0.2}
SQLITE_TARGET_DEFAULT = 0.08
DUCKDB_TARGET = {w: 0.25 for w in ("union", "join", "divide", "group", "sort")}
SCALE_TARGET = {"sort": 4.6}
SCALE_TARGET_DEFAULT = 4.2
MEMORY_TARGET_MIB = 32


class JobFailed(Exception):
    pass


class Run:
    def __init__(self, wall, cpu, rss_kib):
        self.wall = wall
        self.cpu = cpu
        self.rss_kib = rss_kib


def duckdb_package(peers):
    """Whether the DuckDB Node package is installed in the folder `peers`."""
    return os.path.isfile(os.path.join(peers, "node_modules", "@duckdb", "node-api", "package.json"))


def ensure_tools():
    """Installs GNU time, sqlite3 and awk with apt-get when the machine lacks them."""
    missing = []
    if not os.access(GNU_TIME, os.X_OK):
        missing.append("time")
    if shutil.which("sqlite3") is None:
        missing.append("sqlite3")
    if shutil.which("awk") is None:
        missing.append("mawk")
    if not missing:
        return
    print(f"installing: {' '.join(missing)}", file=sys.stderr)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(["apt-get", "install", "-y", "-qq", *missing], check=True, env=env)


def generator_stamp():
    """Part of every cached input's name, so that a changed generator makes new files."""
    with open(os.path.join(HERE, "generate.py"), "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()[:10]


class Inputs:
    """Input files by workload and size, written once and kept in the work folder."""

    def __init__(self, folder, seed):
        self.folder = folder
        self.seed = seed
        self.stamp = generator_stamp()
        os.makedirs(folder, exist_ok=True)

    def name(self, workload, n):
        return os.path.join(self.folder, f"{workload}-n{n}-seed{self.seed}-{self.stamp}.txt")

    def path(self, workload, n):
        path = self.name(workload, n)
        if os.path.exists(path):
            return path
        partial = path + ".part"
        # Workloads of one family share their tables and differ in the expression line alone.
        family = [w for w in generate.WORKLOADS if generate.TABLES[w] is generate.TABLES[workload]]
        sibling = next((self.name(w, n) for w in family if os.path.exists(self.name(w, n))), None)
        if sibling:
            with open(sibling, "rb") as source, open(partial, "wb") as target:
                source.readline()
                # The tables of size 1 name the same tables as those of any size.
                blocks = generate.tables(workload, 1, self.seed)
                target.write(generate.expression(workload, blocks).encode())
                shutil.copyfileobj(source, target)
        else:
            with open(partial, "w", newline="\n") as f:
                f.write(generate.render(workload, generate.tables(workload, n, self.seed)))
        os.replace(partial, path)
        return path


def timed(command, log_base, timeout):
    """Runs a command under GNU time, after an untimed sync; returns its Run. Raises JobFailed on
    a non-zero exit or a time-out, with what it printed."""
    stats = log_base + ".time"
    os.sync()
    with open(log_base + ".out", "wb") as out, open(log_base + ".err", "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(
            [GNU_TIME, "-f", "%U %S %M", "-o", stats, *command],
            stdout=out,
            stderr=err,
            stdin=subprocess.DEVNULL,
            start_new_session=True,
        )
        # Popen.wait(timeout=...) polls with sleeps of up to 50 ms, which would round every
        # wall time up to its next polling step; a blocking wait returns when the job ends, and
        # a timer kills a job that takes too long.
        expired = threading.Event()

        def expire():
            expired.set()
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        killer = threading.Timer(timeout, expire)
        killer.start()
        try:
            status = process.wait()
        finally:
            killer.cancel()
        wall = time.perf_counter() - start
        if expired.is_set():
            raise JobFailed(f"{' '.join(command)}: no answer after {timeout} s")
    if status != 0:
        raise JobFailed(
            f"{' '.join(command)}: exit status {status}\n"
            + tail(log_base + ".out")
            + tail(log_base + ".err")
        )
    with open(stats) as f:
        # GNU time writes "Command exited with non-zero status" first on failure; the last line
        # holds the figures.
        user, system, rss = f.read().split("\n")[-2].split()
    return Run(wall, float(user) + float(system), int(rss))


def tail(path, limit=2000):
    with open(path, "rb") as f:
        text = f.read().decode(errors="replace")
    return text[-limit:]


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


class RelamJob:
    def __init__(self, relam, input_path, folder):
        self.input_path = input_path
        self.output = os.path.join(folder, "result.txt")
        self.command = [relam, input_path, self.output]
        self.log = os.path.join(folder, "relam")

    def run(self, timeout):
        remove(self.output)
        return timed(self.command, self.log, timeout)

    def rows(self):
        """The row lines of the result table in relam's result file."""
        with open(self.input_path, "rb") as f:
            copy = f.read()
        try:
            with open(self.output, "rb") as f:
                text = f.read()
        except FileNotFoundError:
            raise JobFailed(f"relam wrote no result file {self.output}")
        # The file starts with the input copied and one more line end; the result table follows.
        if text.startswith(copy) and text[len(copy) : len(copy) + 1] == b"\n":
            table = text[len(copy) + 1 :]
        else:
            at = text.rfind(b"\nresult(")
            if at < 0:
                raise JobFailed(f"{self.output}: no table named result")
            table = text[at + 1 :]
        lines = table.decode().split("\n")
        if not lines[0].startswith("result("):
            raise JobFailed(f"{self.output}: the result table does not follow the copied input")
        rows = []
        for line in lines[1:]:
            if line == "":
                break
            rows.append(line)
        return rows


class FloorJob:
    """`cat` of a file holding the bytes relam writes, to another file."""

    def __init__(self, folder):
        self.source = os.path.join(folder, "source.txt")
        self.output = os.path.join(folder, "result.txt")
        self.log = os.path.join(folder, "floor")
        self.command = ["sh", "-c", 'exec cat "$1" > "$2"', "sh", self.source, self.output]

    def take(self, relam_output):
        """Makes the bytes of `relam_output` the ones to copy."""
        shutil.copyfile(relam_output, self.source)

    def run(self, timeout):
        remove(self.output)
        return timed(self.command, self.log, timeout)


def clear_split_files(folder):
    for name in os.listdir(folder):
        if name.endswith(".csv") or name in ("load.sql", "result.txt"):
            remove(os.path.join(folder, name))


class SqliteJob:
    def __init__(self, workload, input_path, folder):
        self.folder = folder
        self.output = os.path.join(folder, "result.txt")
        self.log = os.path.join(folder, "sqlite3")
        indexes, query = QUERIES[workload]
        script = os.path.join(folder, "job.sql")
        with open(script, "w") as f:
            f.write(
                "\n".join(
                    [
                        ".bail on",
                        # sqlite3 keeps its sorting and de-duplication trees in temporary files
                        # unless told otherwise; in memory it is twice as fast here.
                        "PRAGMA temp_store = MEMORY;",
                        ".mode ascii",
                        '.separator "," "\\n"',
                        f".read {os.path.join(folder, 'load.sql')}",
                        *[i + ";" for i in indexes],
                        ".mode list",
                        '.separator ", " "\\n"',
                        # As relam writes the NULL that the outer join pads with.
                        ".nullvalue NULL",
                        f".output {self.output}",
                        query + ";",
                        "",
                    ]
                )
            )
        self.command = [
            "sh",
            "-c",
            'awk -v dir="$1" -f "$2" "$3" && exec sqlite3 -batch -bail < "$4"',
            "sh",
            folder,
            os.path.join(HERE, "split.awk"),
            input_path,
            script,
        ]

    def run(self, timeout):
        clear_split_files(self.folder)
        return timed(self.command, self.log, timeout)

    def rows(self):
        return result_lines(self.output, "sqlite3")


class DuckdbJob:
    def __init__(self, workload, input_path, folder, peers):
        self.folder = folder
        self.output = os.path.join(folder, "result.txt")
        self.log = os.path.join(folder, "duckdb")
        query = os.path.join(folder, "query.sql")
        with open(query, "w") as f:
            f.write(QUERIES[workload][1] + "\n")
        self.command = [
            "sh",
            "-c",
            'awk -v dir="$1" -f "$2" "$3" && exec node "$4" "$5" "$1" "$6" "$7"',
            "sh",
            folder,
            os.path.join(HERE, "split.awk"),
            input_path,
            os.path.join(HERE, "duckdb_job.mjs"),
            peers,
            query,
            self.output,
        ]

    def run(self, timeout):
        clear_split_files(self.folder)
        return timed(self.command, self.log, timeout)

    def rows(self):
        return result_lines(self.output, "DuckDB")


def result_lines(path, who):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        raise JobFailed(f"{who} wrote no result file {path}")


class Outcome:
    def __init__(self, workload):
        self.workload = workload
        self.relam = []
        self.floor = []
        self.sqlite = []
        self.duckdb = []
        self.relam_4n = []
        self.relam_rows = None
        # Each peer's rows, and whether they are relam's, by the peer's name.
        self.peer_rows = {}
        self.same_rows = {}
        self.error = None

    def ratio_to(self, runs):
        """The median over the rounds of relam's wall time divided by the other job's."""
        if not self.relam or not runs:
            return None
        return statistics.median(r.wall / s.wall for r, s in zip(self.relam, runs))

    def ratio(self):
        return self.ratio_to(self.sqlite)

    def scale(self):
        if not self.relam or not self.relam_4n:
            return None
        return statistics.median(b.wall / a.wall for a, b in zip(self.relam, self.relam_4n))


def bench_workload(workload, args, inputs):
    outcome = Outcome(workload)
    folder = os.path.join(args.work, "runs", workload)
    for sub in ("relam", "floor", "sqlite3", "duckdb", "relam-4n"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    try:
        progress(f"{workload}: generating inputs")
        relam = RelamJob(args.relam, inputs.path(workload, args.n), os.path.join(folder, "relam"))
        floor = FloorJob(os.path.join(folder, "floor"))
        sqlite = SqliteJob(workload, inputs.path(workload, args.n), os.path.join(folder, "sqlite3"))
        peers = [("sqlite3", sqlite)]
        jobs = [(relam, outcome.relam), (floor, outcome.floor)]
        if not args.no_sqlite:
            jobs.append((sqlite, outcome.sqlite))
        if args.duckdb:
            duckdb = DuckdbJob(
                workload,
                inputs.path(workload, args.n),
                os.path.join(folder, "duckdb"),
                args.peers,
            )
            jobs.append((duckdb, outcome.duckdb))
            peers.append(("DuckDB", duckdb))
        if not args.no_scale:
            big = RelamJob(
                args.relam, inputs.path(workload, 4 * args.n), os.path.join(folder, "relam-4n")
            )
            jobs.append((big, outcome.relam_4n))
        for round_number in range(args.runs + 1):
            stage = f"run {round_number}/{args.runs}" if round_number > 0 else "warm-up"
            progress(f"{workload}: {stage}")
            for job, runs in jobs:
                # The floor copies what relam wrote in this round, which it runs before.
                if job is floor:
                    floor.take(relam.output)
                run = job.run(args.timeout)
                if round_number > 0:
                    runs.append(run)
        outcome.relam_rows = relam.rows()
        for name, peer in peers:
            if name == "sqlite3" and args.no_sqlite:
                continue
            rows = peer.rows()
            outcome.peer_rows[name] = rows
            if workload in ORDERED:
                outcome.same_rows[name] = outcome.relam_rows == rows
            else:
                outcome.same_rows[name] = sorted(outcome.relam_rows) == sorted(rows)
    except JobFailed as e:
        outcome.error = str(e)
    return outcome


def progress(text):
    print(f"  {text}", file=sys.stderr, flush=True)


def ms(seconds):
    return f"{seconds * 1000:.0f}"


def mib(runs):
    """The highest peak of the runs: memory is a limit, not a typical value."""
    return f"{max(r.rss_kib for r in runs) / 1024:.1f}"


def median_of(runs, field):
    return statistics.median(getattr(r, field) for r in runs) if runs else None


def machine():
    model = platform.processor() or "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = ""
    try:
        with open("/proc/meminfo") as f:
            kib = int(f.readline().split()[1])
            memory = f", {kib / 1024 / 1024:.0f} GiB memory"
    except (OSError, ValueError, IndexError):
        pass
    return f"{model}, {os.cpu_count()} cores{memory}, {platform.system()} {platform.release()}"


def tool_version(command):
    try:
        return subprocess.run(command, capture_output=True, text=True).stdout.split("\n")[0].strip()
    except OSError:
        return "unknown"


def report(outcomes, args):
    print()
    print(f"machine: {machine()}")
    print(f"load:    {load()}")
    commit = tool_version(["git", "-C", HERE, "describe", "--always", "--dirty"])
    print(f"relam:   {args.relam} ({commit})")
    print(f"sqlite3: {tool_version(['sqlite3', '-version']).split(' ')[0]}")
    if args.duckdb:
        print(f"DuckDB:  @duckdb/node-api {duckdb_version(args.peers)} (Node {node_version()})")
    else:
        print(f"DuckDB:  skipped: {args.duckdb_skipped}")
    print(
        f"n = {args.n}, seed {args.seed}, {args.runs} runs after a warm-up; "
        "wall and CPU in ms (medians), peak memory in MiB (highest); "
        "ratios are medians of each round's ratio"
    )
    print()
    header = [
        "workload",
        "result rows",
        "relam wall",
        "relam CPU",
        "relam MiB",
        "floor wall",
        "relam/floor",
        "sqlite3 wall",
        "relam/sqlite3",
        "DuckDB wall",
        "DuckDB CPU",
        "relam/DuckDB",
        "t(4n)/t(n)",
    ]
    table = []
    for o in outcomes:
        if o.error:
            table.append([o.workload, "failed"] + [""] * (len(header) - 2))
            continue

        def wall(runs):
            return ms(median_of(runs, "wall")) if runs else "-"

        def ratio(value, digits=3):
            return f"{value:.{digits}f}" if value is not None else "-"

        table.append(
            [
                o.workload,
                str(len(o.relam_rows)),
                wall(o.relam),
                ms(median_of(o.relam, "cpu")),
                mib(o.relam),
                wall(o.floor),
                ratio(o.ratio_to(o.floor), 1),
                wall(o.sqlite),
                ratio(o.ratio()),
                wall(o.duckdb),
                ms(median_of(o.duckdb, "cpu")) if o.duckdb else "-",
                ratio(o.ratio_to(o.duckdb)),
                ratio(o.scale(), 2),
            ]
        )
    widths = [max(len(row[i]) for row in [header] + table) for i in range(len(header))]

    def line(cells):
        padded = [
            c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(cells, widths))
        ]
        return "| " + " | ".join(padded) + " |"

    print(line(header))
    # Markdown's alignment row: the workload column left, the figures right.
    rules = ["-" * (w + 2) if i == 0 else "-" * (w + 1) + ":" for i, w in enumerate(widths)]
    print("|" + "|".join(rules) + "|")
    for row in table:
        print(line(row))
    print()

    # The medians hide how much single rounds differ, which the growth figure is most prone to.
    if any(o.relam_4n for o in outcomes if not o.error):
        print("relam's rounds: wall in ms at n and 4n, and t(4n)/t(n), in the order they ran")
        for o in outcomes:
            if o.error or not o.relam_4n:
                continue
            rounds = ", ".join(
                f"{a.wall * 1000:.0f}/{b.wall * 1000:.0f} {b.wall / a.wall:.2f}"
                for a, b in zip(o.relam, o.relam_4n)
            )
            print(f"  {o.workload}: {rounds}; peak at 4n {mib(o.relam_4n)} MiB")
        print()

    failed = False
    print("answers:")
    for o in outcomes:
        if o.error:
            failed = True
            print(f"  {o.workload}: FAILED: {o.error.rstrip()}")
            continue
        parts = [f"relam {len(o.relam_rows)} rows"]
        for name, rows in o.peer_rows.items():
            same = o.same_rows[name]
            failed = failed or not same
            parts.append(f"{name} {len(rows)} rows, " + ("same rows" if same else "ROWS DIFFER"))
        print(f"  {o.workload}: " + "; ".join(parts))
    print()

    misses = []
    errors = any(o.error for o in outcomes)
    for o in outcomes:
        if o.error:
            continue
        w = o.workload
        checks = [
            ("relam/floor", o.ratio_to(o.floor), FLOOR_TARGET.get(w, FLOOR_TARGET_DEFAULT)),
            ("relam/sqlite3", o.ratio(), SQLITE_TARGET.get(w, SQLITE_TARGET_DEFAULT)),
            ("relam/DuckDB", o.ratio_to(o.duckdb), DUCKDB_TARGET.get(w)),
            ("t(4n)/t(n)", o.scale(), SCALE_TARGET.get(w, SCALE_TARGET_DEFAULT)),
        ]
        for name, value, limit in checks:
            if value is not None and limit is not None and value > limit:
                misses.append(f"{w}: {name} {value:.3f} > {limit}")
        peak = max(r.rss_kib for r in o.relam) / 1024
        if peak > MEMORY_TARGET_MIB:
            misses.append(f"{w}: relam peak memory {peak:.1f} MiB > {MEMORY_TARGET_MIB}")
    print(
        f"targets (relam/floor <= {FLOOR_TARGET_DEFAULT}, join, leftjoin, product and sort "
        f"<= 6; relam/sqlite3 <= {SQLITE_TARGET_DEFAULT}, join, leftjoin and sort <= 0.12, "
        f"product <= 0.2, and peak <= {MEMORY_TARGET_MIB} MiB, meant for n = 200000; "
        f"relam/DuckDB <= 0.25 on {', '.join(DUCKDB_TARGET)}, meant for n = 1000000; "
        f"t(4n)/t(n) <= {SCALE_TARGET_DEFAULT}, sort <= {SCALE_TARGET['sort']}): "
        + ("missed" if misses else "not judged for failed workloads" if errors else "all met")
    )
    for m in misses:
        print(f"  {m}")
    return 1 if failed else 0


def load():
    """The load averages and, where the kernel gives it, the share of time tasks waited for a
    processor: the figures of a busy machine are read differently."""
    text = "unknown"
    try:
        with open("/proc/loadavg") as f:
            text = "load average " + ", ".join(f.read().split()[:3])
        with open("/proc/pressure/cpu") as f:
            some = f.readline().split()
            text += f"; CPU pressure {some[1]}, {some[2]}"
    except (OSError, IndexError):
        pass
    return text


def duckdb_version(peers):
    try:
        with open(os.path.join(peers, "node_modules", "@duckdb", "node-api", "package.json")) as f:
            return json.load(f).get("version", "unknown")
    except (OSError, ValueError):
        return "unknown"


def node_version():
    return tool_version(["node", "--version"])


def main(argv):
    parser = argparse.ArgumentParser(
        description="Time relam against the floor, sqlite3 and DuckDB on the benchmark workloads."
    )
    parser.add_argument("--relam", default="build-release/relam", help="the relam program to time")
    parser.add_argument("--n", type=int, default=200000, help="size of the workloads")
    parser.add_argument(
        "--workloads",
        default=" ".join(generate.WORKLOADS),
        help="workloads to run, separated by blanks or commas",
    )
    parser.add_argument("--runs", type=int, default=5, help="timed runs per job after the warm-up")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument(
        "--work", default="build-release/bench", help="folder for inputs and outputs"
    )
    parser.add_argument("--timeout", type=float, default=600, help="seconds allowed to one run")
    parser.add_argument("--no-scale", action="store_true", help="skip relam's runs at 4n")
    parser.add_argument("--no-sqlite", action="store_true", help="skip the sqlite3 job")
    parser.add_argument("--no-duckdb", action="store_true", help="skip the DuckDB job")
    parser.add_argument(
        "--peers",
        default=os.path.join(HERE, "peers"),
        help="folder where the DuckDB Node package is installed (make bench-peers)",
    )
    args = parser.parse_args(argv)

    workloads = args.workloads.replace(",", " ").split()
    unknown = [w for w in workloads if w not in generate.WORKLOADS]
    if unknown or not workloads:
        known = " ".join(generate.WORKLOADS)
        parser.error(f"unknown workload(s) {' '.join(unknown)}; known: {known}")
    if args.n < 1 or args.runs < 1:
        parser.error("--n and --runs must be at least 1")
    args.relam = os.path.abspath(args.relam)
    args.work = os.path.abspath(args.work)
    if not os.access(args.relam, os.X_OK):
        parser.error(f"{args.relam} is not a program; build it first (make build-release)")

    args.peers = os.path.abspath(args.peers)
    args.duckdb = False
    if args.no_duckdb:
        args.duckdb_skipped = "--no-duckdb"
    elif shutil.which("node") is None:
        args.duckdb_skipped = "no node program on this machine"
    elif not duckdb_package(args.peers):
        args.duckdb_skipped = (
            f"@duckdb/node-api is not installed in {args.peers} (make bench-peers installs it "
            "with npm; without npm or the network it cannot)"
        )
    else:
        args.duckdb = True
    if not args.duckdb:
        print(f"DuckDB skipped: {args.duckdb_skipped}", file=sys.stderr)

    ensure_tools()
    inputs = Inputs(os.path.join(args.work, "inputs"), args.seed)
    outcomes = []
    for workload in workloads:
        outcomes.append(bench_workload(workload, args, inputs))
    return report(outcomes, args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
