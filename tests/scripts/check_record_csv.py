#!/usr/bin/python3
"""Reads a --record CSV file with Python's csv module and compares it with
the same run recorded in the data-file layout: the header row, the number
of rows, and every value, which must read back as the same double.

Usage: check_record_csv.py RECORD.csv RECORD.dat
Prints the number of rows compared; exits 1 with a message on a mismatch."""
import csv
import sys


def main():
    csv_path, dat_path = sys.argv[1], sys.argv[2]
    with open(csv_path, newline="") as f:
        rows = list(csv.reader(f, strict=True))
    if rows[0] != ["TIME", "RABBITS", "FOXES"]:
        sys.exit(f"header row {rows[0]!r}")
    with open(dat_path) as f:
        lines = f.read().split("\n")
    data = [line.split() for line in lines[lines.index(next(l for l in lines if l.startswith("#"))) + 1:] if line]
    body = rows[1:]
    if len(body) != len(data):
        sys.exit(f"{len(body)} CSV rows, {len(data)} rows in the data file")
    for n, (c, d) in enumerate(zip(body, data), start=2):
        if len(c) != 3:
            sys.exit(f"row {n}: {c!r}")
        if [float(v) for v in c] != [float(v) for v in d]:
            sys.exit(f"row {n}: {c!r} against {d!r}")
    print(f"{len(body)} rows")


if __name__ == "__main__":
    main()
