#!/usr/bin/env python3
"""Writes relam input files for the benchmark workloads.

    generate.py WORKLOAD N [--seed S] [-o FILE]

WORKLOAD is one of union, minus, cut, product, join, halfjoin, divide, group, leftjoin, sort; N
is the size (about the
number of rows per table, or of result rows for product). The same workload, N and seed always
give the same bytes, on any Python 3: values come only from random.Random(seed).random(), whose
sequence for an integer seed Python keeps stable across versions, and from fixed bijections.

Every value is 1 to 8 characters of [0-9a-z], so the files need no quoting in CSV either, and no
table repeats a row, so every query's answer is a set without a distinct step of its own.
"""

import argparse
import math
import random
import sys

WORKLOADS = (
    "union",
    "minus",
    "cut",
    "product",
    "join",
    "halfjoin",
    "divide",
    "group",
    "leftjoin",
    "sort",
)

# The expression of the workloads that the one-operator form cannot write.
EXPRESSIONS = {
    "group": "group[g; count(*) -> n, sum(v) -> s, max(v) -> m](R)",
    "leftjoin": "leftjoin[](R,S)",
    "sort": "sort[v desc, id](R)",
}

# Integers below 2**26 have at most 8 decimal digits.
KEY_BITS = 26


class Values:
    """The value sources of one generated file, all driven by one seed."""

    def __init__(self, seed, keys_needed):
        self.random = random.Random(seed).random
        self.bits = max(KEY_BITS, keys_needed.bit_length())
        self.mask = (1 << self.bits) - 1
        letters = "abcdefghijklmnopqrstuvwxyz"
        # A vocabulary rather than fresh text per value: real columns repeat words, and it
        # keeps generation fast.
        self.words = []
        for _ in range(1 << 16):
            length = 1 + int(self.random() * 8)
            self.words.append("".join(letters[int(self.random() * 26)] for _ in range(length)))

    def below(self, limit):
        return int(self.random() * limit)

    def number(self):
        """A decimal integer of 1 to 8 digits, every length equally likely."""
        digits = 1 + self.below(8)
        low = 0 if digits == 1 else 10 ** (digits - 1)
        return str(low + self.below(10**digits - low))

    def word(self):
        return self.words[self.below(len(self.words))]

    def key(self, i, salt):
        """Distinct i below 2**bits give distinct keys for one salt: every step is a bijection
        of the integers modulo 2**bits, and they scatter consecutive i over the whole range."""
        x = (i * 0x9E3779B1 + salt * 0x85EBCA77) & self.mask
        x ^= x >> (self.bits // 2)
        x = (x * 0xC2B2AE3D) & self.mask
        x ^= x >> (self.bits // 3)
        return str(x)

    def shuffle(self, items):
        """Fisher-Yates with this source, so the order does not depend on Python's shuffle."""
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]


def set_tables(n, values):
    """R and S of schema (a int, b string, c int), n rows each; half of S's rows are R's.
    c is a distinct key per row, so rows never repeat."""
    schema = "(a int, b string, c int)"
    r = [f"{values.number()},{values.word()},{values.key(i, 1)}" for i in range(n)]
    shared = n // 2
    s = [r[2 * k] for k in range(shared)]
    s += [f"{values.number()},{values.word()},{values.key(n + k, 1)}" for k in range(n - shared)]
    values.shuffle(s)
    return [("R" + schema, r), ("S" + schema, s)]


def join_tables(n, values):
    """R(a int, b int) and S(b int, c string), n rows each. b is nearly unique: every 20th key
    of R is taken by its neighbour instead, every 25th of S likewise, and S's keys start n/10
    further on, so about 0.9 n rows of R find a partner and the join has about 0.9 n rows."""
    r = []
    for i in range(n):
        k = i - 1 if i % 20 == 10 else i
        r.append(f"{values.key(i, 2)},{values.key(k, 3)}")
    s = []
    offset = n // 10
    for j in range(n):
        k = j - 1 if j % 25 == 12 else j
        s.append(f"{values.key(k + offset, 3)},{base36(values.key(j, 4))}")
    return [("R(a int, b int)", r), ("S(b int, c string)", s)]


def base36(decimal):
    """The same number in base 36: a letter-and-digit text of at most 6 characters."""
    x = int(decimal)
    digits = "0123456789abcdefghijklmnopqrstuvwxyz"
    out = ""
    while True:
        x, d = divmod(x, 36)
        out = digits[d] + out
        if x == 0:
            return out


def product_tables(n, values):
    """R(a int, b string) and S(c int, d string) of about sqrt(n) rows each, whose product has
    at least n rows (fewer than n + sqrt(n))."""
    rows_r = max(1, math.isqrt(n))
    rows_s = max(1, -(-n // rows_r))
    r = [f"{values.key(i, 5)},{values.word()}" for i in range(rows_r)]
    s = [f"{values.key(j, 6)},{values.word()}" for j in range(rows_s)]
    return [("R(a int, b string)", r), ("S(c int, d string)", s)]


def divide_tables(n, values):
    """R(s int, c int) pairs n/10 values of s with the 10 values of c; every 8th s lacks one c
    and so is not in the quotient. S(c int) holds the 10 values. R's rows are shuffled."""
    subjects = max(1, n // 10)
    cs = [values.number() for _ in range(10)]
    while len(set(cs)) < 10:  # a repeated c would leave S with fewer than 10 rows
        cs = [values.number() for _ in range(10)]
    r = []
    for k in range(subjects):
        s = values.key(k, 7)
        missing = values.below(10) if k % 8 == 5 else -1
        r.extend(f"{s},{c}" for t, c in enumerate(cs) if t != missing)
    values.shuffle(r)
    return [("R(s int, c int)", r), ("S(c int)", list(cs))]


def group_tables(n, values):
    """R(id int, g int, v int), n rows: id a distinct key, g one of about n/10 keys (so groups
    of about 10 rows), v a number of 1 to 8 digits. The sort workload orders the same table."""
    groups = max(1, n // 10)
    rows = [f"{values.key(i, 8)},{values.key(values.below(groups), 9)},{values.number()}" for i in range(n)]
    return [("R(id int, g int, v int)", rows)]


TABLES = {
    "union": set_tables,
    "minus": set_tables,
    "cut": set_tables,
    "product": product_tables,
    "join": join_tables,
    "halfjoin": join_tables,
    "divide": divide_tables,
    "group": group_tables,
    "leftjoin": join_tables,
    "sort": group_tables,
}


def tables(workload, n, seed):
    """The table blocks of a workload as (header, rows); workloads of one family (the set
    operators, the joins, grouping and sorting) get the same tables for the same n and seed."""
    if workload not in TABLES:
        raise ValueError(f"unknown workload {workload!r}; known: {', '.join(WORKLOADS)}")
    if n < 1:
        raise ValueError("n must be at least 1")
    return TABLES[workload](n, Values(seed, 2 * n + 2))


def expression(workload, blocks):
    """The expression line of a workload over its table blocks, with its line end."""
    names = ",".join(header[: header.index("(")] for header, _ in blocks)
    return EXPRESSIONS.get(workload, f"{workload}({names})") + "\n"


def render(workload, blocks):
    """The input file: the expression, an empty line, then the blocks separated by empty lines,
    ending with the line end of the last row."""
    parts = [expression(workload, blocks)]
    for header, rows in blocks:
        parts.append("\n" + header + "\n")
        if rows:
            parts.append("\n".join(rows) + "\n")
    return "".join(parts)


def main(argv):
    parser = argparse.ArgumentParser(description="Write a relam benchmark input file.")
    parser.add_argument("workload", choices=WORKLOADS)
    parser.add_argument("n", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("-o", "--output", help="file to write (default: standard output)")
    args = parser.parse_args(argv)
    try:
        text = render(args.workload, tables(args.workload, args.n, args.seed))
    except ValueError as e:
        parser.error(str(e))
    if args.output:
        with open(args.output, "w", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
