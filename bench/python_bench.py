# SPDX-License-Identifier: MIT
"""discalc.frame() beside discalc-cli --batch and beside numpy's closed forms, on the same rows.

Run by scripts/bench with PYTHONPATH naming the bench build's python/ folder:
    python3 bench/python_bench.py DISCALC_CLI ROUNDS
One million rows of numeric columns (today and maturity as datetime64, the discount as float64,
the yield mode on the funds invested), the same rows as the CSV file that discalc-cli reads. Each
figure is the best wall time of ROUNDS runs in turn; numpy evaluates the mode's formula and the
comparison figures in double arithmetic, on one thread, as numpy does. Lines:
    import discalc: <ms> ms (median of 21 interpreters)
    discalc.frame on 1 thread: <rows> rows per second, <ratio> x discalc-cli --batch --jobs 1
    discalc.frame on <N> threads: <rows> rows per second, ... x discalc-cli --batch --jobs N
    discalc-cli --batch on 1 / N threads: <rows> rows per second
    numpy closed forms on 1 thread: <rows> rows per second; discalc.frame on 1 thread <r> x that
    numpy closed forms and the yield's field text on 1 thread: <rows> rows per second; ...
    numpy's yield to 3 decimals differs from discalc's in <n> of <rows> rows
The second numpy line adds what the frame gives beside the numbers: the text that the field
shows ("  21.110"), written by numpy.char.mod.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy
import pandas

import discalc

ROWS = 1_000_000


def best_seconds(run, rounds):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def import_milliseconds():
    times = []
    for _ in range(21):
        out = subprocess.run([sys.executable, "-X", "importtime", "-c", "import discalc"],
                             capture_output=True, text=True, check=True).stderr
        for line in out.splitlines():
            # "import time: self [us] | cumulative | imported package"
            parts = [part.strip() for part in line.split("|")]
            if len(parts) == 3 and parts[2] == "discalc":
                times.append(int(parts[1]) / 1000)
    return statistics.median(times)


def closed_forms(today, maturity, discount):
    """The yield mode on the funds invested and the comparison figures, in double arithmetic."""
    days = (maturity - today).astype(numpy.float64)
    annual = numpy.round(discount / (100 - discount) * 365 / days * 100, 3)
    price = 100 - discount
    return {
        "yield": annual,
        "days": days,
        "price": price,
        "discount_rate": discount * 360 / days,
        "money_market_yield": discount / price * 360 / days * 100,
        "face_value_yield": discount * 365 / days,
        "invested_yield": discount / price * 365 / days * 100,
    }


def closed_forms_and_text(today, maturity, discount):
    figures = closed_forms(today, maturity, discount)
    figures["MaskEdit4"] = numpy.char.mod("%8.3f", figures["yield"])
    return figures


def main():
    program, rounds = sys.argv[1], int(sys.argv[2])
    cores = len(os.sched_getaffinity(0))
    draw = numpy.random.default_rng(34)
    today = numpy.datetime64("2025-01-01") + draw.integers(0, 2000, ROWS).astype("timedelta64[D]")
    maturity = today + draw.integers(1, 365, ROWS).astype("timedelta64[D]")
    discount = numpy.round(draw.uniform(0.1, 20, ROWS), 3)
    book = pandas.DataFrame({"today": today, "maturity": maturity, "discount": discount})
    print(f"import discalc: {import_milliseconds():.1f} ms (median of 21 interpreters)")

    with tempfile.TemporaryDirectory() as home:
        os.environ.update({"LC_ALL": "C", "HOME": home,
                           "XDG_CONFIG_HOME": os.path.join(home, "config")})
        path = os.path.join(home, "book.csv")
        discalc.to_csv(book.iloc[:0], cells="plain")  # settings and threads warmed up
        with open(path, "w") as f:
            f.write("today,maturity,discount\n")
            for t, m, d in zip(numpy.datetime_as_string(today), numpy.datetime_as_string(maturity),
                               discount):
                f.write(f"{t},{m},{discalc.number_text(d)}\n")

        def cli(jobs):
            subprocess.run([program, "--batch", path, "--jobs", str(jobs)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        frame = {}
        batch = {}
        for jobs in sorted({1, cores}):
            frame[jobs] = ROWS / best_seconds(lambda: discalc.frame(book, jobs=jobs), rounds)
            batch[jobs] = ROWS / best_seconds(lambda: cli(jobs), rounds)
        numpy_rate = ROWS / best_seconds(lambda: closed_forms(today, maturity, discount), rounds)
        numpy_text_rate = ROWS / best_seconds(
            lambda: closed_forms_and_text(today, maturity, discount), rounds)
        for jobs in sorted(frame):
            print(f"discalc.frame on {jobs} thread{'s' if jobs > 1 else ''}: {frame[jobs]:.0f} rows "
                  f"per second, {frame[jobs] / batch[jobs]:.2f} x discalc-cli --batch --jobs {jobs}")
        for jobs in sorted(batch):
            print(f"discalc-cli --batch on {jobs} thread{'s' if jobs > 1 else ''}: "
                  f"{batch[jobs]:.0f} rows per second")
        print(f"numpy closed forms on 1 thread: {numpy_rate:.0f} rows per second; discalc.frame on "
              f"1 thread {frame[1] / numpy_rate:.2f} x that")
        print(f"numpy closed forms and the yield's field text on 1 thread: {numpy_text_rate:.0f} "
              f"rows per second; discalc.frame on 1 thread {frame[1] / numpy_text_rate:.2f} x that")
        exact = discalc.frame(book)["yield"].to_numpy()
        differ = int((closed_forms(today, maturity, discount)["yield"] != exact).sum())
        print(f"numpy's yield to 3 decimals differs from discalc's in {differ} of {ROWS} rows")


if __name__ == "__main__":
    main()
