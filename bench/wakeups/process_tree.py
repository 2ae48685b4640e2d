"""Wake-ups and CPU time of every thread of a process tree over a window of time.

A wake-up is a voluntary context switch: the thread went to sleep and was woken again. The kernel
counts them per thread (/proc/PID/task/TID/status), and no process-wide figure keeps those of the
threads that have ended. So the tree is polled through the window: each thread's counters are read
every POLL_S seconds, and a thread that ends keeps the figures of its last poll, losing at most the
last POLL_S of its life; a thread born in the window counts from zero. The CPU time of ended
threads is exact: /proc/PID/stat sums the process's live and ended threads, and what it holds
beyond the live threads is theirs.
"""

import os
import time
from dataclasses import dataclass, field
from pathlib import Path

POLL_S = 0.1
# New processes of the tree (a web process started again) are looked for less often: it means
# reading every process on the machine.
SCAN_S = 1.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(text: str) -> tuple[str, list[str]]:
    """The command name and the fields after it of a /proc stat line."""
    return text[text.index("(") + 1:text.rindex(")")], text[text.rindex(")") + 2:].split()


def descendants(root: int) -> list[int]:
    """`root` and every process below it."""
    parents: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            _, fields = _stat_fields(Path(f"/proc/{entry}/stat").read_text())
        except (OSError, ValueError):
            continue  # gone meanwhile
        parents.setdefault(int(fields[1]), []).append(int(entry))
    tree, frontier = [], [root]
    while frontier:
        pid = frontier.pop()
        tree.append(pid)
        frontier += parents.get(pid, [])
    return tree


@dataclass
class Thread:
    process: str  # the process's command name
    name: str     # the thread's own, "main" for the process's first thread
    wakeups: int = 0
    ticks: int = 0


@dataclass
class Process:
    name: str
    ticks: int  # utime + stime of all its threads, ended ones included


def _read_process(pid: int) -> tuple[Process, dict[int, Thread]] | None:
    try:
        name, fields = _stat_fields(Path(f"/proc/{pid}/stat").read_text())
        process = Process(name, int(fields[11]) + int(fields[12]))
        tids = os.listdir(f"/proc/{pid}/task")
    except (OSError, ValueError):
        return None
    threads = {}
    for tid in map(int, tids):
        base = f"/proc/{pid}/task/{tid}"
        try:
            thread_name, fields = _stat_fields(Path(f"{base}/stat").read_text())
            status = Path(f"{base}/status").read_text()
        except (OSError, ValueError):
            continue
        switches = status[status.index("voluntary_ctxt_switches:"):].split()[1]
        threads[tid] = Thread(name, "main" if tid == pid else thread_name, int(switches),
                              int(fields[11]) + int(fields[12]))
    return process, threads


@dataclass
class Window:
    """What the tree did between `begin` and `end`."""
    seconds: float
    threads: dict[tuple[int, int], Thread] = field(default_factory=dict)  # (pid, tid) -> deltas
    ended_threads: int = 0
    process_ticks: dict[int, tuple[str, int]] = field(default_factory=dict)  # pid -> name, delta

    @property
    def wakeups_per_s(self) -> float:
        return sum(t.wakeups for t in self.threads.values()) / self.seconds

    @property
    def cpu_percent(self) -> float:
        ticks = sum(delta for _, delta in self.process_ticks.values())
        return 100 * ticks / CLOCK_TICKS / self.seconds

    def by_thread(self) -> dict[str, float]:
        """Wake-ups a second per named thread, "process/thread"; threads of one name in one
        process are summed."""
        rates: dict[str, float] = {}
        for thread in self.threads.values():
            key = f"{thread.process}/{thread.name}"
            rates[key] = rates.get(key, 0) + thread.wakeups / self.seconds
        return rates


def measure(root: int, seconds: float) -> Window:
    """Polls the tree of `root` for `seconds` and gives what each thread did meanwhile."""
    first: dict[tuple[int, int], Thread] = {}
    last: dict[tuple[int, int], Thread] = {}
    first_process: dict[int, Process] = {}
    last_process: dict[int, Process] = {}
    pids = descendants(root)
    start = time.monotonic()
    next_scan = start + SCAN_S
    end = start + seconds
    polls = 0
    while True:
        now = time.monotonic()
        if now >= next_scan:
            pids = descendants(root)
            next_scan = now + SCAN_S
        for pid in pids:
            read = _read_process(pid)
            if read is None:
                continue
            process, threads = read
            if polls == 0 or pid not in first_process:
                # A process that appears in the window started in it: it counts from zero.
                first_process[pid] = process if polls == 0 else Process(process.name, 0)
            last_process[pid] = process
            for tid, thread in threads.items():
                key = (pid, tid)
                if key not in first:
                    first[key] = thread if polls == 0 else Thread(thread.process, thread.name)
                last[key] = thread
        polls += 1
        if now >= end:
            break
        time.sleep(min(POLL_S, max(0.0, end - time.monotonic())))
    window = Window(time.monotonic() - start)
    live_at_end = {(pid, tid) for pid in last_process
                   for tid in _tids(pid)}
    for key, thread in last.items():
        begun = first[key]
        window.threads[key] = Thread(thread.process, thread.name, thread.wakeups - begun.wakeups,
                                     thread.ticks - begun.ticks)
        window.ended_threads += key not in live_at_end
    for pid, process in last_process.items():
        window.process_ticks[pid] = (process.name, process.ticks - first_process[pid].ticks)
    return window


def _tids(pid: int) -> list[int]:
    try:
        return [int(tid) for tid in os.listdir(f"/proc/{pid}/task")]
    except OSError:
        return []


def load_average() -> str:
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])
