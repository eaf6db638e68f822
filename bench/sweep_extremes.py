#!/usr/bin/python3
"""Runs the program headless over extreme values typed at its three prompts
(RABBITS INITIAL, FOXES   INITIAL, RABBITS MAXIMUM) and as additional time,
one run at a time, and reports for each run how it ended, its wall time, its
peak resident memory and how fast that memory still grew.

    sweep_extremes.py [--program PATH] [--limit SECONDS] [--quick] [--only TEXT]

A run still going at the limit (default 60 s) is sent SIGTERM: it must then
end within 5 s with its files closed (status 143), otherwise it is killed
and reported as NOT ENDABLE. Its memory is read from /proc every half
second: `grew MB/s` is the growth over the run's second half, which stays 0
for a run whose memory is bounded. The peak is the largest resident set of
the process (wait4), as /usr/bin/time -v reports it.

Each run happens in a fresh folder under $TMPDIR (the program writes its
output files into the working folder); `--record` is off. The script answers
every wait: Start, the three prompts, Continue; at the end of the run the
statistics menu's Menu, additional time when the case has one (its
statistics menu again), then Quit, every OK and Continue pressed at once. A
run that ends in a message box (an execution error) leaves the script
unused lines: the program then ends with status 3 naming that box, which
the report shows as the box's text; a value refused at a prompt (asked
again) shows the same way. One case runs a million replications, each
confirming the proposed values, until the limit.

    --quick      a few values of each kind instead of the whole grid
    --only TEXT  only the cases whose row contains TEXT (e.g. --only 1e300)
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PROGRAM = os.path.join(HERE, "..", "build", "predprey")

# Values around the equilibrium: FOXES need RABBITS = DEATH / CONVERSION =
# 2000; RABBITS then need FOXES = (1 - 2000 / 20000) * GROWTH / PREDATION = 1080.
EXTREMES = ["0", "-1", "-1000", "-1e300", "1e-300", "1e-310", "4.9e-324", "2.2250738585072014e-308",
            "1e-10", "0.5", "1", "10", "1e5", "1e6", "3e6", "3.5e6", "1e7", "3e7", "1e8", "1.1e8",
            "1e9", "1e15", "1e100", "1e300", "1.7976931348623157e308", "2000", "1080"]
ADDITIONAL = ["1e300", "1e15", "1e6", "1e-300", "4.9e-324", "0", "-1", "-1e300", "1e400"]


def cases(quick):
    out = []
    names = ["RABBITS INITIAL", "FOXES INITIAL", "RABBITS MAXIMUM"]
    values = ["0", "-1", "1e-300", "4.9e-324", "1e300", "1e9"] if quick else EXTREMES
    for i, name in enumerate(names):
        for v in values:
            prompts = [None, None, None]
            prompts[i] = v
            out.append((prompts, None))
    combos = [
        ["0", "0", "0"], ["-1", "-1", "-1"], ["1e-300", "1e-300", "1e-300"],
        ["4.9e-324", "4.9e-324", "4.9e-324"], ["1e300", "1e300", "1e300"],
        ["-1e300", "-1e300", "-1e300"], ["2000", "1080", None], ["2000.000001", "1080", None],
        ["2000", "0", "2000"], ["1e9", "1e9", None], ["1e6", "1e9", "1e300"],
        ["1e-300", "1e300", None], ["1e300", "1e-300", None],
    ]
    if quick:
        combos = combos[:5]
    out += [(c, None) for c in combos]
    for t in (["1e300", "-1", "1e-300"] if quick else ADDITIONAL):
        out.append(([None, None, None], t))
    # More time for runs whose events came closer together.
    out.append((["1e6", None, None], "1e6"))
    if not quick:
        out.append(([None, "1e8", None], "1e6"))
        out.append((["2000", "1080", None], "1e300"))
    # A million replications, no statistics between them.
    out.append((None, "replications"))
    return out


def script(prompts, additional):
    if prompts is None:
        # Every replication's prompts and Continue take their defaults.
        return "continue auto\nmenu 3\ninput 1000000\nno\nok\nok\nok\nmenu 1\n"
    lines = ["continue auto", "menu 1"]
    lines += ["ok" if v is None else "input " + v for v in prompts]
    lines += ["menu 1", "menu 3"]
    if additional is not None:
        lines += ["menu 5", "input " + additional, "menu 3"]
    lines += ["menu 6"]
    return "\n".join(lines) + "\n"


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def run(program, prompts, additional, limit):
    with tempfile.TemporaryDirectory(prefix="sweep-") as folder:
        with open(os.path.join(folder, "script.txt"), "w") as f:
            f.write(script(prompts, additional))
        err = open(os.path.join(folder, "stderr.txt"), "w+")
        start = time.monotonic()
        proc = subprocess.Popen([program, "--headless", "--script", "script.txt"], cwd=folder,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        samples = []  # (seconds, MB)
        ended = None
        termed = None
        while ended is None:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                ended = (status, usage)
                break
            now = time.monotonic() - start
            mb = rss_mb(proc.pid)
            if mb is not None:
                samples.append((now, mb))
            if termed is None and now >= limit:
                proc.send_signal(signal.SIGTERM)
                termed = now
            if termed is not None and now >= termed + 5:
                proc.kill()
                _, status, usage = os.wait4(proc.pid, 0)
                ended = (status, usage)
                termed = -1
                break
            time.sleep(0.005 if termed is not None else min(0.5, 0.01 + now / 20))
        wall = time.monotonic() - start
        status, usage = ended
        code = os.waitstatus_to_exitcode(status)
        err.seek(0)
        message = err.read().strip().splitlines()
        err.close()
    message = message[-1] if message else ""
    if code == 3 and "message-box" in message:
        message = "box: " + message.split("(", 1)[-1].rstrip(")")
    elif code == 3 and "input-box" in message:
        message = "refused, asked again: " + message
    # Growth over the second half of a run long enough to show one.
    half = [(t, mb) for t, mb in samples if t >= wall / 2]
    grew = (half[-1][1] - half[0][1]) / (half[-1][0] - half[0][0]) if wall >= 10 and len(half) >= 2 \
        else None
    endable = "" if termed is None else ("NOT ENDABLE" if termed == -1 else
                                         f"ended {wall - termed:.2f} s after SIGTERM")
    return code, wall, usage.ru_maxrss / 1024, grew, endable, message


def main(argv):
    program, limit, quick, only = DEFAULT_PROGRAM, 60.0, False, None
    i = 1
    while i < len(argv):
        if argv[i] == "--program":
            program, i = argv[i + 1], i + 2
        elif argv[i] == "--limit":
            limit, i = float(argv[i + 1]), i + 2
        elif argv[i] == "--quick":
            quick, i = True, i + 1
        elif argv[i] == "--only":
            only, i = argv[i + 1], i + 2
        else:
            sys.exit(__doc__)
    program = os.path.abspath(program)
    print(f"{'RABBITS':>24s} {'FOXES':>24s} {'MAXIMUM':>24s} {'more time':>9s} {'status':>6s} "
          f"{'wall s':>7s} {'peak MB':>7s} {'grew MB/s':>9s}  how it ended", flush=True)
    for prompts, additional in cases(quick):
        shown = ["." if v is None else v for v in prompts or [None] * 3]
        label = " ".join(shown + [additional or "."])
        if only and only not in label:
            continue
        code, wall, peak, grew, endable, message = run(program, prompts, additional, limit)
        print(f"{shown[0]:>24s} {shown[1]:>24s} {shown[2]:>24s} {additional or '.':>9s} {code:6d} "
              f"{wall:7.2f} {peak:7.1f} {'-' if grew is None else f'{grew:.2f}':>9s}  "
              f"{endable + '; ' if endable else ''}{message[:160]}", flush=True)


if __name__ == "__main__":
    main(sys.argv)
