"""Start-up time and memory of Vornika against the engine's own floor and bare web views.

All run on the same throwaway desktop (Xvfb, openbox, trayer, a session bus, dunst), one after
the other, alternating, so that drifts of the machine hit all alike. Each run is measured by
first_paint from outside: the time from exec until the teal 00:00:00 read-out is on the screen,
then the PSS of the program and all its helper processes four seconds later. The first round is
a warm-up and is not counted (the web view's caches and the system's file cache fill there).
Prints medians, the ratios against the floor, and where the memory goes: per process (the
program itself, the web view's web and network processes), anonymous against file-backed PSS.
Libraries that other programs on the machine map as well lower the PSS of all of them, by
however much those others touch; the "own PSS" beside it splits each page only among the
program's own processes and so stays put on a busy machine (it needs root to read the page
frames). Never fails on the figures.

    python3 run_startup_bench.py --program build/bench/vornika \\
        --floor build/bench/bench/startup/startup_floor \\
        --screen-floor build/bench/bench/startup/startup_screen_floor \\
        --baseline build/bench/bench/startup/startup_baseline \\
        --first-paint build/bench/bench/startup/first_paint [--runs 5] [--smaps-dir DIR] \\
        [--extra NAME=PATH ...] [--with-bare-no-compositing]

The floor (floor.cpp) is the least GTK + WebKitGTK program that shows the read-out with the
engine settings Vornika takes, from static markup; the screen floor (screen_floor.cpp) does, on
the same settings, what Vornika must do before its read-out shows: an XEmbed tray icon before the
window, an entry document with an empty root and one module script that builds the read-out and
its styles. Both ratios, read-out and memory, are printed against each floor. The baseline (baseline.cpp) shows Vornika's own entry document in
a web view with default settings. --extra adds any other program to each round (an older build
of Vornika, another yardstick). --with-bare-no-compositing adds the baseline drawn without
accelerated compositing. --smaps-dir keeps every process's smaps of every run in
DIR/<run>-<program>/, to see which mappings hold the memory.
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
# What Vornika is measured against: the static read-out, and the least program that builds it as
# Vornika must.
FLOORS = ("floor", "screen-floor")


@dataclass
class Run:
    window_ms: float
    paint_ms: float
    pss_kib: int
    processes: int
    own_kib: int  # PSS within the program's own processes; 0 where pagemap is not readable
    roles: dict = field(default_factory=dict)  # role -> {"pss": KiB, "anon": KiB, "file": KiB}


def measure(desktop, first_paint, program, environment, settle_ms, colour, smaps_dir):
    # A loaded machine may take long to paint; a start that never paints still ends the run.
    command = [str(first_paint), "--settle-ms", str(settle_ms), "--colour", colour,
               "--timeout-ms", "90000"]
    if smaps_dir:
        smaps_dir.mkdir(parents=True, exist_ok=True)
        command += ["--smaps-dir", str(smaps_dir)]
    result = subprocess.run(command + ["--", str(program)], env={**desktop.env, **environment},
                            capture_output=True, text=True, timeout=180)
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
    print(f"{'median MiB':32}{'PSS':>8}{'anonymous':>12}{'file-backed':>13}")
    for name, runs in figures.items():
        for role in roles:
            if not any(role in run.roles for run in runs):
                continue
            cells = [statistics.median(run.roles.get(role, {}).get(kind, 0) for run in runs)
                     for kind in KINDS]
            print(f"{name:16}{role:16}{cells[0] / 1024:8.1f}{cells[1] / 1024:12.1f}"
                  f"{cells[2] / 1024:13.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--floor", required=True, type=Path)
    parser.add_argument("--screen-floor", required=True, type=Path)
    parser.add_argument("--baseline", required=True, type=Path)
    parser.add_argument("--first-paint", required=True, type=Path)
    parser.add_argument("--extra", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle-ms", type=int, default=4000)
    parser.add_argument("--colour", default="008080", help="the read-out's colour, RRGGBB")
    parser.add_argument("--smaps-dir", type=Path)
    parser.add_argument("--with-bare-no-compositing", action="store_true")
    options = parser.parse_args()

    subjects = {"vornika": (options.program, {}), "floor": (options.floor, {}),
                "screen-floor": (options.screen_floor, {}), "baseline": (options.baseline, {})}
    if options.with_bare_no_compositing:
        subjects["bare-nc"] = (options.baseline, {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"})
    for extra in options.extra:
        name, _, path = extra.partition("=")
        subjects[name] = (Path(path), {})
    figures = {name: [] for name in subjects}
    with tempfile.TemporaryDirectory() as artifacts:
        with DesktopSession(Path(artifacts), name="startup") as desktop:
            for run in range(options.runs + 1):
                for name, (program, environment) in subjects.items():
                    smaps = options.smaps_dir / f"{run:02}-{name}" if options.smaps_dir else None
                    sample = measure(desktop, options.first_paint, program, environment,
                                     options.settle_ms, options.colour, smaps)
                    counted = run > 0
                    parts = "  ".join(f"{role} {kinds['pss'] / 1024:.1f}"
                                      for role, kinds in sample.roles.items())
                    print(f"{'run' if counted else 'warm-up'} {run:2} {name:14} "
                          f"window {sample.window_ms:7.1f} ms   "
                          f"read-out {sample.paint_ms:7.1f} ms   "
                          f"PSS {sample.pss_kib / 1024:6.1f} MiB in {sample.processes} "
                          f"processes ({parts})", flush=True)
                    if counted:
                        figures[name].append(sample)

    def median(name, field):
        return statistics.median(getattr(run, field) for run in figures[name])

    def ratios(name, floor):
        return [median(name, field) / max(median(floor, field), 1)
                for field in ("paint_ms", "pss_kib", "own_kib")]

    print()
    # Against each floor: read-out, PSS, own PSS.
    print(f"{'':14}{'read-out':>12}{'PSS':>12}{'own PSS':>12}      "
          + "".join(f"{'x ' + floor:<21}" for floor in FLOORS))
    for name in subjects:
        against = "".join(f"{ratio:6.2f}x" for floor in FLOORS for ratio in ratios(name, floor))
        print(f"{name:14}{median(name, 'paint_ms'):9.1f} ms"
              f"{median(name, 'pss_kib') / 1024:8.1f} MiB"
              f"{median(name, 'own_kib') / 1024:8.1f} MiB      {against}")
    for floor in FLOORS:
        paint_ratio, pss_ratio, own_ratio = ratios("vornika", floor)
        memory_ratio = own_ratio if median(floor, "own_kib") else pss_ratio
        print(f"target: at most 1.10 x the {floor}; read-out {paint_ratio:.2f} x "
              f"({'met' if paint_ratio <= 1.10 else 'not met'}), memory {memory_ratio:.2f} x "
              f"({'met' if memory_ratio <= 1.10 else 'not met'})")
    print("own PSS: each page split only among the program's own processes, so it does not move "
          "with what else runs on the machine (needs root)")
    print_breakdown(figures)


if __name__ == "__main__":
    main()
