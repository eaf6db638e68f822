#!/usr/bin/python3
"""Times whole programs interleaved, round by round (A B A B ...), and gives
each figure as median [min-max]: CPU time (user + system of the finished
process and the children it waited for, from wait4), wall time and peak
resident memory, and every ratio taken round by round.

    interleave.py [--rounds N] [--warmup W] [--json PATH] [--ratio NAME=NUM:DEN] ...
                  NAME=COMMAND ...

Each COMMAND runs through /bin/sh in the current folder, its output thrown
away; a run that fails stops the measurement. W whole rounds come first and
are not counted (files in the page cache, libraries loaded). Every program
after the first is compared with the first: in each round its CPU (and
wall) time over the first's, then the median and range of those ratios.
A ratio of two figures taken in different rounds, or with all runs of one
program before the other's, says more about the machine's load at the time
than about the programs.

--ratio NAME=NUM:DEN adds a derived ratio: NUM and DEN are arithmetic over
the programs' names (letters, digits, _), each standing for that program's
time in the round, evaluated for every round apart; for example the cost
per event of a long run less a short one, over a peer's cost per step:

    --ratio 'per_event=(long - short) / 8e6 : (gsl_big - gsl_small) / 5.2e6'

As a module: run_rounds(programs, rounds, warmup) -> samples, and
summary(values) -> (median, min, max)."""
import ast
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command):
    """(wall s, CPU s, peak resident MB) of one run of COMMAND."""
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(["/bin/sh", "-c", "exec " + command],
                                stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            err.seek(0)
            sys.exit(f"failed ({code}): {command}\n" + err.read().decode(errors="replace"))
    # ru_maxrss is in KiB on Linux.
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime,
            "peak_mb": usage.ru_maxrss * 1024 / 1e6}


def run_rounds(programs, rounds, warmup, progress=None):
    """Runs every (name, command) once per round, in the order given, after
    WARMUP rounds that are not counted; returns {name: [sample per round]}."""
    for _ in range(warmup):
        for _, command in programs:
            run_once(command)
    samples = {name: [] for name, _ in programs}
    for r in range(rounds):
        for name, command in programs:
            samples[name].append(run_once(command))
        if progress:
            progress(r + 1, rounds)
    return samples


def summary(values):
    return statistics.median(values), min(values), max(values)


def fmt(values, unit="", digits=3):
    med, lo, hi = summary(values)
    return f"{med:.{digits}f}{unit} [{lo:.{digits}f}-{hi:.{digits}f}]"


_ALLOWED = (ast.Expression, ast.BinOp, ast.UnaryOp, ast.Add, ast.Sub, ast.Mult, ast.Div,
            ast.USub, ast.UAdd, ast.Constant, ast.Name, ast.Load)


def compile_expr(text, names):
    tree = ast.parse(text.strip(), mode="eval")
    for node in ast.walk(tree):
        if not isinstance(node, _ALLOWED):
            sys.exit(f"--ratio: only + - * / numbers and program names: {text}")
        if isinstance(node, ast.Name) and node.id not in names:
            sys.exit(f"--ratio: no program named {node.id}: {text}")
    return compile(tree, "<ratio>", "eval")


def derived(samples, num, den, key):
    """NUM / DEN evaluated round by round on the figure KEY ("cpu", "wall")."""
    out = []
    for r in range(len(next(iter(samples.values())))):
        env = {name: s[r][key] for name, s in samples.items()}
        out.append(eval(num, {"__builtins__": {}}, env) / eval(den, {"__builtins__": {}}, env))
    return out


def main(argv):
    rounds, warmup, json_path = 5, 1, None
    programs, ratios = [], []
    i = 1
    while i < len(argv):
        a = argv[i]
        if a in ("--rounds", "--warmup", "--json", "--ratio") and i + 1 < len(argv):
            v = argv[i + 1]
            if a == "--rounds":
                rounds = int(v)
            elif a == "--warmup":
                warmup = int(v)
            elif a == "--json":
                json_path = v
            else:
                name, _, expr = v.partition("=")
                num, sep, den = expr.partition(":")
                if not sep:
                    sys.exit("--ratio NAME=NUM:DEN")
                ratios.append((name, num, den))
            i += 2
        elif "=" in a and not a.startswith("-"):
            name, command = a.split("=", 1)
            if not name.isidentifier():
                sys.exit(f"a program's name is letters, digits and _: {name}")
            programs.append((name, command))
            i += 1
        else:
            sys.exit(__doc__)
    if not programs or rounds < 1:
        sys.exit(__doc__)
    names = {n for n, _ in programs}
    compiled = [(n, compile_expr(a, names), compile_expr(b, names), a, b) for n, a, b in ratios]

    print(f"{rounds} rounds of {' '.join(n for n, _ in programs)} after {warmup} warm-up "
          f"round(s); median [min-max]", flush=True)
    samples = run_rounds(programs, rounds, warmup)

    results = {"rounds": rounds, "warmup": warmup, "programs": [], "ratios": []}
    width = max(len(n) for n, _ in programs) + 2
    for name, command in programs:
        s = samples[name]
        cpu, wall, mem = ([x[k] for x in s] for k in ("cpu", "wall", "peak_mb"))
        print(f"{name:{width}s} CPU {fmt(cpu, ' s')}  wall {fmt(wall, ' s')}  "
              f"peak {fmt(mem, ' MB', 1)}")
        results["programs"].append({"name": name, "command": command, "samples": s})
    first = programs[0][0]
    rows = [(f"{n} / {first}", compile(n, "", "eval"), compile(first, "", "eval"), n, first)
            for n, _ in programs[1:]]
    rows += [(n, a, b, ta, tb) for n, a, b, ta, tb in compiled]
    if rows:
        print("ratios, round by round:")
    for label, num, den, ta, tb in rows:
        cpu = derived(samples, num, den, "cpu")
        wall = derived(samples, num, den, "wall")
        print(f"  {label:{max(width, 24)}s} CPU {fmt(cpu, 'x', 2)}  wall {fmt(wall, 'x', 2)}")
        results["ratios"].append({"name": label, "num": ta, "den": tb, "cpu": cpu, "wall": wall})
    if json_path:
        with open(json_path, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main(sys.argv)
