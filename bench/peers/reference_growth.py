#!/usr/bin/python3
"""Reference values of the predator-prey model with other rates, made
outside the program: classical fourth-order Runge-Kutta at a fixed step,
in plain Python floats, checked against the same at half the step.

Usage: python3 reference_growth.py [GROWTH [PREDATION [DEATH [CONVERSION]]]]
Prints "t R F" at t = 0, 50, ..., 650 with 12 significant digits and, on
stderr, the largest relative difference between the two step sizes (the
table's own error is far below it). The rows are the table pinned in
tests/unit/PredPreyTest.cpp for GROWTH = 0.2."""
import sys


def solve(g, p, d, c, K, steps_per_day):
    def rhs(R, F):
        return (1.0 - R / K) * g * R - p * R * F, -d * F + c * R * F

    h = 1.0 / steps_per_day
    R, F = 1000.0, 750.0
    out = {0: (R, F)}
    for i in range(1, 650 * steps_per_day + 1):
        a1, b1 = rhs(R, F)
        a2, b2 = rhs(R + h / 2 * a1, F + h / 2 * b1)
        a3, b3 = rhs(R + h / 2 * a2, F + h / 2 * b2)
        a4, b4 = rhs(R + h * a3, F + h * b3)
        R += h / 6 * (a1 + 2 * a2 + 2 * a3 + a4)
        F += h / 6 * (b1 + 2 * b2 + 2 * b3 + b4)
        if i % (50 * steps_per_day) == 0:
            out[i // steps_per_day] = (R, F)
    return out


def main():
    rates = [0.18, 0.00015, 0.2, 0.0001]
    for i, a in enumerate(sys.argv[1:5]):
        rates[i] = float(a)
    g, p, d, c = rates
    fine = solve(g, p, d, c, 20000.0, 1000)
    coarse = solve(g, p, d, c, 20000.0, 500)
    worst = max(abs(fine[t][k] - coarse[t][k]) / abs(fine[t][k]) for t in fine for k in (0, 1))
    print(f"# t R F  (GROWTH {g!r}, PREDATION {p!r}, DEATH {d!r}, CONVERSION {c!r})")
    for t in sorted(fine):
        print(f"{t} {fine[t][0]:.12g} {fine[t][1]:.12g}")
    print(f"largest relative difference of step 1/1000 and 1/500: {worst:.2e}", file=sys.stderr)


if __name__ == "__main__":
    main()
