#!/usr/bin/env python3
"""Writes a course database and a class of answers for relam --check.

    generate.py DIR --rows N --answers K [--seed S]

DIR/data/ gets five CSV tables of N rows in all (Student, Course, Teacher, Teaches, Enrolled),
DIR/model.ra the model answer, and DIR/answers/ K answers: right ones written other ways, wrong
ones (a missing condition, a wrong comparison, a wrong join, a missing projection, other
attribute names), failing ones (an unknown table, a syntax error) and, with --greedy, answers
whose product needs more memory than a check allows. The same arguments give the same bytes.
"""

import argparse
import os
import random

MODEL = "project[name](join(Student, select[grade >= 4](Enrolled), select[dept = 'CS'](Course)))\n"

# (kind, program): the kinds are what a teacher would decide.
ANSWERS = [
    ("same", "π[name](σ[grade >= 4 and dept = 'CS'](⋈(Student, Enrolled, Course)))"),
    ("same", "CS = select[dept = 'CS'](Course);\nGood = select[grade >= 4](Enrolled);\n"
             "project[name](join(Student, join(Good, CS)))"),
    ("same", "project[name](semijoin(Student, join(select[grade >= 4](Enrolled), "
             "select[dept = 'CS'](Course))))"),
    ("same", "project[name](select[not (grade < 4)](join(select[dept = 'CS'](Course), "
             "Enrolled, Student)))"),
    ("different", "project[name](join(Student, Enrolled, select[dept = 'CS'](Course)))"),
    ("different", "project[name](join(Student, select[grade > 4](Enrolled), "
                  "select[dept = 'CS'](Course)))"),
    ("different", "project[name](join(Student, select[grade >= 4](Enrolled), Teaches, "
                  "select[dept = 'CS'](Teacher)))"),
    ("different", "join(Student, select[grade >= 4](Enrolled), select[dept = 'CS'](Course))"),
    ("different", "rename[name -> student](project[name](join(Student, select[grade >= 4]"
                  "(Enrolled), select[dept = 'CS'](Course))))"),
    ("different", "project[name](join(Student, select[grade >= 4](Enrolled), "
                  "select[dept = 'Math'](Course)))"),
    ("error", "project[name](join(Students, select[grade >= 4](Enrolled), "
              "select[dept = 'CS'](Course)))"),
    ("error", "project[name](join(Student, select[grade >= 4](Enrolled), "
              "select[dept = 'CS'](Course))"),
]

GREEDY = ("error", "project[name](select[grade >= 4](product(Enrolled, rename[E2](Enrolled), "
                   "Student)))")

FIRST = ["Anna", "Bela", "Csilla", "Dora", "Emil", "Fanni", "Gabor", "Hanna", "Istvan", "Judit",
         "Kata", "Laszlo", "Marta", "Nora", "Otto", "Peter", "Reka", "Sandor", "Tamas", "Zita"]
DEPTS = ["CS", "Math", "Physics", "History", "Biology"]


def write_csv(path, header, rows):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(",".join(header) + "\n")
        for row in rows:
            out.write(",".join(str(v) for v in row) + "\n")


def generate(folder, rows, answers, seed, greedy):
    rng = random.Random(seed)
    students = max(2, rows * 20 // 100)
    courses = max(2, rows * 2 // 100)
    teachers = max(2, rows // 100)
    teaches = max(2, rows * 3 // 100)
    enrolled = max(2, rows - students - courses - teachers - teaches)
    data = os.path.join(folder, "data")
    os.makedirs(data, exist_ok=True)
    write_csv(os.path.join(data, "Student.csv"), ["sid", "name", "year"],
              [(f"s{i}", f"{rng.choice(FIRST)} {i}", rng.randint(1, 5)) for i in range(students)])
    write_csv(os.path.join(data, "Course.csv"), ["cid", "title", "dept"],
              [(f"c{i}", f"Course {i}", rng.choice(DEPTS)) for i in range(courses)])
    write_csv(os.path.join(data, "Teacher.csv"), ["tid", "tname", "dept"],
              [(f"t{i}", f"Dr {rng.choice(FIRST)}", rng.choice(DEPTS)) for i in range(teachers)])
    pairs = set()
    while len(pairs) < teaches:
        pairs.add((f"t{rng.randrange(teachers)}", f"c{rng.randrange(courses)}"))
    write_csv(os.path.join(data, "Teaches.csv"), ["tid", "cid"], sorted(pairs))
    taken = {}
    while len(taken) < enrolled:
        taken[(f"s{rng.randrange(students)}", f"c{rng.randrange(courses)}")] = rng.randint(1, 5)
    write_csv(os.path.join(data, "Enrolled.csv"), ["sid", "cid", "grade"],
              [(s, c, g) for (s, c), g in taken.items()])
    with open(os.path.join(folder, "model.ra"), "w", encoding="utf-8") as out:
        out.write(MODEL)
    kinds = os.path.join(folder, "answers")
    os.makedirs(kinds, exist_ok=True)
    expected = []
    for i in range(answers):
        kind, program = GREEDY if greedy and i % 50 == 49 else ANSWERS[i % len(ANSWERS)]
        name = f"student{i + 1:03}.ra"
        with open(os.path.join(kinds, name), "w", encoding="utf-8") as out:
            out.write(f"-- answer of student {i + 1}\n{program}\n")
        expected.append((name, kind))
    with open(os.path.join(folder, "expected.csv"), "w", encoding="utf-8") as out:
        out.write("file,verdict\n")
        for name, kind in expected:
            out.write(f"{name},{kind}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--rows", type=int, default=10000)
    parser.add_argument("--answers", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--greedy", action="store_true")
    args = parser.parse_args()
    generate(args.folder, args.rows, args.answers, args.seed, args.greedy)


if __name__ == "__main__":
    main()
