#!/usr/bin/python3
"""Runs whole programs one after the other, alternately, and reports each
one's wall time and peak memory (the largest resident set of the process,
from wait4), medians over the rounds, with the ratios to the first program.

    measure_runs.py [--rounds N] [--warmup W] [--json PATH] NAME=COMMAND ...

Each COMMAND is run through /bin/sh in the current folder; a run that fails
stops the measurement. Alternating the programs round by round spreads the
swings of a shared machine over all of them alike."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command):
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(["/bin/sh", "-c", "exec " + command],
                                stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            err.seek(0)
            sys.exit(f"failed ({proc.returncode}): {command}\n"
                     + err.read().decode(errors="replace"))
    # ru_maxrss is in KiB on Linux.
    return wall, usage.ru_maxrss * 1024 / 1e6, usage.ru_utime + usage.ru_stime


def main(argv):
    rounds, warmup, json_path = 5, 1, None
    programs = []
    i = 1
    while i < len(argv):
        a = argv[i]
        if a == "--rounds":
            rounds = int(argv[i + 1])
            i += 2
        elif a == "--warmup":
            warmup = int(argv[i + 1])
            i += 2
        elif a == "--json":
            json_path = argv[i + 1]
            i += 2
        elif "=" in a:
            name, command = a.split("=", 1)
            programs.append((name, command))
            i += 1
        else:
            sys.exit(__doc__)
    if not programs:
        sys.exit(__doc__)

    for _ in range(warmup):
        for _, command in programs:
            run_once(command)
    samples = {name: [] for name, _ in programs}
    for _ in range(rounds):
        for name, command in programs:
            samples[name].append(run_once(command))

    results = []
    for name, command in programs:
        walls = [s[0] for s in samples[name]]
        rss = [s[1] for s in samples[name]]
        cpu = [s[2] for s in samples[name]]
        results.append({
            "name": name, "command": command,
            "wall_s": statistics.median(walls), "wall_min_s": min(walls), "wall_max_s": max(walls),
            "peak_mb": statistics.median(rss), "peak_max_mb": max(rss),
            "cpu_s": statistics.median(cpu),
        })
    first = results[0]
    print(f"{'program':28s} {'wall s':>8s} {'(min-max)':>15s} {'cpu s':>7s} {'peak MB':>8s}  "
          f"{'other / ' + first['name']:>14s}")
    for r in results:
        ratio = r["wall_s"] / first["wall_s"]
        print(f"{r['name']:28s} {r['wall_s']:8.3f} {r['wall_min_s']:7.3f}-{r['wall_max_s']:<7.3f} "
              f"{r['cpu_s']:7.3f} {r['peak_mb']:8.1f}  {ratio:14.2f}")
    if json_path:
        with open(json_path, "w") as f:
            json.dump({"rounds": rounds, "results": results}, f, indent=1)


if __name__ == "__main__":
    main(sys.argv)
