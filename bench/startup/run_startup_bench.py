"""Start-up time and memory of Vornika against a bare wxWebView program.

Both run on the same throwaway desktop (Xvfb, openbox, trayer, a session bus, dunst), one after
the other, alternating, so that drifts of the machine hit both alike. Each run is measured by
first_paint from outside: the time from exec until the window's content on the screen is first
more than one plain colour, then the PSS of the program and all its helper processes two seconds
later. The first run of each is a warm-up and is not counted (the web view's caches and the
system's file cache fill there). Prints medians and the ratios; never fails on the figures.

    python3 run_startup_bench.py --program build/bench/vornika \\
        --baseline build/bench/bench/startup/startup_baseline \\
        --first-paint build/bench/bench/startup/first_paint [--runs 10]
"""

import argparse
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from desktop_session import DesktopSession  # noqa: E402

LINE = re.compile(r"window_ms=([\d.]+) paint_ms=([\d.]+) pss_kib=(\d+) processes=(\d+)")


def measure(desktop, first_paint, program, settle_ms):
    result = subprocess.run([str(first_paint), "--settle-ms", str(settle_ms), "--", str(program)],
                            env=desktop.env, capture_output=True, text=True, timeout=120)
    match = LINE.search(result.stdout)
    if not match:
        raise SystemExit(f"{program} could not be measured: {result.stderr.strip()}")
    return float(match.group(1)), float(match.group(2)), int(match.group(3)), int(match.group(4))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--baseline", required=True, type=Path)
    parser.add_argument("--first-paint", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle-ms", type=int, default=2000)
    options = parser.parse_args()

    subjects = {"vornika": options.program, "baseline": options.baseline}
    figures = {name: [] for name in subjects}
    with tempfile.TemporaryDirectory() as artifacts:
        with DesktopSession(Path(artifacts), name="startup") as desktop:
            for run in range(options.runs + 1):
                for name, program in subjects.items():
                    shown, paint, pss, processes = measure(desktop, options.first_paint,
                                                           program, options.settle_ms)
                    counted = run > 0
                    print(f"{'run' if counted else 'warm-up'} {run:2} {name:9} "
                          f"window {shown:7.1f} ms   first paint {paint:7.1f} ms   "
                          f"PSS {pss / 1024:6.1f} MiB in {processes} processes", flush=True)
                    if counted:
                        figures[name].append((paint, pss))

    def median(name, index):
        return statistics.median(sample[index] for sample in figures[name])

    print()
    print(f"{'':10}{'first paint (median)':>22}{'PSS (median)':>16}")
    for name in subjects:
        print(f"{name:10}{median(name, 0):19.1f} ms{median(name, 1) / 1024:12.1f} MiB")
    paint_ratio = median("vornika", 0) / median("baseline", 0)
    pss_ratio = median("vornika", 1) / median("baseline", 1)
    print(f"{'ratio':10}{paint_ratio:20.2f} x{pss_ratio:13.2f} x")
    print(f"targets: start-up at most 1.10 x the baseline "
          f"({'met' if paint_ratio <= 1.10 else 'not met'}), "
          f"memory at most 0.80 x ({'met' if pss_ratio <= 0.80 else 'not met'})")


if __name__ == "__main__":
    main()
