"""Start-up time and memory of Vornika against a bare wxWebView program.

Both run on the same throwaway desktop (Xvfb, openbox, trayer, a session bus, dunst), one after
the other, alternating, so that drifts of the machine hit both alike. Each run is measured by
first_paint from outside: the time from exec until the window's content on the screen is first
more than one plain colour, then the PSS of the program and all its helper processes two seconds
later. The first run of each is a warm-up and is not counted (the web view's caches and the
system's file cache fill there). Prints medians and the ratios, and where the memory goes: per
process (the program itself, the web view's web and network processes), anonymous against
file-backed PSS. Libraries that other programs on the machine map as well lower the PSS of both
programs, by however much those others touch; the "own PSS" beside it splits each page only among
the program's own processes and so stays put on a busy machine (it needs root to read the page
frames). Never fails on the figures.

    python3 run_startup_bench.py --program build/bench/vornika \\
        --baseline build/bench/bench/startup/startup_baseline \\
        --first-paint build/bench/bench/startup/first_paint [--runs 10] [--smaps-dir DIR]

--smaps-dir keeps every process's smaps of every run in DIR/<run>-<program>/, to see which
mappings hold the memory. --with-bare-no-compositing adds a third program to each round: the bare
one with accelerated compositing off, as Vornika draws, to show what Vornika costs beyond a web
view drawn the same way.
"""

import argparse
import re
import statistics
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from desktop_session import DesktopSession  # noqa: E402

LINE = re.compile(r"window_ms=([\d.]+) paint_ms=([\d.]+) pss_kib=(\d+) processes=(\d+) "
                  r"own_kib=(\d+)")
PROCESS = re.compile(r"process name=(.*) pss_kib=(\d+) anon_kib=(\d+) file_kib=(\d+) "
                     r"shmem_kib=(\d+)")
# The rows of the breakdown: the program's own process (the first one listed), then its helpers
# by their command names.
ROLES = {"WebKitWebProces": "web process", "WebKitNetworkPr": "network process"}
KINDS = ("pss", "anon", "file")


@dataclass
class Run:
    window_ms: float
    paint_ms: float
    pss_kib: int
    processes: int
    own_kib: int  # PSS within the program's own processes; 0 where pagemap is not readable
    roles: dict = field(default_factory=dict)  # role -> {"pss": KiB, "anon": KiB, "file": KiB}


def measure(desktop, first_paint, program, environment, settle_ms, smaps_dir):
    command = [str(first_paint), "--settle-ms", str(settle_ms)]
    if smaps_dir:
        smaps_dir.mkdir(parents=True, exist_ok=True)
        command += ["--smaps-dir", str(smaps_dir)]
    result = subprocess.run(command + ["--", str(program)], env={**desktop.env, **environment},
                            capture_output=True, text=True, timeout=120)
    match = LINE.search(result.stdout)
    if not match:
        raise SystemExit(f"{program} could not be measured: {result.stderr.strip()}")
    run = Run(float(match.group(1)), float(match.group(2)), int(match.group(3)),
              int(match.group(4)), int(match.group(5)))
    for index, process in enumerate(PROCESS.finditer(result.stdout)):
        role = "program" if index == 0 else ROLES.get(process.group(1), "other")
        # shared memory (the web view's shared buffers) counts with the anonymous memory
        figures = {"pss": int(process.group(2)),
                   "anon": int(process.group(3)) + int(process.group(5)),
                   "file": int(process.group(4))}
        totals = run.roles.setdefault(role, dict.fromkeys(KINDS, 0))
        for kind in KINDS:
            totals[kind] += figures[kind]
    return run


def print_breakdown(figures):
    """Median PSS per program and process, split into anonymous and file-backed memory."""
    roles = ["program", "web process", "network process", "other"]
    print()
    print(f"{'median MiB':28}{'PSS':>8}{'anonymous':>12}{'file-backed':>13}")
    for name, runs in figures.items():
        for role in roles:
            if not any(role in run.roles for run in runs):
                continue
            cells = [statistics.median(run.roles.get(role, {}).get(kind, 0) for run in runs)
                     for kind in KINDS]
            print(f"{name:10}{role:18}{cells[0] / 1024:8.1f}{cells[1] / 1024:12.1f}"
                  f"{cells[2] / 1024:13.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--baseline", required=True, type=Path)
    parser.add_argument("--first-paint", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle-ms", type=int, default=2000)
    parser.add_argument("--smaps-dir", type=Path)
    parser.add_argument("--with-bare-no-compositing", action="store_true")
    options = parser.parse_args()

    subjects = {"vornika": (options.program, {}), "baseline": (options.baseline, {})}
    if options.with_bare_no_compositing:
        subjects["bare-nc"] = (options.baseline, {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"})
    figures = {name: [] for name in subjects}
    with tempfile.TemporaryDirectory() as artifacts:
        with DesktopSession(Path(artifacts), name="startup") as desktop:
            for run in range(options.runs + 1):
                for name, (program, environment) in subjects.items():
                    smaps = options.smaps_dir / f"{run:02}-{name}" if options.smaps_dir else None
                    sample = measure(desktop, options.first_paint, program, environment,
                                     options.settle_ms, smaps)
                    counted = run > 0
                    parts = "  ".join(f"{role} {kinds['pss'] / 1024:.1f}"
                                      for role, kinds in sample.roles.items())
                    print(f"{'run' if counted else 'warm-up'} {run:2} {name:9} "
                          f"window {sample.window_ms:7.1f} ms   "
                          f"first paint {sample.paint_ms:7.1f} ms   "
                          f"PSS {sample.pss_kib / 1024:6.1f} MiB in {sample.processes} "
                          f"processes ({parts})", flush=True)
                    if counted:
                        figures[name].append(sample)

    def median(name, field):
        return statistics.median(getattr(run, field) for run in figures[name])

    print()
    print(f"{'':10}{'first paint (median)':>22}{'PSS (median)':>16}{'own PSS (median)':>20}")
    for name in subjects:
        print(f"{name:10}{median(name, 'paint_ms'):19.1f} ms"
              f"{median(name, 'pss_kib') / 1024:12.1f} MiB"
              f"{median(name, 'own_kib') / 1024:16.1f} MiB")
    paint_ratio = median("vornika", "paint_ms") / median("baseline", "paint_ms")
    pss_ratio = median("vornika", "pss_kib") / median("baseline", "pss_kib")
    own_ratio = median("vornika", "own_kib") / max(median("baseline", "own_kib"), 1)
    print(f"{'ratio':10}{paint_ratio:20.2f} x{pss_ratio:13.2f} x{own_ratio:17.2f} x")
    print(f"targets: start-up at most 1.10 x the baseline "
          f"({'met' if paint_ratio <= 1.10 else 'not met'}), "
          f"memory at most 0.80 x ({'met' if pss_ratio <= 0.80 else 'not met'})")
    print("own PSS: each page split only among the program's own processes, so it does not move "
          "with what else runs on the machine (needs root)")
    print_breakdown(figures)


if __name__ == "__main__":
    main()
